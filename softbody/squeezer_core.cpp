#include "softbody/squeezer_core.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/log/log.h"
#include "math/scalar.h"

namespace Squeezer {
namespace {

constexpr int kBatch = 64;

std::uint8_t LoadFlag(const std::uint8_t* flag) {
  return std::atomic_ref<const std::uint8_t>(*flag).load(std::memory_order_relaxed);
}
void ClearFlag(std::uint8_t* flag) {
  std::atomic_ref<std::uint8_t>(*flag).store(0, std::memory_order_relaxed);
}

}  // namespace

bool SqueezerCore::Start(std::vector<VertexCache> cache, int meshVertexCount,
                         std::span<const std::uint32_t> triangles, ToyHost& host) {
  Release();
  host_ = &host;
  live_ = false;
  verticesCache_ = std::move(cache);
  // 1. The cache.
  if (verticesCache_.empty()) {
    sq::Log::Error(
        "Need to create cache in editor. Find script in inspector. Right click. Recreate cache");
  } else if (auto problem = ValidateVertexCache(verticesCache_, std::max(meshVertexCount, 0))) {
    sq::Log::Error("Vertex cache refused: {0}", *problem);
    verticesCache_.clear();
  } else {
    live_ = meshVertexCount >= 0;
  }
  // 3. The mark size from the component's own press radius.
  host_->SetDecalSize(fields_.decalSizeMult * fields_.pressureRadius);
  // 4. The more-work flag.
  update_ = sq::NativeArray<std::uint8_t>(1);
  updatePtr_ = update_.Data();
  // 5. The positions written to the mesh, one a mesh vertex.
  verticesPositions_.assign(static_cast<std::size_t>(std::max(meshVertexCount, 0)), Vec3{});
  hasTriangles_ = !triangles.empty();
  if (hasTriangles_) {
    normalCalculator_ = sq::NormalCalculator(triangles, verticesPositions_.size());
    normals_.assign(verticesPositions_.size(), Vec3{});
  }
  // 6. The native records.
  CalculateVerteciesAndConnection();
  // 7. The job's parameter block, from the component's own fields.
  SqueezerJob& j = squeezerJob_;
  j = SqueezerJob{};
  j.radiusSqr = fields_.pressureRadius * fields_.pressureRadius;
  const float moveRadius = fields_.pressureRadius * fields_.moveRadiusMult;
  j.moveRadiusSqr = moveRadius * moveRadius;
  j.maxMoveDistance = fields_.maxMoveDistance;
  j.maxMoveDistanceSqr = fields_.maxMoveDistance * fields_.maxMoveDistance;
  j.pressureSpeed = fields_.pressureSpeed;
  j.maxPressureDeep = fields_.pressureDeep;
  j.pressureDeepAttenuation = fields_.pressureDeepAttenuation;
  j.returnSpeed = fields_.returnSpeed;
  j.toVertexSpeed = fields_.toVertex;
  j.toVertexCurrentInitWeight = fields_.toVertexCurrentInitWeight;
  j.vertexStretchDamping = fields_.vertexStretchDamping;
  j.moveSpeedMult = fields_.moveSpeedMult;
  j.vertexData = vertices_.Data();
  j.vertexCount = static_cast<std::int32_t>(vertices_.Size());
  j.updatePtr = updatePtr_;
  j.loopIndex = 0;
  j.touch0 = j.touch1 = j.touch2 = j.touch3 = Touch{};
  j.toPressureSpace = j.toObjectSpace = Mat4::Zero();
  j.pressureDirection = Vec3::Zero();
  // 8. The pressure space from the camera.
  UpdatePressureDirection();
  return live_;
}

void SqueezerCore::CalculateVerteciesAndConnection() {
  const std::size_t count = verticesCache_.size();
  vertices_ = sq::NativeArray<VertexData>(count);
  std::vector<Connection> links;
  std::size_t total = 0;
  for (const VertexCache& c : verticesCache_) total += c.neighboursCacheIndexes.size();
  links.reserve(total);
  for (std::size_t i = 0; i < count; ++i) {
    const VertexCache& c = verticesCache_[i];
    for (std::int32_t n : c.neighboursCacheIndexes) {
      const Vec3 d = verticesCache_[static_cast<std::size_t>(n)].position - c.position;
      links.push_back(Connection{&vertices_[static_cast<std::size_t>(n)], d.SqrMagnitude(), d});
    }
    VertexData& v = vertices_[i];
    v.index = 0;
    v.init = c.position;
    v.current = c.position;
    v.connectionCount = static_cast<std::int32_t>(c.neighboursCacheIndexes.size());
    v.loopIndex = 0;
  }
  meshTargetsStart_.assign(count + 1, 0);
  meshTargets_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const VertexCache& c = verticesCache_[i];
    meshTargets_.push_back(c.index);
    meshTargets_.insert(meshTargets_.end(), c.duplicatedMeshIndexes.begin(),
                        c.duplicatedMeshIndexes.end());
    meshTargetsStart_[i + 1] = static_cast<std::int32_t>(meshTargets_.size());
  }
  connections_ = sq::NativeArray<Connection>(links.size());
  if (!links.empty())
    std::memcpy(static_cast<void*>(connections_.Data()), links.data(),
                links.size() * sizeof(Connection));
  Connection* cursor = connections_.Data();
  for (VertexData& v : vertices_) {
    v.connectionsPtr = cursor;
    cursor += v.connectionCount;
  }
}

void SqueezerCore::PutAtRest() {
  for (VertexData& v : vertices_) {
    v.current = v.init;
    v.loopIndex = 0;
  }
}

void SqueezerCore::UpdateJob(const SqueezerSettings& settings, float dt) {
  if (settings.RestRequests() != restRequestsSeen_) {
    restRequestsSeen_ = settings.RestRequests();
    PutAtRest();
  }
  SqueezerJob& j = squeezerJob_;
  const float radius = settings.pressureRadius.Value();
  j.radiusSqr = radius * radius;
  const float moveRadius = radius * fields_.moveRadiusMult;
  j.moveRadiusSqr = moveRadius * moveRadius;
  const float maxMove = settings.maxMoveDistance.Value();
  j.maxMoveDistance = maxMove;
  j.maxMoveDistanceSqr = maxMove * maxMove;
  j.pressureSpeed = settings.pressureSpeed.Value() * dt;
  j.maxPressureDeep = settings.pressureDeep.Value();
  j.pressureDeepAttenuation = settings.pressureDeepAttenuation.Value();
  j.returnSpeed = settings.returnSpeed.Value() * dt;
  j.toVertexSpeed = settings.toVertex.Value() * dt;
  j.toVertexCurrentInitWeight = settings.toVertexCurrentInitWeight.Value();
  j.vertexStretchDamping = fields_.vertexStretchDamping;
  j.moveSpeedMult = fields_.moveSpeedMult;
  if (host_) host_->SetDecalSize(fields_.decalSizeMult * radius);
}

void SqueezerCore::RunPass(bool collectRing) {
  const SqueezerJob job = squeezerJob_;  // each pass runs on its own copy
  if (!collectRing) {
    sq::ParallelFor(job.vertexCount, kBatch, [&job](int i) { job.Execute(i); });
    return;
  }
  const auto workers = static_cast<std::size_t>(sq::Jobs::WorkerCount());
  if (sinks_.size() < workers) sinks_.resize(workers);
  RingSink* sinks = sinks_.data();
  if (job.loopIndex == 0) {
    sq::ParallelForBatches(job.vertexCount, kBatch, [&job, sinks](int begin, int end) {
      RingSink& sink = sinks[sq::Jobs::WorkerIndex()];
      for (int i = begin; i < end; ++i) job.Execute(i, sink);
    });
  } else {
    const std::int32_t* ring = ring_.data();
    sq::ParallelForBatches(static_cast<int>(ring_.size()), kBatch,
                           [&job, sinks, ring](int begin, int end) {
                             RingSink& sink = sinks[sq::Jobs::WorkerIndex()];
                             for (int i = begin; i < end; ++i) job.Execute(ring[i], sink);
                           });
  }
  // The next ring. With one worker nobody lists a record twice; with several, two that marked
  // the same record at once both listed it.
  ring_.clear();
  int filled = 0;
  for (const RingSink& s : sinks_) filled += s.indices.empty() ? 0 : 1;
  if (filled <= 1) {
    for (RingSink& s : sinks_) {
      ring_.insert(ring_.end(), s.indices.begin(), s.indices.end());
      s.indices.clear();
    }
  } else {
    if (listedIn_.size() != vertices_.Size()) listedIn_.assign(vertices_.Size(), 0);
    if (++collection_ == 0) {
      std::fill(listedIn_.begin(), listedIn_.end(), 0);
      collection_ = 1;
    }
    for (RingSink& s : sinks_) {
      for (std::int32_t i : s.indices) {
        std::uint32_t& mark = listedIn_[static_cast<std::size_t>(i)];
        if (mark == collection_) continue;
        mark = collection_;
        ring_.push_back(i);
      }
      s.indices.clear();
    }
  }
  std::sort(ring_.begin(), ring_.end());
}

int SqueezerCore::UpdateVertecies() {
  if (!live_) return 0;
  const bool ring = schedule_ == Schedule::Ring && squeezerJob_.AnyTouchActive();
  int passes = 0;
  int i = 0;
  for (;;) {
    ClearFlag(updatePtr_);
    squeezerJob_.loopIndex = i;
    RunPass(ring);
    ++passes;
    if (i >= maxPassIndex) {
      sq::Log::Error("To vertex updated {0} times. Force interrupt loop", i);
      break;
    }
    ++i;
    if (LoadFlag(updatePtr_) == 0) break;
  }
  ring_.clear();
  return passes;
}

bool SqueezerCore::UpdateMesh() {
  if (!live_) return false;
  VertexData* records = vertices_.Data();
  const std::int32_t* start = meshTargetsStart_.data();
  const std::int32_t* targets = meshTargets_.data();
  Vec3* positions = verticesPositions_.data();
  // Every mesh vertex is named by exactly one entry, so the writes never meet.
  sq::ParallelFor(static_cast<int>(vertices_.Size()), 1024, [=](int i) {
    VertexData& r = records[i];
    if (!(std::isfinite(r.current.x) && std::isfinite(r.current.y) && std::isfinite(r.current.z)))
      r.current = r.init;
    const Vec3 p = r.current;
    for (std::int32_t k = start[i]; k < start[i + 1]; ++k) positions[targets[k]] = p;
  });
  if (hasTriangles_) normalCalculator_.Compute(verticesPositions_, normals_);
  return true;
}

Touch SqueezerCore::GetTouchFromJob(int id) const {
  switch (id) {
    case 0:
      return squeezerJob_.touch0;
    case 1:
      return squeezerJob_.touch1;
    case 2:
      return squeezerJob_.touch2;
    case 3:
      return squeezerJob_.touch3;
    default:
      sq::Log::Warning("Can't get touch with id more than {0}", touchesLength);
      return Touch{};
  }
}

void SqueezerCore::SetTouchToJob(int id, const Touch& touch) {
  switch (id) {
    case 0:
      squeezerJob_.touch0 = touch;
      break;
    case 1:
      squeezerJob_.touch1 = touch;
      break;
    case 2:
      squeezerJob_.touch2 = touch;
      break;
    case 3:
      squeezerJob_.touch3 = touch;
      break;
    default:
      break;
  }
}

int SqueezerCore::GetTouchCount() const {
  const SqueezerJob& j = squeezerJob_;
  return int{j.touch0.isActive} + int{j.touch1.isActive} + int{j.touch2.isActive} +
         int{j.touch3.isActive};
}

void SqueezerCore::StartTouch(int id, Vec3 worldPosition, Vec3 worldHitNormal) {
  if (id < 0 || id >= touchesLength) {
    sq::Log::Warning("Can't add touch with id more than {0}", touchesLength);
    return;
  }
  const Vec3 local = host_->InverseTransformPoint(worldPosition);
  const Vec3 p = squeezerJob_.toPressureSpace.MultiplyPoint(local);
  const Vec3 localNormal = host_->InverseTransformVector(worldHitNormal);
  Touch t;
  t.isActive = true;
  t.localInitPosition = t.localCurrentPosition = t.wasLocalCurrentPosition = local;
  t.localCurrentToInitDistance = Vec3::Zero();
  t.pressureCurrentPosition = t.wasPressureCurrentPosition = p;
  t.pressureDelta = Vec3::Zero();
  t.currentInitDistanceMagnitude = 0.0f;
  t.pressureMult = 1.0f;
  SetTouchToJob(id, t);
  host_->PlayPressSound(host_->WorldToScreenPoint(worldPosition));
  host_->AddDecal(id, local, CreateTransitionMatrix(localNormal));
}

void SqueezerCore::UpdateTouch(int id, Vec3 worldPosition) {
  if (id < 0 || id >= touchesLength) {
    sq::Log::Warning("Can't update tocuh with id more than {0}", touchesLength);
    return;
  }
  Touch t = GetTouchFromJob(id);
  if (!t.isActive) return;
  Vec3 local = host_->InverseTransformPoint(worldPosition);
  if (GetTouchCount() == 1) {
    // A lone finger first turns the toy, within its angle limits.
    const Vec3 l = host_->LocalPosition();
    const Vec3 from = t.localCurrentPosition - l;
    const Vec3 to = local - l;
    const Quat q = Quat::FromToRotation(from, to);
    const auto [in, out] = GetInAndOutConstrainsRotation(q);
    if (!(in == Vec3::Zero())) {
      host_->SetLocalRotation(Quat::Euler(host_->LocalRotation().EulerAngles() + in));
      UpdatePressureDirection();
      t.CalculatePressureSpace(squeezerJob_.toPressureSpace);
      SetTouchToJob(id, t);
    }
    if (out == Vec3::Zero()) return;  // the whole movement went into the turn
    if (!(out == q.EulerAngles())) {
      const Quat undo = Quat::Euler(-in.x, -in.y, -in.z);
      local = l + undo * to;
    }
  }
  const Vec3 p = squeezerJob_.toPressureSpace.MultiplyPoint(local);
  t.pressureDelta = p - t.pressureCurrentPosition;
  t.wasPressureCurrentPosition = t.pressureCurrentPosition;
  t.pressureCurrentPosition = p;
  t.wasLocalCurrentPosition = t.localCurrentPosition;
  t.localCurrentPosition = local;
  t.localCurrentToInitDistance = local - t.localInitPosition;
  t.currentInitDistanceMagnitude = t.localCurrentToInitDistance.Magnitude();
  t.pressureMult = std::max(1.0f - t.currentInitDistanceMagnitude / fields_.maxMoveDistance, 0.0f);
  SetTouchToJob(id, t);
}

void SqueezerCore::StopTouch(int id) {
  if (id < 0 || id >= touchesLength) {
    sq::Log::Warning("Can't stop touch with id more than {0}", touchesLength);
    return;
  }
  Touch t = GetTouchFromJob(id);
  if (!t.isActive) return;
  t.isActive = false;
  SetTouchToJob(id, t);
  host_->RemoveDecal(id);
  host_->PlayReleaseSound(host_->WorldToScreenPoint(host_->TransformPoint(t.localCurrentPosition)));
}

void SqueezerCore::UpdatePressureDirection() {
  const Vec3 direction = host_->InverseTransformDirection(host_->CameraForward());
  squeezerJob_.pressureDirection = direction;
  squeezerJob_.toPressureSpace = CreateTransitionMatrix(direction);
  squeezerJob_.toObjectSpace = squeezerJob_.toPressureSpace.Transposed();
}

Mat4 SqueezerCore::CreateTransitionMatrix(Vec3 direction) {
  // The same frame as a rotation looking along the direction with y up: seen along +z, x is
  // right and y is up.
  const Vec3 n = direction.Normalized();
  Vec3 t = Cross(Vec3::Up(), n).Normalized();
  if (t.SqrMagnitude() == 0.0f) t = Cross(Vec3::Right(), n).Normalized();
  const Vec3 b = Cross(n, t);
  return Mat4::FromRows({t.x, t.y, t.z, 0}, {b.x, b.y, b.z, 0}, {n.x, n.y, n.z, 0}, {0, 0, 0, 1});
}

std::pair<Vec3, Vec3> SqueezerCore::GetInAndOutConstrainsRotation(Quat deltaRotation) const {
  const Vec3 cur = NormalizeEuler(host_->LocalRotation().EulerAngles());
  const Vec3 delta = deltaRotation.EulerAngles();
  const Vec3 d = NormalizeEuler(delta);
  const Vec3 limit = fields_.rotationAngleLimit;
  const Vec3 in{GetAngleInConstrains(cur.x, d.x, limit.x),
                GetAngleInConstrains(cur.y, d.y, limit.y),
                GetAngleInConstrains(cur.z, d.z, limit.z)};
  const Vec3 out = delta - in;
  return {in, out};
}

float SqueezerCore::GetAngleInConstrains(float currentAngle, float deltaAngle,
                                         float constrainsAngle) {
  return sq::Clamp(currentAngle + deltaAngle, -constrainsAngle, constrainsAngle) - currentAngle;
}

Vec3 SqueezerCore::NormalizeEuler(Vec3 euler) {
  return {NormalizeAngle(euler.x), NormalizeAngle(euler.y), NormalizeAngle(euler.z)};
}

float SqueezerCore::NormalizeAngle(float angle) {
  const float m = std::fmod(angle + 360.0f, 360.0f);
  return m > 180.0f ? m - 360.0f : m;
}

void SqueezerCore::Release() {
  vertices_.Release();
  connections_.Release();
  update_.Release();
  updatePtr_ = nullptr;
  squeezerJob_.vertexData = nullptr;
  squeezerJob_.vertexCount = 0;
  squeezerJob_.updatePtr = nullptr;
  live_ = false;
  ring_.clear();
}

}  // namespace Squeezer
