/*
 * Lets only the latest flash restore the material, by stopping the earlier coroutine first.
 */
#include "effects/ping_material.h"

void PingMaterial::OnCreate() {
  // Captured once here, so a ping that interrupts another still returns to this material.
  if (sq::MeshRenderer* r = meshRenderer.Get()) defaultMaterial = r->InstanceMaterial();
}

void PingMaterial::DoPing() {
  if (pingRoutine_) StopRoutine(pingRoutine_);
  pingRoutine_ = StartRoutine(PingRoutine());
}

sq::Routine PingMaterial::PingRoutine() {
  if (sq::MeshRenderer* r = meshRenderer.Get()) r->SetMaterial(pingToMaterial);
  co_await sq::WaitSeconds{pingTime};
  if (sq::MeshRenderer* r = meshRenderer.Get()) r->SetMaterial(defaultMaterial);
}
