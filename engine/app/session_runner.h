#pragma once
// Runs the steps of a scripted session on an App (format: docs/sessions.md).

#include <cstddef>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.h"
#include "engine/app/session.h"

namespace sq {

struct SessionResult {
  bool ok = true;
  std::string error;  // "step N: what did not hold", when !ok
  int frames = 0;     // frames run
  std::vector<std::filesystem::path> screenshots;
};

// Loads the script's scene, or the boot scene (build index 0) when it names none; nullptr (error
// logged) when it cannot be loaded.
Scene* LoadSessionScene(App& app, const SessionScript& script);

// Plays steps of a script on `app`, feeding touches and keys through the app's Input at the
// script's dt and writing screenshots under `screenshotDir` (created when needed). It hears the
// log from its construction to its destruction: a `log` condition finds the lines written in
// that time, so make the runner before loading the scene. Main thread only.
class SessionRunner {
 public:
  SessionRunner(App& app, std::filesystem::path screenshotDir);
  ~SessionRunner();
  SessionRunner(const SessionRunner&) = delete;
  SessionRunner& operator=(const SessionRunner&) = delete;

  // Runs `count` steps of `script` from step `first` (step numbers in errors count from the
  // start of the script) and stops at the first that fails. Frames and screenshots add up over
  // the calls.
  const SessionResult& Run(const SessionScript& script, std::size_t first = 0,
                           std::size_t count = std::numeric_limits<std::size_t>::max());
  const SessionResult& Result() const { return result_; }

  // Whether the condition holds now; when not, `why` (if given) tells what did not, in one line.
  bool Holds(const SessionScript::Condition& condition, std::string* why = nullptr);

 private:
  struct Log;
  App& app_;
  std::filesystem::path dir_;
  std::shared_ptr<Log> log_;
  SessionResult result_;
};

// Whether a session's `shown` condition on `name` holds: some object named `name` or carrying a
// component of that type is shown.
bool IsShown(App& app, const std::string& name);

// Where a session's `tap` on `name` would land, in script pixels (from the top-left edge): the
// first shown object named `name` or carrying a component of that type; none when nothing of the
// kind is shown or it is off the screen.
std::optional<Vec2> TapPoint(App& app, const std::string& name);

// Every step of `script` with a runner of its own.
SessionResult RunSessionSteps(App& app, const SessionScript& script,
                              const std::filesystem::path& screenshotDir);

}  // namespace sq
