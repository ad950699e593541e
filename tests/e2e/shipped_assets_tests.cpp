// The shipped assets against the game's type list: every type name the files use is in the
// list, and every file loads with nothing registered but the list (this binary's main calls
// RegisterGameTypes and nothing else registers a type).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "app/game_types.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/type_info.h"
#include "engine/assets/validate.h"
#include "engine/log/log.h"
#include "packages/ads/house_advertisements.h"
#include "shell/settings/items_collection.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAssets = fs::path(SQUISH_SOURCE_DIR) / "assets";

struct Use {
  std::string file;
  std::string name;
  sq::TypeKind kind;
  auto operator<=>(const Use&) const = default;
};

// The component types of "components" entries and of "component" members (instance overrides,
// wired calls) anywhere in `j`.
void CollectComponentTypes(const nlohmann::json& j, const std::string& file, std::set<Use>& out) {
  if (j.is_object()) {
    if (auto it = j.find("components"); it != j.end() && it->is_array()) {
      for (const nlohmann::json& c : *it)
        if (c.is_object() && c.contains("type") && c["type"].is_string())
          out.insert({file, c["type"].get<std::string>(), sq::TypeKind::Component});
    }
    if (auto it = j.find("component"); it != j.end() && it->is_string())
      out.insert({file, it->get<std::string>(), sq::TypeKind::Component});
  }
  if (j.is_structured())
    for (const nlohmann::json& v : j) CollectComponentTypes(v, file, out);
}

// Every type name the JSON files under `root` use: component types, and settings classes (the
// "class" of a file).
std::set<Use> TypeNamesUsed(const fs::path& root) {
  std::set<Use> uses;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    const std::string file = entry.path().lexically_relative(root).generic_string();
    std::ifstream in(entry.path());
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
      ADD_FAILURE() << file << ": not well-formed JSON";
      continue;
    }
    if (j.is_object() && j.contains("class") && j["class"].is_string())
      uses.insert({file, j["class"].get<std::string>(), sq::TypeKind::Settings});
    CollectComponentTypes(j, file, uses);
  }
  return uses;
}

TEST(TypeList, RegistersEveryTypeTheShippedAssetsName) {
  sq::TypeRegistry registry;
  {
    sq::ScopedLogCapture capture;
    RegisterGameTypes(registry);
    for (const sq::LogLine& line : capture.Lines()) ADD_FAILURE() << line.message;
  }
  const std::set<Use> uses = TypeNamesUsed(kAssets);
  ASSERT_FALSE(uses.empty());
  for (const Use& use : uses) {
    const sq::TypeInfo* type = registry.Find(use.name);
    const char* what = use.kind == sq::TypeKind::Settings ? "settings class" : "component type";
    EXPECT_TRUE(type && type->Kind() == use.kind)
        << "assets/" << use.file << ": the " << what << " '" << use.name
        << "' is not in the type list (app/game_types.cpp)";
  }
}

// Every template, scene, scene list and settings asset the game ships loads cleanly with the
// types of the list.
TEST(ShippedAssets, AllLoad) {
  const sq::AssetReport report = sq::ValidateAssets(kAssets);
  EXPECT_GT(report.templates, 0);
  for (const std::string& e : report.errors) ADD_FAILURE() << e;
}

// The house ads advertise the game's own toys: each names a toy of one of the two catalogues and
// shows that toy's gallery icon, and both kinds of ad are there to choose from.
TEST(ShippedAssets, HouseAdsShowTheCataloguesToysWithTheirIcons) {
  using Main::Scripts::Settings::ItemsCollection;
  sq::AssetDatabase db(kAssets.string());
  std::map<std::string, const sq::Texture*> icons;  // toy name -> its gallery icon
  for (const char* path :
       {"settings/soft/ItemsCollection.json", "settings/gadget/ItemsCollection.json"}) {
    const auto collection = db.Get<ItemsCollection>(path);
    ASSERT_TRUE(collection) << path;
    for (const auto& item : collection->ItemsSettings())
      if (item) icons[item->ItemName()] = item->Icon().get();
  }
  const auto ads = db.Get<sq::ads::HouseAdSettings>("settings/house_ads.json");
  ASSERT_TRUE(ads);
  std::set<bool> kinds;
  for (const sq::ads::HouseAd& ad : ads->ads) {
    const auto toy = icons.find(ad.name);
    ASSERT_NE(toy, icons.end()) << ad.name << " is no toy of the game";
    EXPECT_TRUE(ad.icon) << ad.name;
    EXPECT_EQ(ad.icon.Get(), toy->second) << ad.name << " shows another picture than its tile";
    EXPECT_FALSE(ad.headline.empty()) << ad.name;
    kinds.insert(ad.personalised);
  }
  EXPECT_EQ(kinds, (std::set<bool>{false, true}));
}

}  // namespace
