/*
 * Checks the toy catalogue from stored unlock flags up to loading from files. The first tests pin
 * the unlock key and its values, the next ones how ItemsManager picks and changes its selection
 * from a list and a store, and the last one reads a collection from a temporary folder. Each case
 * uses a fresh in-memory store, so no unlock leaks from one to the next.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/storage/stored_settings.h"
#include "shell/items/items_manager.h"
#include "shell/settings/game_item_settings.h"
#include "shell/settings/items_collection.h"

namespace {

namespace fs = std::filesystem;
using Main::Scripts::ItemsManager;
using Main::Scripts::Settings::GameItemList;
using Main::Scripts::Settings::GameItemSettings;
using Main::Scripts::Settings::ItemsCollection;

// Wraps a toy made in code in an asset reference, so the manager tests need no files.
sq::AssetRef<GameItemSettings> Toy(std::string name, bool unlockedInBuild = false) {
  return {"", std::make_shared<GameItemSettings>(std::move(name), unlockedInBuild)};
}

TEST(GameItemSettings, IsUnlockedReadsTheNameAndSuffixKeyAfreshOnEveryCall) {
  struct Case {
    const char* what;
    std::string name;
    bool unlockedInBuild;
    // The key and value written before the check; nullopt leaves the store empty, which keeps "no
    // entry" apart from a stored 0.
    std::optional<std::pair<std::string, int>> stored;
    bool unlocked;
  };
  // The values 2 and -1 guard against a test for "nonzero" or "positive", and the near-miss keys
  // against a changed suffix. Players' saved unlocks depend on both.
  const Case cases[] = {
      {"1 under the toy's key", "Bear", false, {{"Bear unlocked", 1}}, true},
      {"2 stays locked", "Bear", false, {{"Bear unlocked", 2}}, false},
      {"-1 stays locked", "Bear", false, {{"Bear unlocked", -1}}, false},
      {"no entry", "Bear", false, std::nullopt, false},
      {"the name alone is not the key", "Bear", false, {{"Bear", 1}}, false},
      {"the suffix needs its space", "Bear", false, {{"Bearunlocked", 1}}, false},
      {"another toy's key", "Bear", false, {{"Bunny unlocked", 1}}, false},
      {"unlocked in the build, stored 0", "Bear", true, {{"Bear unlocked", 0}}, true},
      {"unlocked in the build, nothing stored", "Bear", true, std::nullopt, true},
      {"an empty name's key", "", false, {{" unlocked", 1}}, true},
  };
  for (const Case& c : cases) {
    sq::MemoryStoredSettings store;
    if (c.stored) store.SetInt(c.stored->first, c.stored->second);
    const GameItemSettings toy(c.name, c.unlockedInBuild);
    EXPECT_EQ(toy.IsUnlocked(store), c.unlocked) << c.what;
  }
}

TEST(GameItemSettings, SetUnlockedWritesOneOrZeroSeenAtTheNextCall) {
  sq::MemoryStoredSettings store;
  const GameItemSettings bear("Bear", false);
  const GameItemSettings twin("Bear", false);
  bear.SetUnlocked(store, true);
  EXPECT_EQ(store.GetInt("Bear unlocked"), 1);
  EXPECT_TRUE(bear.IsUnlocked(store));
  EXPECT_TRUE(twin.IsUnlocked(store)) << "two toys of one name share one key";
  bear.SetUnlocked(store, false);
  // Locking again must leave the entry in place with 0, not erase it; the value check alone might
  // not tell the two apart.
  EXPECT_TRUE(store.HasKey("Bear unlocked"));
  EXPECT_EQ(store.GetInt("Bear unlocked"), 0);
  EXPECT_FALSE(bear.IsUnlocked(store));
}

TEST(ItemsManager, SelectsTheFirstUnlockedToyPassingOverEmptyEntries) {
  struct Case {
    const char* what;
    GameItemList items;
    std::vector<std::string> storedUnlocked;
    const char* selected;  // nullptr: nothing
  };
  // In "the first of several" both B and C are unlocked, one by the store and one in the build,
  // and B wins by its place in the list: neither source of unlocking takes precedence.
  const Case cases[] = {
      {"only the third unlocked", {Toy("A"), Toy("B"), Toy("C"), Toy("D")}, {"C"}, "C"},
      {"none unlocked", {Toy("A"), Toy("B")}, {}, nullptr},
      {"the first of several", {Toy("A"), Toy("B"), Toy("C", true)}, {"B"}, "B"},
      {"unlocked in the build", {Toy("A"), Toy("B", true)}, {}, "B"},
      {"empty entries first", {{}, Toy("A"), {}, Toy("B")}, {"B"}, "B"},
      {"only empty entries", {{}, {}}, {}, nullptr},
      {"an empty catalogue", {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    sq::MemoryStoredSettings store;
    for (const std::string& name : c.storedUnlocked) store.SetInt(name + " unlocked", 1);
    // The table is const, so the manager gets a copy of the list, declared before it and thus
    // outliving it.
    GameItemList items = c.items;
    const ItemsManager manager(items, store);
    if (!c.selected) {
      EXPECT_EQ(manager.SelectedItem(), nullptr) << c.what;
      // Ends the case here, since the checks below would dereference a null selection.
      continue;
    }
    ASSERT_NE(manager.SelectedItem(), nullptr) << c.what;
    EXPECT_EQ(manager.SelectedItem()->ItemName(), c.selected) << c.what;
  }
}

TEST(ItemsManager, IsMadeByTheContainerFromTheBoundListAndSelectItemReplacesTheSelection) {
  // The store and the list are bound as existing instances, so they are declared before the
  // container and destroyed after it.
  sq::MemoryStoredSettings store;
  store.SetInt("B unlocked", 1);
  GameItemList items{Toy("A"), Toy("B")};
  sq::di::Container container;
  container.Install([&](sq::di::Container& c) {
    c.Bind<GameItemList>().FromInstance(items);
    c.Bind<sq::StoredSettings>().FromInstance(store);
    c.Bind<ItemsManager>().AsSingle();
  });
  ItemsManager* manager = container.Resolve<ItemsManager>();
  ASSERT_NE(manager, nullptr);
  // Comparing pointers, not names, shows that the manager selects the very toy held by the bound
  // list. A is locked, so B at index 1 is the first choice.
  EXPECT_EQ(manager->SelectedItem(), items[1].Get());
  // A is still locked here: SelectItem takes the toy it is given without asking whether it is
  // unlocked.
  manager->SelectItem(items[0].Get());
  EXPECT_EQ(manager->SelectedItem(), items[0].Get());
}

// The catalogue as the shipped content writes it: a collection file naming toy files.
TEST(ItemsCollection, ReadsItsToysInOrderWithTheirTemplateReferences) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("squish-items-" + std::to_string(getpid()));
  fs::create_directories(root / "items");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the database reads it. The null in the list stands for an empty entry.
  std::ofstream(root / "items/collection.json") << R"({"class": "ItemsCollection",
      "itemsSettings": ["items/bear.json", null, "items/duck.json"]})";
  std::ofstream(root / "items/bear.json") << R"({"class": "GameItemSettings",
      "itemName": "Bear", "isUnlockedInBuild": true, "isUnlockedInEditor": true,
      "preveiwPrefab": {"prefabID": "bear-preview", "prefabPath": "previews/bear"},
      "gamePrefab": {"isDynamic": false, "prefabPath": "toys/bear"}})";
  std::ofstream(root / "items/duck.json") << R"({"class": "GameItemSettings", "itemName": "Duck"})";
  sq::AssetDatabase db(root);
  const auto collection = db.Get<ItemsCollection>("items/collection.json");
  // Removed before the first assertion, so that a failing one leaves no folder behind. The checks
  // below therefore also need the toys to have been loaded along with the collection.
  fs::remove_all(root);
  ASSERT_TRUE(collection);
  const GameItemList& items = collection->ItemsSettings();
  ASSERT_EQ(items.size(), 3u);
  ASSERT_TRUE(items[0] && items[2]);
  // The null keeps its place, so the duck stays at index 2 instead of moving up to 1.
  EXPECT_FALSE(items[1]);
  EXPECT_EQ(items[0]->ItemName(), "Bear");
  EXPECT_EQ(items[2]->ItemName(), "Duck");
  sq::MemoryStoredSettings store;
  EXPECT_TRUE(items[0]->IsUnlocked(store));
  EXPECT_FALSE(items[2]->IsUnlocked(store));
  EXPECT_EQ(items[0]->PreveiwPrefab().prefabID, "bear-preview");
  EXPECT_EQ(items[0]->PreveiwPrefab().prefabPath, "previews/bear");
  // The bear's preview leaves isDynamic out and gets true, while its game template sets false
  // explicitly.
  EXPECT_TRUE(items[0]->PreveiwPrefab().isDynamic);
  EXPECT_FALSE(items[0]->GamePrefab().isDynamic);
  EXPECT_EQ(items[0]->GamePrefab().prefabPath, "toys/bear");
  EXPECT_TRUE(items[2]->GamePrefab().prefabPath.empty());
}

}  // namespace
