#pragma once
// The per-vertex deformation step of a soft toy and the plain records it works on.
//
// Records live in native arrays (sq::NativeArray) owned by the deformer; links point straight at
// their neighbour's record. All positions are in the toy's local space, except where a field says
// pressure space: the frame whose third axis is the camera's viewing direction.

#include <cstdint>
#include <vector>

#include "math/mat4.h"
#include "math/quat.h"
#include "math/vec.h"

namespace Squeezer {

using sq::Mat4;
using sq::Quat;
using sq::Vec2;
using sq::Vec3;

struct Connection;

// One welded vertex, in cache order.
struct VertexData {
  std::int32_t index;            // written 0 at build time; nothing reads it
  Vec3 init;                     // rest position
  Vec3 current;                  // deformed position
  Connection* connectionsPtr;    // first of this vertex's links
  std::int32_t connectionCount;  // number of its links
  std::int32_t loopIndex;        // ring number this frame: 0 untouched, 1 pressed, k >= 2
                                 // reached by relaxation iteration k - 1
};

// One neighbour link, owned by the vertex whose neighbour list named it.
struct Connection {
  VertexData* vertexPtr;  // the neighbour's record
  float initSqrDistance;  // squared rest length
  Vec3 initDistance;      // neighbour's rest position minus this vertex's
};

// One finger slot (slot n belongs to finger id n). A released slot keeps its values.
struct Touch {
  bool isActive = false;
  Vec3 localInitPosition;           // toy-local point where the finger came down
  Vec3 localCurrentPosition;        // toy-local point of the finger now
  Vec3 wasLocalCurrentPosition;     // at its previous update
  Vec3 localCurrentToInitDistance;  // localCurrentPosition - localInitPosition
  Vec3 pressureCurrentPosition;     // localCurrentPosition in pressure space
  Vec3 wasPressureCurrentPosition;  // the previous pressureCurrentPosition
  Vec3 pressureDelta;               // the finger's last movement in pressure space
  float currentInitDistanceMagnitude = 0.0f;
  float pressureMult = 0.0f;  // strength in [0, 1]

  // Recomputes the pressure-space positions and movement with the given local-to-pressure matrix.
  void CalculatePressureSpace(const Mat4& toPressureSpace);
  // Turns the three local points about `point` by `rotation`.
  void RotateInLocalSpace(Vec3 point, Quat rotation);

 private:
  static void RotatePoint(Vec3& pointToRotate, Vec3 pointAround, Quat rotation);
};

// Where the ring schedule collects the records of the next ring. Each worker thread owns one
// (on its own cache line, so that the workers' appends never share one).
struct alignas(64) RingSink {
  std::vector<std::int32_t> indices;
  // The records whose position a pass changed, except those a pressure pass pressed (which go
  // into the first ring): with the pressed ones, every record that moved in the frame.
  std::vector<std::int32_t> moved;
};

// The parameter block of one pass; each pass runs on its own copy.
struct SqueezerJob {
  VertexData* vertexData = nullptr;
  std::int32_t vertexCount = 0;
  float radiusSqr = 0.0f;        // squared press radius
  float moveRadiusSqr = 0.0f;    // squared drag radius
  float maxMoveDistance = 0.0f;  // largest distance of a vertex from rest
  float maxMoveDistanceSqr = 0.0f;
  float pressureSpeed = 0.0f;              // press share of this frame (rate x frame time)
  float maxPressureDeep = 0.0f;            // press depth under a finger's centre
  float pressureDeepAttenuation = 0.0f;    // press depth lost from the centre to the radius
  float returnSpeed = 0.0f;                // return share of this frame
  float toVertexSpeed = 0.0f;              // relaxation share of this frame
  float toVertexCurrentInitWeight = 0.0f;  // 1 keeps rest offsets, 0 keeps rest lengths
  float vertexStretchDamping = 0.0f;       // fraction taken off every relaxation correction
  float moveSpeedMult = 0.0f;              // drag gain
  std::int32_t loopIndex = 0;              // 0 pressure pass, k >= 1 relaxation iteration k
  Touch touch0, touch1, touch2, touch3;
  Mat4 toPressureSpace;               // toy-local -> pressure space (a rotation)
  Mat4 toObjectSpace;                 // its transpose
  Vec3 pressureDirection;             // camera view direction in toy-local space (unit)
  std::uint8_t* updatePtr = nullptr;  // the more-work flag byte

  // Processes vertex record `index`. Called once for every record in each pass, from worker
  // threads, batches in any order.
  void Execute(int index) const;
  // The same for the ring schedule, which runs a relaxation iteration only over the records of
  // its ring: also appends to `next` the records that this call puts into the next ring (the
  // records it pressed, in the pressure pass), and to `next.moved` the record itself when the
  // pass moved it without pressing it. A record marked by two workers at once may be appended
  // by both.
  void Execute(int index, RingSink& next) const;
  // Execute(index, next) for every index in [begin, end), with the pass's constants loaded once.
  void Execute(int begin, int end, RingSink& next) const;
  // A relaxation step of the ring schedule for a record of ring `loopIndex`: as Execute, but it
  // appends each record it marks to `next.indices` once (with `shared`, workers that reach the
  // same record at once claim it with an atomic exchange and only the winner lists it) and
  // leaves the more-work flag alone: whether the next ring is empty tells the same. A record
  // that moved goes to `next.moved`.
  void Relax(int index, RingSink& next, bool shared) const;

  bool AnyTouchActive() const {
    return touch0.isActive || touch1.isActive || touch2.isActive || touch3.isActive;
  }

 private:
  enum class Mode { Plain, Collect, Wave, SharedWave };
  template <Mode M>
  void Run(int index, RingSink* next) const;
  // The steps are inlined into the pass loop: called per vertex and finger, they would
  // otherwise pass their running sums through memory.
  [[gnu::always_inline]] inline void UpdatePressure(VertexData& r) const;
  // The squared distance across the viewing direction from pressure-space point p to a finger.
  [[gnu::always_inline]] static inline float AcrossSqr(Vec3 p, Vec3 finger);
  // Whether the pressure pass leaves the record where it is: no active finger within its drag
  // radius (so none presses it either) and within the distance limit, by the pass's own sums.
  [[gnu::always_inline]] inline bool Untouched(const VertexData& r) const;
  // p: the record's current position in pressure space, recomputed when `stale` (after a drag).
  [[gnu::always_inline]] inline void UpdateTouchPressure(const Touch& slot, VertexData& r,
                                                         float& sumDeep, std::int32_t& targetCount,
                                                         Vec3& p, bool& stale) const;
  [[gnu::always_inline]] inline void UpdateMaxDistance(VertexData& r) const;
  template <Mode M>
  void UpdateToVertex(VertexData& r, RingSink* next) const;
  [[gnu::always_inline]] inline void UpdateToInit(VertexData& r) const;
};

}  // namespace Squeezer
