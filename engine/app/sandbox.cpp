/*
 * Exposes a component that steps a graphic through a colour list to the type registry; starting
 * applies the current entry, and each step advances the index first.
 */
#include "engine/app/sandbox.h"

#include "engine/assets/registry.h"
#include "engine/ui/graphic.h"

namespace sq {

void RegisterSandboxTypes(TypeRegistry& registry) {
  ComponentType<ColorCycle>(registry, "ColorCycle")
      .Field("colors", &ColorCycle::colors)
      .Method("Next", &ColorCycle::Next);
}

void ColorCycle::OnStart() { Apply(); }

void ColorCycle::Next() {
  if (colors.empty()) return;
  // With three colours the index goes 0, 1, 2, 0.
  index_ = (index_ + 1) % static_cast<int>(colors.size());
  Apply();
}

void ColorCycle::Apply() {
  if (colors.empty()) return;
  if (Graphic* g = GetComponent<Graphic>()) g->color = colors[static_cast<std::size_t>(index_)];
}

}  // namespace sq
