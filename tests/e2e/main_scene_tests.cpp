// The main scene of both games as its installer builds it from the shipped settings, with a
// scripted ad network in place of the real one: which objects each game ends up with and where.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/packages.h"
#include "cmake/test_folder.h"
#include "effects/background_controller.h"
#include "effects/main_camera.h"
#include "effects/mediator.h"
#include "engine/app/app.h"
#include "engine/assets/scenes.h"
#include "engine/storage/stored_settings.h"
#include "monetisation/advertisement_controller.h"
#include "monetisation/async_processor.h"
#include "monetisation/gdpr_controller.h"
#include "monetisation/gdpr_view.h"
#include "monetisation/privacy_policy_controller.h"
#include "monetisation/privacy_policy_view.h"
#include "packages/ads/advertisements.h"
#include "packages/di/scene_containers.h"
#include "shell/items/game_item_spawner.h"
#include "shell/items/items_manager.h"
#include "shell/items/new_item_unpacker.h"
#include "shell/items/new_item_unpacker_spawner.h"
#include "shell/items/on_preview_item_click_signal.h"
#include "shell/items/squeezer_music_controller.h"
#include "shell/link_controller.h"
#include "shell/ui/fade_view.h"
#include "shell/ui/gallery_view.h"
#include "shell/ui/game_view.h"
#include "shell/ui/home_view.h"
#include "shell/ui/loading_view.h"
#include "shell/ui/new_item_view.h"
#include "shell/ui/radio_transition_manager.h"
#include "shell/ui/squeezer_transition_manager.h"
#include "shell/ui/ui_view_container.h"
#include "shell/variant.h"

namespace {

namespace fs = std::filesystem;
using namespace Main::Scripts;
using namespace Main::Scripts::UI;
using Settings::GameItemSettings;

const fs::path kAssets = fs::path(SQUISH_SOURCE_DIR) / "assets";

// Each Load replaces the app, so one test can build both variants in turn. The scripted network
// belongs to the fixture, not to the app, and keeps its recorded calls across loads until a test
// resets it.
class MainScene : public ::testing::Test {
 public:
  // Builds the main scene of `variant`; `seed` writes stored settings first (an earlier run's).
  void Load(const std::string& variant,
            const std::function<void(sq::StoredSettings&)>& seed = [](sq::StoredSettings& s) {
              // With both values stored as 1, the app starts as if the player had already
              // answered, so the ad network is expected to start from the stored choice. A test
              // that needs a first run passes an empty seed instead.
              s.SetInt("GDPR", 1);
              s.SetInt("PrivacyPolicy", 1);
            },
            const fs::path& assets = kAssets) {
    std::string error;
    // On a second Load the new app is created before the assignment destroys the old one. From
    // then until they are fetched again below, both container pointers still refer to the old app.
    app_ = sq::App::Create({.nullRender = true,
                            .nullAudio = true,
                            .memoryStorage = true,
                            .assetsRoot = assets},
                           &error);
    // A failed ASSERT leaves only Load, not the test that called it, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(app_) << error;
    InstallPackages(*app_);
    containers_ = dynamic_cast<sq::di::SceneContainers*>(app_->GetSceneInstallation());
    ASSERT_NE(containers_, nullptr);
    // The rebinding has to precede LoadScene: whatever the installer builds resolves its ad
    // network from these containers, and would otherwise get the one bound before. It binds the
    // fixture's own instance, so the tests can read the calls made on it.
    containers_->Root().Rebind<sq::ads::Advertisements>().FromInstance(network_);
    // Stored values go in before the scene loads, so that its objects find them when they start.
    seed(app_->Settings());
    // Both games load the same scene file; the variant chosen here, ahead of the load, is what
    // makes the result differ.
    ASSERT_TRUE(SelectVariant(app_->Assets(), variant));
    ASSERT_NE(app_->Scenes().LoadScene("scenes/main.json"), nullptr);
    // Fetched only after the load, when the current container is the one of the main scene.
    container_ = containers_->Current();
    ASSERT_NE(container_, nullptr);
    // Gives the new objects two frames of game time to start before a test looks at them.
    Frames(2);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) app_->Step(1.0 / 60);
  }
  // Runs frames until `done` holds, at most `seconds` of game time; false when it never did.
  bool Until(const std::function<bool()>& done, double seconds = 5) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      app_->Step(1.0 / 60);
    }
    return done();
  }

  template <typename T>
  T* Find() {
    // The tests look up the gallery and game screens while these are inactive, so the search has
    // to reach inactive objects too.
    return app_->GetWorld().CurrentScene().FindComponent<T>(true);
  }
  template <typename T>
  bool Bound() {
    // This resolves the type instead of only asking whether a binding exists, so a type that
    // resolves to null counts as not bound.
    return container_->TryResolve<T>() != nullptr;
  }
  Settings::GameItemList& Items() { return *container_->Resolve<Settings::GameItemList>(); }

  // Declared before the app and therefore destroyed after it, since the app's container refers to
  // this object.
  sq::ads::ScriptedAdvertisements network_;
  std::unique_ptr<sq::App> app_;
  // Neither container pointer owns anything; both are valid only as long as the current app.
  sq::di::SceneContainers* containers_ = nullptr;
  sq::di::Container* container_ = nullptr;
};

TEST_F(MainScene, EachGameGetsItsOwnObjectsAndServices) {
  struct Row {
    const char* what;
    bool soft, gadget;
    // Takes the fixture as an argument and captures nothing, so one table serves both loads and
    // each lookup sees the app of the moment. A returned pointer converts to true when it is not
    // null.
    std::function<bool(MainScene&)> there;
  };
  // The two flags are the expected answers for soft and gadget. A false is checked as strictly as
  // a true: "gadget flow" must be missing from soft and present in gadget.
  const std::vector<Row> rows = {
      {"background", true, true, [](MainScene& m) { return m.Find<BackgroundController>(); }},
      {"camera", true, true, [](MainScene& m) { return m.Bound<MainCamera>(); }},
      {"signal bus", true, true, [](MainScene& m) { return m.Bound<sq::di::SignalBus>(); }},
      {"view container", true, true, [](MainScene& m) { return m.Find<UIViewContainer>(); }},
      {"consent factory", true, true, [](MainScene& m) { return m.Bound<GdprView::Factory>(); }},
      {"curtain", true, true, [](MainScene& m) { return m.Find<FadeView>(); }},
      {"home", true, true, [](MainScene& m) { return m.Find<HomeView>(); }},
      {"loading cover", true, true, [](MainScene& m) { return m.Find<LoadingView>(); }},
      {"game screen", true, true, [](MainScene& m) { return m.Find<GameView>(); }},
      {"gallery", true, true, [](MainScene& m) { return m.Find<GalleryView>(); }},
      {"privacy overlay", true, false,
       [](MainScene& m) { return m.container_->HasBinding<PrivacyPolicyView>(); }},
      {"new-toy screen", true, false, [](MainScene& m) { return m.Find<NewItemView>(); }},
      {"soft-toy flow", true, false,
       [](MainScene& m) { return m.Bound<SqueezerTransitionManager>(); }},
      {"gadget flow", false, true, [](MainScene& m) { return m.Bound<RadioTransitionManager>(); }},
      {"privacy gate", true, false,
       [](MainScene& m) { return m.Bound<PrivacyPolicyController>(); }},
      {"unpacker factory", true, false,
       [](MainScene& m) { return m.Bound<NewItemUnpacker::Factory>(); }},
      {"new-toy spawner", true, false,
       [](MainScene& m) { return m.Bound<NewItemUnpackerSpawner>(); }},
      {"mediator", true, false, [](MainScene& m) { return m.Bound<Mediator>(); }},
      {"music", true, false, [](MainScene& m) { return m.Find<SqueezerMusicController>(); }},
      {"preview signal", true, false,
       [](MainScene& m) {
         return m.container_->Resolve<sq::di::SignalBus>()->IsDeclared<OnPreviewItemClickSignal>();
       }},
      {"links", true, true, [](MainScene& m) { return m.Bound<LinkController>(); }},
      {"selection", true, true, [](MainScene& m) { return m.Bound<ItemsManager>(); }},
      {"play area", true, true, [](MainScene& m) { return m.Bound<GameItemSpawner>(); }},
      {"consent", true, true, [](MainScene& m) { return m.Bound<GdprController>(); }},
      {"ad pacer", true, true, [](MainScene& m) { return m.Bound<AdvertisementController>(); }},
      {"delayed actions", true, true,
       [](MainScene& m) {
         auto* p = m.Find<AsyncProcessor>();
         return p && p->Object().Name() == "AsyncProcessor" && !p->Object().Parent();
       }},
  };
  for (const char* variant : {"soft", "gadget"}) {
    ASSERT_NO_FATAL_FAILURE(Load(variant));
    // Compared as a string, because == on two char pointers would compare addresses.
    const bool soft = std::string(variant) == "soft";
    for (const Row& row : rows)
      EXPECT_EQ(row.there(*this), soft ? row.soft : row.gadget) << row.what << ", " << variant;
    // Checked after the table, whose lookups resolve the pacer once more; a second pacer would
    // bring the count to 2.
    EXPECT_EQ(network_.CountCalls("SetUserConsent"), 1)
        << "one ad pacer, however many ask for it (" << variant << ")";
    EXPECT_TRUE(network_.IsInitialized()) << "started from the stored choice";
    // Clears the recorded calls, or the gadget run would add its one call to soft's and count 2.
    network_ = {};
  }
}

TEST_F(MainScene, EveryScreenLivesUnderTheOneViewContainerWithTheCoversInFront) {
  for (const char* variant : {"soft", "gadget"}) {
    ASSERT_NO_FATAL_FAILURE(Load(variant));
    UIViewContainer* views = Find<UIViewContainer>();
    ASSERT_NE(views, nullptr);
    std::vector<sq::Component*> screens = {Find<FadeView>(), Find<HomeView>(),
                                           Find<LoadingView>(), Find<GameView>(),
                                           Find<GalleryView>()};
    // The gadget game has no such screen, and a null entry would fail the ASSERT below.
    if (std::string(variant) == "soft") screens.push_back(Find<NewItemView>());
    for (sq::Component* s : screens) {
      ASSERT_NE(s, nullptr) << variant;
      // Sharing one direct parent is also what makes the sibling indices below comparable.
      EXPECT_EQ(s->Object().Parent(), &views->Object()) << s->Object().Name() << ", " << variant;
    }
    const int fade = Find<FadeView>()->Object().SiblingIndex();
    const int loading = Find<LoadingView>()->Object().SiblingIndex();
    EXPECT_LT(fade, loading) << "the loading cover in front of the curtain";
    // A higher sibling index is further in front. In soft, for example, the four other screens at
    // 0 to 3, the curtain at 4 and the loading cover at 5 would pass.
    for (sq::Component* s : screens)
      if (s != Find<FadeView>() && s != Find<LoadingView>()) {
        EXPECT_LT(s->Object().SiblingIndex(), fade) << s->Object().Name() << " behind the curtain";
      }
    EXPECT_TRUE(Find<HomeView>()->Object().ActiveSelf()) << "the game starts at home";
    EXPECT_FALSE(Find<GalleryView>()->Object().ActiveSelf());
    EXPECT_FALSE(Find<GameView>()->Object().ActiveSelf());
    EXPECT_GE(network_.CountCalls("ShowBanner"), 1) << "the banner asked for, " << variant;
    // Without this, soft's banner calls would satisfy the gadget check.
    network_ = {};
  }
}

// A UI settings asset without the consent prompt's template still builds the game: the
// consent factory is empty and the choice is "not personalised" at once.
TEST_F(MainScene, UISettingsWithoutAConsentPromptStillInstall) {
  // The shipped assets seen through a folder of links, with the soft-toy UI settings replaced.
  const fs::path root = TestFolder("squish-no-consent");
  fs::create_directories(root);
  // The settings folder is left out because it must be a real folder here: through a link, the
  // edited file would be written into the shipped assets.
  for (const auto& entry : fs::directory_iterator(kAssets))
    if (entry.path().filename() != "settings")
      fs::create_directory_symlink(entry.path(), root / entry.path().filename());
  fs::create_directories(root / "settings");
  for (const auto& entry : fs::directory_iterator(kAssets / "settings"))
    if (entry.path().filename() != "soft")
      fs::create_symlink(entry.path(), root / "settings" / entry.path().filename());
  fs::create_directories(root / "settings/soft");
  // The UI settings file gets no link for the same reason, so the write below creates a new file.
  for (const auto& entry : fs::directory_iterator(kAssets / "settings/soft"))
    if (entry.path().filename() != "SqueezerUISettings.json")
      fs::create_symlink(entry.path(), root / "settings/soft" / entry.path().filename());
  std::ifstream in(kAssets / "settings/soft/SqueezerUISettings.json");
  nlohmann::json ui = nlohmann::json::parse(in);
  ui.erase("gdprView");
  ui.erase("appTrackingTransparencyView");
  // The unnamed stream closes at the end of this statement, so the file is complete before Load
  // reads it.
  std::ofstream(root / "settings/soft/SqueezerUISettings.json") << ui.dump();

  // Nothing is seeded, so the consent checked below can't come from a stored answer.
  ASSERT_NO_FATAL_FAILURE(Load("soft", [](sq::StoredSettings&) {}, root));
  EXPECT_FALSE(Bound<GdprView::Factory>());
  EXPECT_EQ(Find<GdprView>(), nullptr) << "no prompt";
  EXPECT_TRUE(Bound<SqueezerTransitionManager>());
  EXPECT_TRUE(Find<HomeView>()->Object().ActiveSelf());
  // Load has run just two frames by now, and nobody has answered a prompt.
  EXPECT_TRUE(network_.IsInitialized()) << "started at once";
  EXPECT_FALSE(network_.Consent()) << "not personalised";
  // Removes the links themselves and not the shipped files they point to.
  fs::remove_all(root);
}

}  // namespace
