// squish toy add MODEL [--name NAME] [--assets DIR]
// squish toy list [--assets DIR]
// squish toy remove NAME [--assets DIR]
// A glTF or OBJ model becomes a soft toy of the assets tree (fitted, subdivided where coarse,
// baked, textured, with templates, icons and its catalogue entry), so that `squish play` shows
// it among the toys. Exit status: 0 done, 2 bad input (one line on standard error), 1 a write
// that failed.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/commands.h"
#include "engine/assets/asset_database.h"
#include "toyimport/toy_import.h"

namespace {

struct ToyArgs {
  std::string model;
  std::string name;
  std::string assets;
  std::filesystem::path Assets() const {
    return assets.empty() ? sq::AssetDatabase::FindRoot() : std::filesystem::path(assets);
  }
};

void AddAssetsOption(CLI::App* cmd, ToyArgs& args) {
  cmd->add_option("--assets", args.assets, "The assets tree (default: the game's)");
}

}  // namespace

void RegisterToyCommand(CLI::App& app) {
  auto args = std::make_shared<ToyArgs>();
  CLI::App* toy = app.add_subcommand("toy", "Bring a glTF or OBJ model into the game as a soft toy");
  toy->require_subcommand(1);

  CLI::App* add = toy->add_subcommand("add", "Make a model a soft toy and list it in the catalogue");
  add->add_option("model", args->model, "Model file (.gltf with its buffers, .glb, or .obj)")
      ->required();
  add->add_option("--name", args->name, "The toy's name (default: the model's file name)");
  AddAssetsOption(add, *args);
  add->callback([args] {
    const sq::toys::AddResult r = sq::toys::AddToy(
        {.model = args->model,
         .name = args->name,
         .assets = args->Assets(),
         .progress = [](const std::string& line) { std::printf("  %s\n", line.c_str()); }});
    if (!r.Ok()) {
      std::fprintf(stderr, "squish toy add: %s\n", r.error.c_str());
      std::exit(r.error.find("cannot") != std::string::npos ? 1 : 2);
    }
    std::printf("%s: a toy of %zu vertices (the model was %g units across)\n", r.name.c_str(),
                r.vertices, static_cast<double>(r.originalSize));
    std::exit(0);
  });

  CLI::App* list = toy->add_subcommand("list", "List the toys of the catalogue");
  AddAssetsOption(list, *args);
  list->callback([args] {
    std::vector<std::string> toys;
    if (const std::string e = sq::toys::ReadCatalogue(args->Assets(), toys); !e.empty()) {
      std::fprintf(stderr, "squish toy list: %s\n", e.c_str());
      std::exit(2);
    }
    for (const std::string& t : toys) std::printf("%s\n", t.c_str());
    std::exit(0);
  });

  CLI::App* remove = toy->add_subcommand("remove", "Take a toy out of the catalogue and delete it");
  remove->add_option("name", args->name, "The toy's name")->required();
  AddAssetsOption(remove, *args);
  remove->callback([args] {
    if (const std::string e = sq::toys::RemoveToy(args->Assets(), args->name); !e.empty()) {
      std::fprintf(stderr, "squish toy remove: %s\n", e.c_str());
      std::exit(2);
    }
    std::printf("removed %s\n", args->name.c_str());
    std::exit(0);
  });
}
