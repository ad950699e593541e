#pragma once
// The validation pass over a whole assets folder: loads every JSON file that this module reads
// (templates, scenes, scene lists, settings assets), each with its references, exactly as the
// game would, and collects one error line per bad file. Other JSON files (session scripts,
// scenarios) are only checked to be well-formed JSON. Needs every component and settings type
// that the files name to be registered: run it after the game's type list (RegisterGameTypes).

#include <filesystem>
#include <string>
#include <vector>

namespace sq {

struct AssetReport {
  int templates = 0;
  int scenes = 0;
  int sceneLists = 0;
  int settings = 0;
  int otherJson = 0;                // well-formed JSON of other formats, not loaded
  std::vector<std::string> errors;  // one line each, in path order
  bool Ok() const { return errors.empty(); }
};

AssetReport ValidateAssets(const std::filesystem::path& root);

}  // namespace sq
