#pragma once
// Small components for sandboxes and scripted samples.

#include <vector>

#include "engine/scene/scene.h"
#include "math/color.h"

namespace sq {

class TypeRegistry;

// Registers the sandbox components (ColorCycle) in `registry`.
void RegisterSandboxTypes(TypeRegistry& registry);

// Steps the colour of the UI graphic on its object through `colors` each time Next is called
// (wire a button's onClick to it). The graphic starts at the first colour.
class ColorCycle final : public Component {
 public:
  std::vector<Color4> colors{{0.95f, 0.35f, 0.45f, 1}, {0.3f, 0.75f, 0.5f, 1}, {0.3f, 0.5f, 0.95f, 1}};

  void Next();
  int Index() const { return index_; }

 protected:
  void OnStart() override;

 private:
  void Apply();
  int index_ = 0;
};

}  // namespace sq
