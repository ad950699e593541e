#pragma once
// The deformer of a soft toy without its scene object: the native vertex and link records, the
// per-frame cycle (parameter refresh, job passes, mesh write) and the finger operations with the
// lone-finger turn and the pressure space. SqueezerOpt puts it on a toy; `squish simulate` and
// the tests drive it directly through a ToyHost.
//
// Main thread only, except the job passes it starts and waits for.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/jobs/jobs.h"
#include "engine/meshio/normals.h"
#include "softbody/squeezer_job.h"
#include "softbody/squeezer_settings.h"
#include "softbody/vertex_cache.h"

namespace Squeezer {

// The deformer component's own fields, with the defaults of its constructor.
struct SqueezerFields {
  float pressureSpeed = 5.0f;              // seeds the job at start only
  float returnSpeed = 1.0f;                // seeds the job at start only
  float pressureRadius = 0.2f;             // seeds the job and the mark size at start only
  float moveRadiusMult = 1.5f;             // drag radius / press radius, every frame (1 to 3)
  float pressureDeep = 0.4f;               // seeds the job at start only
  float pressureDeepAttenuation = 0.5f;    // seeds the job at start only (0 to 1)
  float maxMoveDistance = 0.4f;            // seeds the job at start; a finger's drag range
  float toVertex = 4.0f;                   // seeds the job at start only
  float toVertexCurrentInitWeight = 1.0f;  // seeds the job at start only (0 to 1)
  float vertexStretchDamping = 0.1f;       // copied into the job every frame
  float moveSpeedMult = 0.5f;              // copied into the job every frame (0 to 1)
  Vec3 rotationAngleLimit{180.0f, 60.0f, 30.0f};  // degrees, limits of the toy's own turn
  float decalMaxAlpha = 1.0f;                     // full mark opacity (0 to 1)
  float decalSizeMult = 1.0f;                     // mark size = decalSizeMult x press radius
  float decalAppearTime = 0.5f;                   // seconds
  float decalDisappearTime = 0.5f;                // seconds
  float soundStereoPower = 1.0f;                  // pan = (x / screen width - 0.5) x this
};

// What the deformer needs from the toy's scene object, the camera, the marks and the sounds.
class ToyHost {
 public:
  virtual ~ToyHost() = default;
  // The toy's transform: world point -> local point (position, rotation, scale undone), world
  // vector -> local (rotation and scale), world direction -> local (rotation only), and back.
  virtual Vec3 InverseTransformPoint(Vec3 world) const = 0;
  virtual Vec3 InverseTransformVector(Vec3 world) const = 0;
  virtual Vec3 InverseTransformDirection(Vec3 world) const = 0;
  virtual Vec3 TransformPoint(Vec3 local) const = 0;
  // The toy's position relative to its parent, and its local rotation.
  virtual Vec3 LocalPosition() const = 0;
  virtual Quat LocalRotation() const = 0;
  virtual void SetLocalRotation(Quat rotation) = 0;
  // The camera's forward direction in world space, and a world point in screen pixels.
  virtual Vec3 CameraForward() const = 0;
  virtual Vec2 WorldToScreenPoint(Vec3 world) const = 0;
  // Marks and sounds; the defaults do nothing.
  virtual void SetDecalSize(float /*size*/) {}
  virtual void AddDecal(int /*id*/, Vec3 /*localPosition*/, const Mat4& /*normalMatrix*/) {}
  virtual void RemoveDecal(int /*id*/) {}
  virtual void PlayPressSound(Vec2 /*screenPosition*/) {}
  virtual void PlayReleaseSound(Vec2 /*screenPosition*/) {}
};

// Wall-clock seconds spent in each step of the frames run while it was attached (SetPhaseTimes),
// summed; for benchmarks and probes.
struct PhaseTimes {
  double pressure = 0.0;    // the pressure pass, or the rest pass
  double relaxation = 0.0;  // the relaxation iterations
  double collection = 0.0;  // gathering what the workers listed for the next iteration
  double meshWrite = 0.0;   // positions into the mesh's array
  double normals = 0.0;
  int frames = 0;
};

// Which records a relaxation iteration visits. Both give the same result to the bit.
enum class Schedule {
  Literal,  // every record in every pass
  Ring,     // each iteration only the records of its ring, collected by the previous pass; the
            // mesh write and the normals only redo what moved
};

class SqueezerCore {
 public:
  static constexpr int touchesLength = 4;
  static constexpr int maxPassIndex = 56;  // the last pass of a frame: 57 passes at most

  SqueezerCore() = default;
  ~SqueezerCore() { Release(); }
  SqueezerCore(const SqueezerCore&) = delete;
  SqueezerCore& operator=(const SqueezerCore&) = delete;

  SqueezerFields& Fields() { return fields_; }
  const SqueezerFields& Fields() const { return fields_; }
  void SetSchedule(Schedule s) { schedule_ = s; }
  Schedule GetSchedule() const { return schedule_; }

  // The start sequence from step 1 on (the camera and the mark size are the component's steps
  // 2 and 3). An empty cache logs "Need to create cache in editor. ..."; a cache that breaks an
  // invariant logs its problem; in both cases the deformer stays inert: its cycle then runs no
  // pass and writes nothing. `triangles` (3 mesh indices a triangle) feed the normals.
  // Returns whether the deformer is live.
  bool Start(std::vector<VertexCache> cache, int meshVertexCount,
             std::span<const std::uint32_t> triangles, ToyHost& host);
  bool IsLive() const { return live_; }

  // The per-frame cycle, in this order. dt in seconds (scaled frame time). UpdateJob first puts
  // every record back at rest when the settings asked for it since the last frame.
  void UpdateJob(const SqueezerSettings& settings, float dt);
  // Runs the job passes of this frame; returns how many ran (1 to 57; 0 when inert).
  int UpdateVertecies();
  // Writes every record's position to its mesh vertices and recomputes the normals; returns
  // false when inert (nothing written). A record whose position is no longer finite is put back
  // at rest first, so the mesh never gets a non-finite vertex; a frame that does so logs one
  // warning with the count. After a ring-schedule frame only the records that moved are
  // written, and only the normals their triangles touch are recomputed: the result is the same.
  // The copies of a vertex along a seam share one normal.
  bool UpdateMesh();
  // Whether the last UpdateMesh changed any position (the mesh needs no upload when not).
  bool MeshChanged() const { return meshChanged_; }
  // Adds the time of each step of the coming frames to *times (nullptr stops it).
  void SetPhaseTimes(PhaseTimes* times) { phaseTimes_ = times; }

  // Finger operations, between frames. Ids outside 0..3 are refused with a warning.
  void StartTouch(int id, Vec3 worldPosition, Vec3 worldHitNormal);
  void UpdateTouch(int id, Vec3 worldPosition);
  void StopTouch(int id);
  Touch GetTouchFromJob(int id) const;  // id 0 to 3; others warn and give an inactive slot
  void SetTouchToJob(int id, const Touch& touch);  // other ids are ignored
  int GetTouchCount() const;

  void UpdatePressureDirection();
  static Mat4 CreateTransitionMatrix(Vec3 direction);
  std::pair<Vec3, Vec3> GetInAndOutConstrainsRotation(Quat deltaRotation) const;
  static float GetAngleInConstrains(float currentAngle, float deltaAngle, float constrainsAngle);
  static Vec3 NormalizeEuler(Vec3 euler);
  static float NormalizeAngle(float angle);

  // Frees the vertex array, the connection array and the flag byte, in this order.
  void Release();

  const SqueezerJob& Job() const { return squeezerJob_; }
  std::span<const VertexData> Vertices() const { return {vertices_.Data(), vertices_.Size()}; }
  std::span<const Connection> Connections() const {
    return {connections_.Data(), connections_.Size()};
  }
  std::span<const VertexCache> Cache() const { return verticesCache_; }
  std::span<const Vec3> VerticesPositions() const { return verticesPositions_; }
  std::span<const Vec3> Normals() const { return normals_; }
  bool HasNormals() const { return hasTriangles_; }

 private:
  void CalculateVerteciesAndConnection();
  int RunRings();
  void GatherSinks();
  double* Phase(double PhaseTimes::*step) const {
    return phaseTimes_ ? &(phaseTimes_->*step) : nullptr;
  }
  void PutAtRest();

  SqueezerFields fields_;
  Schedule schedule_ = Schedule::Ring;
  ToyHost* host_ = nullptr;
  bool live_ = false;
  std::vector<VertexCache> verticesCache_;
  SqueezerJob squeezerJob_;
  sq::NativeArray<VertexData> vertices_;
  sq::NativeArray<Connection> connections_;
  sq::NativeArray<std::uint8_t> update_;  // the more-work flag, one byte
  std::uint8_t* updatePtr_ = nullptr;
  std::vector<Vec3> verticesPositions_;
  // The mesh vertices of each record (its index, then its duplicates), flat: record i writes
  // meshTargets_[meshTargetsStart_[i] .. meshTargetsStart_[i + 1]).
  std::vector<std::int32_t> meshTargetsStart_;
  std::vector<std::int32_t> meshTargets_;
  std::vector<Vec3> normals_;
  sq::NormalCalculator normalCalculator_;
  bool hasTriangles_ = false;
  // Ring schedule: the rings of this frame one after the other (ring 1 first, each ring's
  // records before those of the next; room for every record, ringCount_ of them used), the
  // records any pass of the frame moved (other than the pressed ones; some may be listed twice),
  // and one collection buffer per worker thread.
  std::vector<std::int32_t> ringList_;
  std::size_t ringCount_ = 0;
  std::size_t pressedCount_ = 0;  // the first ring's records: those the pressure pass pressed
  std::vector<std::int32_t> moved_;
  std::vector<RingSink> sinks_;
  // The mesh vertices the last partial mesh write changed, listed by each worker thread and then
  // together.
  struct alignas(64) WrittenVertices {
    std::vector<std::uint32_t> vertices;
  };
  std::vector<WrittenVertices> written_;
  std::vector<std::uint64_t> listedBits_;  // the records to write, a bit each (clear between)
  std::vector<std::uint32_t> meshMoved_;
  // The mesh write redoes everything (after a literal frame, at start, or when a frame's moves
  // were not written), or only the records the frame pressed or moved.
  bool meshAll_ = true;
  bool meshWritten_ = true;
  bool meshChanged_ = false;
  PhaseTimes* phaseTimes_ = nullptr;
  std::uint32_t restRequestsSeen_ = 0;
};

}  // namespace Squeezer
