// sounds: writes the toys' sounds.
//
//   sounds OUT_DIR [--gadgets GADGET_DIR] [--music MUSIC_DIR]
//
// Writes OUT_DIR/press.wav and OUT_DIR/release.wav (the repository keeps them in assets/sounds)
// and, with --gadgets, the gadget toys' sounds into GADGET_DIR (assets/gadgets/sounds); with
// --music, the menu music into MUSIC_DIR (assets/music).

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/sounds/sounds.h"

namespace {

int WriteAll(const std::filesystem::path& dir, const std::vector<sq::tools::NamedSound>& sounds) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  int status = 0;
  for (const auto& [file, make] : sounds) {
    const std::string error = sq::tools::WriteWav(make(), dir / file);
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path out, gadgets, music;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--gadgets" && a + 1 < argc) {
      gadgets = argv[++a];
    } else if (arg == "--music" && a + 1 < argc) {
      music = argv[++a];
    } else if (!arg.empty() && arg[0] != '-' && out.empty()) {
      out = arg;
    } else {
      out.clear();
      break;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: sounds OUT_DIR [--gadgets GADGET_DIR] [--music MUSIC_DIR]\n");
    return 2;
  }
  int status = WriteAll(out, sq::tools::SoftToySounds());
  if (!gadgets.empty()) status |= WriteAll(gadgets, sq::tools::GadgetSounds());
  if (!music.empty()) status |= WriteAll(music, sq::tools::MusicSounds());
  return status;
}
