#pragma once
// Texture: a 2D picture with 8-bit RGBA pixels (rows from the top), and RenderTexture, a texture
// a camera or a post effect renders into.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/resource.h"
#include "math/color.h"

namespace sq {

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Clamp, Repeat };

// 8-bit RGBA pixels, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4

  bool Empty() const { return width <= 0 || height <= 0; }
  Color4 Pixel(int x, int y) const;  // x from the left, y from the top
  // Writes a PNG; false with a logged error when it cannot (nothing partial is left behind).
  bool SavePng(const std::filesystem::path& path) const;
  // Reads a PNG (or any format stb_image reads); an empty image and a logged error on failure.
  static Image LoadPng(const std::filesystem::path& path);
  // Decodes a PNG or JPEG held in memory; an empty image and the reason in `error` on failure.
  static Image Decode(const std::string& bytes, std::string* error = nullptr);
};

class Texture : public RenderResource {
 public:
  Texture(int width, int height, std::string name = "Texture");
  explicit Texture(Image image, std::string name = "Texture");
  // nullptr with a logged error naming the file when it cannot be read.
  static std::shared_ptr<Texture> Load(const std::filesystem::path& path);
  // A 1x1 texture of one colour.
  static std::shared_ptr<Texture> Solid(Color4 color, std::string name = "Solid");
  // Shared 1x1 white texture, bound where a sampler has no texture set.
  static const std::shared_ptr<Texture>& White();

  const std::string& Name() const { return name_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // CPU pixels (empty for render textures).
  const Image& Pixels() const { return image_; }
  Color4 GetPixel(int x, int y) const { return image_.Pixel(x, y); }
  // Replaces the pixels; the device uploads them before the next draw that samples it.
  void SetPixels(Image image);

  TextureFilter Filter() const { return filter_; }
  void SetFilter(TextureFilter f) { filter_ = f; Touch(); }
  TextureWrap Wrap() const { return wrap_; }
  void SetWrap(TextureWrap w) { wrap_ = w; Touch(); }

  virtual bool IsRenderTarget() const { return false; }

 protected:
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  Image image_;
  TextureFilter filter_ = TextureFilter::Linear;
  TextureWrap wrap_ = TextureWrap::Clamp;
};

// Colour (16-bit float RGBA where the device has it, so bright values survive for bloom) and
// an optional depth buffer.
class RenderTexture final : public Texture {
 public:
  RenderTexture(int width, int height, bool depth = true, std::string name = "RenderTexture");
  bool HasDepth() const { return depth_; }
  bool IsRenderTarget() const override { return true; }
  // Changes the size; the device reallocates before the next use.
  void Resize(int width, int height);
  // Samples a pixel while drawn into (multisampling smooths the edges of what is drawn; the
  // device resolves them into the texture before it is read or sampled). 1 for none; a device
  // that cannot multisample draws with one.
  int Samples() const { return samples_; }
  void SetSamples(int samples);

 private:
  bool depth_;
  int samples_ = 1;
};

}  // namespace sq
