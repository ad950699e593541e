#pragma once
// PingMaterial: flashes a renderer's material. DoPing shows `pingToMaterial` for `pingTime`
// seconds of game time from the last call, then the renderer's own material returns.

#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"

class PingMaterial : public sq::Component {
 public:
  sq::Ref<sq::MeshRenderer> meshRenderer;
  std::shared_ptr<sq::Material> pingToMaterial;
  float pingTime = 0.0f;

  // Starts a flash, cutting short a running one. Wired by designers to events.
  void DoPing();

 protected:
  void OnCreate() override;

 private:
  sq::Routine PingRoutine();

  sq::RoutineHandle pingRoutine_;
  std::shared_ptr<sq::Material> defaultMaterial;
};
