#include "softbody/squeezer_job.h"

#include <atomic>
#include <cstddef>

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

using sq::LaneMask;
using sq::Lanes;
using sq::Vec3Lanes;

// Quad reads init and current of a record as one run of six floats.
static_assert(offsetof(VertexData, current) == offsetof(VertexData, init) + sizeof(Vec3) &&
              sizeof(Vec3) == 3 * sizeof(float));

// The pressure pass over four records at a time: UpdatePressure and UpdateMaxDistance with each
// step done in all four lanes by the same operations in the same order, and kept by Select only
// in the lanes where the record alone would take it, so every lane ends with the bits the
// record gets on its own. The job's constants sit here in locals: the stores into the records
// could otherwise alias them and have them reloaded for every record.
class PressLanes {
 public:
  explicit PressLanes(const SqueezerJob& job)
      : reach_(Lanes::All(job.moveRadiusSqr)),
        radius_(Lanes::All(job.radiusSqr)),
        limit_(Lanes::All(job.maxMoveDistanceSqr)),
        maxMove_(Lanes::All(job.maxMoveDistance)),
        deep_(Lanes::All(job.maxPressureDeep)),
        attenuation_(Lanes::All(job.pressureDeepAttenuation)),
        speed_(Lanes::All(sq::Clamp01(job.pressureSpeed))),
        direction_(Vec3Lanes::All(job.pressureDirection.x, job.pressureDirection.y,
                                  job.pressureDirection.z)),
        flag_(job.updatePtr) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) {
        toPressure_[r][c] = Lanes::All(job.toPressureSpace.m[r][c]);
        toObject_[r][c] = Lanes::All(job.toObjectSpace.m[r][c]);
      }
    for (const Touch* slot : {&job.touch0, &job.touch1, &job.touch2, &job.touch3}) {
      if (!slot->isActive) continue;
      Finger& f = fingers_[active_++];
      const Vec3 at = slot->pressureCurrentPosition;
      f.at = Vec3Lanes::All(at.x, at.y, at.z);
      // The drag's factors before the falloff, multiplied in the order of the single record's.
      const Vec3 drag = slot->pressureDelta * slot->pressureMult * job.moveSpeedMult;
      f.drag = Vec3Lanes::All(drag.x, drag.y, drag.z);
      f.mult = Lanes::All(slot->pressureMult);
      f.presses = !(slot->pressureMult <= 0.0f);
    }
  }

  // Records q[0..4), the first of them number `first`.
  void Quad(VertexData* q, int first, RingSink& next) const {
    // Each record's init and current are six floats in a row: the four from init.x and the
    // four from init.z, turned into lanes.
    Lanes a[4], b[4];
    Transpose(&q[0].init.x, &q[1].init.x, &q[2].init.x, &q[3].init.x, a);
    Transpose(&q[0].init.z, &q[1].init.z, &q[2].init.z, &q[3].init.z, b);
    const Vec3Lanes init{a[0], a[1], a[2]}, before{b[1], b[2], b[3]};
    Lanes px = Row(toPressure_[0], before), py = Row(toPressure_[1], before);
    // Untouched: beyond every finger's drag radius and within the distance limit; such a
    // record only has its ring number cleared.
    int near = 0;
    for (int f = 0; f < active_; ++f)
      near |= NotGreater(Across(px, py, fingers_[f]), reach_).Bits();
    if (near == 0 && ((before - init).SqrMagnitude() < limit_).Bits() == 0xF) {
      for (int l = 0; l < 4; ++l)
        if (LoadRing(q[l]) != 0) StoreRing(q[l], 0);
      return;
    }
    const Lanes zero = Lanes::All(0.0f), one = Lanes::All(1.0f);
    Vec3Lanes c = before;
    Lanes pz = Row(toPressure_[2], before);
    Lanes sumDeep = zero, targetCount = zero;
    LaneMask pressed = zero < zero;
    bool stale = false;
    for (int f = 0; f < active_; ++f) {
      const Finger& finger = fingers_[f];
      // The position including the earlier fingers' drags; a lane they left alone gets the
      // same product again.
      if (stale) {
        px = Row(toPressure_[0], c);
        py = Row(toPressure_[1], c);
        pz = Row(toPressure_[2], c);
        stale = false;
      }
      const Lanes d2 = Across(px, py, finger);
      const LaneMask drags = NotGreater(d2, reach_);
      if (drags.Bits() == 0) continue;
      stale = true;
      const Lanes falloff = one - d2 / reach_;
      const Vec3Lanes move = finger.drag * falloff;
      c = Select(drags,
                 c + Vec3Lanes{RowVector(toObject_[0], move), RowVector(toObject_[1], move),
                               RowVector(toObject_[2], move)},
                 c);
      if (!finger.presses) continue;
      const LaneMask reaches = drags & NotGreater(d2, radius_);
      if (reaches.Bits() == 0) continue;
      const Lanes allowed = finger.mult * (deep_ - (d2 / radius_) * attenuation_);
      const Lanes depth = pz - finger.at.z;
      const LaneMask hit = reaches & NotGreater(depth, allowed);
      // sq::Lerp(0, allowed - depth, pressureSpeed), operation for operation.
      sumDeep = Select(hit, sumDeep + (zero + ((allowed - depth) - zero) * speed_), sumDeep);
      targetCount = Select(hit, targetCount + one, targetCount);
      pressed = pressed | hit;
    }
    const int pressedBits = pressed.Bits();
    if (pressedBits != 0) {
      // The lanes nobody pressed divide by one, not by zero; Select drops them.
      c = Select(pressed, c + direction_ * (sumDeep / Select(pressed, targetCount, one)), c);
      SetFlag(flag_);
    }
    // UpdateMaxDistance: back onto the limit when not strictly within it (a NaN included).
    const Vec3Lanes off = c - init;
    const Lanes offSqr = off.SqrMagnitude();
    const LaneMask beyond = NotGreater(limit_, offSqr);
    if (beyond.Bits() != 0) {
      const Lanes length = Sqrt(offSqr);
      const LaneMask normalizable = length > Lanes::All(1e-5f);
      const Vec3Lanes unit = Select(normalizable, off / Select(normalizable, length, one),
                                    Vec3Lanes{zero, zero, zero});
      c = Select(beyond, init + unit * maxMove_, c);
    }
    alignas(16) float x[4], y[4], z[4];
    c.x.Store(x);
    c.y.Store(y);
    c.z.Store(z);
    for (int l = 0; l < 4; ++l) {
      VertexData& v = q[l];
      const Vec3 now{x[l], y[l], z[l]};
      // Only what changed is stored, as in the single record's pass.
      const bool moved = !now.BitEquals(v.current);
      if (moved) v.current = now;
      const std::int32_t ring = pressedBits >> l & 1;
      if (LoadRing(v) != ring) StoreRing(v, ring);
      if (ring == 1)
        next.indices.push_back(first + l);
      else if (moved)
        next.moved.push_back(first + l);
    }
  }

 private:
  struct Finger {
    Vec3Lanes at;    // pressureCurrentPosition
    Vec3Lanes drag;  // pressureDelta x pressureMult x moveSpeedMult
    Lanes mult;      // pressureMult
    bool presses;    // pressureMult > 0
  };
  // Row r of a matrix applied to point p and to movement v, summed in the order of
  // Mat4::MultiplyPoint and Mat4::MultiplyVector.
  static Lanes Row(const Lanes (&r)[4], const Vec3Lanes& p) {
    return r[0] * p.x + r[1] * p.y + r[2] * p.z + r[3];
  }
  static Lanes RowVector(const Lanes (&r)[4], const Vec3Lanes& v) {
    return r[0] * v.x + r[1] * v.y + r[2] * v.z;
  }
  static Lanes Across(Lanes px, Lanes py, const Finger& f) {
    const Lanes dx = px - f.at.x, dy = py - f.at.y;
    return dx * dx + dy * dy;
  }

  Lanes toPressure_[3][4];
  Lanes toObject_[3][4];
  Lanes reach_, radius_, limit_, maxMove_, deep_, attenuation_, speed_;
  Vec3Lanes direction_;
  std::uint8_t* flag_;
  Finger fingers_[4];
  int active_ = 0;
};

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
  int i = begin;
  if (loopIndex == 0 && AnyTouchActive()) {
    const PressLanes press(*this);
    for (; i + 4 <= end; i += 4) press.Quad(vertexData + i, i, next);
  }
  for (; i < end; ++i) Run<Mode::Collect>(i, &next);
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
