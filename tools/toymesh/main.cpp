// toymesh: writes the soft-toy meshes.
//
//   toymesh OUT_DIR [--gadgets PARTS_DIR] [--gifts GIFT_DIR] [--preview PNG_DIR]
//
// Writes OUT_DIR/<toy>/<toy>.obj for strawberry, ball, bun, softcube and jelly (the repository
// keeps them in assets/toys) and the textures of the strawberry, the bun and the soft cube beside
// their meshes; with --gadgets also PARTS_DIR/<part>.obj for the gadget toys' parts
// (assets/gadgets/parts); with --gifts GIFT_DIR/<part>.obj for the new-toy screen's gift box
// (assets/items/meshes); with --preview a shaded PNG of each mesh into PNG_DIR.

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/common/png.h"
#include "tools/toymesh/toymesh.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  fs::path out, gadgets, gifts, preview;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--gadgets" && a + 1 < argc) {
      gadgets = argv[++a];
    } else if (arg == "--gifts" && a + 1 < argc) {
      gifts = argv[++a];
    } else if (arg == "--preview" && a + 1 < argc) {
      preview = argv[++a];
    } else if (!arg.empty() && arg[0] != '-' && out.empty()) {
      out = arg;
    } else {
      std::fprintf(stderr, "usage: toymesh OUT_DIR [--gadgets PARTS_DIR] [--gifts GIFT_DIR] [--preview PNG_DIR]\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: toymesh OUT_DIR [--gadgets PARTS_DIR] [--gifts GIFT_DIR] [--preview PNG_DIR]\n");
    return 2;
  }
  int status = 0;
  auto write = [&](const sq::tools::ToyMesh& mesh, const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string error = sq::tools::WriteObj(mesh, dir / (mesh.name + ".obj"));
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
      return;
    }
    std::printf("%s: %zu vertices, %zu triangles\n", mesh.name.c_str(), mesh.vertices.size(),
                mesh.TriangleCount());
    if (!preview.empty()) {
      fs::create_directories(preview, ec);
      constexpr int kW = 1024, kH = 512;
      const std::string perror = sq::tools::WritePng(preview / (mesh.name + ".png"), kW, kH, 3,
                                                     sq::tools::RenderPreview(mesh, kW, kH));
      if (!perror.empty()) {
        std::fprintf(stderr, "%s\n", perror.c_str());
        status = 1;
      }
    }
  };
  for (const sq::tools::ToyMesh& toy : sq::tools::MakeAllToys()) write(toy, out / toy.name);
  for (const sq::tools::ToyTexture& t : sq::tools::kToyTextures)
    if (const std::string error = sq::tools::WritePng(out / t.toy / (std::string(t.toy) + ".png"), t.width,
                                                      t.height, 4, t.make());
        !error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
    }
  if (!gadgets.empty())
    for (const sq::tools::ToyMesh& part : sq::tools::MakeGadgetParts()) write(part, gadgets);
  if (!gifts.empty())
    for (const sq::tools::ToyMesh& part : sq::tools::MakeGiftParts()) write(part, gifts);
  return status;
}
