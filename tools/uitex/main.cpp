// uitex: writes the play screen's pictures.
//
//   uitex OUT_DIR
//
// Writes OUT_DIR/light_on.png, OUT_DIR/light_off.png, OUT_DIR/backdrop.png and the screens'
// buttons and icons (ui_*.png, icon_*.png); the repository keeps them in assets/textures.

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/common/png.h"
#include "tools/uitex/uitex.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: uitex OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  using namespace sq::tools;
  for (const std::string& error :
       {WritePng(dir / "light_on.png", kLightIconSize, kLightIconSize, 4, MakeLightOn()),
        WritePng(dir / "light_off.png", kLightIconSize, kLightIconSize, 4, MakeLightOff()),
        WritePng(dir / "backdrop.png", kBackdropSize, kBackdropSize, 4, MakeBackdrop())}) {
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  for (const UiPicture& p : UiPictures()) {
    const std::string error = WritePng(dir / p.file, p.width, p.height, 4, p.make());
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
