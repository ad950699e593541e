#pragma once
// Painter2D: quads and text in screen pixels, batched and drawn in call order.
//
// Coordinates are pixels of the screen with the origin at the top-left corner and y growing
// downwards (the layout convention of UI and overlays; camera screen points have y up). Quads
// are alpha blended over what is already drawn, without depth. The renderer hands a painter to
// each UI pass and to the overlay; what is painted shows in that frame only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "math/math.h"

namespace sq {

class Font;

// A rectangle in pixels: x, y its top-left corner (y down).
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float XMax() const { return x + width; }
  float YMax() const { return y + height; }
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const Rect&) const = default;
};

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

struct PainterVertex {
  Vec2 position;  // pixels, top-left origin
  Vec2 uv;        // texture coordinates, v = 0 at the top of the picture
  Color4 color;
};

// One run of quads drawn with one texture and material.
struct PainterBatch {
  std::shared_ptr<const Texture> texture;    // bound as "_MainTex"
  std::shared_ptr<const Material> material;  // nullptr: the built-in sprite material
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

class Painter2D {
 public:
  Painter2D(int width, int height) : width_(width), height_(height) {}
  virtual ~Painter2D() = default;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Rectangles, images and text drawn from now on are cut to `clip` (pixels, y down), their
  // texture coordinates cut with them; none: nothing is cut. Quads of DrawQuad are not cut.
  void SetClip(std::optional<Rect> clip) { clip_ = clip; }
  const std::optional<Rect>& Clip() const { return clip_; }

  void DrawRect(Rect rect, Color4 color);
  // `uv` selects the part of the texture (0..1, v down); nullptr texture = plain colour.
  void DrawImage(Rect rect, std::shared_ptr<const Texture> texture, Color4 tint = Color4::White(),
                 Rect uv = {0, 0, 1, 1}, std::shared_ptr<const Material> material = nullptr);
  // Any quad: corners top-left, top-right, bottom-right, bottom-left (pixels) with their uvs.
  void DrawQuad(const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uvs,
                std::shared_ptr<const Texture> texture, Color4 color,
                std::shared_ptr<const Material> material = nullptr);
  // Text of `size` pixels (line height about 1.16 size) placed in `rect` by `anchor`, lines split
  // at '\n', and at spaces when `wrap` and a line is wider than the rect. No font: nothing.
  void DrawText(const Font* font, Rect rect, std::string_view text, float size, Color4 color,
                TextAnchor anchor = TextAnchor::UpperLeft, bool wrap = false);

  const std::vector<PainterVertex>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  const std::vector<PainterBatch>& Batches() const { return batches_; }
  bool Empty() const { return batches_.empty(); }
  void Reset(int width, int height);

 private:
  void AddQuad(const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uvs,
               const std::shared_ptr<const Texture>& texture, Color4 color,
               const std::shared_ptr<const Material>& material);

  int width_;
  int height_;
  std::optional<Rect> clip_;
  std::vector<PainterVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<PainterBatch> batches_;
};

}  // namespace sq
