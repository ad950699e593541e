/*
 * Smooths the frame time and draws it with the matching frame rate in the top left corner; F3
 * toggles the text, and measuring goes on while it is hidden.
 */
#include "effects/fps_display.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/input/input.h"
#include "engine/render/overlay.h"

void FPSDisplay::OnUpdate() {
  if (const sq::Input* input = sq::Input::Of(GetWorld()); input && input->GetKeyDown(sq::Key::F3))
    shown = !shown;
  // Moves a tenth of the way to the newest frame: after a steady 0.010 s, one 0.020 s frame gives
  // 0.011.
  deltaTime += (GetWorld().Time().UnscaledDeltaTime() - deltaTime) * 0.1f;
  msec = deltaTime * 1000.0f;
  fps = deltaTime > 0.0f ? 1.0f / deltaTime : 0.0f;
}

sq::Rect FPSDisplay::Band(int screenWidth, int screenHeight) {
  // Integer division: 1080 gives 21.
  const int h = screenHeight * 2 / 100;
  return {0, 0, static_cast<float>(screenWidth), static_cast<float>(h)};
}

std::string FPSDisplay::Label(float msec, float fps) {
  // Halves round away from zero, as the label's number formats do.
  return fmt::format("{0:.1f} ms ({1:.0f} fps)", std::round(msec * 10.0f) / 10.0f, std::round(fps));
}

void FPSDisplay::OnOverlay(sq::Overlay& overlay) {
  if (!shown) return;
  const sq::Rect band = Band(overlay.Width(), overlay.Height());
  overlay.DrawText(band, Label(msec, fps), band.height, sq::Color4{1, 1, 1, 1},
                   sq::TextAnchor::UpperLeft);
}
