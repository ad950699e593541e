#pragma once
// MaterialSwitch: shows `downMaterial` on a renderer while on and `defaultMaterial` while off.
// When created it takes the renderer of its own object when none is set, and the renderer's
// material as `defaultMaterial` when none is set. Without a renderer each call does nothing.
// Main thread only.

#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "gadget/switches/i_switch.h"

class MaterialSwitch : public sq::Component, public Main::Scripts::ISwitch::ISwitch {
 public:
  sq::Ref<sq::MeshRenderer> meshRenderer;
  std::shared_ptr<sq::Material> defaultMaterial;
  std::shared_ptr<sq::Material> downMaterial;

  void ToOn() override;
  void ToOff() override;

 protected:
  void OnCreate() override;
};
