// glTF 2.0 import: the input is a .glb when it starts with the binary magic, else a .gltf.
#include <cstdlib>

#include "engine/meshio/meshio.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sq::fuzz::QuietLog();
  const std::string_view bytes = sq::fuzz::AsText(data, size);
  const bool binary = bytes.substr(0, 4) == "glTF";
  const auto file = sq::fuzz::WriteScratch(binary ? "input.glb" : "input.gltf", bytes);
  const sq::MeshImport r = sq::ImportMesh(file);
  // What the importer accepts must hold the mesh invariants.
  if (r.Ok() && !sq::ValidateMesh(r.mesh).empty()) std::abort();
  return 0;
}
