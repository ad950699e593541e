// The touch router: screen touches (and the mouse as finger 3) to one toy's finger operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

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
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "softbody/decal_drawer.h"
#include "softbody/squeezer_opt.h"
#include "softbody/tests/test_util.h"
#include "softbody/touch_controller.h"

namespace Squeezer {
namespace {

// Two sphere toys side by side, each with its own router, in front of a wall without a deformer.
// The camera is the main camera at z = -4; the screen is the camera's default 1280 x 720.
class Routing : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  // The order matters: MakeToy reads sphere_ for the mesh and the baked cache, so the sphere has
  // to be made before the two toys. The wall at z = 3 stands behind both toys, which lets a ray
  // that misses them still end on a collider without a deformer.
  void SetUp() override {
    audio_ = std::make_unique<sq::Audio>(world_, std::make_unique<sq::NullAudioDevice>());
    input_.Install(world_);
    input_.SetScreenSize(1280, 720);
    sq::Scene& scene = world_.CurrentScene();
    sq::SceneObject& cam = scene.CreateObject("Camera");
    cam.GetTransform().SetLocalPosition({0, 0, -4});
    camera_ = &cam.AddComponent<sq::Camera>();
    camera_->SetMain(true);
    sq::SceneObject& wall = scene.CreateObject("Wall");
    wall.GetTransform().SetLocalPosition({0, 0, 3});
    wall.AddComponent<sq::BoxCollider>(sq::Vec3{}, sq::Vec3{40, 40, 0.1f});
    sphere_ = sq::MakeGeodesicSphere(3, 0.5f);
    // 4800 samples at 48000 a second in one channel: a clip of 0.1 s, or six frames of kDt.
    clip_ = sq::MakeAudioClip("click", std::vector<float>(4800, 0.1f), 1, 48000).clip;
    toy_ = &MakeToy("Toy", {-0.8f, 0, 0});
    other_ = &MakeToy("Other", {0.8f, 0, 0});
  }
  // The draw queue is reached through static calls and is not part of world_, so draws left by one
  // test would otherwise still be there in the next.
  void TearDown() override { sq::Graphics::ClearQueue(); }

  // Builds a toy whose mesh, collider and vertex cache all come from sphere_, because the cache
  // names vertices by their index in that mesh.
  SqueezerOpt& MakeToy(const std::string& name, sq::Vec3 position) {
    sq::SceneObject& toy = world_.CurrentScene().CreateObject(name);
    toy.GetTransform().SetLocalPosition(position);
    auto& filter = toy.AddComponent<sq::MeshFilter>();
    filter.SetSharedMesh(sq::Mesh::FromData(sphere_, name));
    toy.AddComponent<sq::MeshCollider>();
    // The router before the deformer, as in the toy templates: a touch reaches the toy in the
    // frame it is seen.
    auto& drawer = toy.AddComponent<DecalDrawer>();
    auto& router = toy.AddComponent<TouchController>();
    auto& opt = toy.AddComponent<SqueezerOpt>();
    // The router acts only on hits whose deformer is the one set here, so each toy's router gets
    // its own toy's.
    router.SetSqueezer(&opt);
    opt.SetMeshFilter(&filter);
    opt.SetDecalDrawer(&drawer);
    opt.SetSettings(std::make_shared<SqueezerSettings>());
    opt.SetVerticesCache(testing::Bake(sphere_).vertices);
    auto sound = [this](const char* n) {
      return std::make_shared<sq::CodeTemplate>(n, [this](sq::SceneObject& root) {
        root.AddComponent<sq::AudioSource>(sq::AudioSourceSettings{.clip = clip_});
      });
    };
    // The sound templates read clip_ through the captured `this` each time they build an object,
    // so they may only be used while the fixture lives.
    opt.SetSoundPrefab(sound("Press"));
    opt.SetUnpressureSound(sound("Release"));
    return opt;
  }

  // The screen point (pixels, y up) of a world point.
  sq::Vec2 Screen(sq::Vec3 world) const {
    const sq::Vec3 s = camera_->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // On the front of a toy, `dx` to the right of its centre.
  sq::Vec2 On(const SqueezerOpt& toy, float dx = 0) const {
    // The sphere's radius is 0.5 and the camera looks from -z, so the front is at z = -0.5. With
    // dx = 0.2 the point for toy_ is {-0.6, 0, -0.5}, slightly in front of the curved surface; the
    // ray through it goes on to meet the sphere just behind.
    return Screen(toy.GetTransform().Position() + sq::Vec3{dx, 0, -0.5f});
  }
  // The spheres reach only y = 0.5. The ray from z = -4 through this point rises 0.5 per unit and
  // meets the wall near y = 3.5, well inside it.
  sq::Vec2 OffToys() const { return Screen({0, 2.0f, 0}); }

  // Input given since the previous step is seen by the routers in this one, so a test that wants
  // two phases of a touch needs a Frame() between them.
  void Frame() { world_.Step(kDt); }
  // A running total for the whole test: one press and its release make 2, and a further press
  // makes 3.
  std::size_t Sounds() { return Device().Played().size(); }
  // The cast holds because SetUp gives sq::Audio a NullAudioDevice.
  sq::NullAudioDevice& Device() { return static_cast<sq::NullAudioDevice&>(audio_->Device()); }
  std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (const sq::LogLine& l : log_.Lines())
      if (l.level == sq::LogLevel::Warning) out.push_back(l.message);
    return out;
  }

  // Members are destroyed in reverse order: audio_, which was given world_ in SetUp, goes before
  // it, and log_ outlasts them all.
  sq::ScopedLogCapture log_;
  sq::World world_;
  sq::Input input_;
  std::unique_ptr<sq::Audio> audio_;
  sq::Camera* camera_ = nullptr;
  sq::MeshData sphere_;
  sq::ClipPtr clip_;
  SqueezerOpt* toy_ = nullptr;
  SqueezerOpt* other_ = nullptr;
};

// Covers the results of GetHit that the router tells apart: a deformer with its hit, and a hit
// without a deformer. The tolerance of 0.02 leaves room for the flat triangles, which lie a little
// inside the true sphere.
TEST_F(Routing, GetHitNamesTheDeformerUnderThePointAndNoneOffIt) {
  Frame();
  const auto [toy, hit] = toy_->GetComponent<TouchController>()->GetHit(On(*toy_));
  EXPECT_EQ(toy, toy_);
  EXPECT_NEAR(hit.point.z, -0.5f, 0.02f);
  EXPECT_LT(hit.normal.z, -0.9f) << "the surface faces the camera";
  const auto [wall, wallHit] = toy_->GetComponent<TouchController>()->GetHit(OffToys());
  EXPECT_EQ(wall, nullptr);
  EXPECT_NE(wallHit.collider, nullptr) << "the wall was hit, it just has no deformer";
  // This point projects to the middle of the screen. The ray passes through the gap between the
  // toys, x from -0.3 to 0.3, and meets the wall, so the deformer is null again; the hit itself is
  // not checked.
  const auto [none, noHit] = toy_->GetComponent<TouchController>()->GetHit(Screen({0, 0, 50}));
  EXPECT_EQ(none, nullptr);
  (void)noHit;
}

// Once the finger is over the toy, the router does call UpdateTouch for it. The deformer has to
// ignore that call because no StartTouch came first for this finger.
TEST_F(Routing, ATouchThatBeginsOffTheToyAndSlidesOnNeverPresses) {
  Frame();
  input_.TouchDown(0, OffToys());
  Frame();
  // Quarter steps along the line from the wall to the toy's centre, each in its own frame so that
  // the router sees every one as a move.
  for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
    input_.TouchMove(0, OffToys() + (On(*toy_) - OffToys()) * t);
    Frame();
  }
  input_.TouchMove(0, On(*toy_, 0.1f));
  Frame();
  EXPECT_EQ(toy_->GetTouchCount(), 0);
  EXPECT_EQ(toy_->DecalSlot(0), nullptr);
  input_.TouchUp(0, On(*toy_, 0.1f));
  Frame();
  EXPECT_EQ(Sounds(), 0u) << "no press, so no release either";
}

// Follows one finger through press, drag, hold, slide off, return, lift and new press. The sound
// total shows at each stage whether the deformer took a call or ignored it.
TEST_F(Routing, ASlideOffReleasesOnItsFirstMoveOffAndSlidingBackDoesNotPressAgain) {
  Frame();
  input_.TouchDown(1, On(*toy_));
  Frame();
  ASSERT_TRUE(toy_->GetTouchFromJob(1).isActive);
  EXPECT_EQ(Sounds(), 1u) << "the press sound";
  input_.TouchMove(1, On(*toy_, 0.1f));
  Frame();
  // Kept as a copy, so the later comparison is with the values of this frame and not with whatever
  // the slot holds by then.
  const Touch dragged = toy_->GetTouchFromJob(1);
  EXPECT_TRUE(dragged.isActive);
  // A finger that holds still sends nothing: its slot keeps its last movement.
  Frame();
  Frame();
  const Touch held = toy_->GetTouchFromJob(1);
  EXPECT_EQ(held.localCurrentPosition, dragged.localCurrentPosition);
  EXPECT_EQ(held.pressureDelta, dragged.pressureDelta);
  // Sharing ownership keeps the mark readable after the release, whether or not the slot still
  // holds it.
  const std::shared_ptr<DecalCoroutine> mark = toy_->DecalSlot(1);
  ASSERT_NE(mark, nullptr);

  input_.TouchMove(1, OffToys());
  Frame();
  EXPECT_FALSE(toy_->GetTouchFromJob(1).isActive) << "released on the first move off";
  EXPECT_EQ(Sounds(), 2u) << "the release sound";
  EXPECT_TRUE(mark->needToHide) << "the mark fades";
  // The router sends StopTouch again for this second move off the toy. The total of 2 sounds
  // further down shows that a finger already released makes no second release sound.
  input_.TouchMove(1, OffToys() + sq::Vec2{5, 0});
  Frame();
  input_.TouchMove(1, On(*toy_));
  Frame();
  input_.TouchMove(1, On(*toy_, 0.05f));
  Frame();
  EXPECT_FALSE(toy_->GetTouchFromJob(1).isActive) << "moves of a released finger are ignored";
  input_.TouchUp(1, On(*toy_, 0.05f));
  Frame();
  EXPECT_EQ(Sounds(), 2u);
  // Lifted and put down again: a new press.
  input_.TouchDown(1, On(*toy_));
  Frame();
  EXPECT_TRUE(toy_->GetTouchFromJob(1).isActive);
  EXPECT_EQ(Sounds(), 3u);
}

// Both routers see the same touch, and each compares the deformer under it with its own. This is
// what keeps one finger from pressing two toys.
TEST_F(Routing, ATouchOverAnotherToysDeformerIsIgnored) {
  Frame();
  input_.TouchDown(0, On(*other_));
  Frame();
  EXPECT_EQ(toy_->GetTouchCount(), 0);
  EXPECT_EQ(other_->GetTouchCount(), 1) << "the other toy's own router pressed it";
  // Dragged from the other toy onto this one: the other toy lets go, this one never presses.
  input_.TouchMove(0, On(*toy_));
  Frame();
  EXPECT_EQ(other_->GetTouchCount(), 0);
  EXPECT_EQ(toy_->GetTouchCount(), 0);
  EXPECT_EQ(Sounds(), 2u) << "press and release of the other toy only";
}

// A panel over the toy's left half, in an overlay canvas: its background catches the pointer
// unless it is no raycast target.
struct PanelCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  bool catches;
};

class RoutingUnderAPanel : public Routing, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(RoutingUnderAPanel, APanelThatCatchesThePointerKeepsItsTouchesOffTheToy) {
  sq::UiSystem ui(world_);
  sq::SceneObject& canvas = sq::CreateCanvas(world_.CurrentScene());
  sq::SceneObject& panel = world_.CurrentScene().CreateObject("Panel");
  panel.SetParent(&canvas);
  const sq::Vec2 centre = On(*toy_);
  panel.AddComponent<sq::RectTransform>().SetAnchored({0, 0}, {0, 0}, {centre.x, 720}, {0, 0});
  panel.AddComponent<sq::UiImage>().raycastTarget = GetParam().catches;
  const sq::Vec2 onPanel = On(*toy_, -0.2f);
  const sq::Vec2 offPanel = On(*toy_, 0.2f);
  Frame();

  input_.TouchDown(0, onPanel);
  Frame();
  EXPECT_EQ(toy_->GetTouchCount(), GetParam().catches ? 0 : 1) << "a touch begun on the panel";
  input_.TouchUp(0, onPanel);
  Frame();

  // Another finger id than before, so this half does not depend on how slot 0 was left.
  input_.TouchDown(1, offPanel);
  Frame();
  ASSERT_TRUE(toy_->GetTouchFromJob(1).isActive) << "the toy's uncovered half is pressed";
  input_.TouchMove(1, onPanel);
  Frame();
  // A catching panel makes GetHit return no toy, which the router treats like a move off it;
  // otherwise the drag simply goes on.
  EXPECT_EQ(toy_->GetTouchFromJob(1).isActive, !GetParam().catches) << "slid onto the panel";
}

INSTANTIATE_TEST_SUITE_P(Panels, RoutingUnderAPanel,
                         ::testing::Values(PanelCase{"background", true},
                                           PanelCase{"no_raycast_target", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Finger ids 0 to 3 have a slot each; id 4 has none, and its calls must leave the other four
// presses as they are.
TEST_F(Routing, AFifthFingerOnlyWarns) {
  // One router only: every router ends a touch that is not over its own toy, so the other toy's
  // would add its own "stop" warnings.
  world_.CurrentScene().DestroyImmediate(other_->Object());
  Frame();
  // Fingers 0 to 3 come down at -0.2, -0.1, 0 and 0.1 from the toy's centre, and finger 4 at 0.2,
  // all in the same frame.
  for (int id = 0; id < 4; ++id) input_.TouchDown(id, On(*toy_, -0.2f + 0.1f * float(id)));
  input_.TouchDown(4, On(*toy_, 0.2f));
  Frame();
  EXPECT_EQ(toy_->GetTouchCount(), 4);
  EXPECT_EQ(Sounds(), 4u);
  // Still over the toy, so this reaches UpdateTouch; a move off it would give the stop warning
  // instead.
  input_.TouchMove(4, On(*toy_, 0.25f));
  Frame();
  input_.TouchUp(4, On(*toy_, 0.25f));
  Frame();
  // Compared letter for letter and in order: one text each for the press, the move and the lift.
  EXPECT_EQ(Warnings(), (std::vector<std::string>{"Can't add touch with id more than 4",
                                                  "Can't update tocuh with id more than 4",
                                                  "Can't stop touch with id more than 4"}));
  EXPECT_EQ(toy_->GetTouchCount(), 4);
  EXPECT_EQ(Sounds(), 4u) << "the fifth finger neither pressed nor released";
  for (int id = 0; id < 4; ++id) input_.TouchUp(id, On(*toy_, -0.2f + 0.1f * float(id)));
  Frame();
  EXPECT_EQ(toy_->GetTouchCount(), 0);
  EXPECT_EQ(Sounds(), 8u);
}

TEST_F(Routing, TheMouseIsFingerThreeUnlessLeftOut) {
  Frame();
  input_.MouseDown(On(*toy_));
  Frame();
  EXPECT_TRUE(toy_->GetTouchFromJob(3).isActive);
  // Taken after the press, so that only the drag can account for a difference.
  const sq::Quat rest = toy_->GetTransform().LocalRotation();
  input_.MouseMove(On(*toy_, 0.05f));
  Frame();
  EXPECT_NE(toy_->GetTransform().LocalRotation(), rest) << "a lone finger's drag turns the toy";
  EXPECT_TRUE(toy_->GetComponent<TouchController>()->MouseTouch().isMouse);
  input_.MouseUp(On(*toy_, 0.05f));
  Frame();
  EXPECT_FALSE(toy_->GetTouchFromJob(3).isActive);
  EXPECT_EQ(Sounds(), 2u);

  // Switched while the button is up: a router that skips the mouse would also skip the end of a
  // press it had already passed on.
  toy_->GetComponent<TouchController>()->SetRouteMouse(false);
  input_.MouseDown(On(*toy_));
  Frame();
  EXPECT_FALSE(toy_->GetTouchFromJob(3).isActive) << "screen touches alone";
  input_.MouseUp(On(*toy_));
  Frame();
}

// The turn of 30 degrees makes the toy's matrix more than a shift, so a mark drawn with the
// position alone would fail the comparison.
TEST_F(Routing, MarksAreDrawnOnTheToysOwnDeformedMeshWithTheToysMatrix) {
  toy_->GetTransform().SetLocalEulerAngles({0, 30, 0});
  Frame();
  // Drops what the first frame queued, leaving only the draws of the frame with the press.
  sq::Graphics::ClearQueue();
  input_.TouchDown(0, On(*toy_));
  Frame();
  const std::vector<sq::ImmediateDraw> draws = sq::Graphics::TakeQueue();
  ASSERT_EQ(draws.size(), 1u);
  // A patch cut from the instance copy the deformer writes: its corners are that copy's.
  ASSERT_NE(draws[0].mesh, nullptr);
  const sq::Mesh& patch = *draws[0].mesh;
  EXPECT_GT(patch.IndexCount(), 0u);
  EXPECT_LT(patch.IndexCount(), toy_->Mesh()->IndexCount());
  const std::vector<sq::Vec3>& deformed = toy_->Mesh()->Vertices();
  // Bit equality asks for corners copied from the deformed mesh; positions computed again could
  // differ in the last digit.
  for (const sq::Vec3& p : patch.Vertices())
    EXPECT_TRUE(std::any_of(deformed.begin(), deformed.end(),
                            [p](const sq::Vec3& q) { return q.BitEquals(p); }));
  EXPECT_NE(toy_->Mesh()->Vertices(), toy_->SharedMesh()->Vertices()) << "dented";
  EXPECT_EQ(draws[0].matrix, toy_->GetTransform().LocalToWorldMatrix());
  const sq::Vec4 centre = draws[0].material->GetVector("_MousePosition");
  const sq::Vec3 local = toy_->GetTouchFromJob(0).localInitPosition;
  EXPECT_EQ((sq::Vec3{centre.x, centre.y, centre.z}), local) << "toy-local, where it came down";
}

// Cancelling shares the router's path with lifting, so the release sound is expected here too.
TEST_F(Routing, ACancelledTouchReleases) {
  Frame();
  input_.TouchDown(2, On(*toy_));
  Frame();
  ASSERT_TRUE(toy_->GetTouchFromJob(2).isActive);
  input_.TouchCancel(2);
  Frame();
  EXPECT_FALSE(toy_->GetTouchFromJob(2).isActive);
  EXPECT_EQ(Sounds(), 2u);
}

}  // namespace
}  // namespace Squeezer
