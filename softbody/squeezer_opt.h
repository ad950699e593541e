#pragma once
// SqueezerOpt: the deformer component of a soft toy. It owns a SqueezerCore (the native vertex
// and link records and the job) and connects it to the toy's scene object, its mesh, the camera,
// the mark drawer and the press and release sounds.
//
// Before its first frame it runs the start sequence; every frame (OnUpdate) it refreshes the job
// from the settings asset, runs the passes and writes the toy's own mesh; when destroyed it
// releases the native arrays. Its finger operations are called by the touch router between
// frames. A missing or broken vertex cache is logged and leaves the deformer inert: it then
// writes nothing into the mesh. Main thread only.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_ref.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "softbody/decal.h"
#include "softbody/decal_drawer.h"
#include "softbody/squeezer_core.h"
#include "softbody/squeezer_settings.h"
#include "softbody/vertex_cache.h"

namespace Squeezer {

// A vertex cache file as the asset database holds it: loaded even when broken, so that the toy
// still loads and its deformer can report the problem and stay inert.
struct VertexCacheAsset {
  VertexCacheFile cache;
  std::string error;  // "" when the file is sound
};

class SqueezerOpt : public sq::Component, private ToyHost {
 public:
  static constexpr int touchesLength = SqueezerCore::touchesLength;

  // ---- Finger operations, called by the touch router on the main thread between frames.
  void StartTouch(int id, Vec3 worldPosition, Vec3 worldHitNormal) {
    core_.StartTouch(id, worldPosition, worldHitNormal);
  }
  void UpdateTouch(int id, Vec3 worldPosition) { core_.UpdateTouch(id, worldPosition); }
  void StopTouch(int id) { core_.StopTouch(id); }
  Touch GetTouchFromJob(int id) const { return core_.GetTouchFromJob(id); }
  void SetTouchToJob(int id, const Touch& touch) { core_.SetTouchToJob(id, touch); }
  int GetTouchCount() const { return core_.GetTouchCount(); }

  // ---- Marks and sounds.
  // Starts the mark of finger id (0 to 3) at a toy-local point; a mark the finger still holds
  // starts its fade-out.
  void AddDecal(int id, Vec3 localPosition, const Mat4& normalMatrix) override;
  // Lets the mark of finger id fade out.
  void RemoveDecal(int id) override;
  // Plays a copy of an audio source template, panned by the screen position (pixels from the
  // left edge); the copy is destroyed after its clip's length.
  void AddSoundAtScreenPosition(Vec2 screenPosition, const sq::Template* sound);
  // The mark held by finger id (nullptr when none).
  const std::shared_ptr<DecalCoroutine>& DecalSlot(int id) const;

  // ---- The toy's mesh: its own per-instance copy (all writes go there) and the shared asset.
  std::shared_ptr<sq::Mesh> Mesh() const;
  std::shared_ptr<sq::Mesh> SharedMesh() const;

  // ---- Set-up in code (templates set the same fields from their JSON).
  SqueezerFields& Fields() { return core_.Fields(); }
  void SetSettings(std::shared_ptr<SqueezerSettings> settings) {
    squeezerSettings_ = sq::AssetRef<SqueezerSettings>("", std::move(settings));
  }
  void SetCamera(sq::Camera* camera) { camera_ = camera; }
  sq::Camera* GetCamera() const { return camera_.Get(); }
  // The settings asset the deformer reads every frame (null before its start without one).
  std::shared_ptr<SqueezerSettings> SettingsAsset() const {
    return squeezerSettings_ ? squeezerSettings_.Shared() : fallbackSettings_;
  }
  void SetMeshFilter(sq::MeshFilter* filter) { meshFilter_ = filter; }
  void SetDecalDrawer(DecalDrawer* drawer) { decalDrawer_ = drawer; }
  void SetSoundPrefab(std::shared_ptr<sq::Template> sound) {
    soundPrefab_ = sq::AssetRef<sq::Template>("", std::move(sound));
  }
  void SetUnpressureSound(std::shared_ptr<sq::Template> sound) {
    unpressureSound_ = sq::AssetRef<sq::Template>("", std::move(sound));
  }
  void SetVerticesCache(std::vector<VertexCache> cache) {
    verticesCache_ = sq::AssetRef<VertexCacheAsset>(
        "", std::make_shared<VertexCacheAsset>(VertexCacheAsset{{0, "", std::move(cache)}, ""}));
  }
  // Which records a relaxation pass visits (the same result either way).
  void SetSchedule(Schedule schedule) { core_.SetSchedule(schedule); }

  const SqueezerCore& Core() const { return core_; }
  // Passes run in the last frame (0 while inert).
  int LastPassCount() const { return lastPasses_; }

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  friend struct SqueezerOptFields;

  // ToyHost: the toy's transform, the camera, marks and sounds.
  Vec3 InverseTransformPoint(Vec3 world) const override;
  Vec3 InverseTransformVector(Vec3 world) const override;
  Vec3 InverseTransformDirection(Vec3 world) const override;
  Vec3 TransformPoint(Vec3 local) const override;
  Vec3 LocalPosition() const override;
  Quat LocalRotation() const override;
  void SetLocalRotation(Quat rotation) override;
  Vec3 CameraForward() const override;
  Vec2 WorldToScreenPoint(Vec3 world) const override;
  void SetDecalSize(float size) override;
  void PlayPressSound(Vec2 screenPosition) override;
  void PlayReleaseSound(Vec2 screenPosition) override;

  SqueezerCore core_;
  sq::AssetRef<SqueezerSettings> squeezerSettings_;
  std::shared_ptr<SqueezerSettings> fallbackSettings_;
  sq::Ref<sq::Camera> camera_;
  sq::Ref<sq::MeshFilter> meshFilter_;
  sq::Ref<DecalDrawer> decalDrawer_;
  sq::AssetRef<sq::Template> soundPrefab_;
  sq::AssetRef<sq::Template> unpressureSound_;
  sq::AssetRef<VertexCacheAsset> verticesCache_;
  std::array<std::shared_ptr<DecalCoroutine>, touchesLength> decalCoroutines_{};
  std::shared_ptr<sq::Mesh> mesh_;  // the instance copy being written
  int lastPasses_ = 0;
};

}  // namespace Squeezer
