#pragma once
// Overlay: the immediate-mode text overlay drawn on top of everything each frame.
//
// In the Render phase, after the UI passes, the renderer calls Component::OnOverlay of every
// active and enabled component of the current scene (in creation order) with one Overlay, and
// draws what they painted. Coordinates are screen pixels from the top-left corner, y down.

#include <memory>
#include <string_view>

#include "engine/render/font.h"
#include "engine/render/painter.h"

namespace sq {

class Overlay : public Painter2D {
 public:
  Overlay(int width, int height, std::shared_ptr<const Font> font)
      : Painter2D(width, height), font_(std::move(font)) {}

  // Text in the default font (DejaVu Sans); nothing when the font is missing.
  void DrawText(Rect rect, std::string_view text, float size, Color4 color,
                TextAnchor anchor = TextAnchor::UpperLeft, bool wrap = false) {
    Painter2D::DrawText(font_.get(), rect, text, size, color, anchor, wrap);
  }
  void DrawText(Vec2 topLeft, std::string_view text, float size, Color4 color) {
    DrawText(Rect{topLeft.x, topLeft.y, 1e6f, 1e6f}, text, size, color);
  }
  const Font* GetFont() const { return font_.get(); }

 private:
  std::shared_ptr<const Font> font_;
};

}  // namespace sq
