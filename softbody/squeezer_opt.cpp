/*
 * Connects the deformation core to its scene object: at start it hands the core the loaded vertex
 * cache, the mesh's vertex count and triangles, and itself as host; each frame it feeds the core
 * the settings and frame time, runs the passes and copies the positions into the mesh when they
 * moved enough to matter. The core calls back through the host methods for transforms, the camera,
 * marks and sounds. Per-finger marks are shared between a slot here and a running routine, and a
 * flag in the mark tells that routine to fade. The last part registers the component, its settings
 * and the cache loader, so that assets can fill the same fields as code.
 */
#include "softbody/squeezer_opt.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/assets/asset_database.h"
#include "engine/assets/registry.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/frame_stats.h"
#include "softbody/detail/types.h"
#include "softbody/sound_copy.h"

// A settings asset's value: a plain number (the stored default).
template <>
struct sq::FieldCodec<Squeezer::SerializableFloat> {
  static std::string TypeName() { return "a number"; }
  // Reading goes through the plain float codec, so a bad value is reported through the same
  // reader. A value that codec leaves unset ends up as a default of 0.
  static void Read(const nlohmann::json& j, Squeezer::SerializableFloat& out, sq::FieldReader& r) {
    float v = 0;
    sq::FieldCodec<float>::Read(j, v, r);
    out.SetDefaultValue(v);
  }
};

namespace Squeezer {

// Null when no mesh filter is set; OnStart and OnUpdate then skip all mesh work.
std::shared_ptr<sq::Mesh> SqueezerOpt::Mesh() const {
  sq::MeshFilter* filter = meshFilter_.Get();
  return filter ? filter->InstanceMesh() : nullptr;
}

std::shared_ptr<sq::Mesh> SqueezerOpt::SharedMesh() const {
  sq::MeshFilter* filter = meshFilter_.Get();
  return filter ? filter->SharedMesh() : nullptr;
}

void SqueezerOpt::OnStart() {
  // The cache and its problems (the core logs a missing or empty cache itself).
  std::vector<VertexCache> cache;
  // Stays 0 without a mesh, and the core is started with that count.
  int meshVertexCount = 0;
  bool cacheReported = false;
  if (const VertexCacheAsset* asset = verticesCache_.Get()) {
    // With an error the local cache stays empty, so nothing from a broken file reaches the core,
    // which is still started below.
    if (!asset->error.empty()) {
      sq::Log::Error("{0}", asset->error);
      cacheReported = true;
    } else {
      cache = asset->cache.vertices;
    }
  }
  // 2. The camera.
  if (!camera_) camera_ = sq::Camera::Main(GetScene());
  if (!squeezerSettings_) {
    sq::Log::Warning("{0}: the deformer has no squeezer settings; it uses their defaults",
                     Object().Name());
    // OnUpdate dereferences this object whenever no settings asset is set, so it has to exist
    // before the first frame.
    fallbackSettings_ = std::make_shared<SqueezerSettings>();
  }
  // 5. The toy's own mesh, rewritten every frame.
  mesh_ = Mesh();
  // The mesh is fetched once, here. A mesh filter set after the start does not change which mesh
  // OnUpdate writes.
  if (mesh_) {
    mesh_->MarkDynamic();
    // The normals are computed at rest too, so the first dent changes them only where it is,
    // and the copies of a vertex along a seam are found at their rest positions.
    mesh_->RecalculateNormals();
    meshVertexCount = static_cast<int>(mesh_->VertexCount());
  }
  // 1, 3, 4, 6, 7, 8. The core keeps the normals too (the copies along a seam share one). A
  // broken cache file was named above: the core's report of the empty cache it is then given
  // would be a second line.
  std::optional<sq::ScopedLogMute> mute;
  // The mute lasts until the function returns, so it covers the Start call below. A cache that is
  // merely absent sets no flag, and the core's own report of it still appears.
  if (cacheReported) mute.emplace();
  const std::vector<std::uint32_t> triangles = mesh_ ? mesh_->AllTriangles() : std::vector<std::uint32_t>{};
  // The core takes over the cache's storage; the local vector must not be used after this call.
  core_.Start(std::move(cache), meshVertexCount, triangles, *this);
}

// The order matters: UpdateJob loads this frame's settings and time step before UpdateVertecies
// runs the passes, and only then are positions read. UpdateMesh stands first in the condition so
// that it runs every frame, even when there is no mesh to write.
void SqueezerOpt::OnUpdate() {
  const sq::FrameStats::Section timed(GetWorld().Service<sq::FrameStats>(), "deformer");
  const SqueezerSettings& settings = squeezerSettings_ ? *squeezerSettings_ : *fallbackSettings_;
  core_.UpdateJob(settings, GetWorld().Time().DeltaTime());
  lastPasses_ = core_.UpdateVertecies();
  // A frame that moved nothing leaves the mesh, its normals and its upload as they were. A toy
  // springing back creeps towards rest for seconds after the last visible motion: while no
  // vertex is further than a ten-thousandth of the toy's size from where it is drawn, the mesh
  // (and the frame drawn from it) stay as they are too.
  if (core_.UpdateMesh() && core_.MeshChanged() && mesh_) {
    // The comparison is with the vertices last written, not with the previous frame's positions,
    // so small steps add up instead of being lost. For a toy whose longest side is 2, the limit is
    // 0.0002: a vertex creeping 0.00015 a frame is skipped on the first frame, is 0.0003 away on
    // the second, and the mesh is written.
    const auto positions = core_.VerticesPositions();
    const std::vector<Vec3>& drawn = mesh_->Vertices();
    const Vec3 size = mesh_->GetBounds().Size();
    const float still = 1e-4f * std::max({size.x, size.y, size.z});
    // The sizes are compared first because std::equal, given only the start of the second range,
    // would read past its end if the drawn list were shorter. The limit applies to each axis
    // separately, and one vertex beyond it causes all of them to be written.
    const bool moved =
        positions.size() != drawn.size() ||
        !std::equal(positions.begin(), positions.end(), drawn.begin(), [still](Vec3 a, Vec3 b) {
          return std::fabs(a.x - b.x) <= still && std::fabs(a.y - b.y) <= still &&
                 std::fabs(a.z - b.z) <= still;
        });
    if (moved) {
      // Positions go in before the normals, since the fallback recalculation works from the
      // vertices the mesh holds at that moment.
      mesh_->SetVertices(positions);
      if (core_.HasNormals())
        mesh_->SetNormals(core_.Normals());
      else
        mesh_->RecalculateNormals();
    }
  }
}

// Dropping the slots gives up this component's shares of the marks without setting needToHide,
// unlike RemoveDecal.
void SqueezerOpt::OnDestroy() {
  core_.Release();
  for (auto& slot : decalCoroutines_) slot.reset();
}

// An id outside the slots is ignored. The times and the maximum alpha are copied into the mark, so
// later changes to the fields affect only marks started afterwards.
void SqueezerOpt::AddDecal(int id, Vec3 localPosition, const Mat4& normalMatrix) {
  if (id < 0 || id >= touchesLength) return;
  RemoveDecal(id);
  const SqueezerFields& f = core_.Fields();
  auto mark = std::make_shared<DecalCoroutine>();
  mark->decalAppearTime = f.decalAppearTime;
  mark->decalDisappearTime = f.decalDisappearTime;
  mark->decalMaxAlpha = f.decalMaxAlpha;
  mark->decalDrawer = decalDrawer_;
  mark->needToHide = false;
  mark->decal = Decal{localPosition, normalMatrix, 0.0f};
  // A plain pointer to the world's clock: the mark does not own it, so the world must outlive the
  // mark's use of it.
  mark->clock = &GetWorld().Time();
  // The slot's share is what lets RemoveDecal reach the mark while its routine runs.
  decalCoroutines_[static_cast<std::size_t>(id)] = mark;
  StartRoutine(mark->DecalCoroutineLoop());
}

void SqueezerOpt::RemoveDecal(int id) {
  if (id < 0 || id >= touchesLength) return;
  auto& slot = decalCoroutines_[static_cast<std::size_t>(id)];
  if (!slot) return;
  // The flag must be set before the slot lets go, because afterwards this component has no way to
  // reach the mark. A second call for the same finger finds an empty slot and does nothing.
  slot->needToHide = true;
  slot.reset();
}

const std::shared_ptr<DecalCoroutine>& SqueezerOpt::DecalSlot(int id) const {
  // The function returns a reference, so an invalid id needs an empty pointer that outlives the
  // call. For a valid id the reference is to the slot itself and follows later AddDecal and
  // RemoveDecal calls; copy the pointer to hold on to one mark.
  static const std::shared_ptr<DecalCoroutine> none;
  if (id < 0 || id >= touchesLength) return none;
  return decalCoroutines_[static_cast<std::size_t>(id)];
}

// Without a sound template nothing plays. The pan is derived from the horizontal position, the
// screen width and soundStereoPower; the vertical position has no effect.
void SqueezerOpt::AddSoundAtScreenPosition(Vec2 screenPosition, const sq::Template* sound) {
  if (!sound) return;
  const float width = PanScreenWidth(GetWorld(), camera_.Get());
  PlaySoundCopy(GetScene(), *sound,
                StereoPanAt(screenPosition.x, width, core_.Fields().soundStereoPower));
}

void SqueezerOpt::PlayPressSound(Vec2 screenPosition) {
  AddSoundAtScreenPosition(screenPosition, soundPrefab_.Get());
}

void SqueezerOpt::PlayReleaseSound(Vec2 screenPosition) {
  AddSoundAtScreenPosition(screenPosition, unpressureSound_.Get());
}

void SqueezerOpt::SetDecalSize(float size) {
  if (DecalDrawer* drawer = decalDrawer_.Get()) drawer->SetSize(size);
}

Vec3 SqueezerOpt::InverseTransformPoint(Vec3 world) const {
  return GetTransform().InverseTransformPoint(world);
}
Vec3 SqueezerOpt::InverseTransformVector(Vec3 world) const {
  return GetTransform().InverseTransformVector(world);
}
Vec3 SqueezerOpt::InverseTransformDirection(Vec3 world) const {
  return GetTransform().InverseTransformDirection(world);
}
Vec3 SqueezerOpt::TransformPoint(Vec3 local) const {
  return GetTransform().TransformPoint(local);
}
Vec3 SqueezerOpt::LocalPosition() const {
  return GetTransform().LocalPosition();
}
Quat SqueezerOpt::LocalRotation() const {
  return GetTransform().LocalRotation();
}
void SqueezerOpt::SetLocalRotation(Quat rotation) {
  GetTransform().SetLocalRotation(rotation);
}

// Without a camera the forward axis stands in, so the core still gets a usable direction.
Vec3 SqueezerOpt::CameraForward() const {
  const sq::Camera* cam = camera_.Get();
  return cam ? cam->GetTransform().Forward() : Vec3::Forward();
}

Vec2 SqueezerOpt::WorldToScreenPoint(Vec3 world) const {
  const sq::Camera* cam = camera_.Get();
  if (!cam) return {};
  const Vec3 s = cam->WorldToScreenPoint(world);
  // The third component of the camera's result is dropped; callers need only the position on the
  // screen.
  return {s.x, s.y};
}

// ---- Asset registration ---------------------------------------------------------------------

struct SqueezerOptFields {
  // SqueezerOpt names this struct as a friend, which is what allows the pointers to its private
  // members below.
  static void Register(sq::TypeRegistry& registry) {
    // These numbers live inside the core rather than in the component, so each is registered
    // against core_ with a custom reader. The reader captures the member pointer by value because
    // it runs long after this function has returned. Given 2.5 for "pressureSpeed", it parses 2.5
    // and stores it in that member of the core's fields. With a null core the value is still
    // parsed, so errors reach the reader, but nothing is stored.
    auto floatField = [](sq::ComponentType<SqueezerOpt>& t, const char* name,
                         float SqueezerFields::*f) {
      t.Field<SqueezerCore>(
          name, "a number",
          [f](const nlohmann::json& j, SqueezerCore* core, sq::FieldReader& r) {
            float v = 0;
            sq::FieldCodec<float>::Read(j, v, r);
            if (core) core->Fields().*f = v;
          },
          &SqueezerOpt::core_);
    };
    sq::ComponentType<SqueezerOpt> t(registry, "SqueezerOpt");
    t.Field("squeezerSettings", &SqueezerOpt::squeezerSettings_)
        .Field("camera", &SqueezerOpt::camera_)
        .Field("meshFilter", &SqueezerOpt::meshFilter_)
        .Field("decalDrawer", &SqueezerOpt::decalDrawer_)
        .Field("soundPrefab", &SqueezerOpt::soundPrefab_)
        .Field("unpressureSound", &SqueezerOpt::unpressureSound_)
        .Field("verticesCache", &SqueezerOpt::verticesCache_);
    floatField(t, "pressureSpeed", &SqueezerFields::pressureSpeed);
    floatField(t, "returnSpeed", &SqueezerFields::returnSpeed);
    floatField(t, "pressureRadius", &SqueezerFields::pressureRadius);
    floatField(t, "moveRadiusMult", &SqueezerFields::moveRadiusMult);
    floatField(t, "pressureDeep", &SqueezerFields::pressureDeep);
    floatField(t, "pressureDeepAttenuation", &SqueezerFields::pressureDeepAttenuation);
    floatField(t, "maxMoveDistance", &SqueezerFields::maxMoveDistance);
    floatField(t, "toVertex", &SqueezerFields::toVertex);
    floatField(t, "toVertexCurrentInitWeight", &SqueezerFields::toVertexCurrentInitWeight);
    floatField(t, "vertexStretchDamping", &SqueezerFields::vertexStretchDamping);
    floatField(t, "moveSpeedMult", &SqueezerFields::moveSpeedMult);
    floatField(t, "decalMaxAlpha", &SqueezerFields::decalMaxAlpha);
    floatField(t, "decalSizeMult", &SqueezerFields::decalSizeMult);
    floatField(t, "decalAppearTime", &SqueezerFields::decalAppearTime);
    floatField(t, "decalDisappearTime", &SqueezerFields::decalDisappearTime);
    floatField(t, "soundStereoPower", &SqueezerFields::soundStereoPower);
    t.Field<SqueezerCore>(
        "rotationAngleLimit", "[x, y, z] degrees",
        [](const nlohmann::json& j, SqueezerCore* core, sq::FieldReader& r) {
          Vec3 v;
          sq::FieldCodec<Vec3>::Read(j, v, r);
          if (core) core->Fields().rotationAngleLimit = v;
        },
        &SqueezerOpt::core_);
  }
};

void RegisterSqueezerTypes(sq::TypeRegistry& registry) {
  sq::SettingsType<SqueezerSettings>(registry, "SqueezerSettings")
      .Field("pressureSpeed", &SqueezerSettings::pressureSpeed)
      .Field("returnSpeed", &SqueezerSettings::returnSpeed)
      .Field("pressureRadius", &SqueezerSettings::pressureRadius)
      .Field("pressureDeep", &SqueezerSettings::pressureDeep)
      .Field("pressureDeepAttenuation", &SqueezerSettings::pressureDeepAttenuation)
      .Field("maxMoveDistance", &SqueezerSettings::maxMoveDistance)
      .Field("toVertex", &SqueezerSettings::toVertex)
      .Field("toVertexCurrentInitWeight", &SqueezerSettings::toVertexCurrentInitWeight);
  // A failed load still yields an asset, with its cache left at the default and the error text
  // filled in; OnStart tests that text before it uses the cache.
  sq::AssetDatabase::SetDefaultLoader<VertexCacheAsset>([](const sq::AssetLoadRequest& r) {
    const VertexCacheLoad load = LoadVertexCache(r.file);
    auto asset = std::make_shared<VertexCacheAsset>();
    if (load.Ok()) {
      asset->cache = load.cache;
    } else {
      // The loader names the file on disk; messages name it as the database does.
      const std::string prefix = r.file.string() + ": ";
      // rfind with position 0 matches only at the very start, so it serves as a prefix test. With
      // file "data/toy.bin" shown as "toy.bin", the error "data/toy.bin: bad header" loses its
      // first 14 characters and becomes "toy.bin: bad header". An error without that prefix is
      // kept unchanged.
      asset->error = load.error.rfind(prefix, 0) == 0
                         ? r.display + ": " + load.error.substr(prefix.size())
                         : load.error;
    }
    return asset;
  });
  SqueezerOptFields::Register(registry);
}

}  // namespace Squeezer
