/*
 * Runs the shell's screens in a real world with pointer, UI, tweens and storage, and drives them
 * by taps at screen positions or by direct button presses. A shared fixture builds each screen
 * from a template made in code, passes it through the container so that its dependencies are
 * injected, and records the links it opens instead of launching them. Further fixtures add a
 * gallery of five toys and a curtain over a button. Time moves only when a test steps frames, so
 * layout, taps and animations need frames stepped before their results are checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cmake/test_folder.h"
#include "engine/app/app_services.h"
#include "engine/assets/asset_database.h"
#include "engine/input/input.h"
#include "engine/physics/pointer.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/storage/stored_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "packages/di/container.h"
#include "packages/rating/rate_game.h"
#include "packages/tween/tween.h"
#include "shell/link_controller.h"
#include "shell/settings/game_item_settings.h"
#include "shell/settings/items_collection.h"
#include "shell/ui/fade_view.h"
#include "shell/ui/gallery_view.h"
#include "shell/ui/game_view.h"
#include "shell/ui/home_view.h"
#include "shell/ui/loading_view.h"
#include "shell/ui/new_item_view.h"

namespace {

namespace fs = std::filesystem;
using namespace Main::Scripts::UI;
using Main::Scripts::Settings::GameItemList;
using Main::Scripts::Settings::GameItemSettings;
using Main::Scripts::Settings::ItemsCollection;
using sq::rating::RateGame;

// Animation times turn into frame counts at this rate: 0.25 s is 15 frames and 1 s is 60. The
// tests step a few frames more than that, so rounding cannot leave an animation one frame short.
constexpr float kFrame = 1.0f / 60.0f;

// A 540 x 960 window with the pointer, the UI, tweens, stored settings and application services,
// a view container canvas, and a container handing out the links and the rating prompt.
class Screens : public ::testing::Test {
 protected:
  // The services are registered in the world and the links and the prompt are bound before a test
  // makes its first screen, since a screen is given its dependencies when the container creates
  // it.
  Screens() {
    input.Install(world);
    input.SetScreenSize(540, 960);
    dispatcher.Install(world);
    ui = std::make_unique<sq::UiSystem>(world);
    world.SetService<sq::StoredSettings>(&store);
    world.SetService<sq::AppServices>(&services);
    services.SetSpawner([this](const std::vector<std::string>& argv) {
      // The URL is the last argument of the launch command, and returning true reports the launch
      // as a success.
      opened.push_back(argv.back());
      return true;
    });
    viewContainer = &sq::CreateCanvas(scene(), "ViewContainer");
    sq::Canvas& canvas = *viewContainer->GetComponent<sq::Canvas>();
    canvas.scaleMode = sq::CanvasScaleMode::ScaleWithScreenSize;
    // The reference is twice the window in both directions, so the canvas scale is 0.5: a button
    // 160 units wide covers 80 pixels, and positions in the tests are in reference units, not
    // pixels.
    canvas.referenceResolution = {1080, 1920};
    container.Bind<LinkController::Settings>().FromInstance(links);
    container.Bind<LinkController>().AsSingle();
    // Bound as a single instance, so the prompt a screen opens is the same object that rateGame()
    // returns to the test.
    container.Bind<RateGame>().AsSingle();
  }

  sq::Scene& scene() { return world.CurrentScene(); }
  void Frames(int n = 1) {
    // Each call advances the world by whole frames of equal length, so a test gives the same
    // result on a slow machine as on a fast one.
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  static sq::Vec2 Centre(const sq::SceneObject& o) {
    const sq::UiRect r = o.GetComponent<sq::RectTransform>()->ScreenRect();
    return (r.min + r.max) * 0.5f;
  }
  // Press and release fall in separate frames, so the UI sees the finger down before it sees it
  // lifted. The centre comes from the last layout, so a newly made or moved object needs a frame
  // first if a layout group places it. Each tap moves animations on by two frames.
  void Tap(const sq::SceneObject& o) {
    const sq::Vec2 p = Centre(o);
    input.TouchDown(0, p);
    Frames();
    input.TouchUp(0, p);
    Frames();
  }
  RateGame& rateGame() { return *container.Resolve<RateGame>(); }

  template <typename T>
  using ButtonField = sq::Ref<sq::Button> T::*;

  // A full-screen screen `name` carrying T, with one button per field, named after it, side by
  // side at the bottom; `more` adds to the root. Made through the container, so T's Construct
  // runs as in the game.
  template <typename T>
  T& MakeScreen(const std::string& name,
                const std::vector<std::pair<std::string, ButtonField<T>>>& buttons,
                const std::function<void(T&, sq::SceneObject&)>& more = {}) {
    // The lambda captures the arguments by reference, which holds because the template is used up
    // before this function returns.
    const sq::CodeTemplate templ(name, [&](sq::SceneObject& root) {
      root.AddComponent<sq::RectTransform>().SetStretch();
      T& screen = root.AddComponent<T>();
      float x = 100;
      for (const auto& [field, member] : buttons) {
        // The button goes into the field named by the member pointer while the template is still
        // being built, so the screen comes back from the container with its fields set.
        screen.*member = &AddButton(root, field, {x, 100});
        // Centres are 200 units apart and buttons 160 wide, which leaves a gap of 40. Five buttons
        // end at x = 900, inside the 1080 units of the canvas.
        x += 200;
      }
      // Runs after the buttons exist, so what it adds comes later among the root's children.
      if (more) more(screen, root);
    });
    T* screen = container.InstantiateTemplateForComponent<T>(templ, viewContainer);
    EXPECT_TRUE(screen);
    return *screen;
  }
  // Taps every button of `home` and checks what each does.
  void TapHomeButtons(HomeView& home, bool withPrivacy) {
    int plays = 0;
    home.onPlayBtnClick.Subscribe([&] { ++plays; });
    Tap(home.playBtn->Object());
    EXPECT_EQ(plays, 1);
    Tap(home.moreAppBtn->Object());
    // Compares the whole list, so an extra link opened by the play button or opened twice fails
    // here too.
    EXPECT_EQ(opened, std::vector<std::string>{links.AndroidLink()}) << "never the iOS link";
    if (withPrivacy) {
      Tap(home.privacyBtn->Object());
      EXPECT_EQ(opened.back(), links.PrivacyLink());
    }
    EXPECT_FALSE(services.QuitRequested());
    Tap(home.exitBtn->Object());
    EXPECT_TRUE(services.QuitRequested());
    Tap(home.rateAppBtn->Object());
    EXPECT_TRUE(rateGame().IsShown());
    EXPECT_TRUE(home.IsRateShown());
    EXPECT_EQ(plays, 1) << "no other button plays";
  }
  static sq::Button& AddButton(sq::SceneObject& parent, const std::string& name, sq::Vec2 at) {
    sq::SceneObject& b = parent.GetScene().CreateObject(name, &parent);
    b.AddComponent<sq::RectTransform>().SetAnchored({0, 0}, at, {160, 160});
    b.AddComponent<sq::UiImage>();
    return b.AddComponent<sq::Button>();
  }

  // The world is declared first because the tween runner and the container are built from it, and
  // it is therefore destroyed after them. The links and the services also stand above the
  // container that hands them out or serves the screens it makes.
  sq::World world;
  sq::Input input;
  sq::PointerDispatcher dispatcher;
  std::unique_ptr<sq::UiSystem> ui;
  sq::TweenRunner tweens{world};
  sq::MemoryStoredSettings store;
  sq::AppServices services{TestFolder("squish-screens")};
  std::vector<std::string> opened;
  LinkController::Settings links{"https://store.example/more", "https://ios.example/app",
                                 "https://example.com/privacy"};
  sq::di::Container container{world};
  sq::SceneObject* viewContainer = nullptr;
};

}  // namespace

namespace {

// ---- The screen contract ---------------------------------------------------------------------

TEST_F(Screens, ShowAndHideRaiseTheirEventOnlyOnARealChange) {
  LoadingView& view = MakeScreen<LoadingView>("Loading", {});
  int shown = 0;
  int hided = 0;
  view.onShown.Subscribe([&] { ++shown; });
  view.onHided.Subscribe([&] { ++hided; });
  // The counts are running totals. A screen starts visible, so the first Show adds nothing; the
  // first Hide makes hided 1, and the repeated Hide leaves it at 1.
  const struct {
    bool show;
    bool activeAfter;
    int shown;
    int hided;
  } steps[] = {{true, true, 0, 0},  // made visible: nothing changes
               {false, false, 0, 1}, {false, false, 0, 1}, {true, true, 1, 1},
               {true, true, 1, 1},   {false, false, 1, 2}};
  int i = 0;
  for (const auto& step : steps) {
    step.show ? view.Show() : view.Hide();
    EXPECT_EQ(view.Object().ActiveSelf(), step.activeAfter) << "step " << i;
    EXPECT_EQ(shown, step.shown) << "step " << i;
    EXPECT_EQ(hided, step.hided) << "step " << i;
    ++i;
  }
}

// ---- Home --------------------------------------------------------------------------------------

TEST_F(Screens, HomeButtonsPlayOpenTheirLinksRateAndQuit) {
  std::vector<std::pair<std::string, ButtonField<HomeView>>> fields = {
      {"playBtn", &HomeView::playBtn},
      {"moreAppBtn", &HomeView::moreAppBtn},
      {"rateAppBtn", &HomeView::rateAppBtn},
      {"exitBtn", &HomeView::exitBtn},
      {"privacyBtn", &HomeView::privacyBtn}};
  TapHomeButtons(MakeScreen<HomeView>("Home", fields), true);
}

// Leaves the privacy field null, as a layout without that button would. The remaining four must
// still work, so a screen has to accept a missing button.
TEST_F(Screens, HomeWithoutAPrivacyButtonAttachesTheOthers) {
  std::vector<std::pair<std::string, ButtonField<HomeView>>> fields = {
      {"playBtn", &HomeView::playBtn},
      {"moreAppBtn", &HomeView::moreAppBtn},
      {"rateAppBtn", &HomeView::rateAppBtn},
      {"exitBtn", &HomeView::exitBtn}};
  TapHomeButtons(MakeScreen<HomeView>("Home", fields), false);
}

// ---- Game and new-toy screens ----------------------------------------------------------------

TEST_F(Screens, GameAndNewToyButtonsEachRaiseTheirOwnEvent) {
  std::vector<std::string> heard;
  GameView& game = MakeScreen<GameView>(
      "Game", {{"galleryBtn", &GameView::galleryBtn}, {"backBtn", &GameView::backBtn}});
  game.onBackBtnClick.Subscribe([&] { heard.push_back("game back"); });
  game.onGalleryBtnClick.Subscribe([&] { heard.push_back("game gallery"); });
  NewItemView& newItem =
      MakeScreen<NewItemView>("NewItem", {{"backBtn", &NewItemView::backBtn},
                                          {"galleryBtn", &NewItemView::galleryBtn},
                                          {"restartButton", &NewItemView::restartButton}});
  newItem.onBackBtnClick.Subscribe([&] { heard.push_back("new back"); });
  newItem.onGalleryBtnClick.Subscribe([&] { heard.push_back("new gallery"); });
  newItem.onRestartBtnClick.Subscribe([&] { heard.push_back("new restart"); });
  // Both screens put their buttons at the same places from x = 100 on, so with both visible a tap
  // would reach only the one in front.
  game.Hide();  // the two screens share the button places
  // Tapped in a different order from the one they were built in, so the list heard at the end
  // shows that each event belongs to its own button and not to its position.
  for (sq::Button* b :
       {newItem.restartButton.Get(), newItem.backBtn.Get(), newItem.galleryBtn.Get()})
    Tap(b->Object());
  newItem.Hide();
  game.Show();
  for (sq::Button* b : {game.galleryBtn.Get(), game.backBtn.Get()}) Tap(b->Object());
  EXPECT_EQ(heard, (std::vector<std::string>{"new restart", "new back", "new gallery",
                                             "game gallery", "game back"}));
}

// ---- The rate guard ----------------------------------------------------------------------------

TEST_F(Screens, EachScreenOpensTheRatingPromptOnceWhileItsOwnIsOpen) {
  HomeView& home = MakeScreen<HomeView>("Home", {{"playBtn", &HomeView::playBtn},
                                                 {"moreAppBtn", &HomeView::moreAppBtn},
                                                 {"rateAppBtn", &HomeView::rateAppBtn},
                                                 {"exitBtn", &HomeView::exitBtn}});
  GameItemList none;
  // The gallery asks the container for a toy list when it is made, so an empty one has to be bound
  // first. It is bound by reference and has to live as long as the gallery uses it.
  container.Bind<GameItemList>().FromInstance(none);
  GalleryView& gallery = MakeScreen<GalleryView>(
      "Gallery", {{"backBtn", &GalleryView::backBtn}, {"rateAppBtn", &GalleryView::rateAppBtn}});
  // The prompt covers the screens: its requests come through the buttons' clicks.
  home.rateAppBtn->Press();
  home.rateAppBtn->Press();
  EXPECT_TRUE(rateGame().IsShown());
  // The open prompt's own request counts as waiting. Home adds one and its second press is
  // dropped, so the figure is 1; the gallery's first press then makes it 2.
  EXPECT_EQ(rateGame().Waiting(), 1u) << "twice from home while open asks once";
  gallery.rateAppBtn->Press();
  gallery.rateAppBtn->Press();
  EXPECT_EQ(rateGame().Waiting(), 2u) << "the gallery has its own guard";
  EXPECT_TRUE(home.IsRateShown() && gallery.IsRateShown());
  // One close answers every waiting request, which clears both guards. The count of 1 after the
  // next press shows that the old requests are gone.
  rateGame().NotNow();
  EXPECT_FALSE(home.IsRateShown() || gallery.IsRateShown());
  home.rateAppBtn->Press();
  EXPECT_TRUE(rateGame().IsShown()) << "after the close home opens it again";
  EXPECT_EQ(rateGame().Waiting(), 1u);
  EXPECT_FALSE(gallery.IsRateShown());
}

// ---- Gallery -----------------------------------------------------------------------------------

// Five toys written as the shipped content writes them, each with its own icon and locked icon.
class Gallery : public Screens {
 protected:
  // Writes the content to disk, loads it, and deletes the files again. The member initialisers
  // have already run, so the folder path is set when the body starts.
  Gallery() {
    fs::create_directories(root / "toys");
    for (const char* name : {"Ant", "Bee", "Cat", "Dog", "Eel"}) {
      for (const std::string kind : {"open", "locked"}) {
        sq::Image image;
        image.width = image.height = 2;
        // Two by two pixels of four bytes make 16, all white and opaque. The icons look alike, so
        // the tests tell them apart by which loaded sprite a tile holds, not by colour.
        image.rgba.assign(16, 255);
        image.SavePng(root / "toys" / (std::string(name) + "_" + kind + ".png"));
      }
      std::ofstream(root / "toys" / (std::string(name) + ".json"))
          << R"({"class": "GameItemSettings", "itemName": ")" << name << R"(", "icon": "toys/)"
          << name << R"(_open.png", "lockedIcon": "toys/)" << name << R"(_locked.png"})";
      // Puts a comma before each entry but the first, giving "toys/Ant.json", "toys/Bee.json" and
      // so on. The order of this list is the order the tiles are expected in.
      collectionJson +=
          std::string(collectionJson.empty() ? "" : ", ") + "\"toys/" + name + ".json\"";
    }
    std::ofstream(root / "collection.json")
        << R"({"class": "ItemsCollection", "itemsSettings": [)" << collectionJson << "]}";
    sq::AssetDatabase db(root);
    collection = db.Get<ItemsCollection>("collection.json");
    // The toys are in memory by now and held by collection, so neither the files nor the local
    // database is needed any longer. Loading the collection has to come before this line.
    fs::remove_all(root);
    container.Bind<GameItemList>().FromInstance(
        const_cast<GameItemList&>(collection->ItemsSettings()));
  }

  const GameItemList& Items() const { return collection->ItemsSettings(); }

  GalleryView& MakeGallery() {
    // Held by shared_ptr and captured by value, because the gallery's template reference keeps
    // using it after this function has returned.
    const auto tile = std::make_shared<sq::CodeTemplate>("Tile", [](sq::SceneObject& o) {
      o.AddComponent<sq::RectTransform>();
      sq::UiImage& back = o.AddComponent<sq::UiImage>();
      GalleryViewItem& item = o.AddComponent<GalleryViewItem>();
      item.button = &o.AddComponent<sq::Button>();
      item.button->targetGraphic = &back;
      sq::SceneObject& iconObject = o.GetScene().CreateObject("icon", &o);
      iconObject.AddComponent<sq::RectTransform>().SetStretch(10);
      item.icon = &iconObject.AddComponent<sq::UiImage>();
      // The icon lies in front of the tile's background, which is the button's target. Taking the
      // icon out of the pointer's search keeps it from catching the taps.
      item.icon->raycastTarget = false;
      sq::SceneObject& label = o.GetScene().CreateObject("name", &o);
      label.AddComponent<sq::RectTransform>().SetStretch();
      item.nameText = &label.AddComponent<sq::Text>();
    });
    return MakeScreen<GalleryView>(
        "Gallery", {{"backBtn", &GalleryView::backBtn}, {"rateAppBtn", &GalleryView::rateAppBtn}},
        [tile](GalleryView& gallery, sq::SceneObject& root) {
          sq::SceneObject& grid = root.GetScene().CreateObject("container", &root);
          grid.AddComponent<sq::RectTransform>().SetStretch();
          sq::GridLayoutGroup& layout = grid.AddComponent<sq::GridLayoutGroup>();
          // Three cells and two gaps take 940 units of the 1080 available, and a fourth would need
          // 1260. Two rows with the top padding reach 820 units down, well clear of the buttons at
          // the bottom.
          layout.cellSize = {300, 300};
          layout.spacing = {20, 20};
          layout.padding.top = 200;
          gallery.container = &grid;
          gallery.galleryViewItemPrefab = sq::AssetRef<sq::Template>("", tile);
        });
  }

  // Each tile's name, whether it shows the unlocked icon, and whether it can be pressed.
  struct TileView {
    std::string name;
    bool openIcon;
    bool pressable;
    bool operator==(const TileView&) const = default;
  };
  // Pairs tile i with toy i, so it relies on the gallery keeping the list's order. An icon that is
  // neither of the toy's two fails here, because openIcon alone would report a foreign sprite as
  // merely locked.
  std::vector<TileView> Tiles(const GalleryView& gallery) const {
    std::vector<TileView> out;
    const auto& tiles = gallery.container->Children();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      const GalleryViewItem& tile = *tiles[i]->GetComponent<GalleryViewItem>();
      const GameItemSettings& toy = *Items()[i];
      const auto& sprite = tile.icon->Sprite();
      EXPECT_TRUE(sprite == toy.Icon() || sprite == toy.LockedIcon()) << tile.nameText->GetText();
      out.push_back({tile.nameText->GetText(), sprite == toy.Icon(), tile.button->Interactable()});
    }
    return out;
  }

  fs::path root = TestFolder("squish-gallery");
  std::string collectionJson;
  std::shared_ptr<ItemsCollection> collection;
};

TEST_F(Gallery, ShowsEveryToyInOrderWithLockedOnesShownLockedNamedAndUnpressable) {
  // Stored before the gallery is made, as the tiles take their locked state from the store when
  // they are built.
  store.SetInt("Bee unlocked", 1);
  store.SetInt("Dog unlocked", 1);
  GalleryView& gallery = MakeGallery();
  EXPECT_EQ(Tiles(gallery), (std::vector<TileView>{{"Ant", false, false},
                                                   {"Bee", true, true},
                                                   {"Cat", false, false},
                                                   {"Dog", true, true},
                                                   {"Eel", false, false}}));
  std::vector<GameItemSettings*> chosen;
  gallery.onItemButtonClick.Subscribe([&](GameItemSettings* toy) { chosen.push_back(toy); });
  Frames();  // the grid lays the tiles out
  const auto& tiles = gallery.container->Children();
  // Ant and Cat are locked and their taps must be lost, so only Dog and then Bee are heard, in the
  // order tapped.
  Tap(*tiles[0]);
  Tap(*tiles[3]);
  Tap(*tiles[2]);
  Tap(*tiles[1]);
  EXPECT_EQ(chosen, (std::vector<GameItemSettings*>{Items()[3].Get(), Items()[1].Get()}));
}

TEST_F(Gallery, ShowingItAgainShowsAToyUnlockedMeanwhileUnlockedAndPressable) {
  GalleryView& gallery = MakeGallery();
  // Hidden before the store changes, so the only thing that can update the tile afterwards is the
  // Show below.
  gallery.Hide();
  store.SetInt("Cat unlocked", 1);
  EXPECT_FALSE(Tiles(gallery)[2].openIcon) << "a hidden gallery is not refreshed";
  gallery.Show();
  EXPECT_EQ(Tiles(gallery)[2], (TileView{"Cat", true, true}));
  EXPECT_FALSE(Tiles(gallery)[1].pressable);
  std::vector<GameItemSettings*> chosen;
  gallery.onItemButtonClick.Subscribe([&](GameItemSettings* toy) { chosen.push_back(toy); });
  Frames();
  Tap(*gallery.container->Children()[2]);
  EXPECT_EQ(chosen, std::vector<GameItemSettings*>{Items()[2].Get()});
}

// The shipped templates: the view container's canvas, the gallery with its tile template, laid
// out at the window's size, and the home screen's buttons wired through their fields.
TEST_F(Gallery, ShippedTemplatesWireTheirFieldsAndLayTheTilesOutOnScreen) {
  // Only the templates come from the shipped assets. The toys are still the five of the fixture,
  // because the container hands out that list.
  sq::AssetDatabase shipped(sq::AssetDatabase::FindRoot());
  const auto galleryTemplate = shipped.Get<sq::Template>("ui/gallery_view.json");
  const auto homeTemplate = shipped.Get<sq::Template>("ui/home_view.json");
  ASSERT_TRUE(galleryTemplate && homeTemplate);
  // The first two sizes have the same shape at different scales, and the third is taller. Together
  // they check the scaling and a screen that does not match the reference shape.
  for (const sq::Vec2 size : {sq::Vec2{540, 960}, sq::Vec2{720, 1280}, sq::Vec2{1080, 2340}}) {
    SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
    input.SetScreenSize(static_cast<int>(size.x), static_cast<int>(size.y));
    auto* gallery =
        container.InstantiateTemplateForComponent<GalleryView>(*galleryTemplate, viewContainer);
    auto* home = container.InstantiateTemplateForComponent<HomeView>(*homeTemplate, viewContainer);
    ASSERT_TRUE(gallery && home);
    // Both screens fill the same container, so one is hidden while the other is tapped. The frame
    // that follows lays the visible one out before its button's centre is read.
    gallery->Hide();
    Frames();
    int plays = 0;
    home->onPlayBtnClick.Subscribe([&] { ++plays; });
    Tap(home->playBtn->Object());
    EXPECT_EQ(plays, 1);
    home->Hide();
    gallery->Show();
    Frames();
    const auto& tiles = gallery->container->Children();
    ASSERT_EQ(tiles.size(), Items().size());
    // Screen y grows upwards, so a lower row has a smaller max.y. Tiles of one row share a top,
    // and the half pixel allowed below absorbs rounding.
    float lastTop = size.y;  // tops never rise: rows are filled from the top
    for (const sq::SceneObject* tile : tiles) {
      const sq::UiRect r = tile->GetComponent<sq::RectTransform>()->ScreenRect();
      EXPECT_TRUE(r.min.x >= 0 && r.max.x <= size.x && r.min.y >= 0 && r.max.y <= size.y)
          << tile->GetComponent<GalleryViewItem>()->nameText->GetText() << " is off the screen";
      EXPECT_LE(r.max.y, lastTop + 0.5f) << "row by row from the top";
      lastTop = r.max.y;
    }
    std::vector<std::string> backs;
    gallery->onBackButtonClick.Subscribe([&] { backs.push_back("back"); });
    Tap(gallery->backBtn->Object());
    EXPECT_EQ(backs.size(), 1u);
    // Each size makes its own pair of screens, so both are removed and a frame is stepped before
    // the next size starts, or the old ones would stay in the container and could take its taps.
    scene().Destroy(gallery->Object());
    scene().Destroy(home->Object());
    Frames();
  }
}

// ---- The curtain -------------------------------------------------------------------------------

// A button and, in front of it, the curtain over the whole screen.
class Curtain : public Screens {
 protected:
  Curtain() {
    behind = &AddButton(*viewContainer, "behind", {270, 480});
    behind->onClick.AddListener([this] { ++clicks; });
    // Created after the button under the same parent, so the curtain is drawn in front of it and
    // meets the pointer first.
    sq::SceneObject& o = scene().CreateObject("Fade", viewContainer);
    o.AddComponent<sq::RectTransform>().SetStretch();
    sq::UiImage& image = o.AddComponent<sq::UiImage>();
    // Starts opaque, so a curtain that does not clear itself before its first frame is seen as an
    // alpha of 1.
    image.color = {0, 0, 0, 1};
    fade = &o.AddComponent<FadeView>();
    fade->image = &image;
    fade->fadeTime = 0.25f;
    fade->unfadeTime = 0.5f;
    Frames();
  }
  float Alpha() const { return fade->image->color.a; }
  // Taps the button behind the curtain; whether it was clicked.
  bool TapsThrough() {
    // Compares with the count before the tap, so it can be called repeatedly in one test. The tap
    // takes two frames, which also count towards a running animation.
    const int before = clicks;
    Tap(behind->Object());
    return clicks > before;
  }

  sq::Button* behind = nullptr;
  FadeView* fade = nullptr;
  int clicks = 0;
};

TEST_F(Curtain, StartsClearAndRunsTheCallbackAtOnceForTheStateItIsIn) {
  EXPECT_FLOAT_EQ(Alpha(), 0.0f) << "set to minAlpha before its first frame";
  EXPECT_FALSE(fade->IsFaded());
  int done = 0;
  // The curtain is already clear, so the callback runs inside the call and no tween is started.
  // The Fade after it has to animate, so done stays at 1 until its 15 frames have passed.
  fade->Unfade([&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  fade->Fade([&] { ++done; });
  EXPECT_TRUE(fade->IsFaded()) << "at the start of the animation";
  EXPECT_EQ(done, 1);
  Frames(20);
  EXPECT_EQ(done, 2);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  fade->Fade([&] { ++done; });
  EXPECT_EQ(done, 3);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  fade->Fade({});  // an empty callback is allowed
  fade->Unfade({});
  // The state flips when the clearing starts, while the image is still dark; the alpha reaches 0
  // only after the 30 frames of unfadeTime.
  EXPECT_FALSE(fade->IsFaded());
  Frames(40);
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
}

TEST_F(Curtain, BlocksThePointerOnlyWhileItAnimates) {
  EXPECT_TRUE(TapsThrough()) << "clear and still";
  // Long enough for the two frames of the tap to fall well inside the animation. Those two and the
  // 60 below make 62 frames, just past the one second.
  fade->fadeTime = 1.0f;
  fade->Fade({});
  EXPECT_FALSE(TapsThrough()) << "darkening";
  Frames(60);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
  EXPECT_TRUE(TapsThrough()) << "dark and still";
  fade->Unfade({});
  EXPECT_FALSE(TapsThrough()) << "clearing";
  // Clearing takes 0.5 s, or 30 frames, and the failed tap has already used two of them.
  Frames(30);
  EXPECT_TRUE(TapsThrough()) << "clear again";
}

TEST_F(Curtain, AClearingStartedMidDarkeningKeepsBlockingUntilItEnds) {
  fade->fadeTime = 0.2f;
  fade->unfadeTime = 1.0f;
  std::vector<std::string> done;
  // Both calls come before any frame, so the two animations overlap: darkening takes 12 frames and
  // clearing 60. After 20 frames the first has ended and the second has not, so the end of the
  // first must not let the pointer through.
  fade->Fade([&] { done.push_back("fade"); });
  fade->Unfade([&] { done.push_back("unfade"); });
  Frames(20);
  EXPECT_EQ(done, std::vector<std::string>{"fade"});
  EXPECT_FALSE(TapsThrough());
  // With the 20 frames and the two of the tap this makes 82, past the 60 that clearing needs. The
  // final alpha of 0 shows that the later request decides where the curtain ends.
  Frames(60);
  EXPECT_EQ(done, (std::vector<std::string>{"fade", "unfade"}));
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  EXPECT_TRUE(TapsThrough());
}

// ---- The rating prompt -------------------------------------------------------------------------

sq::SceneObject& DialogPart(RateGame& rate, const std::string& name) {
  // Follows every pointer without a check, so it may be called only while the prompt has a dialog
  // whose card holds a child of this name.
  return *rate.Dialog()->FindChild("card")->FindChild(name);
}

TEST_F(Screens, RatingPromptLightsTheStarsUpToTheTappedOneAndClosesOnce) {
  const struct {
    const char* what;
    std::vector<int> stars;  // tapped in order
    const char* button;
    int rating;
    bool opensStore;
  } cases[] = {{"rate after three", {3}, "rateBtn", 3, true},
               {"a lower star after a higher one", {5, 2}, "rateBtn", 2, true},
               {"rate without stars", {}, "rateBtn", 0, false},
               {"not now after four", {4}, "notNowBtn", 4, false}};
  rateGame().SetStoreLink("https://store.example/squish");
  // Placed under the prompt to show whether taps leak through it. In pixels its centre is 270,
  // 875, inside the window.
  sq::Button& under = AddButton(*viewContainer, "under", {540, 1750});
  int underClicks = 0;
  under.onClick.AddListener([&] { ++underClicks; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    opened.clear();
    int closed = 0;
    // The cases share one prompt, so each showing must begin with no stars; the third case taps
    // none and expects a rating of 0.
    rateGame().ShowNow([&] { ++closed; });
    Frames();
    Tap(under.Object());
    EXPECT_EQ(underClicks, 0) << "the backdrop covers the screen";
    for (int k : c.stars) Tap(DialogPart(rateGame(), "star" + std::to_string(k)));
    EXPECT_EQ(rateGame().Stars(), c.rating);
    for (int k = 1; k <= RateGame::kStars; ++k) {
      const sq::Color4 colour =
          DialogPart(rateGame(), "star" + std::to_string(k)).GetComponent<sq::UiImage>()->color;
      // A lit star is recognised by strong red with little blue. After tapping 5 and then 2, stars
      // 1 and 2 must be lit and 3 to 5 dark again.
      EXPECT_EQ(colour.r > 0.9f && colour.b < 0.5f, k <= c.rating) << "star " << k;
    }
    sq::SceneObject& button = DialogPart(rateGame(), c.button);
    Tap(button);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(rateGame().IsShown());
    // Rating opens the store link only when at least one star was chosen. Not now opens nothing,
    // although its four stars are still kept as the rating.
    EXPECT_EQ(opened, c.opensStore ? std::vector<std::string>{"https://store.example/squish"}
                                   : std::vector<std::string>{});
    // The prompt is closed already, so neither call may run the callback a second time.
    rateGame().NotNow();
    rateGame().Rate();
    EXPECT_EQ(closed, 1) << "closed once";
  }
  Tap(under.Object());
  EXPECT_EQ(underClicks, 1) << "gone from the pointer once closed";
}

}  // namespace
