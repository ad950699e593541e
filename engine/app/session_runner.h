#pragma once
// Runs the steps of a scripted session on an App (format: docs/sessions.md).

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/session.h"

namespace sq {

struct SessionResult {
  bool ok = true;
  std::string error;  // the step that failed, when !ok
  int frames = 0;     // frames run
  std::vector<std::filesystem::path> screenshots;
};

// Feeds the steps through the app's Input, stepping at the script's dt, and writes screenshots
// under `screenshotDir` (created when needed). Stops at the first step that fails.
SessionResult RunSessionSteps(App& app, const SessionScript& script,
                              const std::filesystem::path& screenshotDir);

}  // namespace sq
