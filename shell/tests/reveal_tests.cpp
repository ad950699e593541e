// The new-toy reveal (draw, unpacker, preview, unlock, signal), the play area and the menu music.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cmake/test_folder.h"
#include "engine/assets/asset_database.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/null/null_audio_device.h"
#include "engine/log/log.h"
#include "engine/storage/sqlite_stored_settings.h"
#include "engine/storage/stored_settings.h"
#include "monetisation/advertisement_controller.h"
#include "packages/ads/advertisements.h"
#include "packages/di/container.h"
#include "shell/items/game_item_spawner.h"
#include "shell/items/new_item_unpacker.h"
#include "shell/items/new_item_unpacker_spawner.h"
#include "shell/items/on_preview_item_click_signal.h"
#include "shell/items/squeezer_music_controller.h"

namespace {

namespace fs = std::filesystem;
using namespace Main::Scripts;
using Settings::GameItemList;
using Settings::GameItemSettings;

// Creates the parent folders first, because an ofstream does not make directories and would fail
// without a word. The stream is a temporary, so the file is closed and complete when the function
// returns.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// The path stays empty and the settings object is supplied ready-made, so a draw needs no asset
// database. The empty entry in the cases is a default reference, written {}.
sq::AssetRef<GameItemSettings> Toy(std::string name) {
  return {"", std::make_shared<GameItemSettings>(std::move(name), false)};
}

TEST(DrawItem, TheSmallestNumberWinsWithOneRedrawOnAnEmptyEntry) {
  struct Case {
    const char* what;
    GameItemList items;
    std::vector<float> numbers;  // in the order drawn
    const char* drawn;           // nullptr: nothing
    std::size_t used;            // numbers taken
  };
  const Case cases[] = {
      {"the smallest", {Toy("A"), Toy("B"), Toy("C")}, {0.5f, 0.1f, 0.7f}, "B", 3},
      {"a tie goes to the earlier", {Toy("A"), Toy("B"), Toy("C")}, {0.6f, 0.2f, 0.2f}, "B", 3},
      {"the last", {Toy("A"), Toy("B")}, {0.9f, 0.0f}, "B", 2},
      {"an empty entry drawn: once more", {Toy("A"), {}, Toy("C")}, {0.5f, 0.1f, 0.7f, 0.4f, 0.9f, 0.3f}, "C", 6},
      {"two empty draws: nothing", {Toy("A"), {}}, {0.5f, 0.1f, 0.8f, 0.2f}, nullptr, 4},
      {"an empty catalogue", {}, {}, nullptr, 0},
  };
  for (const Case& c : cases) {
    std::size_t next = 0;
    // at() throws when DrawItem asks for more numbers than the case supplies, and the count below
    // catches it asking for fewer. With A, an empty entry and C, the numbers 0.5, 0.1, 0.7 pick
    // the empty middle; the redraw 0.4, 0.9, 0.3 picks C, six numbers in all.
    GameItemSettings* drawn = DrawItem(c.items, [&] { return c.numbers.at(next++); });
    EXPECT_EQ(next, c.used) << c.what;
    if (c.drawn)
      EXPECT_EQ(drawn ? drawn->ItemName() : "(nothing)", c.drawn) << c.what;
    else
      EXPECT_EQ(drawn, nullptr) << c.what;
  }
}

// A scene with the ad pacer over a scripted network, a container wired as the soft-toy variant
// wires the reveal, and a small catalogue in an assets folder of the test's own: "Bear" with a
// preview and a game template, "Ghost" with neither.
class Reveal : public ::testing::Test {
 protected:
  // Builds from the bottom up: files before the database that reads them, loaded assets before
  // their bindings, and bindings before the bus and the factory are resolved. ghost.json leaves
  // out both prefab fields, which makes it the toy with nothing to show.
  void SetUp() override {
    root = TestFolder("squish-reveal");
    WriteText(root / "previews/bear.json",
              R"({"object": {"name": "Bear Preview", "components": [
                   {"type": "PreviewToyView", "fields": {"raycastEventHandler": "Part"}}],
                   "children": [{"name": "Part", "components": [{"type": "RaycastEventHandler"}]}]}})");
    WriteText(root / "game/bear.json", R"({"object": {"name": "Bear Toy"}})");
    WriteText(root / "unpacker.json", R"({"object": {"name": "Unpacker", "components": [{"type": "NewItemUnpacker"}]}})");
    WriteText(root / "items/bear.json",
              R"({"class": "GameItemSettings", "itemName": "Bear",
                  "preveiwPrefab": {"buildPrefab": "previews/bear.json"},
                  "gamePrefab": {"buildPrefab": "game/bear.json"}})");
    WriteText(root / "items/ghost.json", R"({"class": "GameItemSettings", "itemName": "Ghost"})");
    db = std::make_unique<sq::AssetDatabase>(root);
    bear = db->Get<GameItemSettings>("items/bear.json");
    ghost = db->Get<GameItemSettings>("items/ghost.json");
    unpacker = db->Get<sq::Template>("unpacker.json");
    ASSERT_TRUE(bear && ghost && unpacker);

    // The tests show and close the interstitial by hand, so the scripted network must have one
    // ready.
    ads.SetInterstitialAvailable(true);
    gdpr = std::make_unique<GdprController>(nullptr, nullptr, store);
    pacer = std::make_unique<AdvertisementController>(loading, adSettings, ads, processor, *gdpr);
    container.InstallSignalBus();
    container.DeclareSignal<OnPreviewItemClickSignal>();
    container.Bind<sq::StoredSettings>().FromInstance(store);
    container.Bind<sq::AssetDatabase>().FromInstance(*db);
    container.Bind<AdvertisementController>().FromInstance(*pacer);
    // The condition limits this template to the unpacker's factory; another type asking the
    // container for a template is not given it.
    container.Bind<sq::Template>().FromInstance(*unpacker).WhenInjectedInto<NewItemUnpacker::Factory>();
    container.Bind<NewItemUnpacker::Factory>().AsSingle();
    bus = container.Resolve<sq::di::SignalBus>();
    factory = container.Resolve<NewItemUnpacker::Factory>();
    ASSERT_TRUE(bus && factory);
    bus->Subscribe<OnPreviewItemClickSignal>([this](const OnPreviewItemClickSignal& s) {
      signals.push_back(s.ItemSettings());
      // Read inside the handler, because only there does the value tell whether the unlock was
      // written before the signal went out. After the tap both have happened and the order is
      // lost.
      storedAtSignal = store.GetInt("Bear unlocked");
    });
  }
  void TearDown() override { fs::remove_all(root); }

  // The unpacker asks for its ad; the player closes it.
  void Reveal_(NewItemUnpacker& u) {
    // ShowNewItem alone yields no preview. The preview is made when the ad closes, so both calls
    // are needed, in this order.
    u.ShowNewItem();
    ads.CloseInterstitial();
  }
  static void Tap(NewItemUnpacker& u) {
    // A failed ASSERT returns from Tap only, so the calling test goes on to its own checks.
    ASSERT_NE(u.PreviewView(), nullptr);
    u.PreviewView()->raycastEventHandler->onMouseDown.Raise();
  }
  std::size_t Count(const std::string& name) const {
    std::size_t n = 0;
    // Looks at the scene's root objects only. A child, such as a preview still under its unpacker,
    // is not counted.
    for (sq::SceneObject* o : scene.Roots()) n += o->Name() == name;
    return n;
  }

  // The declaration order matters: the scene comes from the world, the loading view and the
  // processor are created in that scene, and the pacer is built over the objects above it.
  // Destruction runs the other way, so the pacer and the container go before the store, the ads
  // and the world they were given.
  fs::path root;
  std::unique_ptr<sq::AssetDatabase> db;
  std::shared_ptr<GameItemSettings> bear, ghost;
  std::shared_ptr<sq::Template> unpacker;
  sq::World world;
  sq::Scene& scene = world.CurrentScene();
  UI::LoadingView& loading = scene.CreateObject("LoadingView").AddComponent<UI::LoadingView>();
  AsyncProcessor& processor = scene.CreateObject("AsyncProcessor").AddComponent<AsyncProcessor>();
  sq::ads::ScriptedAdvertisements ads;
  sq::MemoryStoredSettings store;
  AdvertisementSettings adSettings;
  std::unique_ptr<GdprController> gdpr;
  std::unique_ptr<AdvertisementController> pacer;
  sq::di::Container container{&scene};
  sq::di::SignalBus* bus = nullptr;
  NewItemUnpacker::Factory* factory = nullptr;
  std::vector<GameItemSettings*> signals;
  // Starts at -1 so that a signal that never came differs from one that found no stored unlock,
  // which would read 0.
  int storedAtSignal = -1;
};

// Follows one reveal through create, ad, preview and tap, and checks each stage before starting
// the next, so a stage that runs too early is seen where it happens.
TEST_F(Reveal, TheFirstTapStoresTheUnlockThenFiresOneSignalAndLaterTapsDoNothing) {
  NewItemUnpacker* u = factory->Create(*bear);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->ItemSettings(), bear.get());
  EXPECT_EQ(u->PreviewView(), nullptr);
  u->ShowNewItem();
  EXPECT_EQ(ads.CountCalls("ShowInterstitial"), 1);
  EXPECT_EQ(u->PreviewView(), nullptr) << "the preview waits for the ad";
  ASSERT_TRUE(ads.CloseInterstitial());
  ASSERT_NE(u->PreviewView(), nullptr);
  EXPECT_EQ(u->PreviewView()->Object().Parent(), &u->Object());
  u->ShowNewItem();
  EXPECT_EQ(ads.CountCalls("ShowInterstitial"), 1) << "shown once: no second ad";

  Tap(*u);
  EXPECT_EQ(storedAtSignal, 1) << "stored before the signal";
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(signals[0], bear.get());
  EXPECT_TRUE(bear->IsUnlocked(store));
  // The preview still exists and its handler is raised a second time, yet the count stays at 1, so
  // listeners hear of each unlock once.
  Tap(*u);
  EXPECT_EQ(signals.size(), 1u) << "one signal per preview";
}

TEST_F(Reveal, AToyWithoutPreviewLogsItsAssetNameAndShowsNothing) {
  NewItemUnpacker* u = factory->Create(*ghost);
  ASSERT_NE(u, nullptr);
  sq::ScopedLogCapture log;
  Reveal_(*u);
  EXPECT_EQ(u->PreviewView(), nullptr);
  bool logged = false;
  // The log names the toy by its file, ghost, while the store key below is built from its
  // itemName, Ghost. Other lines may be logged too, so one match is enough.
  for (const sq::LogLine& line : log.Lines()) logged |= line.message == "ghost preveiwPrefab is null";
  EXPECT_TRUE(logged);
  EXPECT_FALSE(store.HasKey("Ghost unlocked"));
}

TEST_F(Reveal, AnAdThatClosesAfterTheUnpackerWasDestroyedShowsNothing) {
  NewItemUnpacker* u = factory->Create(*bear);
  ASSERT_NE(u, nullptr);
  u->ShowNewItem();
  u->Destroy();
  // The step lets the destruction take effect while the ad is still open. From here on u points to
  // a destroyed component and must not be used.
  world.Step(0.1);
  EXPECT_EQ(Count("Unpacker"), 0u);
  // True means the ad was still open and has now been closed, so the close arrives with no
  // unpacker left to hold a preview.
  EXPECT_TRUE(ads.CloseInterstitial());
  EXPECT_EQ(Count("Bear Preview"), 0u);
}

// The spawner over the new-toy screen: showing draws and creates, restart replaces, hiding
// removes the unpacker with its preview; all-unlocked still draws.
TEST_F(Reveal, TheSpawnerFollowsTheNewToyScreen) {
  auto& view = scene.CreateObject("NewItemView").AddComponent<UI::NewItemView>();
  view.Hide();
  bear->SetUnlocked(store, true);
  // A catalogue of one toy makes the draw certain whatever numbers the spawner uses.
  GameItemList items{{"items/bear.json", bear}};
  NewItemUnpackerSpawner spawner(view, items, *factory);
  // The screen was hidden before the spawner was built, so nothing is drawn until Show raises its
  // event.
  EXPECT_EQ(spawner.Item(), nullptr);
  view.Show();
  NewItemUnpacker* first = spawner.Item();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->ItemSettings(), bear.get()) << "an unlocked toy is drawn too";
  Reveal_(*first);
  view.onRestartBtnClick.Raise();
  NewItemUnpacker* second = spawner.Item();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  // Objects are counted after a step, once the replaced unpacker has left the scene. Without the
  // step the old one could still be counted beside the new one.
  world.Step(0.1);
  EXPECT_EQ(Count("Unpacker"), 1u);
  EXPECT_EQ(Count("Bear Preview"), 0u) << "the first unpacker's preview went with it";
  Reveal_(*second);
  view.Hide();
  EXPECT_EQ(spawner.Item(), nullptr);
  world.Step(0.1);
  EXPECT_EQ(Count("Unpacker"), 0u);
}

TEST_F(Reveal, ThePlayAreaHoldsAFreshCopyOfTheSelectedToyWhileTheGameScreenIsShown) {
  auto& view = scene.CreateObject("GameView").AddComponent<UI::GameView>();
  view.Hide();
  GameItemList items{{"items/ghost.json", ghost}, {"items/bear.json", bear}};
  ItemsManager manager(items, store);
  // A fresh store names no selected toy, which gives the first Show below its empty case.
  ASSERT_EQ(manager.SelectedItem(), nullptr);
  GameItemSpawner spawner(view, manager, *db, container);
  {
    sq::ScopedLogCapture quiet;
    view.Show();  // nothing selected: no toy, no crash
  }
  EXPECT_EQ(spawner.GameItem(), nullptr);
  view.Hide();
  manager.SelectItem(bear.get());
  view.Show();
  sq::SceneObject* first = spawner.GameItem();
  ASSERT_NE(first, nullptr);
  view.Hide();
  view.Show();
  // Hide and Show follow each other within one frame, so the old copy and the new one may both be
  // in the scene until this step. Afterwards only the new one is left.
  world.Step(0.1);
  EXPECT_NE(spawner.GameItem(), nullptr);
  EXPECT_EQ(Count("Bear Toy"), 1u) << "one toy, a fresh copy";
  view.Hide();
  world.Step(0.1);
  EXPECT_EQ(Count("Bear Toy"), 0u);
  EXPECT_EQ(spawner.GameItem(), nullptr);
  // Ghost has no game template, so a selected toy can still leave the play area empty.
  manager.SelectItem(ghost.get());
  {
    sq::ScopedLogCapture quiet;
    view.Show();  // a toy whose template yields nothing: the screen still shows
  }
  EXPECT_EQ(spawner.GameItem(), nullptr);
}

TEST(SqueezerMusicController, PlaysOnTheNewToyScreenAndInTheGalleryOnly) {
  sq::World world;
  sq::Scene& scene = world.CurrentScene();
  sq::Audio audio(world, std::make_unique<sq::NullAudioDevice>());
  auto& newItem = scene.CreateObject("NewItemView").AddComponent<UI::NewItemView>();
  auto& gallery = scene.CreateObject("GalleryView").AddComponent<UI::GalleryView>();
  // Both screens are hidden before the controller is wired, so the first step starts from silence.
  newItem.Hide();
  gallery.Hide();
  sq::AudioSourceSettings s;
  s.clip = sq::MakeAudioClip("music", std::vector<float>(48000, 0.1f), 1, 48000).clip;
  // Looping keeps the clip from ending on its own, so the source stops only when the controller
  // stops it.
  s.loop = true;
  sq::SceneObject& player = scene.CreateObject("Music Player");
  auto& source = player.AddComponent<sq::AudioSource>(s);
  auto& music = player.AddComponent<SqueezerMusicController>();
  // The source is assigned before Construct, so the controller has it by the time it is given the
  // screens.
  music.audioSource = &source;
  music.Construct(newItem, gallery);
  struct Step {
    const char* what;
    std::function<void()> change;
    bool playing;
  };
  // The steps build on each other: each starts from the screen state the one before left. The
  // world is not stepped between them, so the music has to follow the screen's event at once.
  const Step steps[] = {
      {"home", [] {}, false},
      {"new-toy screen", [&] { newItem.Show(); }, true},
      {"new-toy screen hidden", [&] { newItem.Hide(); }, false},
      {"gallery", [&] { gallery.Show(); }, true},
      {"gallery hidden for the game screen", [&] { gallery.Hide(); }, false},
      {"new-toy screen again", [&] { newItem.Show(); }, true},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(source.IsPlaying(), step.playing) << step.what;
  }
}

// The unlock is committed at the tap: a process killed right after it leaves the toy unlocked
// for the next start.
TEST(RevealUnlock, SurvivesAProcessKilledRightAfterTheTap) {
  const fs::path folder = TestFolder("squish-reveal-kill");
  fs::create_directories(folder);
  const fs::path file = folder / "settings.db";
  // The child needs a process of its own, because SIGKILL cannot be caught and leaves no chance
  // for destructors or a late flush. Only what SetUnlocked had already committed can be found
  // afterwards.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = sq::SqliteStoredSettings::Open(file);
    // The child leaves through _exit, so it never runs the test framework's code or the parent's
    // exit handlers. Code 3 means the store did not open and 4 that the kill did not end the
    // process; the parent prints the status when it sees either.
    if (!store) _exit(3);
    GameItemSettings("Bear", false).SetUnlocked(*store, true);
    kill(getpid(), SIGKILL);
    _exit(4);
  }
  int status = 0;
  // Waiting for the child makes sure it has let go of the database before the parent opens the
  // same file.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  auto reopened = sq::SqliteStoredSettings::Open(file);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(GameItemSettings("Bear", false).IsUnlocked(*reopened));
  // Closes the database before its folder is deleted.
  reopened.reset();
  fs::remove_all(folder);
}

}  // namespace
