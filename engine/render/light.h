#pragma once
// Light: a directional light shining along its object's +z. The lit shader uses the first
// active and enabled light of the scene (in creation order); the ambient colour is a setting of
// the Renderer.

#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {

class Light : public Component {
 public:
  Color4 color = Color4::White();
  float intensity = 1.0f;

  // World direction the light travels (its object's forward).
  Vec3 Direction() const { return GetTransform().Forward(); }
  // The first active and enabled light of the scene, or nullptr.
  static Light* First(const Scene& scene);
};

}  // namespace sq
