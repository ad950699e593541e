#pragma once
// DynamicPrefab<T>: a reference to a template, stored inside assets, that yields the template
// either by loading it by path from the assets folder or from a direct reference. T is the
// kind it yields: sq::SceneObject for a plain template, or a component type, in which case the
// template's root must carry a T (or a type registered as deriving from it).
//
// GetPrefab() writes its steps to the information log on every call and never copies the
// template; copying is the caller's job. Main thread only.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>

#include "core/build_markers.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/registry.h"
#include "engine/scene/scene.h"

namespace Ostvale::GameCore {

namespace detail {
// The template at `path` in `resources`, or null (logged) when there is none or, for a
// component `kind`, when its root does not carry one.
std::shared_ptr<sq::Template> LoadPrefab(sq::AssetDatabase& resources, const std::string& path,
                                         std::type_index kind);
// How `kind` is named in the log: its registered name, "SceneObject" for plain templates.
std::string KindName(std::type_index kind);
void LogPrefabFields(const std::string& prefabID, bool isDynamic, const std::string& prefabPath,
                     const sq::Template* buildPrefab);
void LogBuildPrefab(std::type_index kind, const sq::Template& buildPrefab);
void LogNoPrefab();
}  // namespace detail

template <typename T = sq::SceneObject>
class DynamicPrefab {
 public:
  // Identifier of the template; only written to the log.
  std::string prefabID;
  // Only written to the log.
  bool isDynamic = true;
  // Not read by the game.
  bool isMoveInBuild = true;
  // Path of the template under the assets folder; when set, the template is loaded from there.
  std::string prefabPath;
  // Direct reference, used when no path is set.
  sq::AssetRef<sq::Template> buildPrefab;

  // The template, or null:
  //   1. logs " prefabID: {0}, isDynamic : {1}  prefabPath : {2},  buildPrefab : {3}";
  //   2. with a path: logs "DP Load from resource <path>" and returns what is there (null when
  //      it is not a template of the kind T); the direct reference is not consulted;
  //   3. else with a direct reference: logs "DP Build prefab. Type: {0}, Name: {1}" and
  //      returns it;
  //   4. else logs "DP return null" and returns null.
  std::shared_ptr<sq::Template> GetPrefab(sq::AssetDatabase& resources) const {
    static_assert(std::is_same_v<T, sq::SceneObject> || std::is_base_of_v<sq::Component, T>,
                  "a DynamicPrefab yields a plain template or a component type");
    detail::LogPrefabFields(prefabID, isDynamic, prefabPath, buildPrefab.Get());
    if (!prefabPath.empty()) return detail::LoadPrefab(resources, prefabPath, Kind());
    if (buildPrefab) {
      detail::LogBuildPrefab(Kind(), *buildPrefab);
      return buildPrefab.Shared();
    }
    detail::LogNoPrefab();
    return nullptr;
  }
  std::shared_ptr<sq::Template> Prefab(sq::AssetDatabase& resources) const {
    return GetPrefab(resources);
  }

  // The build step runs "PrepareBuild" on every DynamicPrefab before a build and "PostBuild"
  // after it.
  static std::span<const Main::Scripts::BuildPipeline::IFunctionNameGetter* const> BuildSteps() {
    static const PreBuildAttribute preBuild("PrepareBuild");
    static const Main::Scripts::BuildPipeline::PostBuildAttribute postBuild("PostBuild");
    static const std::array<const Main::Scripts::BuildPipeline::IFunctionNameGetter*, 2> steps{
        &preBuild, &postBuild};
    return steps;
  }

 private:
  static std::type_index Kind() { return std::type_index(typeid(T)); }
};

// Registers DynamicPrefab<T> as the record "DynamicPrefab<kindName>" for asset files.
template <typename T>
void RegisterDynamicPrefab(sq::TypeRegistry& registry, const std::string& kindName) {
  sq::RecordType<DynamicPrefab<T>>(registry, "DynamicPrefab<" + kindName + ">")
      .Field("prefabID", &DynamicPrefab<T>::prefabID)
      .Field("isDynamic", &DynamicPrefab<T>::isDynamic)
      .Field("isMoveInBuild", &DynamicPrefab<T>::isMoveInBuild)
      .Field("prefabPath", &DynamicPrefab<T>::prefabPath)
      .Field("buildPrefab", &DynamicPrefab<T>::buildPrefab);
}

}  // namespace Ostvale::GameCore
