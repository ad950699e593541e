#pragma once
// Loaders built into the asset database, defined beside the types they load.

#include <memory>

#include "engine/assets/asset_database.h"

namespace sq {
class JsonTemplate;
namespace detail {
std::shared_ptr<JsonTemplate> LoadJsonTemplate(const AssetLoadRequest& request);
void RegisterSceneLoaders(
    std::unordered_map<std::type_index,
                       std::function<std::shared_ptr<void>(const AssetLoadRequest&)>>& loaders);
}  // namespace detail
}  // namespace sq
