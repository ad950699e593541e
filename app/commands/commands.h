#pragma once
// The subcommands of `squish`. Each registers itself on the command line and runs when chosen.

namespace CLI {
class App;
}

void RegisterPlayCommand(CLI::App& app);
void RegisterSimulateCommand(CLI::App& app);
void RegisterBakeCommand(CLI::App& app);
void RegisterRunCommand(CLI::App& app);
void RegisterToyCommand(CLI::App& app);
