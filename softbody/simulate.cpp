/*
 * Parses a whole scenario before running any of it. The Read functions fill a Scenario and throw
 * JsonError at the first problem, which SimulateScenario turns into one error string before a core
 * exists. It then drives one SqueezerCore against a ToyFrame: for each frame the touch operations,
 * UpdateJob, UpdateVertecies and UpdateMesh, in that order, with the frame's log lines put in its
 * entry. The final state is read out before the core is released, and RunSimulate adds the file
 * reading, the writing and the exit status.
 */
#include "softbody/simulate.h"

#include <cmath>
#include <optional>
#include <ostream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/fileio/read_file.h"
#include "engine/jobs/jobs.h"
#include "engine/log/log.h"
#include "softbody/detail/json_read.h"
#include "softbody/detail/toy_frame.h"

namespace Squeezer {
namespace {

using detail::JsonError;
using nlohmann::json;
using ojson = nlohmann::ordered_json;

// A start fills both vectors, an update only the point, and a stop neither.
struct Op {
  enum class Kind { Start, Update, Stop } kind;
  int id = 0;
  Vec3 point, normal;
};

struct Frame {
  float dt = 0;
  std::vector<Op> ops;
};

struct Scenario {
  std::vector<VertexCache> vertices;
  int meshVertexCount = 0;
  std::vector<std::uint32_t> triangles;
  detail::ToyFrame toy;
  SqueezerFields fields;
  SqueezerSettings settings;
  bool recordEvery = false;
  std::vector<Frame> frames;
};

// Returns the reference it was given, so a caller can check and bind in one expression; `where`
// opens the error message.
const json& Object(const json& v, const std::string& where) {
  if (!v.is_object()) throw JsonError{where + ": expected an object"};
  return v;
}

// Both objects and each key in them are optional: what is absent keeps the ToyFrame's own value.
// Unknown keys are ignored here, while ReadDeformer and ReadSettings refuse them.
void ReadToy(const json& root, detail::ToyFrame& toy) {
  if (auto it = root.find("toy"); it != root.end()) {
    const json& t = Object(*it, "toy");
    if (t.contains("position")) toy.position = detail::RequireVec3(t, "position", "toy");
    if (t.contains("eulerAngles"))
      toy.rotation = Quat::Euler(detail::RequireVec3(t, "eulerAngles", "toy"));
    if (t.contains("scale")) toy.scale = detail::RequireVec3(t, "scale", "toy");
  }
  if (auto it = root.find("camera"); it != root.end()) {
    const json& c = Object(*it, "camera");
    if (c.contains("position")) toy.cameraPosition = detail::RequireVec3(c, "position", "camera");
    if (c.contains("eulerAngles"))
      toy.cameraRotation = Quat::Euler(detail::RequireVec3(c, "eulerAngles", "camera"));
    auto positive = [&](const char* key, float& out, float upper) {
      if (!c.contains(key)) return;
      const float v = detail::RequireFloat(c, key, "camera");
      // The negated comparisons also refuse a NaN. Both ends are excluded: a fieldOfView of 179.5
      // passes, 0 and 180 do not.
      if (!(v > 0.0f) || !(v < upper))
        throw JsonError{fmt::format("camera.{0}: {1} is outside (0, {2})", key, v, upper)};
      out = v;
    };
    positive("pixelWidth", toy.pixelWidth, 1e9f);
    positive("pixelHeight", toy.pixelHeight, 1e9f);
    positive("fieldOfView", toy.fieldOfView, 180.0f);
  }
}

void ReadDeformer(const json& root, SqueezerFields& f) {
  const auto it = root.find("deformer");
  if (it == root.end()) return;
  const json& d = Object(*it, "deformer");
  // The table points into f, so a write through `target` lands in the caller's fields. A new float
  // field needs a row here, or its key is refused as unknown.
  const std::pair<const char*, float*> floats[] = {
      {"pressureSpeed", &f.pressureSpeed},
      {"returnSpeed", &f.returnSpeed},
      {"pressureRadius", &f.pressureRadius},
      {"moveRadiusMult", &f.moveRadiusMult},
      {"pressureDeep", &f.pressureDeep},
      {"pressureDeepAttenuation", &f.pressureDeepAttenuation},
      {"maxMoveDistance", &f.maxMoveDistance},
      {"toVertex", &f.toVertex},
      {"toVertexCurrentInitWeight", &f.toVertexCurrentInitWeight},
      {"vertexStretchDamping", &f.vertexStretchDamping},
      {"moveSpeedMult", &f.moveSpeedMult},
      {"decalMaxAlpha", &f.decalMaxAlpha},
      {"decalSizeMult", &f.decalSizeMult},
      {"decalAppearTime", &f.decalAppearTime},
      {"decalDisappearTime", &f.decalDisappearTime},
      {"soundStereoPower", &f.soundStereoPower},
  };
  for (const auto& [key, value] : d.items()) {
    if (key == "rotationAngleLimit") {
      f.rotationAngleLimit = detail::ToVec3(value, "deformer.rotationAngleLimit");
      continue;
    }
    float* target = nullptr;
    for (const auto& [name, field] : floats)
      if (key == name) target = field;
    if (!target) throw JsonError{"deformer." + key + ": is not a field of the deformer"};
    *target = detail::ToFloat(value, "deformer." + key);
  }
}

// These values are separate from the deformer's fields of the same names. Start builds the job
// from the deformer's, but UpdateJob overwrites them with the settings' before each frame's
// passes, so a pressureSpeed given only under "deformer" does not reach a pass.
void ReadSettings(const json& root, SqueezerSettings& s) {
  const auto it = root.find("settings");
  if (it == root.end()) return;
  const json& d = Object(*it, "settings");
  const std::pair<const char*, SerializableFloat*> fields[] = {
      {"pressureSpeed", &s.pressureSpeed},
      {"returnSpeed", &s.returnSpeed},
      {"pressureRadius", &s.pressureRadius},
      {"pressureDeep", &s.pressureDeep},
      {"pressureDeepAttenuation", &s.pressureDeepAttenuation},
      {"maxMoveDistance", &s.maxMoveDistance},
      {"toVertex", &s.toVertex},
      {"toVertexCurrentInitWeight", &s.toVertexCurrentInitWeight},
  };
  for (const auto& [key, value] : d.items()) {
    SerializableFloat* target = nullptr;
    for (const auto& [name, field] : fields)
      if (key == name) target = field;
    if (!target) throw JsonError{"settings." + key + ": is not a field of the tuning settings"};
    target->SetDefaultValue(detail::ToFloat(value, "settings." + key));
  }
}

Frame ReadFrame(const json& v, std::size_t index) {
  const std::string at = fmt::format("frames[{0}]", index);
  Object(v, at);
  Frame frame;
  frame.dt = detail::RequireFloat(v, "dt", at);
  // Zero is accepted: the touches still apply and the passes still run, but UpdateJob multiplies
  // the press, return and to-vertex speeds by dt, so they are zero for that frame.
  if (frame.dt < 0.0f) throw JsonError{fmt::format("{0}.dt: {1} is negative", at, frame.dt)};
  const auto touches = v.find("touches");
  if (touches == v.end()) return frame;
  if (!touches->is_array()) throw JsonError{at + ".touches: expected an array"};
  for (std::size_t k = 0; k < touches->size(); ++k) {
    const std::string where = fmt::format("{0}.touches[{1}]", at, k);
    const json& o = Object((*touches)[k], where);
    const std::string kind = detail::RequireString(o, "op", where);
    // `kind` has no initialiser, so each accepted branch below must set it before the operation is
    // stored.
    Op op;
    // Only the type is checked here. An id outside 0 to touchesLength - 1 does not fail the
    // scenario: the core logs a warning and skips the operation.
    op.id = detail::RequireInt32(o, "id", where);
    if (kind == "start") {
      op.kind = Op::Kind::Start;
      op.point = detail::RequireVec3(o, "point", where);
      op.normal = detail::RequireVec3(o, "normal", where);
    } else if (kind == "update") {
      op.kind = Op::Kind::Update;
      op.point = detail::RequireVec3(o, "point", where);
    } else if (kind == "stop") {
      op.kind = Op::Kind::Stop;
    } else {
      throw JsonError{fmt::format("{0}.op: \"{1}\" is not start, update or stop", where, kind)};
    }
    // Array order is kept because it matters within a frame: a stop followed by a start of id 0
    // leaves a new active touch, the reverse leaves none.
    frame.ops.push_back(op);
  }
  return frame;
}

// The mesh vertex count is read first because the vertex cache and the triangle indices are both
// checked against it.
Scenario ReadScenario(const json& root) {
  Object(root, "the scenario");
  Scenario s;
  const std::int32_t meshVertexCount = detail::RequireInt32(root, "meshVertexCount", "");
  if (meshVertexCount < 0)
    throw JsonError{fmt::format("meshVertexCount: {0} is negative", meshVertexCount)};
  s.meshVertexCount = meshVertexCount;
  if (auto err =
          ParseVertexCacheEntries(detail::Require(root, "vertices", ""), "vertices", s.vertices))
    throw JsonError{*err};
  if (auto err = ValidateVertexCache(s.vertices, s.meshVertexCount)) throw JsonError{*err};
  // Without triangles the core computes no normals; positions are still written.
  if (auto it = root.find("triangles"); it != root.end()) {
    const std::vector<std::int32_t> t = detail::RequireInt32Array(root, "triangles", "");
    if (t.size() % 3 != 0)
      throw JsonError{fmt::format("triangles: {0} indices are not whole triangles", t.size())};
    for (std::size_t i = 0; i < t.size(); ++i) {
      // Checked while still signed, since the cast would turn -1 into 4294967295. With 4 mesh
      // vertices, indices 0 to 3 pass.
      if (t[i] < 0 || t[i] >= s.meshVertexCount)
        throw JsonError{fmt::format("triangles[{0}]: {1} is outside the mesh ({2} vertices)", i,
                                    t[i], s.meshVertexCount)};
      s.triangles.push_back(static_cast<std::uint32_t>(t[i]));
    }
  }
  ReadToy(root, s.toy);
  ReadDeformer(root, s.fields);
  ReadSettings(root, s.settings);
  if (auto it = root.find("record"); it != root.end()) {
    const std::string record = detail::RequireString(root, "record", "");
    if (record != "last" && record != "every")
      throw JsonError{fmt::format("record: \"{0}\" is not \"last\" or \"every\"", record)};
    s.recordEvery = record == "every";
  }
  const json& frames = detail::Require(root, "frames", "");
  if (!frames.is_array()) throw JsonError{"frames: expected an array"};
  // Tested before the first frame is read, so an oversized list costs no further parsing.
  if (frames.size() > kMaxScenarioFrames)
    throw JsonError{fmt::format("frames: {0} frames are more than the {1} a scenario may run",
                                frames.size(), kMaxScenarioFrames)};
  // Summed in double so that rounding stays small over many short frames. The limit itself is
  // allowed: with dt 1, frame 3599 brings the sum to exactly 3600 and passes, and frame 3600 is
  // the one named in the error.
  double seconds = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    s.frames.push_back(ReadFrame(frames[i], i));
    seconds += s.frames.back().dt;
    if (seconds > kMaxScenarioSeconds)
      throw JsonError{fmt::format(
          "frames[{0}].dt: the frames run longer than the {1} seconds a scenario may run", i,
          kMaxScenarioSeconds)};
  }
  return s;
}

ojson LogToJson(const std::vector<sq::LogLine>& lines) {
  ojson out = ojson::array();
  for (const sq::LogLine& l : lines) {
    ojson e;
    e["level"] = std::string(sq::LogLevelName(l.level));
    e["message"] = l.message;
    out.push_back(std::move(e));
  }
  return out;
}

ojson Vec3Json(Vec3 v) {
  return ojson::array(
      {detail::FloatToJson(v.x), detail::FloatToJson(v.y), detail::FloatToJson(v.z)});
}

// Angles read back in [0, 360), written without the sign of a negative zero.
ojson AnglesJson(Vec3 a) {
  // Adding +0 turns -0 into +0 and changes no other value. A floating-point mode that drops x + 0
  // would let the sign through.
  return Vec3Json(a + Vec3{0.0f, 0.0f, 0.0f});
}

ojson PositionsJson(std::span<const Vec3> positions) {
  ojson out = ojson::array();
  for (Vec3 p : positions) out.push_back(Vec3Json(p));
  return out;
}

// One entry a vertex record, not a mesh vertex: if two of four mesh vertices share a record, this
// gives three entries where "mesh" has four.
ojson CurrentJson(const SqueezerCore& core) {
  ojson out = ojson::array();
  for (const VertexData& v : core.Vertices()) out.push_back(Vec3Json(v.current));
  return out;
}

}  // namespace

SimulateResult SimulateScenario(const std::string& text, const std::string& fileName,
                                const SimulateOptions& options) {
  SimulateResult result;
  Scenario s;
  try {
    // Only JsonError becomes an error string; an exception of another type would leave the
    // function.
    s = ReadScenario(detail::ParseJson(text));
  } catch (const JsonError& e) {
    result.error = fileName + ": " + e.message;
    return result;
  }

  // Installed before Start, so that messages logged while the core is set up can go to "startLog".
  sq::ScopedLogCapture capture(true);
  const int previousThreads = sq::Jobs::WorkerCount();
  sq::Jobs::SetWorkerCount(options.threads);
  // The core keeps a pointer to this object and turns it when a lone finger drags, so it is
  // declared before the core and outlives it. The resulting rotation is read back from here.
  detail::ToyFrame host = s.toy;
  SqueezerCore core;
  // Must precede Start, which derives the job's parameters and the mark size from these fields.
  core.Fields() = s.fields;
  core.SetSchedule(options.schedule);
  // If the cache is refused, Start logs the reason and the run goes on, with zero passes reported
  // for each frame.
  core.Start(std::move(s.vertices), s.meshVertexCount, s.triangles, host);

  ojson out;
  out["startLog"] = LogToJson(capture.Sink().Take());
  ojson frames = ojson::array();
  ojson every = ojson::array();
  for (const Frame& f : s.frames) {
    // All of a frame's operations come before its passes, so the passes see only the resulting
    // touches: a touch started and stopped in one frame presses nothing.
    for (const Op& op : f.ops) {
      switch (op.kind) {
        case Op::Kind::Start:
          core.StartTouch(op.id, op.point, op.normal);
          break;
        case Op::Kind::Update:
          core.UpdateTouch(op.id, op.point);
          break;
        case Op::Kind::Stop:
          core.StopTouch(op.id);
          break;
      }
    }
    // UpdateVertecies copies the job for its passes, so the job must be set first. Speeds are
    // scaled by dt here: a pressureSpeed of 2 with dt 0.5 becomes 1 for the frame.
    core.UpdateJob(s.settings, f.dt);
    const int passes = core.UpdateVertecies();
    core.UpdateMesh();
    ojson entry;
    entry["passes"] = passes;
    // Taken after UpdateMesh, so its warning about vertices put back at rest belongs to the frame
    // that caused it.
    entry["log"] = LogToJson(capture.Sink().Take());
    frames.push_back(std::move(entry));
    // Also after UpdateMesh, which resets non-finite records to their rest position.
    if (s.recordEvery) {
      ojson e;
      e["vertices"] = CurrentJson(core);
      e["toyEulerAngles"] = AnglesJson(host.rotation.EulerAngles());
      every.push_back(std::move(e));
    }
  }
  out["frames"] = std::move(frames);
  out["vertices"] = CurrentJson(core);
  ojson rings = ojson::array();
  for (const VertexData& v : core.Vertices()) rings.push_back(v.loopIndex);
  out["ringNumbers"] = std::move(rings);
  // With no frames this is what Start left: rest positions if triangles were given, otherwise
  // Vec3{}.
  out["mesh"] = PositionsJson(core.VerticesPositions());
  out["toyEulerAngles"] = AnglesJson(host.rotation.EulerAngles());
  ojson touches = ojson::array();
  for (int id = 0; id < SqueezerCore::touchesLength; ++id) {
    // A stopped touch keeps its last positions and pressure values; only isActive is cleared.
    const Touch t = core.GetTouchFromJob(id);
    ojson e;
    e["isActive"] = t.isActive;
    e["localInitPosition"] = Vec3Json(t.localInitPosition);
    e["localCurrentPosition"] = Vec3Json(t.localCurrentPosition);
    e["pressureCurrentPosition"] = Vec3Json(t.pressureCurrentPosition);
    e["pressureDelta"] = Vec3Json(t.pressureDelta);
    e["pressureMult"] = detail::FloatToJson(t.pressureMult);
    touches.push_back(std::move(e));
  }
  out["touches"] = std::move(touches);
  if (s.recordEvery) out["everyFrame"] = std::move(every);
  // Frees the vertex records, so everything read from them has to be in `out` by now.
  core.Release();
  sq::Jobs::SetWorkerCount(previousThreads);
  // Non-finite numbers (possible only with degenerate tuning values) are written as null.
  result.output = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return result;
}

int RunSimulate(const std::string& scenarioPath, const std::string& outPath,
                const SimulateOptions& options, std::ostream& out, std::ostream& err) {
  const sq::FileRead file = sq::ReadFile(scenarioPath, sq::kMaxDataFileBytes);
  if (!file.Ok()) {
    err << file.error << "\n";
    return 2;
  }
  const SimulateResult r = SimulateScenario(file.text, scenarioPath, options);
  if (!r.Ok()) {
    err << r.error << "\n";
    return 2;
  }
  if (outPath.empty()) {
    out << r.output;
    // Flushed before the stream is tested, since a failed write may show only when the buffer is
    // emptied.
    out.flush();
    return out ? 0 : 1;
  }
  if (const std::string problem = detail::WriteFileAtomically(outPath, r.output);
      !problem.empty()) {
    err << problem << "\n";
    return 1;
  }
  return 0;
}

}  // namespace Squeezer
