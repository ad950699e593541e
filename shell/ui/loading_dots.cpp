/*
 * Turns elapsed time into a phase on each update and gives every child image an alpha by its place
 * in the wave.
 */
#include "shell/ui/loading_dots.h"

#include <cmath>
#include <numbers>

#include "engine/ui/graphic.h"

namespace Main::Scripts::UI {

float LoadingDots::DotAlpha(int index, int count, float phase) const {
  if (count <= 0) return 1;
  // Distance from the crest in periods, 0 to 0.5.
  float d = phase - static_cast<float>(index) / static_cast<float>(count);
  // Wraps to the nearest crest: phase 0.9 at index 0 gives -0.1, not 0.9, so the wave joins end to
  // start.
  d -= std::round(d);
  const float crest = 0.5f + 0.5f * std::cos(std::abs(d) * 2 * std::numbers::pi_v<float>);
  return minAlpha + (1 - minAlpha) * crest;
}

void LoadingDots::OnUpdate() {
  if (period <= 0) return;
  elapsed = std::fmod(elapsed + GetWorld().Time().UnscaledDeltaTime(), period);
  const auto& children = Object().Children();
  // Children without an image still count, leaving a gap in the wave.
  const int count = static_cast<int>(children.size());
  for (int i = 0; i < count; ++i)
    if (auto* image = children[static_cast<std::size_t>(i)]->GetComponent<sq::UiImage>())
      image->SetAlpha(DotAlpha(i, count, elapsed / period));
}

}  // namespace Main::Scripts::UI
