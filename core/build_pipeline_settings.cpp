/*
 * Formats the settings as one line of text, in which fmt spells the flag true or false.
 */
#include "core/build_pipeline_settings.h"

#include <fmt/format.h>

namespace Main::Scripts::BuildPipeline {

std::string BuildPipelineSettings::ToString() const {
  return fmt::format("ScanAllAssetsInProject: {0}. Objects to scan {1} ", scanAllAssetsInProject,
                     ObjectToScan.size());
}

}  // namespace Main::Scripts::BuildPipeline
