// A squeeze scenario run headless on one thread.
#include "softbody/simulate.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sq::fuzz::QuietLog();
  Squeezer::SimulateOptions options;
  options.threads = 1;
  Squeezer::SimulateScenario(std::string(sq::fuzz::AsText(data, size)), "input.json", options);
  return 0;
}
