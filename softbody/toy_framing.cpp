/*
 * Moves a perspective camera each frame by comparing, in pixels, the disc of the shown toy's
 * bounding sphere with the screen area the UI leaves free. OnStart has to run first, because it
 * records the place that later updates measure from. OnUpdate takes the sphere from ToySphere and
 * the rectangle from FreeArea, tests the view from the recorded place and, if the disc does not
 * fit there, solves for a new position. It starts from the recorded place, not last frame's, so
 * moves do not add up.
 */
#include "softbody/toy_framing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "softbody/detail/types.h"
#include "softbody/toy_switcher.h"

// Only direct, active children count. Each cut works on what the previous one left, so child order
// can change the result. Without a camera the screen is empty.
sq::UiRect ToyFraming::FreeArea() const {
  const sq::Camera* camera = GetComponent<sq::Camera>();
  const sq::UiRect screen{{0, 0},
                          {camera ? float(camera->PixelWidth()) : 0.0f,
                           camera ? float(camera->PixelHeight()) : 0.0f}};
  std::vector<sq::UiRect> covers;
  if (const sq::SceneObject* root = ui.Get())
    for (const sq::SceneObject* child : root->Children())
      if (child->ActiveSelf())
        if (const auto* rect = child->GetComponent<sq::RectTransform>())
          covers.push_back(rect->ScreenRect());
  return FreeScreenArea(screen, covers);
}

std::optional<ToyFraming::Sphere> ToyFraming::ToySphere() const {
  const ToySwitcher* switcher = toys.Get();
  const sq::SceneObject* toy = switcher ? switcher->Current() : nullptr;
  if (!toy) return std::nullopt;
  std::vector<sq::Vec3> points;
  for (sq::MeshFilter* filter : toy->GetComponentsInChildren<sq::MeshFilter>()) {
    const sq::Mesh* mesh = filter->DrawnMesh().get();
    if (!mesh) continue;
    const sq::Mat4 toWorld = filter->GetTransform().LocalToWorldMatrix();
    for (const sq::Vec3& v : mesh->Vertices()) points.push_back(toWorld.MultiplyPoint(v));
  }
  // Guards front() below, which needs at least one point.
  if (points.empty()) return std::nullopt;
  sq::Vec3 lo = points.front(), hi = points.front();
  for (const sq::Vec3& p : points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  Sphere sphere{(lo + hi) * 0.5f, 0.0f};
  // The farthest vertex gives a tighter radius than the box's half diagonal.
  for (const sq::Vec3& p : points) sphere.radius = std::max(sphere.radius, (p - sphere.centre).Magnitude());
  return sphere;
}

void ToyFraming::OnStart() {
  restPosition_ = GetTransform().Position();
}

void ToyFraming::OnUpdate() {
  const sq::Camera* camera = GetComponent<sq::Camera>();
  const std::optional<Sphere> sphere = ToySphere();
  if (!camera || camera->orthographic || !sphere || sphere->radius <= 0) return;
  const sq::UiRect free = FreeArea();
  const float height = float(camera->PixelHeight());
  // A little short of the free area's edges: an off-centre sphere's outline is slightly wider than
  // the disc of its centre's distance.
  const float fit = std::min(free.Width(), free.Height()) * 0.5f * 0.95f;
  if (fit <= 0 || height <= 0) return;
  // Pixels per unit of tangent: a point at view angle a sits tan(a) * focal from the centre.
  const float focal = height * 0.5f / std::tan(camera->fieldOfView * 0.5f * sq::kDeg2Rad);
  const sq::Quat rotation = GetTransform().Rotation();
  const sq::Vec3 forward = rotation * sq::Vec3{0, 0, 1};
  const sq::Vec3 toCentre = sphere->centre - restPosition_;
  const float restDepth = sq::Dot(toCentre, forward);

  // Seen from the authored place: the sphere's disc, to the accuracy of its centre's projection.
  GetTransform().SetPosition(restPosition_);
  // With the centre no deeper than the radius, the square root below would not be of a positive
  // number, so the camera goes straight to being placed anew.
  if (restDepth > sphere->radius) {
    const sq::Vec3 s = camera->WorldToScreenPoint(sphere->centre);
    // Tangent of the cone that touches the sphere: radius 3 at depth 5 gives 3 / sqrt(25 - 9) =
    // 0.75, so 0.75 * focal pixels.
    const float r = focal * sphere->radius / std::sqrt(restDepth * restDepth - sphere->radius * sphere->radius);
    if (s.x - r >= free.min.x && s.x + r <= free.max.x && s.y - r >= free.min.y && s.y + r <= free.max.y)
      return;
  }
  // The depth at which the disc's radius is `fit` pixels: r / sqrt(d^2 - r^2) = fit / focal.
  const float k = fit / focal;
  // Solved for d: radius 3 and k = 0.75 give 3 * sqrt(1 + 1.778) = 5. The max keeps the camera
  // from coming nearer than its recorded depth.
  const float depth = std::max(restDepth, sphere->radius * std::sqrt(1.0f + 1.0f / (k * k)));
  // Pixels to world units at this depth: 100 pixels right with focal 500 and depth 5 is 1 unit.
  // The camera moves the opposite way, left, so the toy appears to the right.
  const sq::Vec2 shift = (free.Center() - sq::Vec2{camera->PixelWidth() * 0.5f, height * 0.5f}) *
                         (depth / focal);
  const sq::Vec3 right = rotation * sq::Vec3{1, 0, 0};
  const sq::Vec3 up = rotation * sq::Vec3{0, 1, 0};
  GetTransform().SetPosition(sphere->centre - forward * depth - right * shift.x - up * shift.y);
}

struct ToyFramingFields {
  static void Register(sq::TypeRegistry& registry) {
    sq::ComponentType<ToyFraming>(registry, "ToyFraming")
        .Field("toys", &ToyFraming::toys)
        .Field("ui", &ToyFraming::ui);
  }
};

void RegisterToyFramingTypes(sq::TypeRegistry& registry) {
  ToyFramingFields::Register(registry);
}
