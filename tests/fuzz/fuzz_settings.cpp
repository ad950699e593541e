// A settings asset of whatever registered class the file names.
#include "engine/assets/asset_database.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sq::fuzz::QuietLog();
  sq::AssetDatabase db(sq::fuzz::AssetsRootWith("input.json", sq::fuzz::AsText(data, size)));
  db.LoadSettingsObject("input.json");
  return 0;
}
