// The colliders as templates name them, and a logger of pointer events for sandboxes.
#include "engine/physics/physics_assets.h"
#include "engine/assets/registry.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/pointer.h"
#include "engine/physics/pointer_event_logger.h"

namespace sq {

// Each shape names Collider as its base, which is itself registered first. Properties are written
// through the setters, so an asset value takes the same path as a call from code.
void RegisterPhysicsTypes(TypeRegistry& registry) {
  ComponentType<Collider>(registry, "Collider");
  ComponentType<SphereCollider>(registry, "SphereCollider")
      .Base<Collider>()
      .Property("center", &SphereCollider::SetCenter)
      .Property("radius", &SphereCollider::SetRadius);
  ComponentType<BoxCollider>(registry, "BoxCollider")
      .Base<Collider>()
      .Property("center", &BoxCollider::SetCenter)
      .Property("size", &BoxCollider::SetSize);
  // No properties: with no mesh given, the collider takes the one from its object's MeshFilter in
  // OnCreate or, failing that, in OnStart.
  ComponentType<MeshCollider>(registry, "MeshCollider").Base<Collider>();
  ComponentType<PointerEventLogger>(registry, "PointerEventLogger");
}

// Names the object that holds the logger, which may be an ancestor of the object hit.
void PointerEventLogger::OnPointerPress(const PointerEvent&) {
  Log::Info("{0}: pointer press", Object().Name());
}
void PointerEventLogger::OnPointerRelease(const PointerEvent&) {
  Log::Info("{0}: pointer release", Object().Name());
}
void PointerEventLogger::OnPointerLeave(const PointerEvent&) {
  Log::Info("{0}: pointer leave", Object().Name());
}
void PointerEventLogger::OnPointerClick(const PointerEvent&) {
  Log::Info("{0}: pointer click", Object().Name());
}

}  // namespace sq
