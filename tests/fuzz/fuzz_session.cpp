// A session script (`squish run`), parsed.
#include "engine/app/session.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sq::fuzz::QuietLog();
  sq::ParseSessionScript(std::string(sq::fuzz::AsText(data, size)), "input.json");
  return 0;
}
