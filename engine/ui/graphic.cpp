/*
 * Turns images and text into painter calls: each Paint combines colour, tint and group alpha,
 * returns early when nothing would show, and converts the y-up screen rectangle to the painter's
 * y-down one. Text is measured in canvas units but painted in pixels.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace sq {

void UiImage::Paint(Painter2D& painter, const UiFrame& frame, float screenHeight,
                    float groupAlpha) const {
  const Color4 c = DrawColor(groupAlpha);
  if (c.a <= 0) return;
  UiRect r = frame.ScreenRect();
  if (preserveAspect && sprite && sprite->Width() > 0 && sprite->Height() > 0) {
    // Ratio of the visible part, not of the whole sprite. A 200 x 100 sprite shown in full gives
    // 2; in a 100 x 100 rectangle the height becomes 100 / 2 = 50, centred with 25 free above and
    // below.
    const float picture = (static_cast<float>(sprite->Width()) * uvRect.width) /
                          std::max(1e-6f, static_cast<float>(sprite->Height()) * uvRect.height);
    const Vec2 size = r.Size();
    Vec2 fit = size;
    if (size.x / std::max(1e-6f, size.y) > picture)
      fit.x = size.y * picture;
    else
      fit.y = size.x / std::max(1e-6f, picture);
    const Vec2 c0 = r.Center() - fit * 0.5f;
    r = {c0, c0 + fit};
  }
  // Mirrored scales show the picture mirrored.
  Rect uv = uvRect;
  // Starting at the far edge with a negative width reverses the sampling: x 0, width 1 becomes x
  // 1, width -1.
  if (frame.scale.x < 0) uv = {uv.XMax(), uv.y, -uv.width, uv.height};
  if (frame.scale.y < 0) uv = {uv.x, uv.YMax(), uv.width, -uv.height};
  painter.DrawImage(ToPainterRect(r, screenHeight), sprite, c, uv);
}

const Font* Text::ResolvedFont() const {
  if (font) return font.get();
  return Font::Default().get();
}

Vec2 Text::Measure(float maxWidth) const {
  const Font* f = ResolvedFont();
  if (!f || text.empty() || fontSize <= 0) return {};
  std::string joined;
  for (const std::string& line : f->WrapLines(text, fontSize, maxWidth)) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return f->MeasureText(joined, fontSize);
}

void Text::Paint(Painter2D& painter, const UiFrame& frame, float screenHeight,
                 float groupAlpha) const {
  const Color4 c = DrawColor(groupAlpha);
  // The absolute value keeps the size positive under a mirrored scale.
  const float px = fontSize * std::abs(frame.scale.y);
  if (c.a <= 0 || px <= 0 || text.empty()) return;
  painter.DrawText(ResolvedFont(), ToPainterRect(frame.ScreenRect(), screenHeight), text, px, c,
                   alignment, wrap);
}

}  // namespace sq
