// squish simulate SCENARIO.json [-o OUT.json] [--threads N] [--schedule ring|literal]
// Runs one soft toy's deformer headless from a scripted finger list and writes what it ended
// with. Bad input: one line on standard error, no output, exit status 2.

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "app/commands/commands.h"
#include "softbody/simulate.h"

void RegisterSimulateCommand(CLI::App& app) {
  struct Args {
    std::string scenario;
    std::string out;
    int threads = 0;
    Squeezer::Schedule schedule = Squeezer::Schedule::Ring;
  };
  auto args = std::make_shared<Args>();
  CLI::App* cmd =
      app.add_subcommand("simulate", "Run one soft toy's deformer from a scenario file");
  cmd->add_option("scenario", args->scenario, "Scenario JSON file")->required();
  cmd->add_option("-o,--output", args->out, "Write the result here instead of standard output");
  cmd->add_option("--threads", args->threads, "Worker threads for the job passes (0: one per core)")
      ->check(CLI::Range(0, 1024));
  const std::map<std::string, Squeezer::Schedule> schedules{
      {"ring", Squeezer::Schedule::Ring}, {"literal", Squeezer::Schedule::Literal}};
  cmd->add_option("--schedule", args->schedule, "Which records a relaxation pass visits")
      ->transform(CLI::CheckedTransformer(schedules, CLI::ignore_case));
  cmd->callback([args] {
    const int status = Squeezer::RunSimulate(args->scenario, args->out,
                                             {args->threads, args->schedule}, std::cout, std::cerr);
    std::cout.flush();
    std::exit(status);
  });
}
