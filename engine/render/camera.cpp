/*
 * Converts points between world, camera, viewport and screen space, and turns screen positions
 * into rays. Screen methods only scale by the target's pixel size and leave the rest to the
 * viewport methods, which use the pose and the projection fields. Nothing is cached, so a changed
 * field, pose or target size counts from the next call.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace sq {

namespace {
constexpr int kFallbackWidth = 1280;
constexpr int kFallbackHeight = 720;
}  // namespace

Camera* Camera::Main(const Scene& scene) {
  for (Camera* c : scene.FindComponents<Camera>())
    if (c->IsMain() && c->Enabled()) return c;
  return nullptr;
}

int Camera::PixelWidth() const {
  if (targetTexture) return targetTexture->Width();
  if (const Renderer* r = GetWorld().Service<Renderer>()) return r->ScreenWidth();
  return kFallbackWidth;
}

int Camera::PixelHeight() const {
  if (targetTexture) return targetTexture->Height();
  if (const Renderer* r = GetWorld().Service<Renderer>()) return r->ScreenHeight();
  return kFallbackHeight;
}

float Camera::Aspect() const {
  const int h = PixelHeight();
  // A target without height gets a square aspect, which avoids dividing by zero.
  return h > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(h) : 1.0f;
}

Mat4 Camera::WorldToCameraMatrix() const {
  const Transform& t = GetTransform();
  // The right-hand factor applies first: move the camera to the origin, then undo its rotation.
  // For an unrotated camera at (0, 0, -10), the world origin becomes (0, 0, 10).
  return Mat4::Rotate(t.Rotation().Inverse()) * Mat4::Translate(-t.Position());
}

Mat4 Camera::CameraToWorldMatrix() const {
  const Transform& t = GetTransform();
  return Mat4::Translate(t.Position()) * Mat4::Rotate(t.Rotation());
}

Mat4 Camera::ProjectionMatrix() const {
  if (orthographic) return Mat4::Orthographic(orthographicSize, Aspect(), nearClipPlane, farClipPlane);
  return Mat4::Perspective(fieldOfView, Aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec3 v = WorldToCameraMatrix().MultiplyPoint(world);
  const Vec4 clip = ProjectionMatrix() * Vec4{v.x, v.y, v.z, 1.0f};
  // A point in the camera plane (w = 0) has no screen position; it maps to the centre line.
  const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  // Maps clip positions from [-1, 1] to [0, 1]. The third value is the camera-space depth, not the
  // clip depth, so the result can be fed back to ViewportToWorldPoint. Points behind the camera
  // still get an x and y; their negative z tells them apart.
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, v.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec3 vp = WorldToViewportPoint(world);
  return {vp.x * static_cast<float>(PixelWidth()), vp.y * static_cast<float>(PixelHeight()), vp.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const float nx = viewport.x * 2.0f - 1.0f;
  const float ny = viewport.y * 2.0f - 1.0f;
  const float z = viewport.z;
  Vec3 local;
  if (orthographic) {
    // Without perspective the offset from the view axis does not depend on depth.
    local = {nx * orthographicSize * Aspect(), ny * orthographicSize, z};
  } else {
    // Half the view height at depth z is z * tan(fov / 2): at 60 degrees and z = 10, a viewport y
    // of 1 lies about 5.77 above the axis.
    const float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    local = {nx * tanHalf * Aspect() * z, ny * tanHalf * z, z};
  }
  return CameraToWorldMatrix().MultiplyPoint(local);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
  // A target of zero width or height falls back to the centre on that axis.
  return ViewportToWorldPoint({w > 0 ? screen.x / w : 0.5f, h > 0 ? screen.y / h : 0.5f, screen.z});
}

Ray Camera::ViewportPointToRay(Vec3 viewport) const {
  const Vec3 origin = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
  if (orthographic) return Ray(origin, GetTransform().Forward());
  // Perspective rays fan out from the camera position, so the near plane must lie in front of it;
  // at distance 0 the direction would be zero.
  return Ray(origin, origin - GetTransform().Position());
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
  const float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
  return ViewportPointToRay({w > 0 ? screen.x / w : 0.5f, h > 0 ? screen.y / h : 0.5f, 0});
}

}  // namespace sq
