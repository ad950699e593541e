#pragma once
// `squish simulate`: one soft toy's deformer run headless, frame by frame, from a scripted list
// of finger operations (the squeeze scenario format: input, output and bad input). The same
// input gives the same output to the bit, whatever the number of worker threads or the schedule.

#include <iosfwd>
#include <string>

#include "softbody/squeezer_core.h"

namespace Squeezer {

// What one scenario may ask for: an hour of frame time, at most as many frames as an hour at 60
// frames a second, and a file of at most sq::kMaxDataFileBytes.
inline constexpr std::size_t kMaxScenarioFrames = 216000;
inline constexpr double kMaxScenarioSeconds = 3600.0;

struct SimulateOptions {
  int threads = 0;  // worker threads for the job passes; 0 = one per core
  Schedule schedule = Schedule::Ring;
};

struct SimulateResult {
  std::string output;  // the output JSON document, with a final newline
  std::string error;   // "" on success, else one line: "<file>: <where>: <problem>"
  bool Ok() const { return error.empty(); }
};

// Runs a scenario given as text; fileName only names it in errors. Bad input runs nothing.
SimulateResult SimulateScenario(const std::string& text, const std::string& fileName,
                                const SimulateOptions& options = {});

// The command: reads the scenario file, writes the output to outPath (through a temporary file,
// so no partial file is ever left) or to `out` when outPath is empty. Returns the exit status:
// 0 done, 2 bad input (one line on `err`, no output written), 1 the output could not be written.
int RunSimulate(const std::string& scenarioPath, const std::string& outPath,
                const SimulateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace Squeezer
