#pragma once
// A toy at the top level of a scene and the main camera, as plain values: the transform maths
// of the engine's Transform (a toy without a parent) and a perspective camera looking along its
// own +z. What `squish simulate` and the tests give the deformer in place of a scene.

#include <cmath>

#include "math/scalar.h"
#include "softbody/squeezer_core.h"

namespace Squeezer::detail {

class ToyFrame : public ToyHost {
 public:
  Vec3 position;
  Quat rotation;
  Vec3 scale = Vec3::One();
  Vec3 cameraPosition{0.0f, 0.0f, -3.0f};
  Quat cameraRotation;
  float pixelWidth = 1080.0f;
  float pixelHeight = 1920.0f;
  float fieldOfView = 60.0f;  // vertical, degrees

  static Vec3 InverseScale(Vec3 v, Vec3 s) {
    return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
  }
  Vec3 InverseTransformPoint(Vec3 world) const override {
    return InverseScale(rotation.Inverse() * (world - position), scale);
  }
  Vec3 InverseTransformVector(Vec3 world) const override {
    return InverseScale(rotation.Inverse() * world, scale);
  }
  Vec3 InverseTransformDirection(Vec3 world) const override { return rotation.Inverse() * world; }
  Vec3 TransformPoint(Vec3 local) const override {
    return position + rotation * sq::Scale(scale, local);
  }
  Vec3 LocalPosition() const override { return position; }
  Quat LocalRotation() const override { return rotation; }
  void SetLocalRotation(Quat q) override { rotation = q; }
  Vec3 CameraForward() const override { return cameraRotation * Vec3::Forward(); }
  // Pixels from the bottom-left corner; a point behind the camera is mirrored, as with any
  // perspective division.
  Vec2 WorldToScreenPoint(Vec3 world) const override {
    const Vec3 v = cameraRotation.Inverse() * (world - cameraPosition);
    const float tanHalf = std::tan(fieldOfView * sq::kDeg2Rad * 0.5f);
    const float aspect = pixelWidth / pixelHeight;
    const float z = v.z != 0.0f ? v.z : 1e-6f;
    const float ndcX = v.x / (z * tanHalf * aspect);
    const float ndcY = v.y / (z * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * pixelWidth, (ndcY + 1.0f) * 0.5f * pixelHeight};
  }
};

}  // namespace Squeezer::detail
