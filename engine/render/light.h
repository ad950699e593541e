#pragma once
// Light: a directional key light shining along its object's +z, or a point light at its
// object's position reaching `range` world units.
//
// Each pass carries the first active and enabled directional light of the scene and the first
// kMaxPointLights (8) active and enabled point lights, both in creation order; the lit and toy
// shaders sum them. The ambient colour is a setting of the Renderer.

#include <vector>

#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {

enum class LightKind { Directional, Point };

class Light : public Component {
 public:
  LightKind kind = LightKind::Directional;
  Color4 color = Color4::White();
  float intensity = 1.0f;
  // Point lights: the distance at which the light has faded to nothing.
  float range = 10.0f;

  // World direction the light travels (its object's forward).
  Vec3 Direction() const { return GetTransform().Forward(); }
  // The first active and enabled directional light of the scene, or nullptr.
  static Light* First(const Scene& scene);
  // The first `max` active and enabled point lights of the scene.
  static std::vector<Light*> Points(const Scene& scene, std::size_t max);
};

}  // namespace sq
