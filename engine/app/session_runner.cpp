#include "engine/app/session_runner.h"

#include <cmath>
#include <system_error>

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"

namespace sq {
namespace {

struct Runner {
  App& app;
  const SessionScript& script;
  std::filesystem::path dir;
  SessionResult result;

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      app.Step(script.dt);
      ++result.frames;
    }
  }
  // Script pixels count from the top-left corner; the input's y counts from the bottom.
  Vec2 ToInput(Vec2 p) const {
    return {p.x, static_cast<float>(app.GetInput().ScreenHeight()) - p.y};
  }
  bool Fail(std::string message) {
    result.ok = false;
    result.error = std::move(message);
    return false;
  }

  bool Run(const SessionScript::Frames& s) {
    Frames(s.count);
    return true;
  }
  bool Run(const SessionScript::Seconds& s) {
    Frames(static_cast<int>(std::ceil(s.seconds / script.dt - 1e-9)));
    return true;
  }
  bool Run(const SessionScript::Touch& s) {
    Input& input = app.GetInput();
    const Vec2 p = ToInput(s.pixel);
    switch (s.kind) {
      case SessionScript::TouchKind::Down: input.TouchDown(s.id, p); break;
      case SessionScript::TouchKind::Move: input.TouchMove(s.id, p); break;
      case SessionScript::TouchKind::Up: input.TouchUp(s.id, p); break;
    }
    return true;
  }
  bool Run(const SessionScript::Drag& s) {
    Input& input = app.GetInput();
    input.TouchDown(s.id, ToInput(s.from));
    Frames(1);
    for (int i = 1; i <= s.frames; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(s.frames);
      input.TouchMove(s.id, ToInput(s.from + (s.to - s.from) * t));
      Frames(1);
    }
    input.TouchUp(s.id, ToInput(s.to));
    Frames(1);
    return true;
  }
  bool Run(const SessionScript::Key& s) {
    const Key key = KeyFromName(s.name);
    if (key == Key::Unknown) return Fail("unknown key '" + s.name + "'");
    app.GetInput().KeyPress(key);
    return true;
  }
  bool Run(const SessionScript::TypedText& s) {
    app.GetInput().TypeText(s.text);
    return true;
  }
  bool Run(const SessionScript::Screenshot& s) {
    // The frame on screen is the last one stepped; step one if none was yet.
    if (app.GetWorld().Time().FrameCount() == 0) Frames(1);
    const std::filesystem::path file = dir / s.file;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!app.GetRenderer().SaveScreenshot(file)) return Fail("could not write " + file.string());
    result.screenshots.push_back(file);
    return true;
  }
  bool Run(const SessionScript::LogText& s) {
    Log::Info("{0}", s.text);
    return true;
  }
};

}  // namespace

SessionResult RunSessionSteps(App& app, const SessionScript& script,
                              const std::filesystem::path& screenshotDir) {
  Runner runner{app, script, screenshotDir, {}};
  for (std::size_t i = 0; i < script.steps.size(); ++i) {
    const bool ok = std::visit([&](const auto& step) { return runner.Run(step); }, script.steps[i]);
    if (!ok) {
      runner.result.error = "step " + std::to_string(i) + ": " + runner.result.error;
      break;
    }
  }
  return runner.result;
}

}  // namespace sq
