#include "softbody/squeezer_core.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/log/log.h"
#include "math/bitwords.h"
#include "math/scalar.h"

namespace Squeezer {
namespace {

constexpr int kBatch = 64;
// The ring schedule's pressure pass hands a worker sixteen batches at a time: a batch of the
// pass costs less than the scheduler's hand-over and the set-up of its four-lane constants.
constexpr int kPressBatches = 16;
// The records a worker takes from a ring at a time.
constexpr std::size_t kWaveChunk = 64;
constexpr int kSpinsBeforeYield = 256;
constexpr int kYieldsBeforeSleep = 32;
// How many records ahead the ring walk fetches a record, its links and its neighbours.
constexpr std::size_t kAheadRecord = 12, kAheadLinks = 6, kAheadNeighbours = 3;

// Adds the wall-clock time of its scope to *slot, when there is one.
class PhaseClock {
 public:
  explicit PhaseClock(double* slot) : slot_(slot) {
    if (slot_) start_ = std::chrono::steady_clock::now();
  }
  ~PhaseClock() {
    if (slot_)
      *slot_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  PhaseClock(const PhaseClock&) = delete;
  PhaseClock& operator=(const PhaseClock&) = delete;

 private:
  double* slot_;
  std::chrono::steady_clock::time_point start_;
};

void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// One ring of the wave: how many of its records were handed out and how many are done, and
// where it ends in the ring list (-1 until the ring below it is done).
struct alignas(64) RingCounters {
  std::atomic<std::size_t> claimed{0};
  std::atomic<std::size_t> done{0};
  std::atomic<std::int64_t> end{-1};
};

std::uint8_t LoadFlag(const std::uint8_t* flag) {
  return std::atomic_ref<const std::uint8_t>(*flag).load(std::memory_order_relaxed);
}
void ClearFlag(std::uint8_t* flag) {
  std::atomic_ref<std::uint8_t>(*flag).store(0, std::memory_order_relaxed);
}
void SetFlagByte(std::uint8_t* flag) {
  std::atomic_ref<std::uint8_t>(*flag).store(1, std::memory_order_relaxed);
}

// The position a record gives the mesh: its own, or its rest position (also put back into the
// record) once its own is no longer finite.
// The record's position, put back at rest first when it is no longer finite (and counted).
Vec3 FinitePosition(VertexData& r, std::atomic<int>* resets) {
  if (!(std::isfinite(r.current.x) && std::isfinite(r.current.y) && std::isfinite(r.current.z))) {
    r.current = r.init;
    resets->fetch_add(1, std::memory_order_relaxed);
  }
  return r.current;
}

// One line for a frame that had to put vertices back.
void ReportResets(const std::atomic<int>& resets) {
  if (const int n = resets.load(std::memory_order_relaxed); n > 0)
    sq::Log::Warning("{0} vertices left the finite range and were put back at rest", n);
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
  // 6. The native records.
  CalculateVerteciesAndConnection();
  if (hasTriangles_) {
    // The mesh at rest: the copies of one vertex (a seam's) are written from one record, so they
    // sit at one position and the calculator gives them one normal.
    const VertexData* records = vertices_.Data();
    for (std::size_t i = 0; i < vertices_.Size(); ++i)
      for (std::int32_t k = meshTargetsStart_[i]; k < meshTargetsStart_[i + 1]; ++k)
        verticesPositions_[static_cast<std::size_t>(meshTargets_[static_cast<std::size_t>(k)])] =
            records[i].init;
    normalCalculator_ = sq::NormalCalculator(triangles, std::span<const Vec3>(verticesPositions_));
    normals_.assign(verticesPositions_.size(), Vec3{});
  }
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
  meshAll_ = true;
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

int SqueezerCore::UpdateVertecies() {
  if (!live_) return 0;
  if (phaseTimes_) ++phaseTimes_->frames;
  // Moves the mesh has not received yet are only known as "somewhere": write all next time.
  if (!meshWritten_) meshAll_ = true;
  meshWritten_ = false;
  if (schedule_ == Schedule::Ring) return RunRings();
  meshAll_ = true;
  int passes = 0;
  for (int i = 0;; ++i) {
    ClearFlag(updatePtr_);
    squeezerJob_.loopIndex = i;
    {
      const PhaseClock clock(Phase(i == 0 ? &PhaseTimes::pressure : &PhaseTimes::relaxation));
      const SqueezerJob job = squeezerJob_;  // each pass runs on its own copy
      sq::ParallelFor(job.vertexCount, kBatch, [&job](int r) { job.Execute(r); });
    }
    ++passes;
    if (i >= maxPassIndex) {
      sq::Log::Error("To vertex updated {0} times. Force interrupt loop", i);
      break;
    }
    if (LoadFlag(updatePtr_) == 0) break;
  }
  return passes;
}

int SqueezerCore::RunRings() {
  const std::size_t records = vertices_.Size();
  if (ringList_.size() != records) ringList_.assign(records, 0);
  ringCount_ = 0;
  moved_.clear();
  const auto workers = static_cast<std::size_t>(sq::Jobs::WorkerCount());
  if (sinks_.size() < workers) sinks_.resize(workers);
  const bool touched = squeezerJob_.AnyTouchActive();
  ClearFlag(updatePtr_);
  squeezerJob_.loopIndex = 0;
  {
    const PhaseClock clock(Phase(&PhaseTimes::pressure));
    const SqueezerJob job = squeezerJob_;
    RingSink* sinks = sinks_.data();
    const auto pass = [&job, sinks](int begin, int end) {
      job.Execute(begin, end, sinks[sq::Jobs::WorkerIndex()]);
    };
    sq::ParallelForBatches(job.vertexCount, kBatch * kPressBatches, pass);
  }
  GatherSinks();
  pressedCount_ = ringCount_;
  if (!touched || ringCount_ == 0) return 1;  // nothing pressed: no iteration follows

  // The relaxation iterations as one wave over the ring list: ring k is [end of ring k - 1,
  // end of ring k), and its records append ring k + 1 behind the list's tail. The workers take
  // chunks of the current ring; whoever runs out waits until the ring is done, so that every
  // record of ring k + 1 sees ring k final, exactly as the passes of the literal schedule do.
  // Each record joins at most one ring a frame, so the list never outgrows the records.
  std::array<RingCounters, maxPassIndex + 2> rings;
  rings[1].end.store(static_cast<std::int64_t>(ringCount_), std::memory_order_relaxed);
  alignas(64) std::atomic<std::size_t> tail{ringCount_};
  const bool shared = workers > 1;
  std::int32_t* list = ringList_.data();
  const SqueezerJob base = squeezerJob_;
  RingSink* sinks = sinks_.data();
  const auto walk = [&](int, int) {
    RingSink& sink = sinks[sq::Jobs::WorkerIndex()];
    SqueezerJob job = base;
    const VertexData* v = job.vertexData;
    std::size_t begin = 0;
    for (std::int32_t k = 1; k <= maxPassIndex; ++k) {
      RingCounters& ring = rings[static_cast<std::size_t>(k)];
      const auto end = static_cast<std::size_t>(ring.end.load(std::memory_order_acquire));
      if (begin == end) return;
      job.loopIndex = k;
      const std::int32_t* r = list + begin;
      const std::size_t size = end - begin;
      for (;;) {
        const std::size_t from = ring.claimed.fetch_add(kWaveChunk, std::memory_order_relaxed);
        if (from >= size) break;
        const std::size_t to = std::min(size, from + kWaveChunk);
        // The records, their links and their neighbours are fetched a few turns ahead.
        for (std::size_t i = from; i < to; ++i) {
          if (i + kAheadRecord < size) __builtin_prefetch(&v[r[i + kAheadRecord]]);
          if (i + kAheadLinks < size) {
            const VertexData& a = v[r[i + kAheadLinks]];
            const char* links = reinterpret_cast<const char*>(a.connectionsPtr);
            const std::size_t bytes =
                static_cast<std::size_t>(a.connectionCount) * sizeof(Connection);
            for (std::size_t b = 0; b < bytes; b += 64) __builtin_prefetch(links + b);
          }
          if (i + kAheadNeighbours < size) {
            const VertexData& a = v[r[i + kAheadNeighbours]];
            for (std::int32_t c = 0; c < a.connectionCount; ++c)
              __builtin_prefetch(a.connectionsPtr[c].vertexPtr);
          }
          job.Relax(r[i], sink, shared);
        }
        const std::size_t at = tail.fetch_add(sink.indices.size(), std::memory_order_relaxed);
        std::copy(sink.indices.begin(), sink.indices.end(), list + at);
        sink.indices.clear();
        if (ring.done.fetch_add(to - from, std::memory_order_acq_rel) + (to - from) == size)
          ring.done.notify_all();
      }
      // A short wait for the ring's last chunks; a worker the system paused gets the core back,
      // and a longer wait sleeps until the last chunk is in, leaving the cores to the other
      // threads of the process (the renderer's) instead of spinning against them.
      for (int spins = 0;; ++spins) {
        const std::size_t done = ring.done.load(std::memory_order_acquire);
        if (done == size) break;
        if (spins < kSpinsBeforeYield)
          SpinPause();
        else if (spins < kSpinsBeforeYield + kYieldsBeforeSleep)
          std::this_thread::yield();
        else
          ring.done.wait(done, std::memory_order_acquire);
      }
      // Nobody appends to ring k + 1 any more, and nobody starts it before its end is known:
      // every worker that gets here reads the same tail.
      std::int64_t unknown = -1;
      rings[static_cast<std::size_t>(k) + 1].end.compare_exchange_strong(
          unknown, static_cast<std::int64_t>(tail.load(std::memory_order_acquire)),
          std::memory_order_acq_rel, std::memory_order_acquire);
      begin = end;
    }
  };
  {
    const PhaseClock clock(Phase(&PhaseTimes::relaxation));
    sq::ParallelForBatches(static_cast<int>(workers), 1, walk);
  }
  ringCount_ = tail.load(std::memory_order_relaxed);
  GatherSinks();  // the records the rings moved
  // One pass for each ring that ran, as the pass loop counts them.
  int passes = 1;
  std::size_t begin = 0;
  for (std::size_t k = 1; k <= maxPassIndex; ++k) {
    const auto end = static_cast<std::size_t>(rings[k].end.load(std::memory_order_relaxed));
    if (begin == end) break;
    ++passes;
    begin = end;
  }
  if (passes > maxPassIndex) {
    sq::Log::Error("To vertex updated {0} times. Force interrupt loop", maxPassIndex);
    // The last pass asked for more when it marked a further ring.
    if (ringCount_ != begin) SetFlagByte(updatePtr_);
  }
  return passes;
}

void SqueezerCore::GatherSinks() {
  const PhaseClock clock(Phase(&PhaseTimes::collection));
  for (RingSink& s : sinks_) {
    std::copy(s.indices.begin(), s.indices.end(),
              ringList_.begin() + static_cast<std::ptrdiff_t>(ringCount_));
    ringCount_ += s.indices.size();
    moved_.insert(moved_.end(), s.moved.begin(), s.moved.end());
    s.indices.clear();
    s.moved.clear();
  }
}

bool SqueezerCore::UpdateMesh() {
  if (!live_) return false;
  VertexData* records = vertices_.Data();
  const std::int32_t* start = meshTargetsStart_.data();
  const std::int32_t* targets = meshTargets_.data();
  Vec3* positions = verticesPositions_.data();
  meshWritten_ = true;
  std::atomic<int> resetCount{0};
  std::atomic<int>* resets = &resetCount;
  const std::size_t listed = pressedCount_ + moved_.size();
  if (meshAll_ || listed > vertices_.Size() / 2) {
    meshAll_ = false;
    meshChanged_ = true;
    {
      const PhaseClock clock(Phase(&PhaseTimes::meshWrite));
      // Every mesh vertex is named by exactly one entry, so the writes never meet.
      sq::ParallelFor(static_cast<int>(vertices_.Size()), 1024, [=](int i) {
        const Vec3 p = FinitePosition(records[i], resets);
        for (std::int32_t k = start[i]; k < start[i + 1]; ++k) positions[targets[k]] = p;
      });
    }
    ReportResets(resetCount);
    const PhaseClock clock(Phase(&PhaseTimes::normals));
    if (hasTriangles_) normalCalculator_.Compute(verticesPositions_, normals_);
    return true;
  }
  // Only the records this frame pressed or moved can differ from what the mesh holds (most
  // records of the outer rings end exactly where they were).
  meshChanged_ = false;
  if (listed == 0) return true;  // a frame at rest starts no pass at all
  const auto workers = static_cast<std::size_t>(sq::Jobs::WorkerCount());
  if (written_.size() < workers) written_.resize(workers);
  {
    const PhaseClock clock(Phase(&PhaseTimes::meshWrite));
    WrittenVertices* written = written_.data();
    // The listed records are visited in memory order (the lists follow the rings): one bit a
    // record, set from both lists, so a record that moved in several passes is written once.
    const std::size_t words = vertices_.Size() / 64 + 1;
    if (listedBits_.size() != words) listedBits_.assign(words, 0);
    std::uint64_t* bits = listedBits_.data();
    for (const std::int32_t i : std::span(ringList_.data(), pressedCount_))
      sq::SetBit(bits, static_cast<std::uint32_t>(i));
    for (const std::int32_t i : moved_) sq::SetBit(bits, static_cast<std::uint32_t>(i));
    sq::ParallelForBatches(static_cast<int>(words), 16, [=](int begin, int end) {
      std::vector<std::uint32_t>& out = written[sq::Jobs::WorkerIndex()].vertices;
      for (int w = begin; w < end; ++w) {
        sq::ForEachBit(bits[w], static_cast<std::uint32_t>(w), [&](std::uint32_t i) {
          const Vec3 p = FinitePosition(records[i], resets);
          for (std::int32_t k = start[i]; k < start[i + 1]; ++k) {
            positions[targets[k]] = p;
            out.push_back(static_cast<std::uint32_t>(targets[k]));
          }
        });
        bits[w] = 0;
      }
    });
    meshMoved_.clear();
    for (WrittenVertices& w : written_) {
      meshMoved_.insert(meshMoved_.end(), w.vertices.begin(), w.vertices.end());
      w.vertices.clear();
    }
  }
  ReportResets(resetCount);
  meshChanged_ = !meshMoved_.empty();
  const PhaseClock clock(Phase(&PhaseTimes::normals));
  if (hasTriangles_ && meshChanged_)
    normalCalculator_.Update(verticesPositions_, normals_, meshMoved_);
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
  ringCount_ = 0;
  pressedCount_ = 0;
  moved_.clear();
  meshAll_ = true;
  meshWritten_ = true;
  meshChanged_ = false;
}

}  // namespace Squeezer
