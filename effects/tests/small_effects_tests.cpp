// The small effects: material flashes, the slide show, the swipe-paged panel, the tile track and
// the frame-rate overlay.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "effects/fps_display.h"
#include "effects/material_in_out.h"
#include "effects/menu_controller.h"
#include "effects/move.h"
#include "effects/ping_material.h"
#include "effects/slide_animation.h"
#include "engine/input/input.h"
#include "engine/render/font.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/overlay.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "packages/pool/pool_manager.h"

namespace {

constexpr double kDt = 0.1;  // frames of a tenth of a second keep the timings readable

class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    input_.Install(world_);
  }
  void Frames(int n, double dt = kDt) {
    for (int i = 0; i < n; ++i) world_.Step(dt);
  }
  sq::SceneObject& Object(const char* name) { return world_.CurrentScene().CreateObject(name); }
  // A renderer showing its own material, and two others to switch to.
  sq::MeshRenderer& Renderer(sq::SceneObject& o) {
    auto& r = o.AddComponent<sq::MeshRenderer>();
    r.SetSharedMaterial(sq::Material::Create("Squish/Unlit", "Rest"));
    return r;
  }

  sq::World world_;
  sq::Input input_;
  std::shared_ptr<sq::Material> flash_ = sq::Material::Create("Squish/Unlit", "Flash");
};

// Material timelines: each row calls the operation before the given frames (tenths of a second)
// and names the material shown after every frame; a 0.3-second phase thus shows for the frame it
// starts in and the next one, and ends in the third.
struct Timeline {
  const char* name;
  std::vector<int> callsAt;
  std::string shown;  // one letter a frame: F the flash or down material, R the rest material
};

TEST_F(Effects, PingShowsTheFlashForPingTimeAfterTheLastCall) {
  const Timeline rows[] = {
      {"one ping", {0}, "FFRRRR"},
      {"a second ping within the flash", {0, 2}, "FFFFRRR"},
  };
  for (const Timeline& row : rows) {
    SCOPED_TRACE(row.name);
    // Fields set before the component is created, as a template sets them.
    PingMaterial* ping = nullptr;
    sq::MeshRenderer* r = nullptr;
    const sq::CodeTemplate templ(row.name, [&](sq::SceneObject& o) {
      r = &Renderer(o);
      ping = &o.AddComponent<PingMaterial>();
      ping->meshRenderer = r;
      ping->pingToMaterial = flash_;
      ping->pingTime = 0.3f;
    });
    templ.Instantiate(world_.CurrentScene());
    const auto rest = r->SharedMaterial();  // its own instance, taken when created
    std::string shown;
    for (std::size_t f = 0; f < row.shown.size(); ++f) {
      for (int at : row.callsAt)
        if (at == static_cast<int>(f)) ping->DoPing();
      Frames(1);
      shown += r->SharedMaterial() == flash_ ? 'F' : r->SharedMaterial() == rest ? 'R' : '?';
    }
    EXPECT_EQ(shown, row.shown);
  }
}

TEST_F(Effects, MaterialInOutShowsDownForInTimeAndAPlayInTheSecondPhaseStartsAgain) {
  const Timeline rows[] = {
      {"one play", {0}, "FFRRRRR"},
      {"played again in the second phase", {0, 4}, "FFRRFFRRRR"},
  };
  for (const Timeline& row : rows) {
    SCOPED_TRACE(row.name);
    sq::SceneObject& o = Object(row.name);
    sq::MeshRenderer& r = Renderer(o);
    auto& inOut = o.AddComponent<MaterialInOut>();
    inOut.downMaterial = flash_;
    const auto rest = r.SharedMaterial();  // its own instance, taken when created
    std::string shown;
    for (std::size_t f = 0; f < row.shown.size(); ++f) {
      for (int at : row.callsAt)
        if (at == static_cast<int>(f)) inOut.Play();
      Frames(1);
      shown += r.SharedMaterial() == flash_ ? 'F' : r.SharedMaterial() == rest ? 'R' : '?';
    }
    EXPECT_EQ(shown, row.shown);
    EXPECT_FALSE(inOut.IsPlaying()) << "the routine ended after both phases";
  }
}

TEST_F(Effects, StoppingTheSlideShowShowsTheFirstPictureAndAStartBeginsThere) {
  sq::SceneObject& o = Object("Show");
  auto& image = o.AddComponent<sq::UiImage>();
  auto& button = o.AddComponent<sq::Button>();
  auto& show = o.AddComponent<SlideAnimation>();
  show.button = &button;
  show.image = &image;
  show.waitTime = 0.25f;
  for (int i = 0; i < 3; ++i) show.sprites.push_back(std::make_shared<sq::Texture>(1, 1));
  Frames(1);
  auto index = [&] {
    for (std::size_t i = 0; i < show.sprites.size(); ++i)
      if (image.Sprite() == show.sprites[i]) return static_cast<int>(i);
    return -1;
  };
  // A quarter of a second a picture: three frames of a tenth.
  button.Press();
  EXPECT_TRUE(show.IsActive());
  EXPECT_EQ(index(), 0) << "at once";
  Frames(3);
  EXPECT_EQ(index(), 1);
  Frames(3);
  EXPECT_EQ(index(), 2) << "the third picture";
  button.Press();
  EXPECT_FALSE(show.IsActive());
  EXPECT_EQ(index(), 0);
  Frames(5);
  EXPECT_EQ(index(), 0) << "stopped";
  button.Press();
  EXPECT_EQ(index(), 0);
  Frames(3);
  EXPECT_EQ(index(), 1);
  Frames(6);
  EXPECT_EQ(index(), 0) << "round again after the last picture";
}

TEST_F(Effects, OnlyASwipeOfMoreThanTwentyPixelsPagesTheMenu) {
  struct Case {
    float dx;
    float pageX;  // anchored x the panel goes to; 0 stays
  } const cases[] = {{20, 0}, {-20, 0}, {20.5f, 400}, {-20.5f, -400}, {150, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dx);
    sq::SceneObject& o = Object("Menu");
    auto& rect = o.AddComponent<sq::RectTransform>();
    rect.sizeDelta = {800, 300};
    auto& menu = o.AddComponent<MenuController>();
    Frames(1, 1.0 / 60.0);
    input_.TouchDown(0, {300, 200});
    Frames(1, 1.0 / 60.0);
    input_.TouchMove(0, {300 + c.dx, 210});
    Frames(1, 1.0 / 60.0);
    EXPECT_EQ(menu.Target(), (sq::Vec2{c.pageX, 0}));
    input_.TouchUp(0, {300 + c.dx, 210});
    Frames(1, 1.0);  // 600 units a second: past the page
    EXPECT_EQ(rect.anchoredPosition, (sq::Vec2{c.pageX, 0})) << "stops on the page";
    Frames(1, 1.0);
    world_.CurrentScene().DestroyImmediate(o);
  }
}

TEST_F(Effects, PanelSlidesAtMoveSpeed) {
  sq::SceneObject& o = Object("Menu");
  auto& rect = o.AddComponent<sq::RectTransform>();
  rect.sizeDelta = {800, 300};
  o.AddComponent<MenuController>();
  Frames(1);
  input_.TouchDown(0, {300, 200});
  Frames(1);
  input_.TouchMove(0, {200, 200});
  Frames(1);  // the swipe sets the target after this frame's move
  Frames(1);
  EXPECT_NEAR(rect.anchoredPosition.x, -60.0f, 1e-3f) << "600 units a second for a tenth";
}

class Track : public Effects {
 protected:
  void SetUp() override {
    Effects::SetUp();
    sq::PoolManager::Instance().Clear();
    for (const char* name : {"Red", "Green", "Blue"})
      tiles_.push_back(std::make_shared<sq::CodeTemplate>(name, [](sq::SceneObject&) {}));
  }
  void TearDown() override { sq::PoolManager::Instance().Clear(); }
  Move& Mover(float speed) {
    auto& move = Object("Track").AddComponent<Move>();
    move.speed = speed;
    for (auto& t : tiles_) move.Tiles.emplace_back("", t);
    return move;
  }
  std::vector<std::shared_ptr<sq::Template>> tiles_;
};

TEST_F(Track, NoTwoTilesInARowComeFromOneTemplate) {
  Move& move = Mover(200);  // 20 units a frame: a tile every few frames
  std::vector<int> placed{move.PrevRand()};
  Frames(1);
  placed = {move.PrevRand()};
  float lastZ = move.ZPos();
  for (int i = 0; i < 400; ++i) {
    Frames(1);
    if (move.ZPos() != lastZ) placed.push_back(move.PrevRand());
    lastZ = move.ZPos();
  }
  ASSERT_GT(placed.size(), 100u);
  std::set<int> used(placed.begin(), placed.end());
  EXPECT_EQ(used.size(), 3u) << "every template comes up";
  for (std::size_t i = 1; i < placed.size(); ++i) ASSERT_NE(placed[i], placed[i - 1]) << i;
}

TEST_F(Track, TheNextTileIsPlacedAsSoonAsTheObjectPassesZeroAndTilesAreReusedInTurn) {
  Move& move = Mover(1);
  Frames(1);
  EXPECT_FLOAT_EQ(move.ZPos(), 100) << "two tiles before the first frame";
  EXPECT_FLOAT_EQ(move.GetTransform().Position().z, 0.1f);
  Frames(1);
  EXPECT_FLOAT_EQ(move.ZPos(), 150) << "placed once z is above 0";
  Frames(1);
  EXPECT_FLOAT_EQ(move.ZPos(), 150) << "then not again until 50 further";
  // Every placed tile is an active pool instance at its place on the track.
  int active = 0;
  for (auto& t : tiles_)
    for (sq::SceneObject* o :
         sq::PoolManager::Instance().Instances(sq::PoolManager::Instance().KeyOf(t)))
      if (o->ActiveSelf()) {
        ++active;
        const float z = o->GetTransform().Position().z;
        EXPECT_TRUE(z == 0 || z == 50 || z == 100) << z;
      }
  EXPECT_EQ(active, 3);
}

TEST_F(Effects, FrameRateBandIsTwoHundredthsOfTheScreenHeight) {
  struct Case {
    int width, height;
    float band;
  } const cases[] = {{1080, 1920, 38}, {540, 960, 19}, {720, 1280, 25}, {100, 49, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    EXPECT_EQ(FPSDisplay::Band(c.width, c.height),
              (sq::Rect{0, 0, static_cast<float>(c.width), c.band}));
  }
}

TEST_F(Effects, FrameRateLabelFormat) {
  struct Case {
    float msec, fps;
    const char* text;
  } const cases[] = {{1000.0f / 60.0f, 60.0f, "16.7 ms (60 fps)"},
                     {33.33f, 30.0003f, "33.3 ms (30 fps)"},
                     {8.25f, 121.5f, "8.3 ms (122 fps)"},  // halves away from zero
                     {100.0f, 9.99f, "100.0 ms (10 fps)"}};
  for (const Case& c : cases) EXPECT_EQ(FPSDisplay::Label(c.msec, c.fps), c.text);
}

TEST_F(Effects, FrameRateOverlaySmoothsRealTimeAndF3HidesIt) {
  auto& fps = Object("FPS").AddComponent<FPSDisplay>();
  world_.Time().SetTimeScale(0.25f);  // the overlay counts real time
  Frames(200, 1.0 / 60.0);
  EXPECT_NEAR(fps.MSec(), 16.667f, 0.01f);
  EXPECT_EQ(FPSDisplay::Label(fps.MSec(), fps.FPS()), "16.7 ms (60 fps)");
  Frames(1, 1.0 / 30.0);
  EXPECT_NEAR(fps.MSec(), 16.667f + (33.333f - 16.667f) * 0.1f, 0.01f) << "a tenth of the way";

  const auto font = sq::Font::Default();
  if (!font) GTEST_SKIP() << "no DejaVu font here";
  sq::Overlay overlay(1080, 1920, font);
  fps.OnOverlay(overlay);
  ASSERT_FALSE(overlay.Empty());
  for (const sq::PainterVertex& v : overlay.Vertices()) {
    EXPECT_GE(v.position.y, 0.0f);
    EXPECT_LE(v.position.y, 38.0f * 1.2f) << "the text sits in the top band";
    EXPECT_EQ(v.color, (sq::Color4{1, 1, 1, 1}));
  }
  input_.KeyPress(sq::Key::F3);
  Frames(1);
  sq::Overlay hidden(1080, 1920, font);
  fps.OnOverlay(hidden);
  EXPECT_TRUE(hidden.Empty());
}

}  // namespace
