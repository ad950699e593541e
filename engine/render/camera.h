#pragma once
// Camera: a component that renders the scene from its object's position, looking along the
// object's +z (left-handed, y up).
//
// Screen points are in pixels of the camera's target: x from the left edge, y from the bottom
// edge, z the depth along the view direction in world units (distance from the camera plane).
// Viewport points are the same with x and y from 0 to 1.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {

struct RenderAssetTypes;

class PostEffect;
class RenderTexture;

enum class CameraClear { Color, Depth, Nothing };

class Camera : public Component {
 public:
  // Vertical field of view in degrees (perspective).
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  // Half the view height in world units (orthographic).
  bool orthographic = false;
  float orthographicSize = 5.0f;
  CameraClear clear = CameraClear::Color;
  Color4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  // Cameras draw in ascending depth; equal depths in creation order.
  float depth = 0.0f;
  // Bit n set: objects and immediate draws on layer n are drawn.
  std::uint32_t cullingMask = 0xFFFFFFFFu;
  // Renders into this texture instead of the screen when set.
  std::shared_ptr<RenderTexture> targetTexture;
  // Run over the camera's image after its scene, in order; those switched off are skipped.
  std::vector<std::shared_ptr<PostEffect>> postEffects;

  // Marks this camera as a main camera (see Main).
  bool IsMain() const { return main_; }
  void SetMain(bool main) { main_ = main; }

  // The first active and enabled camera marked main, in creation order; nullptr if none.
  static Camera* Main(const Scene& scene);

  // Size of the target in pixels: the target texture, else the screen of the World's Renderer
  // (1280 x 720 when the World has none).
  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;

  // World -> camera space (left-handed, +z forward): the inverse of the object's rotation and
  // position (scale ignored).
  Mat4 WorldToCameraMatrix() const;
  Mat4 CameraToWorldMatrix() const;
  // Camera space -> OpenGL clip space.
  Mat4 ProjectionMatrix() const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  // The world point under the screen point (x, y) at depth z along the view.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  // The ray from the near plane through the screen point (x, y); z is ignored.
  Ray ScreenPointToRay(Vec3 screen) const;
  Ray ScreenPointToRay(Vec2 screen) const { return ScreenPointToRay(Vec3{screen.x, screen.y, 0}); }
  Ray ViewportPointToRay(Vec3 viewport) const;

 private:
  bool main_ = false;
  friend struct RenderAssetTypes;  // template fields
};

}  // namespace sq
