// OBJ import with its material library: the input is the .obj, optionally followed by a line
// "#--mtl--" and the text of "input.mtl" (which the .obj names with "mtllib input.mtl").
#include <cstdlib>

#include "engine/meshio/meshio.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sq::fuzz::QuietLog();
  const std::string_view bytes = sq::fuzz::AsText(data, size);
  constexpr std::string_view kSplit = "#--mtl--\n";
  const std::size_t at = bytes.find(kSplit);
  const std::string_view obj = bytes.substr(0, at);
  const std::string_view mtl =
      at == std::string_view::npos ? std::string_view() : bytes.substr(at + kSplit.size());
  sq::fuzz::WriteScratch("input.mtl", mtl);
  const sq::MeshImport r = sq::ImportMesh(sq::fuzz::WriteScratch("input.obj", obj));
  if (r.Ok() && !sq::ValidateMesh(r.mesh).empty()) std::abort();
  return 0;
}
