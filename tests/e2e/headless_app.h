#pragma once
// The app the end-to-end tests drive: offscreen OpenGL, the null audio device, stored settings in
// memory, the shipped assets.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app.h"

namespace e2e {

// Where the app keeps what it writes: stored settings in memory or in `dataDir` (for a test
// that plays a second run on the first one's data), recordings in `dataDir`.
struct HeadlessData {
  std::filesystem::path dataDir;
  bool storeOnDisk = false;
};

// nullptr when this machine has no offscreen OpenGL; `error` then says why.
inline std::unique_ptr<sq::App> HeadlessApp(const std::string& title, int width, int height,
                                            std::string* error, const HeadlessData& data = {}) {
  return sq::App::Create({.title = title,
                          .width = width,
                          .height = height,
                          .headless = true,
                          .nullAudio = true,
                          .memoryStorage = !data.storeOnDisk,
                          .dataDir = data.dataDir,
                          .assetsRoot = std::filesystem::path(SQUISH_SOURCE_DIR) / "assets"},
                         error);
}

}  // namespace e2e
