// marktex: writes the touch textures.
//
//   marktex OUT_DIR
//
// Writes OUT_DIR/squeeze_mark.png and OUT_DIR/jelly_press.png (the repository keeps them in
// assets/textures).

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/common/png.h"
#include "tools/marktex/marktex.h"

int main(int argc, char** argv) {
  // A leading dash is taken for an option, so "marktex --help" prints the usage instead of
  // creating a folder of that name.
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: marktex OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // Both files are written while this list is built, before the first check, so a failure on one
  // does not stop the other; only the first error is printed.
  for (const std::string& error :
       {sq::tools::WritePng(dir / "squeeze_mark.png", sq::tools::kMarkSize, sq::tools::kMarkSize, 4,
                            sq::tools::MakeSqueezeMark()),
        sq::tools::WritePng(dir / "jelly_press.png", sq::tools::kPressSize, sq::tools::kPressSize, 4,
                            sq::tools::MakeJellyPress())}) {
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
