/*
 * Holds the parts of DynamicPrefab that need no template parameter; the header passes its T as a
 * type_index. GetPrefab calls LogPrefabFields first, then exactly one of LoadPrefab,
 * LogBuildPrefab and LogNoPrefab.
 */
#include "core/dynamic_prefab.h"

#include "engine/assets/json_template.h"
#include "engine/log/log.h"

namespace Ostvale::GameCore::detail {

std::string KindName(std::type_index kind) {
  // Plain templates are named before the registry is asked, so their name doesn't depend on any
  // registration. An unregistered kind falls back to a readable form of its C++ name.
  if (kind == std::type_index(typeid(sq::SceneObject))) return "SceneObject";
  const sq::TypeInfo* info = sq::TypeRegistry::Global().Find(kind);
  return info ? info->Name() : sq::ReadableTypeName(kind);
}

std::shared_ptr<sq::Template> LoadPrefab(sq::AssetDatabase& resources, const std::string& path,
                                         std::type_index kind) {
  sq::Log::Info("DP Load from resource {0}", path);
  std::shared_ptr<sq::Template> prefab = resources.Get<sq::Template>(path);
  // A plain template has no component to look for, so it skips the root check, as does a failed
  // load.
  if (!prefab || kind == std::type_index(typeid(sq::SceneObject))) return prefab;
  // Templates made in code can't be looked into before they are built; they are taken on trust.
  const auto* described = dynamic_cast<const sq::JsonTemplate*>(prefab.get());
  if (described && !described->RootCarries(kind)) {
    sq::Log::Warning("The template '{0}' has no {1} on its root", path, KindName(kind));
    return nullptr;
  }
  return prefab;
}

void LogPrefabFields(const std::string& prefabID, bool isDynamic, const std::string& prefabPath,
                     const sq::Template* buildPrefab) {
  sq::Log::Info(" prefabID: {0}, isDynamic : {1}  prefabPath : {2},  buildPrefab : {3}", prefabID,
                isDynamic, prefabPath, buildPrefab ? buildPrefab->Name() : "null");
}

void LogBuildPrefab(std::type_index kind, const sq::Template& buildPrefab) {
  sq::Log::Info("DP Build prefab. Type: {0}, Name: {1}", KindName(kind), buildPrefab.Name());
}

void LogNoPrefab() { sq::Log::Info("DP return null"); }

}  // namespace Ostvale::GameCore::detail
