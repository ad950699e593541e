// Placeholders for subcommands not built into this binary: each says so and exits with 2.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>

#include "app/commands/commands.h"

namespace {

// Every caller below sits behind an #ifdef, so a build with all commands present has none; the
// attribute silences the unused-function warning. The callback keeps the name as a bare pointer,
// so pass a string literal.
[[maybe_unused]] void RegisterMissing(CLI::App& app, const char* name) {
  CLI::App* cmd = app.add_subcommand(name, "(not available in this build)");
  // Accepts the real command's arguments, so that "bake toy.obj" reaches the callback's message
  // instead of failing in the parser.
  cmd->allow_extras();
  cmd->callback([name] {
    std::fprintf(stderr, "squish %s: not available in this build\n", name);
    std::exit(2);
  });
}

}  // namespace

#ifdef SQUISH_MISSING_play
void RegisterPlayCommand(CLI::App& app) { RegisterMissing(app, "play"); }
#endif
#ifdef SQUISH_MISSING_simulate
void RegisterSimulateCommand(CLI::App& app) { RegisterMissing(app, "simulate"); }
#endif
#ifdef SQUISH_MISSING_bake
void RegisterBakeCommand(CLI::App& app) { RegisterMissing(app, "bake"); }
#endif
#ifdef SQUISH_MISSING_run
void RegisterRunCommand(CLI::App& app) { RegisterMissing(app, "run"); }
#endif
#ifdef SQUISH_MISSING_toy
void RegisterToyCommand(CLI::App& app) { RegisterMissing(app, "toy"); }
#endif
