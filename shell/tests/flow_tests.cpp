// The screen flows of both games over a small scene: the screens made from bare templates, the
// curtain with its image and tweens, and the ad pacer over a scripted network.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cmake/test_folder.h"
#include "engine/app/app_services.h"
#include "engine/scene/scene.h"
#include "engine/storage/stored_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "monetisation/advertisement_controller.h"
#include "monetisation/async_processor.h"
#include "monetisation/gdpr_controller.h"
#include "packages/ads/advertisements.h"
#include "packages/di/container.h"
#include "packages/rating/rate_game.h"
#include "packages/tween/tween.h"
#include "shell/items/items_manager.h"
#include "shell/items/on_preview_item_click_signal.h"
#include "shell/link_controller.h"
#include "shell/ui/fade_view.h"
#include "shell/ui/gallery_view.h"
#include "shell/ui/game_view.h"
#include "shell/ui/home_view.h"
#include "shell/ui/loading_view.h"
#include "shell/ui/new_item_view.h"
#include "shell/ui/radio_transition_manager.h"
#include "shell/ui/squeezer_transition_manager.h"

namespace {

using namespace Main::Scripts;
using namespace Main::Scripts::UI;
using Settings::GameItemList;
using Settings::GameItemSettings;

// One step at 60 frames per second. With the curtain times set below, darkening takes 0.2 s or 12
// frames and clearing 0.3 s or 18 frames.
constexpr float kFrame = 1.0f / 60.0f;

// One screen change: what fires it, whether it passes an ad, the toy it selects (an index into
// the catalogue, -1 none), the screen hidden and the screen shown.
struct Row {
  const char* trigger;
  std::function<void()> fire;
  bool ad;
  int item;
  const char* hidden;
  const char* shown;
};

// Holds a world, a container and a scripted ad network for one game flow. A test calls Install
// with the flow's class, then Watch if it needs the journal, then raises screen events and steps
// frames by hand; time moves only through Frames.
class Flow : public ::testing::Test {
 protected:
  Flow() {
    // The services are set before the UI system is made on the same world.
    world.SetService<sq::StoredSettings>(&store);
    world.SetService<sq::AppServices>(&services);
    ui = std::make_unique<sq::UiSystem>(world);
    views = &sq::CreateCanvas(world.CurrentScene(), "Views");
    // Ball alone is unlocked, so it is the selection at the start; Bun and Jelly can then show
    // that a change really selected another toy.
    items.emplace_back("", std::make_shared<GameItemSettings>("Ball", true));
    items.emplace_back("", std::make_shared<GameItemSettings>("Bun", false));
    items.emplace_back("", std::make_shared<GameItemSettings>("Jelly", false));
  }

  // Binds what both flows need, the screens of `names`, and the flow F, then ends installation.
  template <typename F>
  void Install(bool withNewItemView) {
    container.Install([&](sq::di::Container& c) {
      c.Bind<LinkController::Settings>().FromInstance(links);
      c.Bind<LinkController>().AsSingle();
      c.Bind<sq::rating::RateGame>().AsSingle();
      c.Bind<GameItemList>().FromInstance(items);
      c.Bind<AdvertisementSettings>().FromInstance(pacing);
      c.Bind<sq::ads::Advertisements>().FromInstance(network).WhenInjectedInto<AdvertisementController>();
      c.Bind<AsyncProcessor>().FromNewComponentOnNewObject("AsyncProcessor");
      // Neither consent prompt is available in these tests, so GdprController has to work without
      // their factories.
      c.Bind<GdprView::Factory>().ToNothing();
      c.Bind<AppTrackingTransparencyView::Factory>().ToNothing();
      c.Bind<GdprController>().AsSingle();
      c.Bind<AdvertisementController>().AsSingle();
      c.Bind<ItemsManager>().AsSingle();
      c.InstallSignalBus();
      c.DeclareSignal<OnPreviewItemClickSignal>();
      c.Bind<FadeView>().FromComponentInNewTemplate(curtain, views);
      Screen<HomeView>(c, home, "home");
      Screen<LoadingView>(c, loading, "loading");
      Screen<GameView>(c, game, "game");
      Screen<GalleryView>(c, gallery, "gallery");
      // The gadget game has no new-toy screen. Leaving it unbound shows that its flow does not
      // need one.
      if (withNewItemView) Screen<NewItemView>(c, newItem, "new-toy");
      // NonLazy makes the flow without anyone asking for it; the tests talk to the screens and
      // never resolve the flow itself.
      c.Bind<F>().AsSingle().NonLazy();
    });
    fade = container.Resolve<FadeView>();
    // A fatal assertion leaves only this function, so the tests wrap Install in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_NE(fade, nullptr);
    Frames(2);
  }
  // Binds screen S on a copy of `tmpl` and notes its showing and hiding in the journal.
  template <typename S>
  void Screen(sq::di::Container& c, const sq::Template& tmpl, const char* name) {
    c.Bind<S>().FromComponentInNewTemplate(tmpl, views).NonLazy();
    // The subscriptions are kept for later because the screen cannot be resolved while its binding
    // is still being installed.
    watched.emplace_back([this, name](sq::di::Container& cc) {
      S* screen = cc.Resolve<S>();
      screen->onShown.Subscribe([this, name] { Note(std::string(name) + " shown"); });
      screen->onHided.Subscribe([this, name] { Note(std::string(name) + " hidden"); });
    });
  }
  // Call once, after Install. Start-up showing and hiding then stays out of the journal, and a
  // second call would note every change twice.
  void Watch() {
    for (auto& w : watched) w(container);
  }
  // Records the selection and the curtain at the moment of the event, not at the end of the
  // change. An entry reads "game shown [Bun] (dark)", so one string checks the order, the toy and
  // the cover together.
  void Note(const std::string& what) {
    const GameItemSettings* selected = container.Resolve<ItemsManager>()->SelectedItem();
    journal.push_back(what + (selected ? " [" + selected->ItemName() + "]" : "") +
                      (fade->IsFaded() ? " (dark)" : " (clear)"));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Tests the condition before each frame and once more after the last, so a condition that
  // already holds costs no frame. The default 3 seconds allow about 180 frames.
  bool Until(const std::function<bool()>& done, float seconds = 3) {
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  template <typename S>
  S& Get() {
    // The type must be bound, as the result is dereferenced unchecked; Visible uses TryResolve for
    // screens that may be missing.
    return *container.Resolve<S>();
  }

  // Plays the rows in order; each must start on the screen it leaves. An interstitial is ready
  // at every change, so a change without an ad must not take it.
  void Walk(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.trigger);
      // With -1 the toy selected before the change must still be selected after it. After the tile
      // row picks Bun, for example, going back from the game screen expects Bun again.
      const GameItemSettings* selected =
          row.item >= 0 ? items[static_cast<std::size_t>(row.item)].Get()
                        : container.Resolve<ItemsManager>()->SelectedItem();
      const std::string toy = selected ? " [" + selected->ItemName() + "]" : "";
      // The old screen must be hidden before the new one is shown, both in the dark. The new toy
      // is expected in both entries, so a flow has to select it before hiding the old screen.
      const std::vector<std::string> expected = {std::string(row.hidden) + " hidden" + toy + " (dark)",
                                                 std::string(row.shown) + " shown" + toy + " (dark)"};
      network.SetInterstitialAvailable(true);
      // The network's count runs over the whole test, so each row is judged by the difference.
      const int adsBefore = network.CountCalls("ShowInterstitial");
      journal.clear();
      row.fire();
      // Checked before any frame is stepped: the curtain must count as dark within the click
      // itself.
      EXPECT_TRUE(fade->IsFaded()) << "the curtain darkens at once";
      if (row.ad) {
        ASSERT_TRUE(Until([&] { return network.IsInterstitialShown(); })) << "the ad is shown";
        // Half a second, well past the 12 frames of darkening, so a flow that went on without
        // waiting for the ad to close would be caught.
        Frames(30);
        EXPECT_TRUE(journal.empty()) << "no screen changes while the ad is on";
        EXPECT_TRUE(fade->IsFaded()) << "dark during the ad";
        ASSERT_TRUE(network.CloseInterstitial());
      }
      // Both conditions are needed: the second screen is shown while still dark, so two entries
      // alone would end the wait before the curtain starts to clear.
      ASSERT_TRUE(Until([&] { return !fade->IsFaded() && journal.size() >= 2; }));
      EXPECT_EQ(journal, expected);
      EXPECT_EQ(network.CountCalls("ShowInterstitial") - adsBefore, row.ad ? 1 : 0);
      // 40 frames are about 0.67 s, more than twice the 0.3 s of clearing, so the next row starts
      // from a settled curtain.
      Frames(40);  // the curtain clears all the way
      network.SetInterstitialAvailable(false);
    }
  }

  // Lists the active screens in a fixed order, whatever their order in the scene, so results can
  // be compared as lists. The curtain and the loading cover are left out, which is why a covered
  // screen still counts as visible.
  std::vector<std::string> Visible() {
    std::vector<std::string> out;
    auto add = [&](sq::Component* s, const char* name) {
      if (s && s->Object().ActiveSelf()) out.push_back(name);
    };
    add(container.TryResolve<HomeView>(), "home");
    add(container.TryResolve<NewItemView>(), "new-toy");
    add(container.TryResolve<GalleryView>(), "gallery");
    add(container.TryResolve<GameView>(), "game");
    return out;
  }

  // Declared first and so destroyed last: the tween runner, the UI system and the containers below
  // are all built on it.
  sq::World world;
  sq::TweenRunner tweens{world};
  sq::MemoryStoredSettings store;
  std::unique_ptr<sq::UiSystem> ui;
  sq::SceneObject* views = nullptr;
  sq::AppServices services{TestFolder("squish-flows")};
  sq::di::Container root{world};
  // A child of the root container, tied to the current scene; all the bindings of a test go here.
  sq::di::Container container{root, &world.CurrentScene()};
  LinkController::Settings links;
  GameItemList items;
  AdvertisementSettings pacing{0, 1, 0.5f};
  sq::ads::ScriptedAdvertisements network;
  FadeView* fade = nullptr;
  std::vector<std::string> journal;
  std::vector<std::function<void(sq::di::Container&)>> watched;

  // Makes a screen template with nothing but a stretched rectangle and what the callback adds. The
  // screens get no buttons, so tests raise their click events directly.
  static sq::CodeTemplate Bare(const char* name, std::function<void(sq::SceneObject&)> add) {
    return sq::CodeTemplate(name, [add = std::move(add)](sq::SceneObject& root) {
      root.AddComponent<sq::RectTransform>().SetStretch();
      add(root);
    });
  }
  sq::CodeTemplate curtain = Bare("Fade", [](sq::SceneObject& root) {
    auto& image = root.AddComponent<sq::UiImage>();
    auto& view = root.AddComponent<FadeView>();
    // Assigned by hand, as there is no asset file here to fill the field.
    view.image = &image;
    view.fadeTime = 0.2f;
    view.unfadeTime = 0.3f;
  });
  sq::CodeTemplate home = Bare("Home", [](sq::SceneObject& r) { r.AddComponent<HomeView>(); });
  sq::CodeTemplate loading =
      Bare("Loading", [](sq::SceneObject& r) { r.AddComponent<LoadingView>(); });
  sq::CodeTemplate game = Bare("Game", [](sq::SceneObject& r) { r.AddComponent<GameView>(); });
  sq::CodeTemplate gallery =
      Bare("Gallery", [](sq::SceneObject& r) { r.AddComponent<GalleryView>(); });
  sq::CodeTemplate newItem =
      Bare("NewItem", [](sq::SceneObject& r) { r.AddComponent<NewItemView>(); });
};

TEST_F(Flow, TheSoftToyGameStartsAtHomeWithTheCoversInFrontAndTheBannerAskedFor) {
  ASSERT_NO_FATAL_FAILURE(Install<SqueezerTransitionManager>(true));
  EXPECT_EQ(Visible(), std::vector<std::string>{"home"});
  const int fadeAt = fade->Object().SiblingIndex();
  EXPECT_EQ(Get<LoadingView>().Object().SiblingIndex(), fadeAt + 1)
      << "the loading cover in front of the curtain";
  // Later siblings are drawn in front. With six children the curtain must be at 4 and the loading
  // cover at 5, so 4 + 2 gives the count and no screen can lie over either.
  EXPECT_EQ(fadeAt + 2, static_cast<int>(views->Children().size())) << "both in front of the screens";
  // At least once, since repeated requests for the banner are allowed.
  EXPECT_GE(network.CountCalls("ShowBanner"), 1);
}

TEST_F(Flow, TheGadgetGameStartsAtHomeWithTheCoversInFrontAndTheBannerAskedFor) {
  ASSERT_NO_FATAL_FAILURE(Install<RadioTransitionManager>(false));
  EXPECT_EQ(Visible(), std::vector<std::string>{"home"});
  EXPECT_EQ(Get<LoadingView>().Object().SiblingIndex(), fade->Object().SiblingIndex() + 1);
  EXPECT_GE(network.CountCalls("ShowBanner"), 1);
}

// Only the ways into play and out of the home screen pass an ad; going back or to the gallery does
// not. The selection runs from Ball through Bun, picked by the tile, to Jelly, picked by the
// preview.
TEST_F(Flow, SoftToyChangesAroundTheNewToyScreen) {
  ASSERT_NO_FATAL_FAILURE(Install<SqueezerTransitionManager>(true));
  Watch();
  auto& bus = Get<sq::di::SignalBus>();
  auto play = [&] { Get<HomeView>().onPlayBtnClick.Raise(); };
  auto newBack = [&] { Get<NewItemView>().onBackBtnClick.Raise(); };
  auto newGallery = [&] { Get<NewItemView>().onGalleryBtnClick.Raise(); };
  auto galleryBack = [&] { Get<GalleryView>().onBackButtonClick.Raise(); };
  auto tile = [&] { Get<GalleryView>().onItemButtonClick.Raise(items[1].Get()); };
  auto gameBack = [&] { Get<GameView>().onBackBtnClick.Raise(); };
  auto gameGallery = [&] { Get<GameView>().onGalleryBtnClick.Raise(); };
  // The preview tap arrives over the signal bus rather than from a screen event, so the flow must
  // be subscribed there too.
  auto preview = [&] { bus.Fire(OnPreviewItemClickSignal(items[2].Get())); };
  Walk({
      {"Play", play, true, -1, "home", "new-toy"},
      {"Back on the new-toy screen", newBack, false, -1, "new-toy", "home"},
      {"Play again", play, true, -1, "home", "new-toy"},
      {"Gallery on the new-toy screen", newGallery, false, -1, "new-toy", "gallery"},
      {"Back on the gallery", galleryBack, false, -1, "gallery", "new-toy"},
      {"Gallery again", newGallery, false, -1, "new-toy", "gallery"},
      {"A tile", tile, true, 1, "gallery", "game"},
      {"Back on the game screen", gameBack, false, -1, "game", "new-toy"},
      {"The preview tapped", preview, true, 2, "new-toy", "game"},
      {"Gallery on the game screen", gameGallery, false, -1, "game", "gallery"},
  });
  EXPECT_EQ(Visible(), std::vector<std::string>{"gallery"});
}

// Leaving the game screen by Back must not count as a use of the gallery button. Here Back comes
// first, and if it counted, the first gallery use would be the second and skip its ad. Every tile
// picks Ball, the toy already selected, so the journal's toy stays the same.
TEST_F(Flow, GadgetChangesAroundTheGalleryWithThePacedGalleryButton) {
  ASSERT_NO_FATAL_FAILURE(Install<RadioTransitionManager>(false));
  Watch();
  auto play = [&] { Get<HomeView>().onPlayBtnClick.Raise(); };
  auto galleryBack = [&] { Get<GalleryView>().onBackButtonClick.Raise(); };
  auto tile = [&] { Get<GalleryView>().onItemButtonClick.Raise(items[0].Get()); };
  auto gameBack = [&] { Get<GameView>().onBackBtnClick.Raise(); };
  auto gameGallery = [&] { Get<GameView>().onGalleryBtnClick.Raise(); };
  // skipAdvsGameGalleryCount = 1: the gallery button tries an ad on its first, third... use.
  Walk({
      {"Play", play, true, -1, "home", "gallery"},
      {"Back on the gallery", galleryBack, false, -1, "gallery", "home"},
      {"Play again", play, true, -1, "home", "gallery"},
      {"A tile", tile, true, 0, "gallery", "game"},
      {"Back on the game screen: no ad", gameBack, false, -1, "game", "gallery"},
      {"A tile again", tile, true, 0, "gallery", "game"},
      {"Gallery on the game screen, first use: an ad", gameGallery, true, -1, "game", "gallery"},
      {"A tile once more", tile, true, 0, "gallery", "game"},
      {"Gallery on the game screen, second use: skipped", gameGallery, false, -1, "game",
       "gallery"},
      {"A last tile", tile, true, 0, "gallery", "game"},
      {"Gallery on the game screen, third use: an ad", gameGallery, true, -1, "game", "gallery"},
  });
}

// With no interstitial ready, the pacer covers a short wait with the loading cover and the
// change goes on without an ad: the player is never left on a dark screen.
TEST_F(Flow, AChangeWithNoAdReadyStillHappensAfterTheLoadingCover) {
  ASSERT_NO_FATAL_FAILURE(Install<SqueezerTransitionManager>(true));
  network.SetInterstitialAvailable(false);
  Get<HomeView>().onPlayBtnClick.Raise();
  // 15 frames are 0.25 s, just past the 0.2 s of darkening. The home screen is still active then,
  // since the change itself has not happened yet.
  Frames(15);
  EXPECT_TRUE(Get<LoadingView>().Object().ActiveSelf()) << "the cover while the pacer waits";
  EXPECT_EQ(Visible(), std::vector<std::string>{"home"});
  ASSERT_TRUE(Until([&] { return !fade->IsFaded(); }));
  EXPECT_EQ(Visible(), std::vector<std::string>{"new-toy"});
  EXPECT_FALSE(Get<LoadingView>().Object().ActiveSelf());
  // The change must go through without even trying to show an ad.
  EXPECT_EQ(network.CountCalls("ShowInterstitial"), 0);
}

}  // namespace
