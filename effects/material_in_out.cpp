/*
 * Swaps a renderer's material for a timed spell, with animation_ holding the one coroutine that
 * may run.
 */
#include "effects/material_in_out.h"

void MaterialInOut::OnCreate() {
  if (!target) target = GetComponent<sq::MeshRenderer>();
  if (!defaultMaterial)
    if (sq::MeshRenderer* r = target.Get()) defaultMaterial = r->InstanceMaterial();
}

void MaterialInOut::Play() {
  if (animation_) {
    StopRoutine(animation_);
    animation_ = {};
  }
  animation_ = StartRoutine(Animation());
}

sq::Routine MaterialInOut::Animation() {
  if (sq::MeshRenderer* r = target.Get()) r->SetMaterial(downMaterial);
  co_await sq::WaitSeconds{inTime};
  // The renderer is looked up again because it may have been destroyed during the wait.
  if (sq::MeshRenderer* r = target.Get()) r->SetMaterial(defaultMaterial);
  co_await sq::WaitSeconds{outTime};
  animation_ = {};
}
