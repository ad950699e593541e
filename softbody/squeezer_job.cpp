#include "softbody/squeezer_job.h"

#include <array>
#include <atomic>

#include "math/lanes.h"
#include "math/scalar.h"

namespace Squeezer {
namespace {

// Ring numbers and the more-work flag are the only words several workers touch in one pass;
// they are read and written as relaxed atomics, every other field by one worker at a time.
std::int32_t LoadRing(const VertexData& v) {
  return std::atomic_ref<const std::int32_t>(v.loopIndex).load(std::memory_order_relaxed);
}
void StoreRing(VertexData& v, std::int32_t ring) {
  std::atomic_ref<std::int32_t>(v.loopIndex).store(ring, std::memory_order_relaxed);
}
// Claims a ring-0 record for ring `ring`; false when another worker was first.
bool ClaimRing(VertexData& v, std::int32_t ring) {
  std::int32_t expected = 0;
  return std::atomic_ref<std::int32_t>(v.loopIndex)
      .compare_exchange_strong(expected, ring, std::memory_order_relaxed);
}
void SetFlag(std::uint8_t* flag) {
  // Read first: once set, the byte's cache line stays shared between the workers.
  std::atomic_ref<std::uint8_t> f(*flag);
  if (f.load(std::memory_order_relaxed) == 0) f.store(1, std::memory_order_relaxed);
}

}  // namespace

void Touch::CalculatePressureSpace(const Mat4& m) {
  pressureCurrentPosition = m.MultiplyPoint(localCurrentPosition);
  wasPressureCurrentPosition = m.MultiplyPoint(wasLocalCurrentPosition);
  pressureDelta = pressureCurrentPosition - wasPressureCurrentPosition;
}

void Touch::RotateInLocalSpace(Vec3 point, Quat rotation) {
  RotatePoint(localInitPosition, point, rotation);
  RotatePoint(localCurrentPosition, point, rotation);
  RotatePoint(wasLocalCurrentPosition, point, rotation);
  localCurrentToInitDistance = localCurrentPosition - localInitPosition;
}

void Touch::RotatePoint(Vec3& pointToRotate, Vec3 pointAround, Quat rotation) {
  pointToRotate = pointAround + rotation * (pointToRotate - pointAround);
}

void SqueezerJob::UpdatePressure(VertexData& r) const {
  r.loopIndex = 0;
  float sumDeep = 0.0f;
  std::int32_t targetCount = 0;
  Vec3 p;
  bool stale = true;
  UpdateTouchPressure(touch0, r, sumDeep, targetCount, p, stale);
  UpdateTouchPressure(touch1, r, sumDeep, targetCount, p, stale);
  UpdateTouchPressure(touch2, r, sumDeep, targetCount, p, stale);
  UpdateTouchPressure(touch3, r, sumDeep, targetCount, p, stale);
  if (r.loopIndex == 1) {
    r.current += pressureDirection * (sumDeep / static_cast<float>(targetCount));
    SetFlag(updatePtr);
  }
}

float SqueezerJob::AcrossSqr(Vec3 p, Vec3 finger) {
  const float dx = p.x - finger.x;
  const float dy = p.y - finger.y;
  return dx * dx + dy * dy;
}

bool SqueezerJob::Untouched(const VertexData& r) const {
  const Vec3 p = toPressureSpace.MultiplyPoint(r.current);
  for (const Touch* slot : {&touch0, &touch1, &touch2, &touch3})
    if (slot->isActive && !(AcrossSqr(p, slot->pressureCurrentPosition) > moveRadiusSqr))
      return false;
  return (r.current - r.init).SqrMagnitude() < maxMoveDistanceSqr;
}

void SqueezerJob::UpdateTouchPressure(const Touch& slot, VertexData& r, float& sumDeep,
                                      std::int32_t& targetCount, Vec3& p, bool& stale) const {
  if (!slot.isActive) return;
  // The position including the drags of the earlier slots: the same product as long as no drag
  // has moved the record since it was last formed.
  if (stale) {
    p = toPressureSpace.MultiplyPoint(r.current);
    stale = false;
  }
  const float d2 = AcrossSqr(p, slot.pressureCurrentPosition);
  if (d2 > moveRadiusSqr) return;
  const float f = 1.0f - d2 / moveRadiusSqr;
  stale = true;
  r.current +=
      toObjectSpace.MultiplyVector(slot.pressureDelta * slot.pressureMult * moveSpeedMult * f);
  if (d2 > radiusSqr || slot.pressureMult <= 0.0f) return;
  const float allowed =
      slot.pressureMult * (maxPressureDeep - (d2 / radiusSqr) * pressureDeepAttenuation);
  const float depth = p.z - slot.pressureCurrentPosition.z;
  if (depth > allowed) return;
  sumDeep += sq::Lerp(0.0f, allowed - depth, pressureSpeed);
  targetCount += 1;
  r.loopIndex = 1;
}

void SqueezerJob::UpdateMaxDistance(VertexData& r) const {
  const Vec3 off = r.current - r.init;
  if (off.SqrMagnitude() < maxMoveDistanceSqr) return;
  r.current = r.init + off.Normalized() * maxMoveDistance;
}

template <SqueezerJob::Mode M>
void SqueezerJob::UpdateToVertex(VertexData& r, RingSink* next) const {
  const std::int32_t k = loopIndex;
  Vec3 sum;
  std::int32_t count = 0;
  const Connection* links = r.connectionsPtr;
  for (std::int32_t c = 0; c < r.connectionCount; ++c) {
    const Connection& link = links[c];
    VertexData& n = *link.vertexPtr;
    const std::int32_t ring = LoadRing(n);
    if (ring >= k) continue;
    if (ring == 0) {
      const auto listed = static_cast<std::int32_t>(&n - vertexData);
      if constexpr (M == Mode::SharedWave) {
        if (ClaimRing(n, k + 1)) next->indices.push_back(listed);
        continue;
      }
      StoreRing(n, k + 1);
      if constexpr (M == Mode::Wave) {
        next->indices.push_back(listed);
        continue;
      }
      // Listed for the next ring; two workers that both read 0 list it twice, which the
      // collection removes.
      if constexpr (M == Mode::Collect) next->indices.push_back(listed);
      SetFlag(updatePtr);
      continue;
    }
    const Vec3 diff = n.current - r.current;
    const Vec3 keep = n.current - link.initDistance - r.current;
    const float stretch = diff.SqrMagnitude() - link.initSqrDistance;
    const Vec3 corr = (keep * toVertexCurrentInitWeight +
                       diff.Normalized() * ((1.0f - toVertexCurrentInitWeight) * stretch)) *
                      (1.0f - vertexStretchDamping);
    sum += corr;
    count += 1;
  }
  if (count >= 1) r.current += (sum / static_cast<float>(count)) * sq::Clamp01(toVertexSpeed);
}

void SqueezerJob::UpdateToInit(VertexData& r) const {
  r.current += (r.init - r.current) * sq::Clamp01(returnSpeed);
}

void SqueezerJob::Execute(int index) const {
  Run<Mode::Plain>(index, nullptr);
}

void SqueezerJob::Execute(int index, RingSink& next) const {
  Run<Mode::Collect>(index, &next);
}

void SqueezerJob::Execute(int begin, int end, RingSink& next) const {
  if (loopIndex != 0 || !AnyTouchActive()) {
    for (int i = begin; i < end; ++i) Run<Mode::Collect>(i, &next);
    return;
  }
  // The test of Untouched with the fingers, the matrix and the limits in locals: the stores into
  // the records could otherwise alias them and have them reloaded for every record.
  Vec3 fingers[4];
  int active = 0;
  for (const Touch* slot : {&touch0, &touch1, &touch2, &touch3})
    if (slot->isActive) fingers[active++] = slot->pressureCurrentPosition;
  const Mat4 m = toPressureSpace;
  const float reach = moveRadiusSqr, limit = maxMoveDistanceSqr;
  const auto visit = [&](int i, bool untouched) {
    VertexData& v = vertexData[i];
    if (untouched) {
      if (LoadRing(v) != 0) StoreRing(v, 0);
    } else {
      Run<Mode::Collect>(i, &next);
    }
  };
  int i = begin;
  // Four records at a time, by the same sums as one at a time below.
  using sq::Lanes;
  const auto row = [&](int r) {
    return std::array<Lanes, 4>{Lanes::All(m.m[r][0]), Lanes::All(m.m[r][1]), Lanes::All(m.m[r][2]),
                                Lanes::All(m.m[r][3])};
  };
  const std::array<Lanes, 4> mx = row(0), my = row(1);
  for (; i + 4 <= end; i += 4) {
    const VertexData* q = vertexData + i;
    const sq::Vec3Lanes c{
        Lanes::Of(q[0].current.x, q[1].current.x, q[2].current.x, q[3].current.x),
        Lanes::Of(q[0].current.y, q[1].current.y, q[2].current.y, q[3].current.y),
        Lanes::Of(q[0].current.z, q[1].current.z, q[2].current.z, q[3].current.z)};
    const sq::Vec3Lanes r{Lanes::Of(q[0].init.x, q[1].init.x, q[2].init.x, q[3].init.x),
                          Lanes::Of(q[0].init.y, q[1].init.y, q[2].init.y, q[3].init.y),
                          Lanes::Of(q[0].init.z, q[1].init.z, q[2].init.z, q[3].init.z)};
    const Lanes px = mx[0] * c.x + mx[1] * c.y + mx[2] * c.z + mx[3];
    const Lanes py = my[0] * c.x + my[1] * c.y + my[2] * c.z + my[3];
    int near = 0;
    for (int f = 0; f < active; ++f) {
      const Lanes dx = px - Lanes::All(fingers[f].x), dy = py - Lanes::All(fingers[f].y);
      near |= NotGreater(dx * dx + dy * dy, Lanes::All(reach)).Bits();
    }
    const int untouched = ((c - r).SqrMagnitude() < Lanes::All(limit)).Bits() & ~near;
    for (int l = 0; l < 4; ++l) visit(i + l, (untouched >> l & 1) != 0);
  }
  for (; i < end; ++i) {
    const VertexData& v = vertexData[i];
    const Vec3 p = m.MultiplyPoint(v.current);
    bool near = false;
    for (int f = 0; f < active; ++f) near |= !(AcrossSqr(p, fingers[f]) > reach);
    visit(i, !near && (v.current - v.init).SqrMagnitude() < limit);
  }
}

void SqueezerJob::Relax(int index, RingSink& next, bool shared) const {
  if (shared)
    Run<Mode::SharedWave>(index, &next);
  else
    Run<Mode::Wave>(index, &next);
}

template <SqueezerJob::Mode M>
void SqueezerJob::Run(int index, RingSink* next) const {
  constexpr bool Collect = M != Mode::Plain;
  VertexData& shared = vertexData[index];
  // Most records of a pressure pass lie beyond every finger's drag radius and within the
  // distance limit: the pass would only clear their ring number.
  if (loopIndex == 0 && AnyTouchActive() && Untouched(shared)) {
    if (LoadRing(shared) != 0) StoreRing(shared, 0);
    return;
  }
  // The working copy; its ring number may be marked by another worker in this very pass.
  VertexData r;
  r.index = shared.index;
  r.init = shared.init;
  r.current = shared.current;
  r.connectionsPtr = shared.connectionsPtr;
  r.connectionCount = shared.connectionCount;
  r.loopIndex = LoadRing(shared);

  // Storing R back only writes what changed: a record far from every finger is read, not
  // written, which halves the memory traffic of the pass and leaves the same bits.
  const Vec3 before = r.current;
  const std::int32_t ringBefore = r.loopIndex;
  if (!AnyTouchActive()) {
    UpdateToInit(r);
    if (!r.current.BitEquals(before)) {
      shared.current = r.current;
      if constexpr (Collect) next->moved.push_back(index);
    }
    return;
  }
  if (loopIndex == 0) {
    UpdatePressure(r);
    UpdateMaxDistance(r);
    const bool moved = !r.current.BitEquals(before);
    if (moved) shared.current = r.current;
    if (r.loopIndex != ringBefore) StoreRing(shared, r.loopIndex);
    if constexpr (Collect) {
      if (r.loopIndex == 1)
        next->indices.push_back(index);
      else if (moved)
        next->moved.push_back(index);
    }
    return;
  }
  if (r.loopIndex != loopIndex) return;
  UpdateToVertex<M>(r, next);
  UpdateToInit(r);
  // Only the position changed: the ring number of a record of this ring stays what it was.
  shared.current = r.current;
  if constexpr (Collect) {
    // Most records of the outer rings end where they were: the mesh needs only the others.
    if (!r.current.BitEquals(before)) next->moved.push_back(index);
  }
}

}  // namespace Squeezer
