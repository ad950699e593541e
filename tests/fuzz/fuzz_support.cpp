/*
 * Gives fuzz targets files on disk for loaders that take paths: one temporary folder per process,
 * made on first use, whose files are overwritten from input to input.
 */
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tests/fuzz/fuzz_target.h"

#include "engine/log/log.h"

namespace fs = std::filesystem;

namespace sq::fuzz {
namespace {

struct Scratch {
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "squish-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern then holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    // Removes the asset links themselves, not the shipped files they point to; the error code
    // keeps a failed removal from throwing in a destructor.
    fs::remove_all(path, ec);
  }
  fs::path path;
};

}  // namespace

const fs::path& ScratchDir() {
  static const Scratch scratch;
  return scratch.path;
}

fs::path WriteScratch(const std::string& name, std::string_view bytes) {
  const fs::path file = ScratchDir() / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
  return file;
}

fs::path SourceAssets() {
  return fs::path(SQUISH_SOURCE_DIR) / "assets";
}

void QuietLog() {
  static const bool quiet = [] {
    Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
}

fs::path AssetsRootWith(const std::string& name, std::string_view bytes) {
  // Built once per process, since create_symlink throws if the link already exists; later calls
  // only rewrite the input file.
  static const fs::path root = [] {
    const fs::path made = ScratchDir() / "assets";
    fs::create_directories(made);
    for (const auto& entry : fs::directory_iterator(SourceAssets())) {
      fs::create_symlink(entry.path(), made / entry.path().filename());
    }
    return made;
  }();
  WriteScratch((fs::path("assets") / name).string(), bytes);
  return root;
}

}  // namespace sq::fuzz
