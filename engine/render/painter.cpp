/*
 * Builds one vertex list and one index list, split into batches by texture and material. DrawRect
 * and DrawText go through DrawImage, text as one image a glyph, and DrawImage applies the clip
 * before AddQuad stores the quad. DrawQuad goes straight to AddQuad, which is why the clip does
 * not touch it. Reset drops the clip along with the lists.
 */
#include "engine/render/painter.h"

#include <algorithm>

#include "engine/render/font.h"

namespace sq {

void Painter2D::Reset(int width, int height) {
  width_ = width;
  height_ = height;
  clip_.reset();
  vertices_.clear();
  indices_.clear();
  batches_.clear();
}

void Painter2D::AddQuad(const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uvs,
                        const std::shared_ptr<const Texture>& texture, Color4 color,
                        const std::shared_ptr<const Material>& material) {
  // A plain colour is the white texture tinted, so rectangles in a row can share a batch.
  const std::shared_ptr<const Texture>& tex = texture ? texture : Texture::White();
  // Just the last batch is compared, since quads must draw in call order: textures A, B, A give
  // three batches.
  if (batches_.empty() || batches_.back().texture != tex || batches_.back().material != material)
    batches_.push_back({tex, material, static_cast<std::uint32_t>(indices_.size()), 0});
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  for (int i = 0; i < 4; ++i) vertices_.push_back({corners[i], uvs[i], color});
  // Indices count from the start of the whole vertex list, not of the batch: a second quad adds 4
  // 5 6 and 4 6 7.
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  batches_.back().indexCount += 6;
}

void Painter2D::DrawRect(Rect r, Color4 color) { DrawImage(r, nullptr, color); }

void Painter2D::DrawImage(Rect r, std::shared_ptr<const Texture> texture, Color4 tint, Rect uv,
                          std::shared_ptr<const Material> material) {
  if (r.width <= 0 || r.height <= 0) return;
  if (clip_) {
    const float x0 = std::max(r.x, clip_->x), x1 = std::min(r.XMax(), clip_->XMax());
    const float y0 = std::max(r.y, clip_->y), y1 = std::min(r.YMax(), clip_->YMax());
    if (x1 <= x0 || y1 <= y0) return;
    // The picture keeps its place: the cut edges take the uvs they had inside the whole quad.
    const float du = uv.width / r.width, dv = uv.height / r.height;
    // With x 0, width 100, uv 0 to 1 and a clip from 25 to 75, du is 0.01, so the uv starts at
    // 0.25 and is 0.5 wide. This has to come before r is overwritten, as it needs the uncut
    // corner.
    uv = {uv.x + (x0 - r.x) * du, uv.y + (y0 - r.y) * dv, (x1 - x0) * du, (y1 - y0) * dv};
    r = {x0, y0, x1 - x0, y1 - y0};
  }
  AddQuad({Vec2{r.x, r.y}, Vec2{r.XMax(), r.y}, Vec2{r.XMax(), r.YMax()}, Vec2{r.x, r.YMax()}},
          {Vec2{uv.x, uv.y}, Vec2{uv.XMax(), uv.y}, Vec2{uv.XMax(), uv.YMax()}, Vec2{uv.x, uv.YMax()}},
          texture, tint, material);
}

void Painter2D::DrawQuad(const std::array<Vec2, 4>& corners, const std::array<Vec2, 4>& uvs,
                         std::shared_ptr<const Texture> texture, Color4 color,
                         std::shared_ptr<const Material> material) {
  AddQuad(corners, uvs, texture, color, material);
}

void Painter2D::DrawText(const Font* font, Rect rect, std::string_view text, float size,
                         Color4 color, TextAnchor anchor, bool wrap) {
  if (!font || text.empty() || size <= 0) return;
  const std::vector<std::string> lines = font->WrapLines(text, size, wrap ? rect.width : 0);
  const float lineHeight = font->LineHeight(size);
  const float blockHeight = lineHeight * static_cast<float>(lines.size());
  // Depends on the order of TextAnchor, three to a row: LowerCenter is 7, giving row 2 and column
  // 1.
  const int row = static_cast<int>(anchor) / 3;  // 0 upper, 1 middle, 2 lower
  const int col = static_cast<int>(anchor) % 3;  // 0 left, 1 centre, 2 right
  float y = rect.y;
  if (row == 1) y = rect.y + (rect.height - blockHeight) * 0.5f;
  if (row == 2) y = rect.YMax() - blockHeight;
  for (const std::string& line : lines) {
    const float w = font->MeasureText(line, size).x;
    float x = rect.x;
    if (col == 1) x = rect.x + (rect.width - w) * 0.5f;
    if (col == 2) x = rect.XMax() - w;
    const TextLayout layout = font->Layout(line, size, {x, y});
    for (const GlyphQuad& q : layout.quads) DrawImage(q.rect, layout.atlas, color, q.uv);
    y += lineHeight;
  }
}

}  // namespace sq
