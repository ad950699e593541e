#pragma once
// BuildPipelineSettings: what the authoring tool's build step scans for marked references
// (core/build_markers.h). Read by no game code.

#include <string>
#include <vector>

#include "core/create_menu.h"
#include "engine/assets/settings_asset.h"

namespace Main::Scripts::BuildPipeline {

class BuildPipelineSettings final : public sq::SettingsAsset {
 public:
  static constexpr Ostvale::GameCore::CreateMenuEntry createMenu{"BuildPipeline/Settings",
                                                                  "BuildPipelineSettings"};

  // Scan every asset of the project rather than the listed ones.
  bool scanAllAssetsInProject = false;
  // Paths, under the assets folder, of the assets to scan (of any kind).
  std::vector<std::string> ObjectToScan;

  // "ScanAllAssetsInProject: {0}. Objects to scan {1} ": the flag and the number of listed
  // assets.
  std::string ToString() const;
};

}  // namespace Main::Scripts::BuildPipeline
