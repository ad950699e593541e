/*
 * Tests the squeeze deformer from the inside out: the tunable numbers, the per-vertex job on
 * hand-built records, the core on baked meshes, and last the two schedules against each other bit
 * for bit. A frame is UpdateJob, then UpdateVertecies, then UpdateMesh, with finger calls made
 * before them. Pass 0 presses the vertices in a finger's reach and marks them ring 1; pass n then
 * relaxes ring n towards the ring before it and marks ring n + 1 through the links, until a pass
 * marks nothing or the cap is reached. With no finger down, pass 0 eases the vertices back to rest
 * instead. RecordingHost and the log capture hold what the core asked for, so the tests can
 * compare it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/jobs/jobs.h"
#include "engine/log/log.h"
#include "engine/meshio/normals.h"
#include "softbody/squeezer_core.h"
#include "softbody/squeezer_job.h"
#include "softbody/squeezer_settings.h"
#include "softbody/tests/test_util.h"

namespace Squeezer {
namespace {

using testing::Bake;
using testing::Chain;
using testing::RecordingHost;

// ---- Tuning parameters -------------------------------------------------------------------

TEST(SerializableFloat, SetValueTakesOverUntilResetWhichKeepsTheLastValue) {
  SerializableFloat f(3.0f);
  EXPECT_EQ(f.Value(), 3.0f);
  f.SetValue(5.0f);
  EXPECT_EQ(f.Value(), 5.0f);
  // Reset only stops the set value from being in force: Value() falls back to the default 3, while
  // CurrentValue() still gives the 5 that was set last.
  f.Reset();
  EXPECT_EQ(f.Value(), 3.0f);
  EXPECT_EQ(f.CurrentValue(), 5.0f);
  EXPECT_FALSE(f.IsChanged());
  f.SetValue(3.0f);  // the default itself still counts as a change
  EXPECT_TRUE(f.IsChanged());
}

// Both ends of the range are accepted. NaN needs its own place in the list because every ordered
// comparison with it is false, so a check written as "below min or above max" would let it in.
TEST(SerializableFloat, SetValueRefusesWhatIsOutsideItsRangeAndKeepsTheValueInForce) {
  SerializableFloat f(0.5f, 0.0f, 1.0f);
  for (float refused : {-5.0f, -1.0f, 1.5f, 1e9f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity()}) {
    EXPECT_FALSE(f.SetValue(refused)) << refused;
    EXPECT_EQ(f.Value(), 0.5f);
    // A refused value must not count as a change either, or the default would be taken as
    // replaced.
    EXPECT_FALSE(f.IsChanged());
  }
  EXPECT_TRUE(f.SetValue(0.0f));
  EXPECT_TRUE(f.SetValue(1.0f));
  EXPECT_EQ(f.Value(), 1.0f);
}

TEST(SqueezerSettings, ConstructorGivesTheEightDefaults) {
  const SqueezerSettings s;
  // Pairs each field with its default by address, so a value that ended up in the wrong field
  // fails here even if the set of eight numbers is right.
  const std::pair<const SerializableFloat*, float> expected[] = {
      {&s.pressureSpeed, 3.0f},
      {&s.returnSpeed, 1.0f},
      {&s.pressureRadius, 0.15f},
      {&s.pressureDeep, 0.6f},
      {&s.pressureDeepAttenuation, 0.1f},
      {&s.maxMoveDistance, 0.5f},
      {&s.toVertex, 4.0f},
      {&s.toVertexCurrentInitWeight, 0.75f}};
  for (const auto& [field, value] : expected) {
    EXPECT_EQ(field->Value(), value);
    EXPECT_FALSE(field->IsChanged());
  }
}

// ---- The job on hand-made records ----------------------------------------------------------

// A few records and links built by hand, and a job over them with the pressure space equal to
// the toy's space (camera along +z).
class JobFixture : public ::testing::Test {
 protected:
  // Fills records_ and connections_ from positions and, for each position, the indexes it links
  // to. Both arrays get their full size before any address is taken, because records point into
  // connections_ and connections point back into records_; growing either one later would leave
  // those pointers dangling. `links` needs one entry for each position, empty if it has no
  // neighbours.
  void Build(const std::vector<Vec3>& positions, const std::vector<std::vector<int>>& links) {
    records_.assign(positions.size(), VertexData{});
    std::size_t total = 0;
    for (const auto& l : links) total += l.size();
    connections_.assign(total, Connection{});
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      VertexData& r = records_[i];
      r.init = r.current = positions[i];
      // The link lists lie one after another in a single array, so a record with no links gets the
      // same start as the next record and a count of 0.
      r.connectionsPtr = connections_.data() + cursor;
      r.connectionCount = static_cast<std::int32_t>(links[i].size());
      for (int n : links[i]) {
        // The offset runs from the owner to its neighbour, so a link listed in both directions is
        // stored twice with opposite signs.
        const Vec3 d = positions[static_cast<std::size_t>(n)] - positions[i];
        connections_[cursor++] =
            Connection{&records_[static_cast<std::size_t>(n)], d.SqrMagnitude(), d};
      }
    }
    job_.vertexData = records_.data();
    job_.vertexCount = static_cast<std::int32_t>(records_.size());
    job_.updatePtr = &flag_;
    job_.toPressureSpace = job_.toObjectSpace = Mat4::Identity();
    job_.pressureDirection = {0, 0, 1};
    // The job compares squared distances: 0.04 is a reach of 0.2 and 0.09 one of 0.3. The radius
    // must stay consistent with the positions used in the tests, such as the row 0.5 apart where
    // the finger may touch only one vertex.
    job_.radiusSqr = 0.04f;
    job_.moveRadiusSqr = 0.09f;
    job_.maxMoveDistance = 0.5f;
    // Must stay the square of maxMoveDistance, since the job takes both and nothing here derives
    // one from the other.
    job_.maxMoveDistanceSqr = 0.25f;
    job_.pressureSpeed = 0.5f;
    job_.maxPressureDeep = 0.6f;
    job_.pressureDeepAttenuation = 0.1f;
    job_.returnSpeed = 0.1f;
    job_.toVertexSpeed = 0.5f;
    job_.toVertexCurrentInitWeight = 0.75f;
    job_.vertexStretchDamping = 0.1f;
    job_.moveSpeedMult = 0.5f;
  }
  // A finger given straight in pressure space, skipping the core's conversion from toy space; that
  // is valid here because both matrices are the identity.
  static Touch Finger(Vec3 at, float mult = 1.0f, Vec3 delta = {}) {
    Touch t;
    t.isActive = true;
    t.pressureCurrentPosition = at;
    t.pressureDelta = delta;
    t.pressureMult = mult;
    return t;
  }
  // Runs one pass over the records in index order on the calling thread. The flag is cleared
  // first, so a 1 afterwards means this very pass marked something and another pass is due.
  void Pass(int loopIndex) {
    flag_ = 0;
    job_.loopIndex = loopIndex;
    for (int i = 0; i < job_.vertexCount; ++i) job_.Execute(i);
  }

  std::vector<VertexData> records_;
  std::vector<Connection> connections_;
  std::uint8_t flag_ = 0;
  SqueezerJob job_;
};

TEST_F(JobFixture, TwoFingersPressByTheMeanOfTheirIncrements) {
  Build({{0, 0, 0}}, {{}});
  job_.touch0 = Finger({0, 0, 0});
  job_.touch1 = Finger({0.1f, 0, 0});
  Pass(0);
  // allowed = mult x (deep - d2/r2 x attenuation); increment = lerp(0, allowed - depth, speed).
  const float a = 0.5f * 0.6f;
  // The second finger is 0.1 away, so d2/r2 = 0.01 / 0.04 = 0.25 and b = 0.5 x (0.6 - 0.025) =
  // 0.2875. With a = 0.3 the mean is 0.29375, whereas a sum would give 0.5875.
  const float b = 0.5f * (0.6f - (0.01f / 0.04f) * 0.1f);
  EXPECT_EQ(records_[0].loopIndex, 1);
  EXPECT_NEAR(records_[0].current.z, (a + b) / 2, 1e-6f);
  EXPECT_EQ(flag_, 1);
}

TEST_F(JobFixture, AFingerAtZeroStrengthNeitherPressesNorDragsButStillHoldsTheToy) {
  Build({{0, 0, 0.05f}}, {{}});
  // Build sets init and current to the same point, so the rest position has to be changed
  // afterwards to make a displaced vertex.
  records_[0].init = {0, 0, 0};  // displaced from rest
  // The vertex lies within both the press and the drag radius and the delta is not zero, so only
  // the strength of 0 can keep it still.
  job_.touch2 = Finger({0, 0, 0}, 0.0f, {0.1f, 0, 0});
  Pass(0);
  EXPECT_EQ(records_[0].loopIndex, 0);
  EXPECT_EQ(flag_, 0);
  // No press, no drag, and no return to rest: the pressure pass ran, not the rest pass.
  EXPECT_TRUE(records_[0].current.BitEquals({0, 0, 0.05f}));
  job_.touch2.isActive = false;
  Pass(0);
  // With no finger active the same pass index eases back by returnSpeed 0.1: 0.05 - 0.1 x 0.05 =
  // 0.045.
  EXPECT_NEAR(records_[0].current.z, 0.045f, 1e-7f);
}

TEST_F(JobFixture, RingsGrowAlongLinksAndAOneSidedLinkServesOnlyItsOwner) {
  // 0 - 1 - 2 in a row; 3 lists 1 but 1 does not list 3.
  Build({{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {0.5f, 0.5f, 0}}, {{1}, {0, 2}, {1}, {1}});
  // The reach of 0.2 covers vertex 0 alone, so the others can only be reached through links.
  job_.touch0 = Finger({0, 0, 0});
  Pass(0);
  EXPECT_EQ(records_[0].loopIndex, 1);
  EXPECT_EQ(records_[1].loopIndex, 0);
  Pass(1);
  EXPECT_EQ(flag_, 1);
  // Pass 1 finds vertex 0 in ring 1 and marks its neighbour as ring 2. The mark is the pass index
  // plus one, which is why a vertex marked in this pass is not handled until the next.
  EXPECT_EQ(records_[1].loopIndex, 2);
  Pass(2);
  EXPECT_EQ(records_[2].loopIndex, 3);
  EXPECT_EQ(records_[3].loopIndex, 0) << "1 has no link to 3, so 3 is never reached";
  const Vec3 before = records_[2].current;
  // Ring 3 has no unmarked neighbour left, so the flag stays 0. The pass is still needed: the last
  // ring moves in it, so the loop always ends with a pass that marks nothing.
  Pass(3);
  EXPECT_EQ(flag_, 0);
  EXPECT_FALSE(records_[2].current.BitEquals(before)) << "ring 3 relaxes towards ring 2";
}

TEST_F(JobFixture, RelaxationTargetsFollowTheWeightAndTheDamping) {
  // The first two cases isolate one term each. Weight 1 leaves only the kept offset, moving x by
  // 0.2 x 0.5 = 0.1; weight 0 leaves only the stretch, moving it by 0.36 x 0.5 = 0.18. In the
  // third, damping 1 cancels the move whatever the weight.
  struct Case {
    float weight, damping;
    float expectedX;  // ring-2 vertex x after iteration 2
  };
  // Vertex 1 at rest (1, 0, 0) linked to vertex 0, which was dragged from (0,0,0) to (0.2,0,0).
  // keep = 0.2; diff = -0.8 with rest length 1: stretch = 0.64 - 1 = -0.36, pushing 1 away.
  const Case cases[] = {
      {1.0f, 0.0f, 1.0f + 0.2f * 0.5f}, {0.0f, 0.0f, 1.0f + 0.36f * 0.5f}, {0.75f, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    Build({{0, 0, 0}, {1, 0, 0}}, {{1}, {0}});
    job_.toVertexCurrentInitWeight = c.weight;
    job_.vertexStretchDamping = c.damping;
    // Without this a pull back to rest would mix into the result and the two terms could not be
    // read off x.
    job_.returnSpeed = 0.0f;
    job_.touch0 = Finger({0, 0, 0});
    records_[0].current = {0.2f, 0, 0};
    // The ring marks are set by hand so that pass 2 can run without passes 0 and 1: vertex 1 in
    // ring 2 takes its target from vertex 0 in ring 1.
    records_[0].loopIndex = 1;
    records_[1].loopIndex = 2;
    Pass(2);
    EXPECT_NEAR(records_[1].current.x, c.expectedX, 1e-6f) << c.weight << " " << c.damping;
  }
}

// With zero distance between the two there is no direction to stretch along, and dividing by that
// length would give NaN. The offset term is zero as well, so the vertex must stay exactly where it
// is.
TEST_F(JobFixture, NeighboursAtTheSamePlaceKeepOnlyTheOffsetTerm) {
  Build({{0, 0, 0}, {0, 0, 0}}, {{1}, {0}});
  job_.toVertexCurrentInitWeight = 0.5f;
  job_.returnSpeed = 0.0f;
  // Active but far out of reach, so the job is in its finger state while the marks below decide
  // which vertex moves.
  job_.touch0 = Finger({5, 5, 5});
  records_[0].current = {0, 0, 0};
  records_[0].loopIndex = 1;
  records_[1].loopIndex = 2;
  Pass(2);
  EXPECT_TRUE(records_[1].current.BitEquals({0, 0, 0}));
}

// ---- The deformer core on baked meshes -----------------------------------------------------

class CoreFixture : public ::testing::Test {
 protected:
  // Bakes the mesh and starts the core on it. `file` is gone when this returns, so later code must
  // go through core_.Cache() for the baked entries.
  void StartOn(const sq::MeshData& mesh) {
    const VertexCacheFile file = Bake(mesh);
    core_.Start(file.vertices, static_cast<int>(file.meshVertexCount), mesh.indices, host_);
  }
  // One whole frame in the order the core needs: the job gets its settings and time step, the
  // passes move the records, then the mesh is written from them. Returns the number of passes run,
  // pass 0 included.
  int Frame(float dt = 1.0f / 60.0f) {
    core_.UpdateJob(settings_, dt);
    const int passes = core_.UpdateVertecies();
    core_.UpdateMesh();
    return passes;
  }

  // Members are destroyed in reverse order, so the log capture, host and settings outlive the core
  // that was handed them.
  sq::ScopedLogCapture log_;
  RecordingHost host_;
  SqueezerSettings settings_;
  SqueezerCore core_;
};

TEST_F(CoreFixture, BuildLinksEmptyListsAndSeams) {
  // Entry 1 has no neighbours; 2 lists 0 but 0 does not list 2.
  std::vector<VertexCache> cache(3);
  // The fields are position, own mesh vertex, duplicate mesh vertices, neighbours. Mesh vertex 3
  // is a seam copy of 0, so three records cover four mesh vertices.
  cache[0] = {{0, 0, 0}, 0, {3}, {1}};
  cache[1] = {{1, 0, 0}, 1, {}, {}};
  cache[2] = {{0, 2, 0}, 2, {}, {0}};
  ASSERT_TRUE(core_.Start(cache, 4, {}, host_));
  const auto v = core_.Vertices();
  const auto c = core_.Connections();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(v[1].connectionCount, 0);
  // Entry 1 has an empty list and takes up no links, so it shares its start address with entry 2.
  EXPECT_EQ(v[1].connectionsPtr, v[2].connectionsPtr);
  EXPECT_EQ(v[0].connectionsPtr, c.data());
  EXPECT_EQ(c[0].vertexPtr, &v[1]);
  EXPECT_EQ(c[1].vertexPtr, &v[0]);
  // Link 1 belongs to entry 2 and points at entry 0: (0,0,0) - (0,2,0) = (0,-2,0), with squared
  // length 4.
  EXPECT_TRUE(c[1].initDistance.BitEquals({0, -2, 0}));
  EXPECT_EQ(c[1].initSqrDistance, 4.0f);
  for (const VertexData& r : v) {
    EXPECT_EQ(r.index, 0);
    EXPECT_EQ(r.loopIndex, 0);
    EXPECT_TRUE(r.current.BitEquals(r.init));
  }
  EXPECT_EQ(Frame(), 1);
  // Mesh vertex 3 has no record of its own; it must be written from record 0 together with vertex
  // 0, or the seam would open.
  EXPECT_TRUE(core_.VerticesPositions()[3].BitEquals(core_.VerticesPositions()[0]));
  EXPECT_EQ(host_.decalSizes.front(), 0.2f);        // start: the component's own radius
  EXPECT_FLOAT_EQ(host_.decalSizes.back(), 0.15f);  // every frame: the settings' radius
}

TEST_F(CoreFixture, AtRestOnePassAFrameEasesBackAndTheMeshIsWrittenEveryFrame) {
  StartOn(sq::MakeGeodesicSphere(4));
  host_.position = {0, 0, 0};
  core_.StartTouch(0, {0, 0, -1}, {0, 0, -1});
  for (int i = 0; i < 10; ++i) Frame();
  core_.StopTouch(0);
  // Starts above any possible distance so the first frame has nothing to fail against; from then
  // on the worst displacement may not grow from one frame to the next.
  float previous = 1e9f;
  for (int f = 0; f < 30; ++f) {
    EXPECT_EQ(Frame(), 1);
    float worst = 0;
    for (const VertexData& r : core_.Vertices())
      worst = std::max(worst, (r.current - r.init).SqrMagnitude());
    EXPECT_LE(worst, previous);
    previous = worst;
  }
  // Some of the dent must remain after 30 frames, otherwise the comparison above would have passed
  // on zeros alone.
  EXPECT_GT(previous, 0.0f);
  // Every mesh vertex shows its record, seams included.
  const auto cache = core_.Cache();
  for (std::size_t i = 0; i < cache.size(); ++i) {
    const Vec3 p = core_.Vertices()[i].current;
    EXPECT_TRUE(core_.VerticesPositions()[static_cast<std::size_t>(cache[i].index)].BitEquals(p));
    for (std::int32_t d : cache[i].duplicatedMeshIndexes)
      EXPECT_TRUE(core_.VerticesPositions()[static_cast<std::size_t>(d)].BitEquals(p));
  }
}

TEST_F(CoreFixture, SettingsNoPanelLetsThroughNeverPutANonFinitePositionIntoTheMesh) {
  // Put in force the way an authored asset would, past every range.
  settings_.toVertexCurrentInitWeight.SetDefaultValue(-5.0f);
  settings_.pressureDeep.SetDefaultValue(1e30f);
  settings_.maxMoveDistance.SetDefaultValue(1e38f);
  settings_.toVertex.SetDefaultValue(1e30f);
  StartOn(sq::MakeGeodesicSphere(4));
  core_.StartTouch(0, {0, 0, -1}, {0, 0, -1});
  int warned = 0;
  for (int f = 0; f < 120; ++f) {
    // The finger sweeps x from 0 to 0.002 x 19 = 0.038 and then jumps back, so presses and drags
    // both keep acting under the extreme settings.
    core_.UpdateTouch(0, {0.002f * float(f % 20), 0, -1});
    // Remembers where this frame's log lines begin, so the count below covers this frame only.
    const std::size_t before = log_.Lines().size();
    Frame();
    for (const Vec3& p : core_.VerticesPositions())
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << f;
    int lines = 0;
    for (std::size_t i = before; i < log_.Lines().size(); ++i)
      lines += log_.Lines()[i].message.find("left the finite range") != std::string::npos;
    EXPECT_LE(lines, 1) << "one line a frame at most, frame " << f;
    warned += lines;
  }
  // Without at least one such line the positions would never have left the finite range, and the
  // checks above would prove nothing.
  EXPECT_GT(warned, 0) << "the frames that put vertices back say so";
}

TEST_F(CoreFixture, ARestRequestPutsEveryVertexBackAtRestAtTheNextFrame) {
  StartOn(sq::MakeGeodesicSphere(4));
  core_.StartTouch(0, {0, 0, -1}, {0, 0, -1});
  for (int i = 0; i < 10; ++i) Frame();
  core_.StopTouch(0);
  Frame();
  // Compares bits rather than using a tolerance, because a rest request must restore init exactly
  // and not just come close to it.
  const auto dented = [&] {
    for (const VertexData& r : core_.Vertices())
      if (!r.current.BitEquals(r.init)) return true;
    return false;
  };
  // Guards the test's own premise: if the toy had already settled, the request would have nothing
  // to undo.
  ASSERT_TRUE(dented());
  settings_.RequestRest();
  Frame();
  EXPECT_FALSE(dented());
  const auto cache = core_.Cache();
  for (std::size_t i = 0; i < cache.size(); ++i)
    EXPECT_TRUE(core_.VerticesPositions()[static_cast<std::size_t>(cache[i].index)].BitEquals(
        core_.Vertices()[i].init));
}

// One chain and what each frame on it must give: the number of passes and whether the cap's error
// is logged.
struct CapCase {
  int chainLength;
  int passes;
  bool error;
};

class RingCap : public CoreFixture, public ::testing::WithParamInterface<CapCase> {};

TEST_P(RingCap, StopsAtPass56WithOneErrorAFrame) {
  const CapCase c = GetParam();
  // The small reach keeps the finger on the first vertex, so a chain of n vertices makes n rings.
  settings_.pressureRadius.SetValue(0.05f);
  ASSERT_TRUE(core_.Start(Chain(c.chainLength), c.chainLength, {}, host_));
  core_.StartTouch(1, {0, 0, 0}, {0, 0, -1});
  for (int frame = 0; frame < 3; ++frame) {
    // Cleared before each frame to show that the error comes once in every capped frame, not once
    // in the whole run.
    log_.Sink().Clear();
    EXPECT_EQ(Frame(), c.passes);
    const auto lines = log_.Lines();
    if (c.error) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], (sq::LogLine{sq::LogLevel::Error,
                                       "To vertex updated 56 times. Force interrupt loop"}));
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

// A chain of n needs n + 1 passes: 10 gives 11 and 55 gives 56. At 56 the loop reaches pass index
// 56, the 57th pass, and logs the error, even though that pass handles the last ring. A chain of
// 300 stops at the same point with rings left over.
INSTANTIATE_TEST_SUITE_P(Chains, RingCap,
                         ::testing::Values(CapCase{10, 11, false}, CapCase{55, 56, false},
                                           CapCase{56, 57, true}, CapCase{300, 57, true}));

// A finger that is down but presses nothing marks no ring, so the loop ends after pass 0.
TEST_F(CoreFixture, FingersAwayFromEveryVertexRunOnlyThePressurePass) {
  StartOn(sq::MakeGeodesicSphere(3));
  core_.StartTouch(0, {5, 5, -1}, {0, 0, -1});
  EXPECT_EQ(Frame(), 1);
}

class BadFingerIds : public CoreFixture, public ::testing::WithParamInterface<int> {};

TEST_P(BadFingerIds, AreRefusedWithTheWarningsAndChangeNothing) {
  StartOn(sq::MakeGeodesicSphere(2));
  const int id = GetParam();
  core_.StartTouch(id, {0, 0, -1}, {0, 0, -1});
  core_.UpdateTouch(id, {0, 0.1f, -1});
  core_.StopTouch(id);
  // This call adds the fourth warning, so it has to come before the log is compared. The touch
  // handed back for a bad id is an inactive one.
  EXPECT_FALSE(core_.GetTouchFromJob(id).isActive);
  EXPECT_EQ(log_.Lines(), (std::vector<sq::LogLine>{
                              {sq::LogLevel::Warning, "Can't add touch with id more than 4"},
                              {sq::LogLevel::Warning, "Can't update tocuh with id more than 4"},
                              {sq::LogLevel::Warning, "Can't stop touch with id more than 4"},
                              {sq::LogLevel::Warning, "Can't get touch with id more than 4"}}));
  EXPECT_EQ(core_.GetTouchCount(), 0);
  EXPECT_TRUE(host_.pressSounds.empty());
  EXPECT_TRUE(host_.added.empty());
}

// Valid ids are 0 to 3, so 4 is the first one refused. The negative and very large ids would land
// far outside a four-entry array if they were used as an index.
INSTANTIATE_TEST_SUITE_P(Ids, BadFingerIds, ::testing::Values(4, 5, -1, -100, 1 << 30));

TEST_F(CoreFixture, PressAndReleaseStartAndEndMarksAndSoundsOnlyForActiveFingers) {
  StartOn(sq::MakeGeodesicSphere(2));
  core_.StopTouch(2);  // never came down
  EXPECT_TRUE(host_.releaseSounds.empty());
  EXPECT_TRUE(host_.removed.empty());
  core_.StartTouch(2, {0, 0, -1}, {0, 0, -1});
  // A second press with the same id adds a new mark and sound but neither removes the old mark nor
  // plays a release, as the single removal checked at the end shows.
  core_.StartTouch(2, {0.1f, 0, -1}, {0, 0, -1});  // restarts the finger at the new point
  ASSERT_EQ(host_.added.size(), 2u);
  EXPECT_EQ(host_.added[1].id, 2);
  EXPECT_EQ(host_.added[1].localPosition, (Vec3{0.1f, 0, -1}));
  // The mark's frame: rows tangent, tangent, normal.
  EXPECT_EQ((Vec3{host_.added[1].normalMatrix.m[2][0], host_.added[1].normalMatrix.m[2][1],
                  host_.added[1].normalMatrix.m[2][2]}),
            (Vec3{0, 0, -1}));
  const Touch t = core_.GetTouchFromJob(2);
  EXPECT_TRUE(t.isActive);
  EXPECT_EQ(t.pressureMult, 1.0f);
  EXPECT_EQ(t.localInitPosition, (Vec3{0.1f, 0, -1}));
  // The camera at (0, 0, -3) sees (0, 0, -1) in the middle of a 1080 x 1920 screen.
  ASSERT_EQ(host_.pressSounds.size(), 2u);
  EXPECT_NEAR(host_.pressSounds[0].x, 540.0f, 1e-3f);
  EXPECT_NEAR(host_.pressSounds[0].y, 960.0f, 1e-3f);
  core_.StopTouch(2);
  // The finger is already up, so this second stop must leave the removals and release sounds at
  // one each.
  core_.StopTouch(2);
  EXPECT_EQ(host_.removed, std::vector<int>{2});
  EXPECT_EQ(host_.releaseSounds.size(), 1u);
  EXPECT_FALSE(core_.GetTouchFromJob(2).isActive);
  EXPECT_EQ(core_.GetTouchFromJob(2).localInitPosition, (Vec3{0.1f, 0, -1})) << "kept on release";
}

TEST_F(CoreFixture, StrengthFallsWithDistanceFromTheStartUsingTheComponentsOwnRange) {
  StartOn(sq::MakeGeodesicSphere(2));
  core_.StartTouch(0, {0, 0, -1}, {0, 0, -1});
  // The second finger holds the toy still. With one finger the movement would go into turning the
  // toy, and the distance from the start would not grow.
  core_.StartTouch(1, {0.5f, 0, -1}, {0, 0, -1});  // two fingers: no turning
  core_.UpdateTouch(0, {0, 0.1f, -1});
  // The range here is 0.4: a move of 0.1 leaves 1 - 0.1 / 0.4 = 0.75. The 0.45 further down is
  // past it and is clamped to 0, yet the finger stays active.
  EXPECT_NEAR(core_.GetTouchFromJob(0).pressureMult, 1.0f - 0.1f / 0.4f, 1e-6f);
  EXPECT_TRUE(host_.rotation == Quat::Identity());
  core_.UpdateTouch(0, {0, 0.45f, -1});
  EXPECT_EQ(core_.GetTouchFromJob(0).pressureMult, 0.0f);
  EXPECT_TRUE(core_.GetTouchFromJob(0).isActive);
}

// ---- The lone-finger turn ------------------------------------------------------------------

class LoneFinger : public CoreFixture {
 protected:
  void SetUp() override { StartOn(sq::MakeGeodesicSphere(2)); }
  // Puts finger 0 down at the front of the toy and moves it to the point turned by `turn`
  // about the toy's centre.
  void Drag(Quat turn) {
    // The points go through the host's transform, so Drag also works when a test has turned the
    // toy beforehand.
    const Vec3 start = host_.TransformPoint({0, 0, -1});
    core_.StartTouch(0, start, {0, 0, -1});
    before_ = core_.GetTouchFromJob(0);
    // The target is computed with the toy's rotation before the call, since UpdateTouch itself may
    // turn the toy.
    core_.UpdateTouch(0, host_.TransformPoint(turn * Vec3{0, 0, -1}));
    after_ = core_.GetTouchFromJob(0);
  }
  Touch before_, after_;
};

TEST_F(LoneFinger, ASmallPositiveTurnGoesWhollyIntoTheToy) {
  Drag(Quat::Euler(0, 3, 0));
  EXPECT_NEAR(host_.rotation.EulerAngles().y, 3.0f, 1e-3f);
  // The toy turned along with the finger, so the finger still rests on the same point of it.
  // Nothing was left over to move it, hence the exact comparison.
  EXPECT_TRUE(after_.localCurrentPosition.BitEquals(before_.localCurrentPosition));
  EXPECT_TRUE(after_.localInitPosition.BitEquals(before_.localInitPosition));
  // The pressure space followed the turned toy.
  EXPECT_FALSE(after_.pressureCurrentPosition.BitEquals(before_.pressureCurrentPosition));
  EXPECT_NEAR(core_.Job().pressureDirection.y, (host_.rotation.Inverse() * Vec3{0, 0, 1}).y, 1e-6f);
}

// A turn of -3 degrees reads back as 357. Of that -3 goes into the toy, and 357 - (-3) = 360 is
// left for the finger. A full turn brings it back to its point except for rounding, which is why
// the checks use tolerances instead of bits.
TEST_F(LoneFinger, ASmallNegativeTurnLeavesOut360AndMovesTheFingerBackToAboutItsPoint) {
  const auto [in, out] = core_.GetInAndOutConstrainsRotation(Quat::Euler(0, -3, 0));
  EXPECT_NEAR(in.y, -3.0f, 1e-3f);
  EXPECT_NEAR(out.y, 360.0f, 1e-3f);
  Drag(Quat::Euler(0, -3, 0));
  EXPECT_NEAR(host_.rotation.EulerAngles().y, 357.0f, 1e-3f);
  EXPECT_NEAR(Distance(after_.localCurrentPosition, before_.localCurrentPosition), 0.0f, 1e-4f);
  EXPECT_NEAR(after_.pressureDelta.Magnitude(), 0.0f, 1e-4f);
}

TEST_F(LoneFinger, AtTheLimitTheMovementGoesIntoTheFinger) {
  host_.rotation = Quat::Euler(0, 60, 0);
  // The rotation was set on the host directly, so the core has to be told to refresh its pressure
  // space before a finger comes down.
  core_.UpdatePressureDirection();
  Drag(Quat::Euler(0, 5, 0));
  EXPECT_NEAR(host_.rotation.EulerAngles().y, 60.0f, 1e-3f);
  // Goes to world space and back as the finger's point does, so that the expected value carries
  // the same rounding.
  const Vec3 expected =
      host_.InverseTransformPoint(host_.TransformPoint(Quat::Euler(0, 5, 0) * Vec3{0, 0, -1}));
  EXPECT_EQ(after_.localCurrentPosition, expected);
  EXPECT_EQ(after_.wasLocalCurrentPosition, before_.localCurrentPosition);
  // A turn of 5 degrees on the unit sphere moves the finger by about 0.087, well above this bound.
  EXPECT_GT(after_.pressureDelta.Magnitude(), 0.05f);
}

TEST_F(LoneFinger, IsClampedPerAxisAndNeverTurnsWithASecondFinger) {
  host_.rotation = Quat::Euler(0, 58, 0);
  // The limit is 60 degrees: from 58 a turn of 5 would reach 63, so 2 goes into the toy and 3 is
  // left for the finger.
  const auto [in, out] = core_.GetInAndOutConstrainsRotation(Quat::Euler(0, 5, 0));
  EXPECT_NEAR(in.y, 2.0f, 1e-3f);
  EXPECT_NEAR(out.y, 3.0f, 1e-3f);
  host_.rotation = Quat::Identity();
  // Must come down before Drag, because the core has to see two fingers when the first one moves.
  core_.StartTouch(1, {0.5f, 0.5f, -1}, {0, 0, -1});
  Drag(Quat::Euler(0, 3, 0));
  EXPECT_TRUE(host_.rotation == Quat::Identity());
}

TEST(NormalizeAngle, WrapsIntoMinus180To180) {
  // The upper end belongs to the range: 180 stays 180 and 540 - 360 gives 180, while 181 becomes
  // -179.
  const std::pair<float, float> cases[] = {{0, 0},   {180, 180}, {181, -179}, {359, -1},
                                           {360, 0}, {-90, -90}, {540, 180},  {-1, -1}};
  for (const auto& [in, out] : cases) EXPECT_FLOAT_EQ(SqueezerCore::NormalizeAngle(in), out) << in;
}

TEST(CreateTransitionMatrix, IsARotationWhoseThirdRowIsTheDirection) {
  // Includes both directions along y, where a cross product with an up vector would vanish, and
  // lengths other than 1, which must not scale the matrix.
  const Vec3 dirs[] = {{0, 0, 1}, {0, 1, 0}, {0, -2, 0}, {1, 2, 3}, {-1, 0, 0}};
  for (Vec3 d : dirs) {
    const Mat4 m = SqueezerCore::CreateTransitionMatrix(d);
    // A matrix times its transpose is the identity only if its rows have length 1 and are
    // perpendicular to each other.
    const Mat4 p = m * m.Transposed();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(p.m[r][c], r == c ? 1.0f : 0.0f, 1e-6f) << d;
    EXPECT_EQ(m.MultiplyVector(d.Normalized()), (Vec3{0, 0, 1})) << d;
  }
  // Seen along +z the frame is the view's own: x right, y up.
  EXPECT_TRUE(SqueezerCore::CreateTransitionMatrix({0, 0, 1}) == Mat4::Identity());
}

// ---- Inert on a broken cache ---------------------------------------------------------------

TEST_F(CoreFixture, ABrokenOrMissingCacheLeavesTheDeformerInert) {
  struct Case {
    std::vector<VertexCache> cache;
    int meshVertices;
    const char* message;
  };
  std::vector<VertexCache> broken = Chain(4);
  // Entry 2 of the chain already has two neighbours, so the bad index 9 lands at position 2, the
  // place named in the expected message.
  broken[2].neighboursCacheIndexes.push_back(9);
  const Case cases[] = {
      {{},
       3,
       "Need to create cache in editor. Find script in inspector. Right click. Recreate cache"},
      {broken, 4,
       "Vertex cache refused: vertices[2].neighboursCacheIndexes[2]: 9 is outside the cache (4 "
       "entries)"},
      {Chain(4), 6, "Vertex cache refused: vertices: mesh vertex 4 is named by no entry"}};
  for (const Case& c : cases) {
    log_.Sink().Clear();
    // A fresh core for each case, so no state from an earlier refusal can hide a failure.
    SqueezerCore core;
    EXPECT_FALSE(core.Start(c.cache, c.meshVertices, {}, host_));
    EXPECT_EQ(log_.Lines(), (std::vector<sq::LogLine>{{sq::LogLevel::Error, c.message}}));
    // The caller may carry on with its frame after a failed Start: the calls must do nothing, and
    // the return values 0 and false report it.
    core.StartTouch(0, {0, 0, 0}, {0, 0, -1});
    core.UpdateJob(settings_, 0.1f);
    EXPECT_EQ(core.UpdateVertecies(), 0);
    EXPECT_FALSE(core.UpdateMesh());
    EXPECT_TRUE(core.Vertices().empty());
  }
}

// ---- Both schedules, any thread count, the same bits ----------------------------------------

struct Snapshot {
  std::vector<int> passes;
  std::vector<sq::LogLine> log;
  std::vector<VertexData> records;  // pointers compared as offsets below
  std::vector<Vec3> mesh, normals;
  std::vector<Touch> touches;
  Quat rotation;
};

// `tune`, when given, changes the settings before the first frame.
Snapshot RunScript(Schedule schedule, int threads, void (*tune)(SqueezerSettings&) = nullptr) {
  // The worker count belongs to sq::Jobs rather than to the core, so it is set before the run and
  // put back to 0 at the end, where later tests would otherwise inherit it.
  sq::Jobs::SetWorkerCount(threads);
  sq::ScopedLogCapture log;
  const sq::MeshData mesh = sq::MakeGeodesicSphere(28);
  const VertexCacheFile file = Bake(mesh);
  RecordingHost host;
  // Starts the toy turned, so the pressure space differs from the toy's own and the conversions
  // between them take part in the comparison.
  host.rotation = Quat::Euler(10, 20, 5);
  SqueezerSettings settings;
  if (tune) tune(settings);
  SqueezerCore core;
  core.SetSchedule(schedule);
  core.Start(file.vertices, static_cast<int>(file.meshVertexCount), mesh.indices, host);
  Snapshot s;
  const Vec3 points[4] = {
      {0, 0, -1}, {0.4f, 0.3f, -0.85f}, {-0.5f, -0.2f, -0.84f}, {0.1f, -0.6f, -0.79f}};
  for (int frame = 0; frame < 40; ++frame) {
    // The script has four phases: finger 0 alone in frames 0 to 7, which can also turn the toy;
    // four fingers moving from 8 to 29; finger 2 up at 30; and all up from 34, which leaves six
    // rest frames.
    if (frame == 0) core.StartTouch(0, points[0], {0, 0, -1});
    if (frame >= 1 && frame < 8)
      core.UpdateTouch(0, points[0] + Vec3{0.02f, 0.01f, 0} * static_cast<float>(frame));
    if (frame == 8)
      for (int id = 1; id < 4; ++id) core.StartTouch(id, points[id], {0, 0, -1});
    if (frame > 8 && frame < 30)
      for (int id = 0; id < 4; ++id)
        core.UpdateTouch(id, points[id] + Vec3{0.01f * static_cast<float>(frame - 8), 0, 0.002f});
    if (frame == 30) core.StopTouch(2);
    if (frame == 34)
      for (int id = 0; id < 4; ++id) core.StopTouch(id);
    // Two step lengths take turns, 0.02 on every third frame, so factors derived from dt have to
    // be worked out afresh.
    core.UpdateJob(settings, frame % 3 == 0 ? 0.02f : 1.0f / 60.0f);
    s.passes.push_back(core.UpdateVertecies());
    core.UpdateMesh();
  }
  s.log = log.Lines();
  // The copied records still hold pointers into the core, which is destroyed on return. Only their
  // plain values may be read from a Snapshot.
  s.records.assign(core.Vertices().begin(), core.Vertices().end());
  s.mesh.assign(core.VerticesPositions().begin(), core.VerticesPositions().end());
  s.normals.assign(core.Normals().begin(), core.Normals().end());
  for (int id = 0; id < 4; ++id) s.touches.push_back(core.GetTouchFromJob(id));
  s.rotation = host.rotation;
  sq::Jobs::SetWorkerCount(0);
  return s;
}

// Stricter than == for floats: it tells -0 from +0, and it accepts two NaNs with equal bits, which
// the runs with extreme settings may produce.
bool SameBits(const void* a, const void* b, std::size_t n) {
  return std::memcmp(a, b, n) == 0;
}

// Goes field by field because a memcmp of the whole struct would also compare padding, whose bytes
// are not defined.
bool SameTouch(const Touch& a, const Touch& b) {
  return a.isActive == b.isActive && a.localInitPosition.BitEquals(b.localInitPosition) &&
         a.localCurrentPosition.BitEquals(b.localCurrentPosition) &&
         a.wasLocalCurrentPosition.BitEquals(b.wasLocalCurrentPosition) &&
         a.localCurrentToInitDistance.BitEquals(b.localCurrentToInitDistance) &&
         a.pressureCurrentPosition.BitEquals(b.pressureCurrentPosition) &&
         a.wasPressureCurrentPosition.BitEquals(b.wasPressureCurrentPosition) &&
         a.pressureDelta.BitEquals(b.pressureDelta) &&
         SameBits(&a.currentInitDistanceMagnitude, &b.currentInitDistanceMagnitude,
                  sizeof(float)) &&
         SameBits(&a.pressureMult, &b.pressureMult, sizeof(float));
}

// Both snapshots must come from the same mesh, since the sizes of `s` are used to read both. It
// returns void because ASSERT macros leave the function with a plain return; a failed one ends
// this comparison, not the calling test.
void ExpectSameBits(const Snapshot& s, const Snapshot& reference) {
  EXPECT_EQ(s.passes, reference.passes);
  EXPECT_EQ(s.log, reference.log);
  ASSERT_EQ(s.records.size(), reference.records.size());
  for (std::size_t i = 0; i < s.records.size(); ++i) {
    ASSERT_TRUE(s.records[i].current.BitEquals(reference.records[i].current)) << i;
    ASSERT_EQ(s.records[i].loopIndex, reference.records[i].loopIndex) << i;
  }
  EXPECT_TRUE(SameBits(s.mesh.data(), reference.mesh.data(), s.mesh.size() * sizeof(Vec3)));
  EXPECT_TRUE(
      SameBits(s.normals.data(), reference.normals.data(), s.normals.size() * sizeof(Vec3)));
  for (int id = 0; id < 4; ++id)
    EXPECT_TRUE(SameTouch(s.touches[static_cast<std::size_t>(id)],
                          reference.touches[static_cast<std::size_t>(id)]))
        << id;
  EXPECT_TRUE(SameBits(&s.rotation, &reference.rotation, sizeof(Quat)));
}

TEST(Schedules, RingAndLiteralGiveTheSameBitsAtOneTwoAndEightThreads) {
  // One thread on the literal schedule is the yardstick; the five other combinations of schedule
  // and thread count are held against it.
  const Snapshot reference = RunScript(Schedule::Literal, 1);
  // The script reaches the cap and runs rest frames, so both ends of the pass loop are covered.
  EXPECT_NE(std::find(reference.passes.begin(), reference.passes.end(), 57),
            reference.passes.end());
  EXPECT_EQ(reference.passes.back(), 1);
  for (const Schedule schedule : {Schedule::Literal, Schedule::Ring}) {
    for (const int threads : {1, 2, 8}) {
      if (schedule == Schedule::Literal && threads == 1) continue;
      SCOPED_TRACE(::testing::Message() << (schedule == Schedule::Ring ? "ring" : "literal")
                                        << " at " << threads << " threads");
      ExpectSameBits(RunScript(schedule, threads), reference);
    }
  }
}

// Settings past the ranges the panel allows: positions run off to infinity and NaN within a
// frame, a finger's reach covers the whole toy, and the distance limit holds nearly every
// record; the pressure pass of both schedules takes each of those paths with the same bits.
TEST(Schedules, RingAndLiteralGiveTheSameBitsUnderSettingsPastEveryRange) {
  // Lambdas without captures convert to plain function pointers, the type RunScript takes. Each
  // changes defaults rather than set values, which gets past the range check in SetValue.
  void (*const tunings[])(SqueezerSettings&) = {
      [](SqueezerSettings& s) {
        s.toVertexCurrentInitWeight.SetDefaultValue(-5.0f);
        s.pressureDeep.SetDefaultValue(1e30f);
        s.maxMoveDistance.SetDefaultValue(1e38f);
        s.toVertex.SetDefaultValue(1e30f);
      },
      [](SqueezerSettings& s) {
        s.pressureRadius.SetDefaultValue(1.0f);
        s.pressureSpeed.SetDefaultValue(600.0f);
      },
      [](SqueezerSettings& s) {
        s.maxMoveDistance.SetDefaultValue(0.01f);
        // By the depth formula of the two-finger test, 0.6 - d2/r2 x 3 reaches zero at d2/r2 =
        // 0.2, so vertices further out within the reach get a negative allowed depth.
        s.pressureDeepAttenuation.SetDefaultValue(3.0f);
      },
  };
  for (std::size_t t = 0; t < std::size(tunings); ++t) {
    SCOPED_TRACE(::testing::Message() << "tuning " << t);
    // Each tuning needs its own reference, because the settings change the result itself.
    const Snapshot reference = RunScript(Schedule::Literal, 1, tunings[t]);
    ExpectSameBits(RunScript(Schedule::Ring, 2, tunings[t]), reference);
  }
}

TEST(Schedules, NormalsRedoneWhereTheRingsMovedEqualTheWholeRecomputeEveryFrame) {
  // A small ball pressed and a larger one beside it that nothing reaches: each frame moves less
  // than half the records, so the ring schedule only updates the normals its moves touch.
  sq::MeshData mesh = sq::MakeGeodesicSphere(8);
  const sq::MeshData far = sq::MakeGeodesicSphere(14);
  // Read before the second ball's vertices are appended; its indexes must be shifted by the size
  // of the first ball alone.
  const auto offset = static_cast<std::uint32_t>(mesh.positions.size());
  // The balls have radius 1 and centres 4 apart, so they share no vertex or link. Neither the
  // fingers nor the rings can cross over.
  for (const Vec3 p : far.positions) mesh.positions.push_back(p + Vec3{4, 0, 0});
  for (const std::uint32_t i : far.indices) mesh.indices.push_back(i + offset);
  const VertexCacheFile file = Bake(mesh);
  std::vector<Vec3> expected(mesh.positions.size());
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(::testing::Message() << threads << " threads");
    sq::Jobs::SetWorkerCount(threads);
    RecordingHost host;
    SqueezerSettings settings;
    SqueezerCore core;
    // Start comes before the calculator below, which reads the core's positions and must be built
    // before a frame moves them: copies of a vertex are found by where they rest.
    core.Start(file.vertices, static_cast<int>(file.meshVertexCount), mesh.indices, host);
    // The whole recompute, with the copies of a vertex found where the welded vertices rest.
    sq::NormalCalculator whole(mesh.indices, core.VerticesPositions());
    for (int frame = 0; frame < 24; ++frame) {
      const float t = static_cast<float>(frame);
      if (frame == 0) core.StartTouch(0, {0, 0, -1}, {0, 0, -1});
      if (frame == 4) core.StartTouch(1, {0.4f, 0.3f, -0.86f}, {0, 0, -1});
      if (frame > 0 && frame < 14) core.UpdateTouch(0, Vec3{0.01f * t, -0.005f * t, -1});
      if (frame > 4 && frame < 14) core.UpdateTouch(1, Vec3{0.4f, 0.3f - 0.01f * t, -0.86f});
      // The fingers go up two frames apart, so the 24 frames cover one and two fingers down, one
      // just released, and plain easing back.
      if (frame == 14) core.StopTouch(0);
      if (frame == 16) core.StopTouch(1);
      core.UpdateJob(settings, 1.0f / 60.0f);
      core.UpdateVertecies();
      core.UpdateMesh();
      // Runs after UpdateMesh so that it works from the positions the core has just written. Any
      // normal the partial update failed to redo would differ here.
      whole.Compute(core.VerticesPositions(), expected);
      ASSERT_EQ(std::memcmp(core.Normals().data(), expected.data(), expected.size() * sizeof(Vec3)),
                0)
          << "frame " << frame;
    }
  }
  sq::Jobs::SetWorkerCount(0);
}

// The ring schedule writes nothing, recomputes no normal and asks for no upload once no record
// moves: at rest from the start, and again once a released dent has settled to the last bit.
TEST(Schedules, AFrameWhereNothingMovedLeavesTheMeshAlone) {
  const sq::MeshData mesh = sq::MakeGeodesicSphere(8);
  const VertexCacheFile file = Bake(mesh);
  RecordingHost host;
  SqueezerSettings settings;
  SqueezerCore core;
  core.Start(file.vertices, static_cast<int>(file.meshVertexCount), mesh.indices, host);
  // Runs one frame and tells whether the mesh changed. UpdateMesh returns true even when nothing
  // moved, so MeshChanged is what shows the difference.
  const auto frame = [&](float dt) {
    core.UpdateJob(settings, dt);
    core.UpdateVertecies();
    EXPECT_TRUE(core.UpdateMesh());
    return core.MeshChanged();
  };
  EXPECT_TRUE(frame(1.0f / 60.0f));  // the first frame writes the whole mesh
  EXPECT_FALSE(frame(1.0f / 60.0f));
  core.StartTouch(0, {0, 0, -1}, {0, 0, -1});
  EXPECT_TRUE(frame(1.0f / 60.0f));
  core.StopTouch(0);
  // Easing back by the whole way in one frame puts every record exactly at rest.
  EXPECT_TRUE(frame(1.0f));
  // Copies, because the core's buffers are the very thing the next frame might write to.
  const std::vector<Vec3> settled(core.VerticesPositions().begin(), core.VerticesPositions().end());
  const std::vector<Vec3> normals(core.Normals().begin(), core.Normals().end());
  EXPECT_FALSE(frame(1.0f / 60.0f));
  EXPECT_EQ(
      std::memcmp(settled.data(), core.VerticesPositions().data(), settled.size() * sizeof(Vec3)),
      0);
  EXPECT_EQ(std::memcmp(normals.data(), core.Normals().data(), normals.size() * sizeof(Vec3)), 0);
  // Settled must mean equal to the last bit; any remainder would keep moving the records and
  // asking for uploads.
  for (const VertexData& v : core.Vertices()) ASSERT_TRUE(v.current.BitEquals(v.init));
}

}  // namespace
}  // namespace Squeezer
