/*
 * Puts toys into a real scene, with a null audio device and a captured log, and checks what comes
 * out: vertices, mark powers, sounds and error lines. The first half builds its objects in code on
 * ToyScene: a test files actions under frame numbers, then steps the world one frame at a time and
 * reads back the marks submitted in that frame. The second half, on ToyAssets, writes asset files
 * into a temporary folder, loads toys from them as templates and damages chosen files to see how
 * far an error spreads.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/null/null_audio_device.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/meshio/meshio.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/scene.h"
#include "softbody/decal_drawer.h"
#include "softbody/squeezer_opt.h"
#include "softbody/tests/test_util.h"
#include "softbody/touch_controller.h"
#include "softbody/toy_switcher.h"

namespace Squeezer {
namespace {

// Runs the scripted action of a frame in its OnUpdate, as the touch router does.
class Driver : public sq::Component {
 public:
  // Actions keyed by the frame count at which they run; the first Step of a new world is frame 1.
  // Entries stay in the map after running, but the count has moved past them, so they do not run
  // again. Actions capture test locals by reference, so a key must come up while those locals and
  // the toy still exist.
  std::map<std::int64_t, std::function<void()>> script;

 protected:
  void OnUpdate() override {
    const auto it = script.find(GetWorld().Time().FrameCount());
    if (it != script.end()) it->second();
  }
};

// A world with a driver, a main camera at z = -3 looking towards +z, and a decal drawer on its own
// object, so destroying a toy leaves the drawer in place. Tests add the toy themselves through
// MakeToy, because some need it without a cache or with changed fields before the first frame.
class ToyScene : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.125f;  // binary fractions keep the fade arithmetic exact

  void SetUp() override {
    audio_ = std::make_unique<sq::Audio>(world_, std::make_unique<sq::NullAudioDevice>());
    sq::Scene& scene = world_.CurrentScene();
    driver_ = &scene.CreateObject("Driver").AddComponent<Driver>();
    sq::SceneObject& cam = scene.CreateObject("Camera");
    cam.GetTransform().SetLocalPosition({0, 0, -3});
    camera_ = &cam.AddComponent<sq::Camera>();
    camera_->SetMain(true);
    sq::SceneObject& drawerObject = scene.CreateObject("Decals");
    drawerObject.SetLayer(5);
    drawer_ = &drawerObject.AddComponent<DecalDrawer>();
    // With a mesh of its own the drawer submits that mesh whole for a mark instead of cutting a
    // patch from the toy, so one mark gives one draw of a known mesh.
    drawer_->mesh = sq::Mesh::FromData(sq::MakeGeodesicSphere(1));
    // No shader is needed here: the tests read a mark back from the properties set on its material
    // and nothing is rendered.
    drawer_->decalShader = nullptr;
    meshData_ = sq::MakeGeodesicSphere(4);
    clip_ = sq::MakeAudioClip("click", std::vector<float>(4800, 0.1f), 1, 48000).clip;  // 0.1 s
  }
  // The graphics queue is static and outlives the fixture, so draws left in it would turn up in
  // the next test's first Frame.
  void TearDown() override { sq::Graphics::ClearQueue(); }

  // The toy: a sphere with its mesh, cache, settings, drawer and sounds.
  SqueezerOpt& MakeToy(bool withCache = true) {
    // The objects belong to the scene, so the returned reference is good only until the toy is
    // destroyed. No start has run yet when this returns, which leaves the caller free to change
    // fields, settings or cache before the first frame.
    sq::SceneObject& toy = world_.CurrentScene().CreateObject("Toy");
    auto& filter = toy.AddComponent<sq::MeshFilter>();
    filter.SetSharedMesh(sq::Mesh::FromData(meshData_, "Sphere"));
    auto& opt = toy.AddComponent<SqueezerOpt>();
    opt.SetMeshFilter(&filter);
    opt.SetDecalDrawer(drawer_);
    opt.SetSettings(std::make_shared<SqueezerSettings>());
    if (withCache) opt.SetVerticesCache(testing::Bake(meshData_).vertices);
    // Builds a template that, each time it is instantiated, adds an audio source playing clip_. It
    // captures the fixture, so the template must not be instantiated after the fixture is gone.
    auto sound = [this](const char* name) {
      return std::make_shared<sq::CodeTemplate>(name, [this](sq::SceneObject& root) {
        root.AddComponent<sq::AudioSource>(sq::AudioSourceSettings{.clip = clip_});
      });
    };
    opt.SetSoundPrefab(sound("Press"));
    opt.SetUnpressureSound(sound("Release"));
    return opt;
  }
  // Steps one frame; returns the mark powers submitted in it.
  std::vector<float> Frame() {
    // One step runs the scripted action, the deformer and the drawer, so a press made in this
    // frame already has its mark in the queue. Taking the queue also empties it, which keeps one
    // frame's marks out of the next result.
    world_.Step(kDt);
    std::vector<float> powers;
    for (const sq::ImmediateDraw& d : sq::Graphics::TakeQueue())
      powers.push_back(d.material->GetFloat("_DecalPower", -1));
    return powers;
  }
  // The cast holds because SetUp creates the audio system with a NullAudioDevice.
  sq::NullAudioDevice& Device() { return static_cast<sq::NullAudioDevice&>(audio_->Device()); }

  // Members are destroyed in reverse order: audio_ goes before the world_ it was built on, and
  // log_ goes last, so it is still there while the world is torn down. The raw pointers below
  // refer to components owned by the scene.
  sq::ScopedLogCapture log_;
  sq::World world_;
  std::unique_ptr<sq::Audio> audio_;
  Driver* driver_ = nullptr;
  sq::Camera* camera_ = nullptr;
  DecalDrawer* drawer_ = nullptr;
  sq::MeshData meshData_;
  sq::ClipPtr clip_;
};

// The press waits for frame 2, so the first Frame shows a toy at rest, which takes exactly one
// pass, and the later frames show that a touch raises the count.
TEST_F(ToyScene, StartsDeformsItsOwnMeshEveryFrameAndReleasesOnDestroy) {
  SqueezerOpt& toy = MakeToy();
  driver_->script[2] = [&] { toy.StartTouch(0, {0, 0, -1}, {0, 0, -1}); };
  Frame();
  EXPECT_EQ(toy.GetCamera(), camera_) << "the main camera when none is set";
  EXPECT_EQ(toy.LastPassCount(), 1);
  ASSERT_NE(toy.Mesh(), nullptr);
  EXPECT_TRUE(toy.Mesh()->IsDynamic());
  for (int f = 0; f < 5; ++f) Frame();
  EXPECT_GT(toy.LastPassCount(), 1);
  const auto positions = toy.Core().VerticesPositions();
  ASSERT_EQ(toy.Mesh()->Vertices().size(), positions.size());
  // Bitwise equality, with no tolerance: the drawn mesh must hold the very positions the core
  // computed, not values recomputed or rounded on the way.
  for (std::size_t i = 0; i < positions.size(); ++i)
    ASSERT_TRUE(toy.Mesh()->Vertices()[i].BitEquals(positions[i])) << i;
  EXPECT_NE(toy.Mesh()->Vertices(), toy.SharedMesh()->Vertices()) << "the dent";
  EXPECT_EQ(toy.SharedMesh()->Vertices(), meshData_.positions)
      << "the shared mesh is never written";
  EXPECT_FALSE(toy.Mesh()->Normals().empty());
  // Any error logged while the toy is torn down, or in the frame after, shows up in the final log
  // check. The toy reference must not be used from here on.
  world_.CurrentScene().Destroy(toy.Object());
  Frame();
  EXPECT_TRUE(log_.Lines().empty());
}

// Without a usable cache the solver never runs: the pass count stays 0, a press changes no vertex,
// and the first log line is an error giving the reason. Both cases share one world, so each clears
// the log first and destroys its toy at the end; otherwise the first toy's lines could be taken
// for the second's.
TEST_F(ToyScene, AMissingOrBrokenCacheLeavesTheMeshAlone) {
  struct Case {
    bool broken;
    std::string message;
  };
  for (const Case& c :
       {Case{false,
             "Need to create cache in editor. Find script in inspector. "
             "Right click. Recreate cache"},
        Case{true, "toy.cache.json: vertices[3].index: 99999 is outside the mesh"}}) {
    log_.Sink().Clear();
    SqueezerOpt& toy = MakeToy(false);
    if (c.broken) {
      std::vector<VertexCache> cache = testing::Bake(meshData_).vertices;
      cache[3].index = 99999;  // a cache that fails validation in the core
      toy.SetVerticesCache(cache);
    }
    // The key is relative because the world keeps counting across the cases: the first presses in
    // frame 1 and, after its four frames plus the one that follows Destroy, the second presses in
    // frame 6.
    driver_->script[world_.Time().FrameCount() + 1] = [&] {
      toy.StartTouch(0, {0, 0, -1}, {0, 0, -1});
    };
    for (int f = 0; f < 4; ++f) Frame();
    EXPECT_EQ(toy.LastPassCount(), 0);
    EXPECT_EQ(toy.Mesh()->Vertices(), meshData_.positions);
    ASSERT_FALSE(log_.Lines().empty());
    EXPECT_EQ(log_.Lines()[0].level, sq::LogLevel::Error);
    if (!c.broken)
      EXPECT_EQ(log_.Lines()[0].message, c.message);
    else
      EXPECT_NE(log_.Lines()[0].message.find("vertices[3].index: 99999 is outside the mesh"),
                std::string::npos);
    world_.CurrentScene().Destroy(toy.Object());
    Frame();
  }
}

// One fade scenario. With kDt = 0.125 and a 0.5 s fade, the power moves by 0.125 / 0.5 = 0.25 a
// frame. In "held", frames 1 to 5 draw 0, 0.25, 0.5, 0.75 and 1, frames 6 and 7 hold 1, and the
// release in frame 8 draws 0.75 in that same frame.
struct MarkCase {
  const char* label;
  float appearTime;
  std::int64_t releaseFrame;  // the frame whose OnUpdate lifts the finger (press in frame 1)
  std::vector<float> powers;  // submitted per frame from frame 1, then nothing
};

class Marks : public ToyScene, public ::testing::WithParamInterface<MarkCase> {};

// Fourteen frames outlast the longest case, whose last draw is in frame 11, so a mark that went on
// drawing after reaching 0 would add entries and fail. Powers are compared exactly, which works
// because every step is a multiple of 0.25.
TEST_P(Marks, FadeInHoldAndFadeOutByTheManualClock) {
  const MarkCase& c = GetParam();
  SqueezerOpt& toy = MakeToy();
  toy.Fields().decalAppearTime = c.appearTime;
  driver_->script[1] = [&] { toy.StartTouch(1, {0, 0, -1}, {0, 0, -1}); };
  driver_->script[c.releaseFrame] = [&] { toy.StopTouch(1); };
  std::vector<float> powers;
  for (int f = 0; f < 14; ++f)
    for (float p : Frame()) powers.push_back(p);
  EXPECT_EQ(powers, c.powers);
}

// The last argument names each case by its label; googletest needs these names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Marks,
    ::testing::Values(
        // Lifted at half opacity: the fade-out takes half of its 0.5 s (two frames, then 0).
        MarkCase{"released_during_fade_in", 0.5f, 4, {0, 0.25f, 0.5f, 0.5f, 0.25f, 0}},
        // Held: full opacity every frame; the fade-out starts from the last fade-in value.
        MarkCase{"held", 0.5f, 8, {0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 0.75f, 0.5f, 0.25f, 0}},
        // No fade-in: full opacity at once, and the stored power 0 makes the fade-out one draw.
        MarkCase{"appear_time_zero", 0.0f, 4, {1, 1, 1, 0}}),
    [](const auto& info) { return std::string(info.param.label); });

// Finger 2 has a single slot, so the second press must hand the slot to a new mark while the old
// one keeps fading on its own. The old mark had reached 0.25 in frame 2 and starts its fade-out
// from there.
TEST_F(ToyScene, ASecondPressOfTheSameFingerFadesTheFirstMarkOut) {
  SqueezerOpt& toy = MakeToy();
  driver_->script[1] = [&] { toy.StartTouch(2, {0, 0, -1}, {0, 0, -1}); };
  driver_->script[3] = [&] { toy.StartTouch(2, {0.1f, 0, -1}, {0, 0, -1}); };
  Frame();
  Frame();
  // Holding a shared pointer keeps the first mark readable after the slot has moved on to the
  // second.
  const std::shared_ptr<DecalCoroutine> first = toy.DecalSlot(2);
  ASSERT_NE(first, nullptr);
  // The new mark's first draw (in the press), then the old one's fade-out step.
  EXPECT_EQ(Frame(), (std::vector<float>{0.0f, 0.25f}));
  EXPECT_TRUE(first->needToHide);
  EXPECT_NE(toy.DecalSlot(2), first);
}

// Requests are queued by DrawDecal and turned into draws during the world's step. Each draw needs
// its own material because the queue is read later: with a shared one, both draws would show the
// values of the last request.
TEST_F(ToyScene, DrawerSubmitsEveryRequestWithItsOwnMaterialAndTheFiveProperties) {
  drawer_->SetSize(0.3f);
  Mat4 frame = Mat4::Identity();
  // Makes this matrix differ from the identity used by the second request, so a mix-up between the
  // two would be seen.
  frame.m[2][2] = -1;
  drawer_->DrawDecal({1, 2, 3}, frame, 0.5f);
  drawer_->DrawDecal({4, 5, 6}, Mat4::Identity(), 0.25f);
  world_.Step(kDt);
  EXPECT_TRUE(drawer_->Queued().empty());
  const std::vector<sq::ImmediateDraw> draws = sq::Graphics::TakeQueue();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_NE(draws[0].material, draws[1].material);
  const sq::Material& m = *draws[0].material;
  EXPECT_EQ(m.GetFloat("_DecalSize"), 0.3f);
  EXPECT_EQ(m.GetVector("_MousePosition"), (sq::Vec4{1, 2, 3, 0}));
  EXPECT_EQ(m.GetFloat("_DecalPower"), 0.5f);
  EXPECT_EQ(m.GetMatrix("_NormalMatrix"), frame);
  EXPECT_TRUE(m.HasProperty("_MainTex"));
  EXPECT_EQ(draws[0].layer, 5);
  EXPECT_EQ(draws[0].matrix, Mat4::Identity());
  EXPECT_EQ(draws[0].mesh, drawer_->mesh);
  EXPECT_EQ(draws[1].material->GetFloat("_DecalPower"), 0.25f);
}

// The radius behind the mark size changes source: at start it is the component's own 0.2, giving 2
// * 0.2 = 0.4, and from the first frame it is the one in the settings, whose default 0.15 gives
// 0.3. Raising it to 0.25 gives 0.5 one frame later, with no restart.
TEST_F(ToyScene, MarkSizeFollowsTheComponentAtStartAndTheSettingsEveryFrame) {
  SqueezerOpt& toy = MakeToy();
  toy.Fields().decalSizeMult = 2.0f;
  auto settings = std::make_shared<SqueezerSettings>();
  toy.SetSettings(settings);
  // Runs the starts alone, without a frame; a full step would already have replaced the size with
  // the one from the settings.
  world_.CurrentScene().RunStarts();
  EXPECT_FLOAT_EQ(drawer_->Size(), 2.0f * 0.2f);
  Frame();
  EXPECT_FLOAT_EQ(drawer_->Size(), 2.0f * 0.15f);
  settings->pressureRadius.SetValue(0.25f);
  Frame();
  EXPECT_FLOAT_EQ(drawer_->Size(), 2.0f * 0.25f);
}

// The expected values fit (x / 1280 - 0.5) * 0.8: the left edge gives -0.5 * 0.8 = -0.4, the
// middle 0 and the right edge 0.4.
struct PanCase {
  float x;         // pixels from the left edge of the 1280-pixel screen
  float expected;  // with soundStereoPower 0.8
};

class Pan : public ToyScene, public ::testing::WithParamInterface<PanCase> {};

// Checks the pan twice, once from a given screen position and once from a press in the world, and
// uses the number of root objects to see the temporary sound object come and go.
TEST_P(Pan, FollowsTheScreenPositionAndTheCopyIsGoneAfterItsClip) {
  SqueezerOpt& toy = MakeToy();
  toy.Fields().soundStereoPower = 0.8f;
  Frame();
  // Counted after a first frame and before the sound, so the later comparisons see only the object
  // that the sound adds.
  const std::size_t objects = world_.CurrentScene().Roots().size();
  const sq::CodeTemplate sound("Sound", [this](sq::SceneObject& root) {
    root.AddComponent<sq::AudioSource>(sq::AudioSourceSettings{.clip = clip_});
  });
  toy.AddSoundAtScreenPosition({GetParam().x, 100}, &sound);
  ASSERT_EQ(Device().Played().size(), 1u);
  EXPECT_NEAR(Device().Played()[0].params.pan, GetParam().expected, 1e-5f);
  EXPECT_EQ(world_.CurrentScene().Roots().size(), objects + 1);
  Frame();  // 0.125 s > the clip's 0.1 s
  Frame();
  EXPECT_EQ(world_.CurrentScene().Roots().size(), objects);
  // A press plays the component's press sound where the camera sees the press point.
  toy.StartTouch(0, camera_->ScreenToWorldPoint({GetParam().x, 360, 2}), {0, 0, -1});
  ASSERT_EQ(Device().Played().size(), 2u);
  EXPECT_NEAR(Device().Played()[1].params.pan, GetParam().expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Edges, Pan,
                         ::testing::Values(PanCase{0, -0.4f}, PanCase{640, 0},
                                           PanCase{1280, 0.4f}));

// Finger 3 is lifted three times but pressed once. The lift before the press and the repeated one
// after it are silent, so the total of 2 is one press sound and one release sound.
TEST_F(ToyScene, ReleaseOfAnActiveFingerPlaysTheReleaseSoundOnce) {
  SqueezerOpt& toy = MakeToy();
  Frame();
  toy.StopTouch(3);
  EXPECT_TRUE(Device().Played().empty());
  toy.StartTouch(3, {0, 0, -1}, {0, 0, -1});
  toy.StopTouch(3);
  toy.StopTouch(3);
  EXPECT_EQ(Device().Played().size(), 2u);
}

}  // namespace
}  // namespace Squeezer

// ---- From asset files ------------------------------------------------------------------------

namespace Squeezer {
namespace {

namespace fs = std::filesystem;

// Builds a small asset folder on disk holding a settings file, a mesh, its baked cache and a toy
// template that refers to all three. Tests load from it and add or overwrite files before opening
// a database on it.
class ToyAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder;
    // leftovers from an earlier process with the same id are removed first.
    root_ = fs::temp_directory_path() / ("softbody_toy_assets_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "toys");
    fs::create_directories(root_ / "settings");
    Write("settings/squeezer.json", R"({"class": "SqueezerSettings", "pressureRadius": 0.2})");
    std::string obj;
    const sq::MeshData sphere = sq::MakeGeodesicSphere(3);
    for (sq::Vec3 p : sphere.positions) obj += fmt::format("v {} {} {}\n", p.x, p.y, p.z);
    // OBJ counts vertices from 1, hence the + 1. The second and third corners are swapped, which
    // reverses the winding in the file: indices 0, 1, 2 become "f 1 3 2".
    for (std::size_t t = 0; t < sphere.indices.size(); t += 3)
      obj += fmt::format("f {} {} {}\n", sphere.indices[t] + 1, sphere.indices[t + 2] + 1,
                         sphere.indices[t + 1] + 1);
    Write("toys/ball.obj", obj);
    // The cache is baked from the imported mesh, not from the generated sphere, because its
    // indexes must match the vertices as the importer orders them. This is also why the OBJ has to
    // be written first. A failed ASSERT here skips the test body.
    const sq::MeshImport imported = sq::ImportMesh(root_ / "toys/ball.obj");
    ASSERT_TRUE(imported.Ok()) << imported.error;
    VertexCacheFile cache;
    ASSERT_EQ(BakeVertexCache(imported.mesh, cache), "");
    ASSERT_EQ(SaveVertexCache(cache, root_ / "toys/ball.cache.json"), "");
    Write("toys/ball.json", R"({"object": {"name": "Ball", "components": [
        {"type": "MeshFilter", "fields": {"mesh": "toys/ball.obj"}},
        {"type": "SqueezerOpt", "fields": {"squeezerSettings": "settings/squeezer.json",
          "meshFilter": ".", "verticesCache": "toys/ball.cache.json", "maxMoveDistance": 0.3,
          "rotationAngleLimit": [90, 45, 10]}}]}})");
  }
  void TearDown() override { fs::remove_all(root_); }
  // Replaces any file already at that path. The temporary stream is closed at the end of the
  // statement, so the text is on disk before the next line reads it. The folder must already
  // exist.
  void Write(const std::string& path, const std::string& text) {
    std::ofstream(root_ / path) << text;
  }

  fs::path root_;
  sq::ScopedLogCapture log_;
};

// The fields are checked straight after Instantiate, but the core is live only once a step has
// run. The empty log shows that nothing was reported along the way.
TEST_F(ToyAssets, AToyTemplateBringsItsSettingsMeshAndCache) {
  sq::AssetDatabase db(root_);
  const auto toy = db.Load<sq::Template>("toys/ball.json");
  ASSERT_TRUE(toy.Ok()) << toy.error;
  sq::World world;
  sq::SceneObject& ball = toy->Instantiate(world.CurrentScene());
  SqueezerOpt* opt = ball.GetComponent<SqueezerOpt>();
  ASSERT_NE(opt, nullptr);
  EXPECT_EQ(opt->Fields().maxMoveDistance, 0.3f);
  EXPECT_EQ(opt->Fields().rotationAngleLimit, (Vec3{90, 45, 10}));
  world.Step(0.02);
  EXPECT_TRUE(opt->Core().IsLive());
  EXPECT_EQ(opt->Core().Job().radiusSqr, 0.2f * 0.2f);
  EXPECT_EQ(log_.Lines(), std::vector<sq::LogLine>{});
}

// The two cameras disagree on purpose: from x = 10 the main camera misses the ball at the centre
// of the screen, so a hit there can only come from the named one.
TEST_F(ToyAssets, TheTouchRouterCastsFromTheCameraItsTemplateNames) {
  // The named camera faces the ball; the main camera looks past it.
  Write("toys/rig.json", R"({"object": {"name": "Rig", "children": [
      {"name": "Side Camera", "transform": {"position": [0, 0, -4]},
       "components": [{"type": "Camera"}]},
      {"template": "toys/ball.json", "name": "Ball", "components": [
          {"type": "TouchController", "fields": {"squeezer": "Ball", "camera": "Side Camera"}}]}]}})");
  sq::AssetDatabase db(root_);
  const auto rig = db.Load<sq::Template>("toys/rig.json");
  ASSERT_TRUE(rig.Ok()) << rig.error;
  sq::World world;
  sq::Input input;
  input.Install(world);
  sq::SceneObject& main = world.CurrentScene().CreateObject("Main Camera");
  main.GetTransform().SetLocalPosition({10, 0, -4});
  main.AddComponent<sq::Camera>().SetMain(true);
  sq::SceneObject& root = rig->Instantiate(world.CurrentScene());
  sq::SceneObject* ball = root.FindChild("Ball");
  ASSERT_NE(ball, nullptr);
  // The ball's template has no collider, and the router's ray needs one to hit.
  ball->AddComponent<sq::MeshCollider>();
  const auto* router = ball->GetComponent<TouchController>();
  SqueezerOpt* opt = ball->GetComponent<SqueezerOpt>();
  world.Step(0.02);
  const sq::Vec2 centre{640, 360};  // the middle of the cameras' default 1280 x 720 screen
  EXPECT_EQ(router->GetHit(centre).first, opt);
  input.TouchDown(0, centre);
  world.Step(0.02);
  EXPECT_EQ(opt->GetTouchCount(), 1) << "the touch pressed the ball";
  input.TouchUp(0, centre);
  world.Step(0.02);
  // Without the named camera the router falls back to the main one.
  world.CurrentScene().DestroyImmediate(*root.FindChild("Side Camera"));
  EXPECT_EQ(router->GetHit(centre).first, nullptr) << "the main camera looks past the ball";
  main.GetTransform().SetLocalPosition({0, 0, -4});
  EXPECT_EQ(router->GetHit(centre).first, opt);
  EXPECT_EQ(log_.Lines(), std::vector<sq::LogLine>{});
}

// The cache stays valid JSON but holds an index far out of range, so the template loads and only
// the toy's core refuses to go live. The message has to name the file, the vertex and the position
// in its list.
TEST_F(ToyAssets, ABrokenCacheFileStillLoadsTheToyAndNamesTheEntry) {
  std::ifstream in(root_ / "toys/ball.cache.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The searched text is 26 characters long, so the insertion point is just after the opening
  // bracket of the first vertex's list. 100000 becomes entry 0 and the old entries move up by one,
  // giving the path vertices[0].neighboursCacheIndexes[0].
  const auto at = text.find("\"neighboursCacheIndexes\":[") + 26;
  text.insert(at, "100000,");
  Write("toys/ball.cache.json", text);
  sq::AssetDatabase db(root_);
  const auto toy = db.Load<sq::Template>("toys/ball.json");
  ASSERT_TRUE(toy.Ok()) << toy.error;
  sq::World world;
  SqueezerOpt* opt = toy->Instantiate(world.CurrentScene()).GetComponent<SqueezerOpt>();
  world.Step(0.02);
  EXPECT_FALSE(opt->Core().IsLive());
  ASSERT_FALSE(log_.Lines().empty());
  const std::string message = log_.Lines()[0].message;
  EXPECT_NE(
      message.find("ball.cache.json: vertices[0].neighboursCacheIndexes[0]: 100000 is outside "
                   "the cache"),
      std::string::npos)
      << message;
}


// The two faults surface at different times: a missing picture drops its toy while the list is
// loading, and a damaged cache leaves its toy in the list but not live. The log therefore holds
// one line after Load and two after the first steps, and the good toy must add none.
TEST_F(ToyAssets, OneBadToyStaysLocalAndTheOthersStillLoadAndWork) {
  // A toy whose cache file is damaged, one whose picture is missing, and a sound one.
  std::ifstream in(root_ / "toys/ball.json");
  std::string ball((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string damaged = ball;
  // 20 is the length of the path being replaced; the new cache file is JSON cut off in the middle
  // of a key.
  damaged.replace(damaged.find("toys/ball.cache.json"), 20, "toys/damaged.cache.json");
  Write("toys/damaged.json", damaged);
  Write("toys/damaged.cache.json", R"({"format": "squish-vertex-cache", "version": 1, "verti)");
  std::string pictureless = ball;
  // Searching from the end matters: the rotationAngleLimit list is also followed by two braces,
  // and only the last match closes the component array. The added DecalDrawer becomes the third
  // component, which is the index 2 in the expected error path.
  pictureless.replace(pictureless.rfind("]}}"), 3,
                      R"(, {"type": "DecalDrawer", "fields": {"decalTexture": "no/such.png"}}]}})");
  Write("toys/pictureless.json", pictureless);
  Write("toys.json", R"({"object": {"name": "Toys", "components": [{"type": "ToySwitcher",
      "fields": {"toys": ["toys/damaged.json", "toys/pictureless.json", "toys/ball.json"]}}]}})");

  sq::AssetDatabase db(root_);
  const auto toys = db.Load<sq::Template>("toys.json");
  ASSERT_TRUE(toys.Ok()) << toys.error;
  ASSERT_EQ(log_.Lines().size(), 1u);
  EXPECT_EQ(log_.Lines()[0].level, sq::LogLevel::Error);
  EXPECT_NE(log_.Lines()[0].message.find("pictureless.json: /object/components/2/fields/"
                                         "decalTexture: no asset file 'no/such.png'"),
            std::string::npos)
      << log_.Lines()[0].message;

  sq::World world;
  auto& switcher = *toys->Instantiate(world.CurrentScene()).GetComponent<ToySwitcher>();
  EXPECT_EQ(switcher.Count(), 2) << "the toy without its picture is left out";
  world.Step(0.02);
  world.Step(0.02);
  ASSERT_NE(switcher.Current(), nullptr);
  EXPECT_FALSE(switcher.Current()->GetComponent<SqueezerOpt>()->Core().IsLive());
  ASSERT_EQ(log_.Lines().size(), 2u) << "one line for the damaged cache";
  EXPECT_NE(log_.Lines()[1].message.find("damaged.cache.json: "), std::string::npos)
      << log_.Lines()[1].message;

  // The damaged toy comes first in the list and is the current one, so a single Next passes over
  // the place of the left-out toy and lands on the good one.
  switcher.Next();
  world.Step(0.02);
  world.Step(0.02);
  SqueezerOpt* good = switcher.Current()->GetComponent<SqueezerOpt>();
  ASSERT_TRUE(good->Core().IsLive());
  // The press point is taken from the toy's own position, so the test does not depend on where the
  // switcher places it.
  good->StartTouch(0, switcher.Current()->GetTransform().Position() + Vec3{0, 0, -1}, {0, 0, -1});
  world.Step(0.02);
  EXPECT_GT(good->LastPassCount(), 0);
  EXPECT_EQ(log_.Lines().size(), 2u);
}

}  // namespace
}  // namespace Squeezer
