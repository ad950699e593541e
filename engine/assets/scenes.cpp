#include "engine/assets/detail/builtin_loaders.h"

namespace sq::detail {

void RegisterSceneLoaders(
    std::unordered_map<std::type_index,
                       std::function<std::shared_ptr<void>(const AssetLoadRequest&)>>&) {}

}  // namespace sq::detail
