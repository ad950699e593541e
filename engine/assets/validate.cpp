/*
 * Lists the JSON files under the root, sorts them, then parses each one to tell its format from
 * its top-level keys and loads it accordingly through one shared AssetDatabase. Counters rise
 * before the load, so files that fail to load are still counted, while those that cannot be read
 * as JSON only add an error.
 */
#include "engine/assets/validate.h"

#include <algorithm>

#include "engine/assets/asset_database.h"
#include "engine/assets/json_template.h"
#include "engine/assets/scenes.h"

namespace sq {

namespace fs = std::filesystem;

AssetReport ValidateAssets(const fs::path& root) {
  AssetReport report;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    report.errors.push_back(root.generic_string() + ": no such assets folder");
    return report;
  }
  std::vector<std::string> paths;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json")
      paths.push_back(it->path().lexically_relative(root).generic_string());
  }
  // A failed walk is reported, but the files found before it stopped are still checked.
  if (ec) report.errors.push_back(root.generic_string() + ": " + ec.message());
  std::sort(paths.begin(), paths.end());

  AssetDatabase db(root);
  for (const std::string& path : paths) {
    nlohmann::json j;
    try {
      AssetLoadRequest request{db, path, root / path, db.DisplayName(path)};
      j = request.ReadJson();
    } catch (const AssetError& e) {
      report.errors.push_back(e.what());
      continue;
    }
    std::string error;
    // The first matching key decides: a file with both `object` and `scenes` counts as a template.
    if (j.is_object() && j.contains("object")) {
      ++report.templates;
      error = db.Load<Template>(path).error;
    } else if (j.is_object() && j.contains("objects")) {
      ++report.scenes;
      error = db.Load<SceneAsset>(path).error;
    } else if (j.is_object() && j.contains("scenes")) {
      ++report.sceneLists;
      error = db.Load<SceneList>(path).error;
    } else if (j.is_object() && j.contains("class")) {
      ++report.settings;
      error = db.LoadSettingsObject(path).error;
    } else {
      ++report.otherJson;
    }
    if (!error.empty()) report.errors.push_back(error);
  }
  return report;
}

}  // namespace sq
