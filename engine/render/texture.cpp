/*
 * Converts between encoded image files and 8-bit RGBA pixels in memory, and keeps the CPU side of
 * textures. Loading and decoding both end in TakeDecoded, which copies the stb buffer into an
 * Image that a Texture then takes over by move. A Texture keeps its own width and height beside
 * the image, because a RenderTexture has a size but no CPU pixels. Changes made after construction
 * end in Touch, and the RenderTexture setters skip it when nothing changed.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "engine/log/log.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sq {

Color4 Image::Pixel(int x, int y) const {
  // An empty image has no valid coordinate, so this test also keeps the lookup below from indexing
  // an empty vector, as when GetPixel is called on a render texture.
  if (x < 0 || y < 0 || x >= width || y >= height) return Color4::Clear();
  // The casts come before the multiplication so that a large image cannot overflow int. With width
  // 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)) * 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

namespace {
// Callback for the stb PNG writer: context is the vector given to SavePng's encoder call, and each
// chunk is appended, so the order of calls is the order of bytes.
void WriteToVector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool Image::SavePng(const std::filesystem::path& path) const {
  // The encoder reads width * height * 4 bytes from a bare pointer, so a buffer of another size is
  // refused here.
  if (Empty() || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    Log::Error("{0}: no image to write", path.string());
    return false;
  }
  std::vector<unsigned char> png;
  if (!stbi_write_png_to_func(WriteToVector, &png, width, height, 4, rgba.data(), width * 4)) {
    Log::Error("{0}: PNG encoding failed", path.string());
    return false;
  }
  // Written beside the target and renamed into place, so no partial file is ever left.
  std::error_code ec;
  // A failure here is not reported by itself: the stream below then fails to open, and that path
  // logs the error.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const std::filesystem::path tmp = path.string() + ".part";
  {
    // The inner scope closes the stream before the rename.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!f) {
      Log::Error("{0}: cannot write the file", path.string());
      f.close();
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    // The message is logged before the cleanup, because remove overwrites ec.
    Log::Error("{0}: cannot write the file: {1}", path.string(), ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

namespace {

// The RGBA pixels stb decoded (w x h), freed here; an empty image for none.
Image TakeDecoded(stbi_uc* data, int w, int h) {
  Image img;
  if (!data) return img;
  img.width = w;
  img.height = h;
  img.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(data);
  return img;
}

}  // namespace

Image Image::LoadPng(const std::filesystem::path& path) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb expand every format to RGBA; n receives the channel count of the source
  // and is not used.
  stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
  if (!data) Log::Error("{0}: cannot read the image: {1}", path.string(), stbi_failure_reason());
  return TakeDecoded(data, w, h);
}

Image Image::Decode(const std::string& bytes, std::string* error) {
  // stb takes the length as an int, so larger input is rejected before the narrowing cast.
  const bool tooLarge = bytes.size() > static_cast<std::size_t>(INT_MAX);
  int w = 0, h = 0, n = 0;
  stbi_uc* data = tooLarge ? nullptr
                           : stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                   static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data && error) *error = tooLarge ? "too large" : stbi_failure_reason();
  return TakeDecoded(data, w, h);
}

Texture::Texture(int width, int height, std::string name)
    : name_(std::move(name)), width_(std::max(1, width)), height_(std::max(1, height)) {
  image_.width = width_;
  image_.height = height_;
  // Filling with 255 gives opaque white; a 2 x 3 texture gets 24 bytes.
  image_.rgba.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 255);
}

// Members are initialised in declaration order, so both sizes are read before image is moved from.
Texture::Texture(Image image, std::string name)
    : name_(std::move(name)), width_(image.width), height_(image.height), image_(std::move(image)) {}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& path) {
  Image img = Image::LoadPng(path);
  if (img.Empty()) return nullptr;
  return std::make_shared<Texture>(std::move(img), path.stem().string());
}

std::shared_ptr<Texture> Texture::Solid(Color4 c, std::string name) {
  Image img;
  img.width = img.height = 1;
  // Adding 0.5 rounds to the nearest byte: 0.5 becomes 128, and 1.0 gives 255.5, which truncates
  // to 255. The clamp keeps the cast in range.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  img.rgba = {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
  return std::make_shared<Texture>(std::move(img), std::move(name));
}

const std::shared_ptr<Texture>& Texture::White() {
  // Created on the first call and shared by all callers, so a change made through the pointer
  // shows everywhere.
  static const std::shared_ptr<Texture> white = Solid(Color4::White(), "White");
  return white;
}

void Texture::SetPixels(Image image) {
  width_ = image.width;
  height_ = image.height;
  image_ = std::move(image);
  Touch();
}

// The base receives an empty image and so a zero size; the requested size, at least 1 x 1, is set
// afterwards.
RenderTexture::RenderTexture(int width, int height, bool depth, std::string name)
    : Texture(Image{}, std::move(name)), depth_(depth) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void RenderTexture::SetSamples(int samples) {
  samples = std::max(1, samples);
  if (samples == samples_) return;
  samples_ = samples;
  Touch();
}

void RenderTexture::Resize(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // Compared after clamping, so Resize(0, 0) on a 1 x 1 target does nothing.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  Touch();
}

}  // namespace sq
