/*
 * Ties C++ members to the key names used in asset files. The strings are part of the file format:
 * renaming a member is harmless, but renaming its string cuts off existing files.
 */
#include "core/core_types.h"

#include "core/build_pipeline_settings.h"
#include "core/dynamic_prefab.h"
#include "engine/assets/registry.h"

namespace Ostvale::GameCore {

void RegisterCoreTypes(sq::TypeRegistry& registry) {
  using Main::Scripts::BuildPipeline::BuildPipelineSettings;
  sq::SettingsType<BuildPipelineSettings>(registry, "BuildPipelineSettings")
      .Field("scanAllAssetsInProject", &BuildPipelineSettings::scanAllAssetsInProject)
      .Field("ObjectToScan", &BuildPipelineSettings::ObjectToScan);
  RegisterDynamicPrefab<sq::SceneObject>(registry, "SceneObject");
}

}  // namespace Ostvale::GameCore
