// A JSON template under an assets root that holds the shipped assets, loaded with every
// reference it makes, as a template and as a scene.
#include "engine/assets/asset_database.h"
#include "engine/assets/scenes.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sq::fuzz::QuietLog();
  const auto root = sq::fuzz::AssetsRootWith("input.json", sq::fuzz::AsText(data, size));
  sq::AssetDatabase(root).Load<sq::Template>("input.json");
  sq::AssetDatabase(root).Load<sq::SceneAsset>("input.json");
  return 0;
}
