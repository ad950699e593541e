// The colliders as templates name them, and a logger of pointer events for sandboxes.
#include "engine/assets/registry.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/pointer.h"
#include "engine/physics/pointer_event_logger.h"

namespace sq {
namespace {

const bool kRegistered = [] {
  ComponentType<Collider>("Collider");
  ComponentType<SphereCollider>("SphereCollider")
      .Base<Collider>()
      .Property("center", &SphereCollider::SetCenter)
      .Property("radius", &SphereCollider::SetRadius);
  ComponentType<BoxCollider>("BoxCollider")
      .Base<Collider>()
      .Property("center", &BoxCollider::SetCenter)
      .Property("size", &BoxCollider::SetSize);
  ComponentType<MeshCollider>("MeshCollider").Base<Collider>();
  ComponentType<PointerEventLogger>("PointerEventLogger");
  return true;
}();

}  // namespace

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

namespace detail {
bool PhysicsAssetTypesRegistered() { return kRegistered; }
}  // namespace detail

}  // namespace sq
