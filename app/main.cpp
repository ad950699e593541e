// squish: the game and its tools.
//   squish play [--variant soft|gadget] [--data-dir DIR] [--size WxH]
//   squish simulate SCENARIO.json [-o OUT.json]
//   squish bake MESH [-o CACHE]
//   squish run SCRIPT [--headless] [--screenshots DIR]

#include <CLI/CLI.hpp>

#include "app/commands/commands.h"
#include "app/game_types.h"
#include "engine/assets/type_info.h"

int main(int argc, char** argv) {
  RegisterGameTypes(sq::TypeRegistry::Global());
  CLI::App app{"Squish: squeeze soft toys, press gadget toys"};
  app.require_subcommand(1);
  RegisterPlayCommand(app);
  RegisterSimulateCommand(app);
  RegisterBakeCommand(app);
  RegisterRunCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  return 0;
}
