// The colliders as templates name them, and a logger of pointer events for sandboxes.
#include "engine/assets/registry.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/pointer.h"
#include "engine/physics/pointer_event_logger.h"

namespace sq {
namespace {

using nlohmann::json;

template <typename C, typename F>
auto Setter(void (*set)(C&, F)) {
  return [set](const json& j, C* target, FieldReader& r) {
    F value{};
    FieldCodec<F>::Read(j, value, r);
    if (target) set(*target, std::move(value));
  };
}

const bool kRegistered = [] {
  ComponentType<Collider>("Collider");
  ComponentType<SphereCollider>("SphereCollider")
      .Base<Collider>()
      .Property("center", "[x, y, z]",
                Setter<SphereCollider, Vec3>([](SphereCollider& c, Vec3 v) { c.SetCenter(v); }))
      .Property("radius", "a number",
                Setter<SphereCollider, float>([](SphereCollider& c, float v) { c.SetRadius(v); }));
  ComponentType<BoxCollider>("BoxCollider")
      .Base<Collider>()
      .Property("center", "[x, y, z]",
                Setter<BoxCollider, Vec3>([](BoxCollider& c, Vec3 v) { c.SetCenter(v); }))
      .Property("size", "[x, y, z]",
                Setter<BoxCollider, Vec3>([](BoxCollider& c, Vec3 v) { c.SetSize(v); }));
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
