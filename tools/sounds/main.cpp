// sounds: writes the press and release sounds.
//
//   sounds OUT_DIR
//
// Writes OUT_DIR/press.wav and OUT_DIR/release.wav (the repository keeps them in assets/sounds).

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/sounds/sounds.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: sounds OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  int status = 0;
  for (const auto& [name, sound] : {std::pair{"press.wav", sq::tools::MakePressSound()},
                                    std::pair{"release.wav", sq::tools::MakeReleaseSound()}}) {
    const std::string error = sq::tools::WriteWav(sound, dir / name);
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
    }
  }
  return status;
}
