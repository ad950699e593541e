#pragma once
// MaterialInOut: a two-phase material animation. Play shows `downMaterial` for `inTime` seconds,
// then the resting material, and ends `outTime` seconds later; a Play while one runs starts
// afresh. Times are game seconds.

#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"

class MaterialInOut : public sq::Component {
 public:
  // Starts the animation, cutting short a running one. Wired by designers to events.
  void Play();
  bool IsPlaying() const { return static_cast<bool>(animation_); }

  sq::Ref<sq::MeshRenderer> target;             // unset: the renderer on this object
  std::shared_ptr<sq::Material> defaultMaterial;  // unset: the target's own material instance
  std::shared_ptr<sq::Material> downMaterial;
  float inTime = 0.3f;
  float outTime = 0.3f;

 protected:
  void OnCreate() override;

 private:
  sq::Routine Animation();

  sq::RoutineHandle animation_;
};
