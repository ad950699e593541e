#pragma once
// Graphic, UiImage and Text: what a canvas draws.
//
// A Graphic draws over its object's rectangle with its colour, times the tint its control gives
// it (Button and Toggle states) and the alpha of the canvas groups above it. It catches the
// pointer when raycastTarget is set, it is enabled, its object is active and every canvas group
// above it is interactable and blocks raycasts: the topmost such graphic under a pointer (the last
// drawn) gets that pointer's press, release, leave and click, passed up by the pointer dispatch to
// the nearest pointer handler on its object or an ancestor.

#include <memory>
#include <string>

#include "engine/render/font.h"
#include "engine/render/painter.h"
#include "engine/render/texture.h"
#include "engine/scene/alpha_target.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "math/math.h"

namespace sq {

class Graphic : public Component, public AlphaTarget {
 public:
  Color4 color = Color4::White();
  // Catches the pointer (and hides from it what is behind).
  bool raycastTarget = true;

  // The colour's alpha (tweens fade it; red, green and blue stay).
  float GetAlpha() const override { return color.a; }
  void SetAlpha(float a) override { color.a = Clamp01(a); }

  // Multiplies the colour; set by the control that uses this graphic (pressed, disabled...).
  Color4 Tint() const { return tint_; }
  void SetTint(Color4 tint) { tint_ = tint; }

  // The colour drawn: colour x tint, alpha x `groupAlpha`.
  Color4 DrawColor(float groupAlpha) const {
    Color4 c = color * tint_;
    c.a *= groupAlpha;
    return c;
  }

  // Whether a screen pixel (y up) inside this graphic's screen rectangle catches the pointer;
  // the rectangle test is done by the caller.
  virtual bool HitTest(const UiFrame&, Vec2 /*screen*/) const { return true; }

  // Adds its quads to `painter` (screen pixels, y down, `screenHeight` pixels high).
  virtual void Paint(Painter2D& painter, const UiFrame& frame, float screenHeight,
                     float groupAlpha) const = 0;

 private:
  Color4 tint_ = Color4::White();
};

// A picture stretched over the rectangle, or a plain colour when it has no sprite.
class UiImage : public Graphic {
 public:
  std::shared_ptr<const Texture> sprite;
  // Part of the sprite shown, 0..1 with v = 0 at the top of the picture.
  Rect uvRect{0, 0, 1, 1};
  // Fits the picture inside the rectangle keeping its width-to-height ratio (centred).
  bool preserveAspect = false;

  void SetSprite(std::shared_ptr<const Texture> s) { sprite = std::move(s); }
  const std::shared_ptr<const Texture>& Sprite() const { return sprite; }

  void Paint(Painter2D& painter, const UiFrame& frame, float screenHeight,
             float groupAlpha) const override;
};

// A string in the UI font.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  // Em height in canvas units.
  float fontSize = 14.0f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  // Breaks lines at spaces to fit the rectangle's width (lines also break at '\n').
  bool wrap = true;
  // nullptr: the default UI font (DejaVu Sans); with no font at all nothing is drawn.
  std::shared_ptr<const Font> font;

  const std::string& GetText() const { return text; }
  void SetText(std::string t) { text = std::move(t); }
  const Font* ResolvedFont() const;
  // Width and height of the text in canvas units, wrapped to `maxWidth` canvas units (<= 0: no
  // wrapping).
  Vec2 Measure(float maxWidth = 0) const;

  void Paint(Painter2D& painter, const UiFrame& frame, float screenHeight,
             float groupAlpha) const override;
};

// The painter rectangle (pixels, y down) of a screen rectangle (pixels, y up).
inline Rect ToPainterRect(const UiRect& r, float screenHeight) {
  return {r.min.x, screenHeight - r.max.y, r.Width(), r.Height()};
}

}  // namespace sq
