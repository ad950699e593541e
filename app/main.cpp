// squish: the game and its tools.
//   squish play [--variant soft|gadget] [--data-dir DIR] [--size WxH]
//   squish simulate SCENARIO.json [-o OUT.json]
//   squish bake MESH [-o CACHE]
//   squish run SCRIPT [--headless] [--screenshots DIR] [--assets DIR]
//   squish toy add MODEL [--name NAME] [--assets DIR] | toy list | toy remove NAME

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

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
  RegisterToyCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  } catch (const std::exception& e) {
    // Bad input is refused where it is read (exit status 2); this is the last guard against a
    // failure nobody foresaw, so that it ends with one line and never with an abort.
    std::fprintf(stderr, "squish: unexpected failure: %s\n", e.what());
    return 1;
  } catch (...) {
    std::fprintf(stderr, "squish: unexpected failure\n");
    return 1;
  }
  return 0;
}
