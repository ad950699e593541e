// The whole game's scripted sessions, each started from the boot scene the way `squish run`
// starts a session with a "variant": the packages the `squish` command installs, the variant's
// root settings, and a data folder of the test's own, so that a second run sees the first one's
// unlocks and answers. Checked in the screenshots' pixels and in the stored settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/packages.h"
#include "engine/app/app.h"
#include "engine/app/session.h"
#include "engine/app/session_runner.h"
#include "engine/assets/scenes.h"
#include "engine/random/random.h"
#include "engine/render/texture.h"
#include "engine/storage/stored_settings.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "monetisation/privacy_policy_view.h"
#include "packages/di/scene_containers.h"
#include "shell/items/items_manager.h"
#include "shell/ui/gallery_view.h"
#include "shell/variant.h"
#include "tests/e2e/headless_app.h"
#include "tests/e2e/pixels.h"
#include "tests/e2e/session_steps.h"

namespace {

namespace fs = std::filesystem;

using e2e::Difference;

class GameSession : public ::testing::Test {
 protected:
  // Plays the shipped session `name` from the boot scene with the data folder `data`.
  void Start(const std::string& name, const fs::path& data) {
    const sq::SessionParse parsed = sq::LoadSessionScript(
        fs::path(SQUISH_SOURCE_DIR) / "assets" / "sessions" / (name + ".json"));
    ASSERT_TRUE(parsed) << parsed.error;
    script_ = *parsed.script;
    ASSERT_TRUE(script_.scene.empty()) << "a whole-game session starts from the boot scene";
    dir_ = fs::path(SQUISH_SESSIONS_OUT) / name;
    fs::remove_all(dir_);
    std::string error;
    app_ = e2e::HeadlessApp("Squish session " + name, script_.width, script_.height, &error,
                            {.dataDir = data, .storeOnDisk = true});
    if (!app_) GTEST_SKIP() << "no offscreen OpenGL here: " << error;
    InstallPackages(*app_);
    ASSERT_TRUE(SelectVariant(app_->Assets(), script_.variant));
    runner_ = std::make_unique<sq::SessionRunner>(*app_, dir_);
    ASSERT_TRUE(sq::LoadSessionScene(*app_, script_));
  }

  // Runs the next steps up to and including the screenshot `file` (to the end when empty).
  bool RunThrough(const std::string& file = "") {
    const std::optional<std::size_t> steps = e2e::StepsThrough(script_, next_, file);
    if (!steps) {
      ADD_FAILURE() << "no screenshot " << file << " after step " << next_;
      return false;
    }
    const std::size_t count = *steps;
    const sq::SessionResult& r = runner_->Run(script_, next_, count);
    next_ += count;
    if (!r.ok) ADD_FAILURE() << r.error;
    return r.ok;
  }
  sq::Image Shot(const std::string& file) const { return sq::Image::LoadPng(dir_ / file); }

  template <typename T>
  T* Find() {
    return app_->GetWorld().CurrentScene().FindComponent<T>();
  }
  sq::di::Container* Container() {
    auto* containers = dynamic_cast<sq::di::SceneContainers*>(app_->GetSceneInstallation());
    return containers ? containers->Current() : nullptr;
  }
  Main::Scripts::ItemsManager* Items() {
    return Container() ? Container()->TryResolve<Main::Scripts::ItemsManager>() : nullptr;
  }
  const Main::Scripts::Settings::GameItemList& Catalogue() {
    static const Main::Scripts::Settings::GameItemList none;
    auto* list = Container() ? Container()->TryResolve<Main::Scripts::Settings::GameItemList>()
                             : nullptr;
    return list ? *list : none;
  }

  // The toy selected for play, or null.
  const Main::Scripts::Settings::GameItemSettings* Selected() {
    Main::Scripts::ItemsManager* items = Items();
    return items ? items->SelectedItem() : nullptr;
  }
  static bool Dark(const sq::Color4& c) { return (c.r + c.g + c.b) / 3 < 0.2f; }
  // The share of dark pixels on the icon of the gallery tile of `item` as the screenshot `shot`
  // shows it (a locked toy's icon is a dark silhouette); -1 when no tile shows it.
  double DarkShareOfTile(const sq::Image& shot, const std::string& item) {
    for (const auto* tile :
         app_->GetWorld().CurrentScene().FindComponents<Main::Scripts::UI::GalleryViewItem>()) {
      if (!tile->itemSettings || tile->itemSettings->ItemName() != item || !tile->icon) continue;
      const sq::UiRect r = tile->icon->Object().GetComponent<sq::RectTransform>()->ScreenRect();
      return e2e::ShareIn(shot, r, Dark);
    }
    return -1;
  }
  // The same share on a whole icon picture.
  static double DarkShare(const std::shared_ptr<sq::Texture>& icon) {
    if (!icon || icon->Pixels().Empty()) return -1;
    const sq::Image& p = icon->Pixels();
    return e2e::ShareIn(p, {{0, 0}, {static_cast<float>(p.width), static_cast<float>(p.height)}}, Dark);
  }
  // Whether the tile of `item` in `shot` looks like the toy's unlocked picture rather than its
  // locked one (the dark share is the same at any size the tile draws the picture).
  ::testing::AssertionResult ShowsUnlocked(const sq::Image& shot,
                                           const Main::Scripts::Settings::GameItemSettings& item) {
    const double tile = DarkShareOfTile(shot, item.ItemName());
    const double lit = DarkShare(item.Icon()), locked = DarkShare(item.LockedIcon());
    if (tile < 0 || lit < 0 || locked < 0)
      return ::testing::AssertionFailure() << "no tile or no icons for " << item.ItemName();
    if (std::abs(tile - lit) < std::abs(tile - locked)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << item.ItemName() << "'s tile has a dark share of " << tile
                                         << ": the unlocked picture has " << lit << ", the locked "
                                         << locked;
  }
  // A fresh data folder for one test, kept across its runs.
  static fs::path DataFolder(const std::string& test) {
    const fs::path dir = fs::path(SQUISH_SESSIONS_OUT) / (test + "-data");
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
  }

  sq::SessionScript script_;
  std::unique_ptr<sq::App> app_;
  std::unique_ptr<sq::SessionRunner> runner_;
  fs::path dir_;
  std::size_t next_ = 0;
};

// The boot screen covers the screen until two seconds after the main scene arrived under it.
TEST_F(GameSession, TheBootScreenShowsThenGivesWayToTheMainScene) {
  ASSERT_NO_FATAL_FAILURE(Start("boot", DataFolder("boot")));
  ASSERT_TRUE(RunThrough("loaded_under_boot.png"));
  EXPECT_NEAR(app_->GetWorld().Time().Time(), 2.0, 0.1) << "the delay";
  ASSERT_TRUE(RunThrough());
  EXPECT_NEAR(app_->GetWorld().Time().Time(), 4.0, 0.1) << "the delay and the minimum wait";
  EXPECT_EQ(app_->GetWorld().CurrentScene().Name(), "Main");
  const sq::Image boot = Shot("boot.png"), under = Shot("loaded_under_boot.png"),
                  main = Shot("main.png");
  ASSERT_FALSE(boot.Empty() || under.Empty() || main.Empty());
  EXPECT_LT(Difference(boot, under, {270, 480, 200}), 0.01) << "nothing of the main scene yet";
  EXPECT_GT(Difference(boot, main, {270, 480, 200}), 0.05) << "the main scene shows";
}

// The road of one tap on a fresh data folder, then the same game started again on that folder.
TEST_F(GameSession, TheRoadOfOneTapUnlocksTheRevealedToyForGood) {
  const fs::path data = DataFolder("game_road");
  ASSERT_NO_FATAL_FAILURE(Start("game_road", data));
  ASSERT_TRUE(RunThrough("home.png"));
  EXPECT_EQ(Selected() ? Selected()->ItemName() : "", "Strawberry")
      << "the first toy unlocked in the build is selected at start";
  ASSERT_TRUE(RunThrough("game.png"));
  const Main::Scripts::Settings::GameItemSettings* toy = Selected();
  ASSERT_NE(toy, nullptr) << "the tapped preview's toy is selected";
  const std::string name = toy->ItemName();
  EXPECT_EQ(app_->Settings().GetInt(name + " unlocked"), 1) << "stored at the tap";
  ASSERT_TRUE(RunThrough("squeezed.png"));
  ASSERT_TRUE(RunThrough("gallery.png"));
  const sq::Image home = Shot("home.png"), box = Shot("box.png"), preview = Shot("preview.png"),
                  game = Shot("game.png"), squeezed = Shot("squeezed.png"),
                  gallery = Shot("gallery.png");
  ASSERT_FALSE(home.Empty() || box.Empty() || preview.Empty() || game.Empty() ||
               squeezed.Empty() || gallery.Empty());
  EXPECT_GT(Difference(home, box, {270, 450, 120}), 0.05) << "the box on the new-toy screen";
  EXPECT_GT(Difference(box, preview, {270, 420, 120}), 0.03) << "the box opened on the toy";
  EXPECT_GT(Difference(game, squeezed, {270, 470, 24}), 0.01) << "the toy dents under the finger";
  EXPECT_TRUE(ShowsUnlocked(gallery, *toy)) << "the gallery shows the tapped toy unlocked";
  for (const auto& item : Catalogue())
    if (item && !item->IsUnlocked(app_->Settings())) {
      EXPECT_FALSE(ShowsUnlocked(gallery, *item)) << item->ItemName() << " is shown locked";
    }
  ASSERT_TRUE(RunThrough("picked.png"));
  EXPECT_EQ(Selected(), Catalogue().front().Get()) << "the first tile's toy is picked";
  ASSERT_TRUE(RunThrough());
  const sq::Image picked = Shot("picked.png"), back = Shot("back.png");
  ASSERT_FALSE(picked.Empty() || back.Empty());
  EXPECT_GT(Difference(picked, back, {270, 420, 120}), 0.03) << "back on the new-toy screen";

  // Again, on the same data folder: no first-run prompts (the session checks), the toy kept.
  runner_.reset();
  app_.reset();
  next_ = 0;
  ASSERT_NO_FATAL_FAILURE(Start("game_road_again", data));
  ASSERT_TRUE(RunThrough("gallery.png"));
  EXPECT_EQ(app_->Settings().GetInt(name + " unlocked"), 1);
  const Main::Scripts::Settings::GameItemSettings* again = nullptr;
  for (const auto& item : Catalogue())
    if (item && item->ItemName() == name) again = item.Get();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(ShowsUnlocked(Shot("gallery.png"), *again)) << name << " still shown unlocked";
  ASSERT_TRUE(RunThrough());
}

TEST_F(GameSession, TheGadgetGameRunsFromHomeThroughTheGalleryToAToyAndBack) {
  ASSERT_NO_FATAL_FAILURE(Start("game_gadget", DataFolder("game_gadget")));
  ASSERT_TRUE(RunThrough("gallery.png"));
  ASSERT_TRUE(RunThrough("game.png"));
  ASSERT_NE(Selected(), nullptr) << "the tile's toy is selected";
  EXPECT_TRUE(Selected()->IsUnlocked(app_->Settings())) << "only unlocked tiles open a toy";
  ASSERT_TRUE(RunThrough());
  const sq::Image home = Shot("home.png"), gallery = Shot("gallery.png"), game = Shot("game.png"),
                  galleryAgain = Shot("gallery_again.png"), homeAgain = Shot("home_again.png");
  ASSERT_FALSE(home.Empty() || gallery.Empty() || game.Empty() || galleryAgain.Empty() ||
               homeAgain.Empty());
  EXPECT_GT(Difference(home, gallery, {270, 400, 150}), 0.05) << "the gallery replaced home";
  EXPECT_GT(Difference(gallery, game, {270, 450, 150}), 0.05) << "the toy replaced the tiles";
  EXPECT_LT(Difference(gallery, galleryAgain, {270, 400, 150}), 0.02) << "the same gallery";
  EXPECT_LT(Difference(home, homeAgain, {270, 400, 150}), 0.02) << "the same home screen";
}

// The screen rectangle of the first object named `name` (depth first) below `root`, or of the
// scene's when `root` is null; an empty rectangle when there is none.
sq::UiRect RectOf(sq::World& world, const std::string& name, sq::SceneObject* root = nullptr) {
  std::vector<sq::SceneObject*> stack;
  if (root)
    stack.push_back(root);
  else
    for (sq::SceneObject* r : world.CurrentScene().Roots()) stack.insert(stack.begin(), r);
  while (!stack.empty()) {
    sq::SceneObject* o = stack.back();
    stack.pop_back();
    if (o->Name() == name && !o->IsDestroyPending())
      if (const auto* rect = o->GetComponent<sq::RectTransform>()) return rect->ScreenRect();
    const auto& children = o->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return {};
}

bool Coral(const sq::Color4& c) {
  return c.r > 0.85f && c.g > 0.3f && c.g < 0.6f && c.b < 0.45f;
}
bool Ink(const sq::Color4& c) {
  return c.r < 0.35f && c.g < 0.3f && c.b < 0.55f && c.b > c.g;
}
bool White(const sq::Color4& c) {
  return c.r > 0.95f && c.g > 0.95f && c.b > 0.95f;
}

// A first run of the soft-toy game on a fresh data folder: the consent prompt, then the privacy
// overlay, a house interstitial on Play, and a squeeze with no ad; then a second run on the same
// folder, where neither prompt comes up.
TEST_F(GameSession, TheConsentPromptAndThePrivacyOverlayComeOnceAndAdsOnlyAtButtonPoints) {
  sq::Random::Default().Seed(11);  // the house network's fills and choices
  const fs::path data = DataFolder("consent_first_run");
  ASSERT_NO_FATAL_FAILURE(Start("consent_first_run", data));
  sq::World& world = app_->GetWorld();
  ASSERT_TRUE(RunThrough("consent.png"));
  const sq::UiRect personal = RectOf(world, "personalBtn");
  ASSERT_TRUE(RunThrough("privacy.png"));
  sq::SceneObject* overlay = &Find<PrivacyPolicyView>()->Object();
  const sq::UiRect text = RectOf(world, "textContainer", overlay);
  const sq::UiRect box = RectOf(world, "Box", overlay);
  const sq::UiRect accept = RectOf(world, "acceptBtn", overlay);
  ASSERT_TRUE(RunThrough("policy_scrolled.png"));
  const sq::ScrollRect* scroll = Find<sq::ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->MaxOffset(), 0) << "the policy is longer than its box";
  EXPECT_FLOAT_EQ(scroll->VerticalOffset(), scroll->MaxOffset()) << "dragged to its end";
  ASSERT_TRUE(RunThrough("home.png"));
  const sq::UiRect banner = RectOf(world, "banner");
  ASSERT_TRUE(RunThrough("interstitial.png"));
  const sq::UiRect close = RectOf(world, "closeBtn");
  const sq::UiRect icon = RectOf(world, "Icon");
  ASSERT_TRUE(RunThrough());

  const sq::Image consent = Shot("consent.png"), shrinking = Shot("consent_shrinking.png"),
                  privacy = Shot("privacy.png"), policy = Shot("policy.png"),
                  scrolled = Shot("policy_scrolled.png"), ticked = Shot("ticked.png"),
                  closing = Shot("closing.png"), home = Shot("home.png"),
                  ad = Shot("interstitial.png"), closable = Shot("interstitial_close.png"),
                  squeezing = Shot("squeezing.png");
  for (const sq::Image* i : {&consent, &shrinking, &privacy, &policy, &scrolled, &ticked, &closing,
                             &home, &ad, &closable, &squeezing})
    ASSERT_FALSE(i->Empty());
  const e2e::Patch top{270, 40, 20}, middle{270, 480, 200};
  // A patch around a rectangle's centre (screenshot rows run from the top).
  auto around = [&](const sq::UiRect& r, int half) {
    return e2e::Patch{static_cast<int>(r.Center().x),
                      script_.height - static_cast<int>(r.Center().y), half};
  };
  EXPECT_GT(e2e::ShareIn(consent, personal, Coral), 0.6) << "the prompt's coral choice";
  EXPECT_LT(e2e::Brightness(consent, top), 0.3) << "the prompt dims the home screen";
  EXPECT_LT(e2e::ShareIn(shrinking, personal, Coral), e2e::ShareIn(consent, personal, Coral) * 0.7)
      << "the prompt shrinks away after the choice";
  EXPECT_GT(e2e::Difference(privacy, policy, around(text, 60)), 0.03) << "the policy revealed";
  EXPECT_GT(e2e::Difference(policy, scrolled, around(text, 80)), 0.02) << "and scrolled";
  EXPECT_LT(e2e::ShareIn(scrolled, box, Coral), 0.01);
  EXPECT_GT(e2e::ShareIn(ticked, box, Coral), 0.04) << "the tick";
  EXPECT_LT(e2e::ShareIn(scrolled, accept, Coral), 0.1) << "accept greyed out while unticked";
  EXPECT_GT(e2e::ShareIn(ticked, accept, Coral), 0.5) << "accept lit once ticked";
  EXPECT_GT(e2e::Difference(closing, home, middle), 0.02) << "still closing";
  EXPECT_LT(e2e::Difference(closing, home, middle), e2e::Difference(ticked, home, middle))
      << "half faded and shrunk";
  EXPECT_GT(e2e::Brightness(home, top), 0.6) << "nothing dims the home screen";
  EXPECT_GT(e2e::ShareIn(home, banner, Ink), 0.5) << "the banner strip along the bottom";
  EXPECT_LT(e2e::Brightness(ad, top), 0.2) << "the card covers the screen";
  EXPECT_GT(e2e::Difference(home, ad, around(icon, 60)), 0.1) << "the toy's icon on the card";
  EXPECT_LT(e2e::ShareIn(ad, close, White), 0.2) << "the countdown, no close button yet";
  EXPECT_GT(e2e::ShareIn(closable, close, White), 0.4) << "the close button after it";
  EXPECT_GT(e2e::Brightness(squeezing, top), 0.4) << "no card over the squeezed toy";

  // Again on the same folder: the session checks that neither prompt comes up.
  runner_.reset();
  app_.reset();
  next_ = 0;
  ASSERT_NO_FATAL_FAILURE(Start("consent_again", data));
  ASSERT_TRUE(RunThrough());
  const sq::Image again = Shot("home.png");
  ASSERT_FALSE(again.Empty());
  EXPECT_LT(e2e::Difference(home, again, {270, 400, 200}), 0.02) << "the same home screen";
  EXPECT_GT(e2e::ShareIn(again, banner, Ink), 0.5) << "the banner, from the stored choice";
}

}  // namespace
