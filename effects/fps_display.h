#pragma once
// FPSDisplay: the frame-rate overlay. Every frame it smooths the real (unscaled) frame time,
// deltaTime += (frame time - deltaTime) * 0.1, and the overlay shows "16.7 ms (60 fps)" in white
// in a band along the top of the screen, as high as the font: screen height * 2 / 100 pixels,
// in integer arithmetic (38 on a 1920-pixel-high screen). F3 shows and hides the label.

#include <string>

#include "engine/render/painter.h"
#include "engine/scene/scene.h"

class FPSDisplay : public sq::Component {
 public:
  float MSec() const { return msec; }
  float FPS() const { return fps; }

  // The label is drawn (F3 flips it).
  bool shown = true;

  // The band of the label on a screen of that size, in pixels from the top-left corner.
  static sq::Rect Band(int screenWidth, int screenHeight);
  // "{0:0.0} ms ({1:0.} fps)" with MSec and FPS.
  static std::string Label(float msec, float fps);

  void OnOverlay(sq::Overlay& overlay) override;

 protected:
  void OnUpdate() override;

 private:
  float deltaTime = 0.0f;
  float msec = 0.0f;
  float fps = 0.0f;
};
