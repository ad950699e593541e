// squish bake MESH [-o CACHE]
// The authoring tool that welds a glTF or OBJ mesh by position and writes its vertex cache
// (docs/vertex-cache.md). Default output: MESH with its extension replaced by .cache.json.

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/commands/commands.h"
#include "engine/meshio/meshio.h"
#include "softbody/vertex_cache.h"

void RegisterBakeCommand(CLI::App& app) {
  struct Args {
    std::string mesh;
    std::string out;
  };
  auto args = std::make_shared<Args>();
  CLI::App* cmd = app.add_subcommand("bake", "Weld a mesh and write its vertex cache");
  cmd->add_option("mesh", args->mesh, "Mesh file (.gltf, .glb or .obj)")->required();
  cmd->add_option("-o,--output", args->out, "Cache file to write (default: MESH.cache.json)");
  cmd->callback([args] {
    const sq::MeshImport mesh = sq::ImportMesh(args->mesh);
    if (!mesh.Ok()) {
      std::cerr << mesh.error << "\n";
      std::exit(2);
    }
    Squeezer::VertexCacheFile cache;
    if (const std::string problem = Squeezer::BakeVertexCache(mesh.mesh, cache); !problem.empty()) {
      std::cerr << args->mesh << ": " << problem << "\n";
      std::exit(2);
    }
    std::filesystem::path out = args->out;
    if (out.empty()) out = std::filesystem::path(args->mesh).replace_extension(".cache.json");
    cache.mesh = std::filesystem::path(args->mesh).filename().string();
    if (const std::string problem = Squeezer::SaveVertexCache(cache, out); !problem.empty()) {
      std::cerr << problem << "\n";
      std::exit(1);
    }
    std::cout << out.string() << ": " << cache.vertices.size() << " welded vertices from "
              << cache.meshVertexCount << " mesh vertices\n";
    std::exit(0);
  });
}
