/*
 * Plays a parsed session on a running App and judges its conditions. SessionRunner::Run hands each
 * step to a Steps helper, which feeds touches, keys and text to the app's Input, advances the app
 * frame by frame and records frames, screenshots and failures in the runner's result. Holds
 * answers conditions from the current scene, the stored settings and the lines gathered by a log
 * sink that is registered as long as the runner lives. Script pixels have y pointing down and
 * Input has y pointing up, so points are flipped where the two meet. After a failed step the
 * result stays failed, and later Run calls play nothing.
 */
#include "engine/app/session_runner.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/assets/registry.h"
#include "engine/assets/scenes.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/storage/stored_settings.h"
#include "engine/trace/trace.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace sq {

// The lines written to the log while the runner lives. Log lines may come from job threads.
struct SessionRunner::Log final : LogSink {
  void Write(const LogLine& line) override {
    std::lock_guard lock(mutex);
    lines.push_back(line.message);
  }
  // Whether a line containing `text` was written; each line is searched once for each text.
  bool Seen(const std::string& text) {
    std::lock_guard lock(mutex);
    Search& s = searches[text];
    for (; !s.found && s.next < lines.size(); ++s.next)
      s.found = lines[s.next].find(text) != std::string::npos;
    return s.found;
  }

  struct Search {
    std::size_t next = 0;
    bool found = false;
  };
  std::mutex mutex;
  std::vector<std::string> lines;
  std::map<std::string, Search, std::less<>> searches;
};

namespace {

using Condition = SessionScript::Condition;

// A script's text in messages: quoted and escaped, so that the message stays one line.
std::string Quote(const std::string& text) {
  // The replace handler puts a replacement character in place of invalid UTF-8, where the default
  // handler would throw while a failure is being reported.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// What a step looks for: objects of this name or carrying a component of this registered type.
struct Wanted {
  explicit Wanted(const std::string& n) : name(n) {
    const TypeInfo* t = TypeRegistry::Global().Find(n);
    // A name that is not a registered component type leaves this null, and then only object names
    // can match.
    type = t && t->Kind() == TypeKind::Component ? t : nullptr;
  }
  bool Matches(const SceneObject& o) const {
    if (o.Name() == name) return true;
    if (!type) return false;
    for (const auto& c : o.Components()) {
      if (c->IsDestroyed()) continue;
      const TypeInfo* of = TypeRegistry::Global().Of(*c);
      if (of && of->IsA(*type)) return true;
    }
    return false;
  }
  // Refers to the caller's string, which must outlive this object.
  const std::string& name;
  const TypeInfo* type;
};

// Visits the live objects of the scene depth first in sibling order until `fn` returns true.
bool AnyObject(const Scene& scene, const std::function<bool(SceneObject&)>& fn) {
  std::function<bool(SceneObject&)> walk = [&](SceneObject& o) {
    // A destroyed object hides its whole subtree from the walk, not just itself.
    if (o.IsDestroyed()) return false;
    if (fn(o)) return true;
    for (SceneObject* child : o.Children())
      if (walk(*child)) return true;
    return false;
  };
  for (SceneObject* root : scene.Roots())
    if (walk(*root)) return true;
  return false;
}

// Active in the hierarchy and, under a canvas, drawn with some opacity: its canvas enabled, the
// canvas groups above it not at zero alpha, and a graphic of its own (if it has any) not fully
// transparent.
bool Shown(const SceneObject& o) {
  // Objects outside a canvas need only be active; whether a camera sees them is not asked.
  if (!o.ActiveInHierarchy()) return false;
  const Canvas* canvas = RootCanvasOf(o);
  if (!canvas) return true;
  if (!canvas->Enabled() || CanvasGroup::EffectiveAlpha(o) <= 0) return false;
  const std::vector<Graphic*> graphics = o.GetComponents<Graphic>();
  // A container without graphics counts as shown. With graphics, one that is enabled and has some
  // alpha is enough, and if all are disabled the object is not shown.
  if (graphics.empty()) return true;
  for (const Graphic* g : graphics)
    if (g->Enabled() && g->color.a > 0) return true;
  return false;
}

// The centre of a collider's shape in world space.
Vec3 ColliderCentre(const Collider& c) {
  // Other collider kinds, and a mesh without its Bvh, keep the local origin, so the object's own
  // position is used.
  Vec3 local{};
  if (const auto* s = dynamic_cast<const SphereCollider*>(&c)) local = s->Center();
  else if (const auto* b = dynamic_cast<const BoxCollider*>(&c)) local = b->Center();
  else if (const auto* m = dynamic_cast<const MeshCollider*>(&c); m && m->Bvh())
    local = m->Bvh()->Bounds().Center();
  return c.GetTransform().TransformPoint(local);
}

struct TapTarget {
  std::optional<Vec2> point;  // screen pixels, y up
  std::string error;
};

// Where a tap on `o` lands: the centre of its UI rectangle, or of its collider as the main
// camera sees it; no point when `o` is neither UI nor a collider.
TapTarget TapPointOf(const SceneObject& o, const Input& input) {
  Vec2 p;
  if (RootCanvasOf(o)) {
    p = FrameOf(o).ScreenRect().Center();
  } else {
    const Collider* collider = o.GetComponent<Collider>();
    if (!collider || !collider->Enabled()) return {};
    const Camera* camera = Camera::Main(o.GetScene());
    if (!camera) return {std::nullopt, "there is no main camera to see " + Quote(o.Name())};
    const Vec3 screen = camera->WorldToScreenPoint(ColliderCentre(*collider));
    // A point behind the camera can still project to plausible x and y, so depth is checked before
    // they are used.
    if (screen.z <= 0) return {std::nullopt, Quote(o.Name()) + " is behind the main camera"};
    p = {screen.x, screen.y};
  }
  // The far edges are excluded: at a width of 540, x may be 0 but not 540.
  if (p.x < 0 || p.y < 0 || p.x >= static_cast<float>(input.ScreenWidth()) ||
      p.y >= static_cast<float>(input.ScreenHeight()))
    return {std::nullopt, Quote(o.Name()) + " is off the screen"};
  return {p, {}};
}

// Where a tap on the first shown object named `name` (or carrying a component of that type)
// lands; no point and no error when nothing of the kind is shown.
TapTarget FindTapTarget(App& app, const std::string& name) {
  const Wanted wanted(name);
  TapTarget target;
  AnyObject(app.GetWorld().CurrentScene(), [&](SceneObject& o) {
    if (!wanted.Matches(o) || !Shown(o)) return false;
    target = TapPointOf(o, app.GetInput());
    // A matching object that can't be tapped gives neither point nor error, and the search goes on
    // to the next match. An error ends it, so a first match that is off the screen is reported
    // even if a later one could be tapped.
    return target.point || !target.error.empty();
  });
  return target;
}

}  // namespace

std::optional<Vec2> TapPoint(App& app, const std::string& name) {
  const std::optional<Vec2> p = FindTapTarget(app, name).point;
  if (!p) return std::nullopt;
  // From y up to y down: at a height of 960, 200 from the bottom becomes 760 from the top.
  return Vec2{p->x, static_cast<float>(app.GetInput().ScreenHeight()) - p->y};
}

bool IsShown(App& app, const std::string& name) {
  const Wanted wanted(name);
  return AnyObject(app.GetWorld().CurrentScene(),
                   [&](SceneObject& o) { return wanted.Matches(o) && Shown(o); });
}

Scene* LoadSessionScene(App& app, const SessionScript& script) {
  return script.scene.empty() ? app.Scenes().LoadScene(0) : app.Scenes().LoadScene(script.scene);
}

SessionRunner::SessionRunner(App& app, std::filesystem::path screenshotDir)
    : app_(app), dir_(std::move(screenshotDir)), log_(std::make_shared<Log>()) {
  // Qualified with sq because the nested SessionRunner::Log hides the logger's name here. The
  // destructor removes the same sink.
  sq::Log::AddSink(log_);
}

SessionRunner::~SessionRunner() { sq::Log::RemoveSink(log_); }

// Calls itself for the parts of Any and All. `why` is assigned only on the way to a false answer,
// except that an Any drops the reasons of its failed parts once another part holds.
bool SessionRunner::Holds(const Condition& c, std::string* why) {
  auto fail = [&](std::string message) {
    if (why) *why = std::move(message);
    return false;
  };
  const Scene& scene = app_.GetWorld().CurrentScene();
  switch (c.kind) {
    case Condition::Kind::Shown:
    case Condition::Kind::Hidden: {
      const bool shown = IsShown(app_, c.name);
      // One comparison serves both kinds: Shown wants true and Hidden wants false.
      if (shown == (c.kind == Condition::Kind::Shown)) return true;
      return fail(Quote(c.name) + (shown ? " is shown" : " is not shown"));
    }
    case Condition::Kind::Count: {
      const Wanted wanted(c.name);
      int n = 0;
      AnyObject(scene, [&](SceneObject& o) {
        n += o.ActiveInHierarchy() && wanted.Matches(o) ? 1 : 0;
        // Returning false keeps the walk going, so that all live objects are counted rather than
        // only the first match.
        return false;
      });
      if (n == c.count) return true;
      return fail(std::to_string(n) + " active " + Quote(c.name) + ", expected " +
                  std::to_string(c.count));
    }
    case Condition::Kind::Stored: {
      const StoredSettings& stored = app_.Settings();
      // Asking HasKey first keeps an absent key apart from a stored number, so an expected 0 is
      // not met by a key that was never written.
      const std::optional<std::int32_t> now =
          stored.HasKey(c.name) ? std::optional(stored.GetInt(c.name)) : std::nullopt;
      if (now == c.value) return true;
      auto text = [](std::optional<std::int32_t> v) {
        return v ? std::to_string(*v) : std::string("absent");
      };
      return fail("stored " + Quote(c.name) + " is " + text(now) + ", expected " + text(c.value));
    }
    case Condition::Kind::Log:
      if (log_->Seen(c.name)) return true;
      return fail("no log line contains " + Quote(c.name));
    case Condition::Kind::Any: {
      std::string all;
      // Each failed part's reason is gathered, joined with "; ", so the message explains all the
      // alternatives. The first part that holds ends the search.
      for (const Condition& part : c.parts) {
        std::string one;
        if (Holds(part, &one)) return true;
        all += (all.empty() ? "" : "; ") + one;
      }
      return fail("none holds: " + all);
    }
    case Condition::Kind::All:
      // The first part that fails supplies the reason. Without parts the loop does not run and the
      // condition holds.
      for (const Condition& part : c.parts)
        if (!Holds(part, why)) return false;
      return true;
  }
  return fail("unknown condition");
}

namespace {

// One Run overload for each step kind, picked by std::visit, so a new kind in the variant needs an
// overload here to compile. `dir` and `result` refer to the runner's own members, which is how
// frames and screenshots add up over several Run calls.
struct Steps {
  App& app;
  SessionRunner& runner;
  const SessionScript& script;
  const std::filesystem::path& dir;
  SessionResult& result;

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
  // One touch step at a script pixel.
  void Feed(SessionScript::TouchKind kind, int id, Vec2 pixel) {
    // Indexed by the enum's value, so the order must stay that of TouchKind: Down, Move, Up.
    static constexpr const char* kKinds[] = {"down", "move", "up"};
    const auto k = static_cast<std::size_t>(kind);
    // The trace gets the script's pixel, before the flip to the input's y.
    if (auto* t = trace::Current())
      t->Write("input", {{"kind", kKinds[k]},
                         {"id", id},
                         {"pos", {trace::Decimal(pixel.x), trace::Decimal(pixel.y)}}});
    Input& input = app.GetInput();
    const Vec2 p = ToInput(pixel);
    switch (kind) {
      case SessionScript::TouchKind::Down:
        input.TouchDown(id, p);
        break;
      case SessionScript::TouchKind::Move:
        input.TouchMove(id, p);
        break;
      case SessionScript::TouchKind::Up:
        input.TouchUp(id, p);
        break;
    }
  }
  // Returns false so that a step can end with `return Fail(...)`. The step number is put in front
  // later, by SessionRunner::Run.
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
    // For a parsed script the cast fits: 3600 s at the smallest dt of 0.001 is 3.6 million frames.
    Frames(static_cast<int>(FramesFor(s.seconds, script.dt)));
    return true;
  }
  bool Run(const SessionScript::Touch& s) {
    // No frame runs here, so touches of several fingers can be fed before the next frame.
    Feed(s.kind, s.id, s.pixel);
    return true;
  }
  bool Run(const SessionScript::Drag& s) {
    Feed(SessionScript::TouchKind::Down, s.id, s.from);
    Frames(1);
    // Starts at 1 because the finger is already down at `from`. With 4 frames the moves are at
    // 0.25, 0.5, 0.75 and 1, so the last one lands on `to` before the finger lifts there.
    for (int i = 1; i <= s.frames; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(s.frames);
      Feed(SessionScript::TouchKind::Move, s.id, s.from + (s.to - s.from) * t);
      Frames(1);
    }
    Feed(SessionScript::TouchKind::Up, s.id, s.to);
    Frames(1);
    return true;
  }
  bool Run(const SessionScript::Key& s) {
    const Key key = KeyFromName(s.name);
    // The parser accepts any string as a key name, so a wrong one shows up only when its step is
    // played.
    if (key == Key::Unknown) return Fail("unknown key '" + s.name + "'");
    if (auto* t = trace::Current()) t->Write("input", {{"kind", "key"}, {"key", s.name}});
    app.GetInput().KeyPress(key);
    return true;
  }
  bool Run(const SessionScript::TypedText& s) {
    if (auto* t = trace::Current()) t->Write("input", {{"kind", "text"}, {"text", s.text}});
    app.GetInput().TypeText(s.text);
    return true;
  }
  bool Run(const SessionScript::Screenshot& s) {
    // The frame on screen is the last one stepped; step one if none was yet.
    if (app.GetWorld().Time().FrameCount() == 0) Frames(1);
    const std::filesystem::path file = dir / s.file;
    std::error_code ec;
    // The script's file name may contain folders, so the parent of the full path is created. The
    // error code form does not throw for a file system error; the step's outcome rests on the save
    // below.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!app.GetRenderer().SaveScreenshot(file)) return Fail("could not write " + file.string());
    result.screenshots.push_back(file);
    return true;
  }
  bool Run(const SessionScript::LogText& s) {
    // The text is passed as an argument rather than as the format, so braces in it are not read as
    // placeholders.
    Log::Info("{0}", s.text);
    return true;
  }
  bool Run(const SessionScript::Tap& s) {
    const TapTarget target = FindTapTarget(app, s.name);
    if (!target.point) {
      // "optional" forgives only that nothing tappable is shown. A target that is off the screen
      // or behind the camera still fails the step.
      if (target.error.empty() && s.optional) return true;
      return Fail("tap " + Quote(s.name) + ": " +
                  (target.error.empty() ? "nothing of that name or type is shown to tap"
                                        : target.error));
    }
    const Vec2 pixel = ToInput(*target.point);  // the same flip takes input back to script pixels
    Feed(SessionScript::TouchKind::Down, s.id, pixel);
    Frames(1);
    // Lifts at the pixel found before the press, even if the object moved or vanished in the frame
    // between.
    Feed(SessionScript::TouchKind::Up, s.id, pixel);
    Frames(1);
    return true;
  }
  bool Run(const SessionScript::Until& s) {
    const int frames = static_cast<int>(FramesFor(s.timeout, script.dt));
    std::string why;
    for (int i = 0;; ++i) {
      // Checked before the first frame and again after each one: a timeout of 1 s at a dt of 0.25
      // allows 4 frames and 5 checks. `why` keeps the reason from the latest check for the
      // message.
      if (runner.Holds(s.condition, &why)) return true;
      if (i == frames) break;
      Frames(1);
    }
    return Fail("until: still after " + std::to_string(frames) + " frames (" +
                nlohmann::json(s.timeout).dump() + " s): " + why);
  }
  bool Run(const SessionScript::Expect& s) {
    std::string why;
    return runner.Holds(s.condition, &why) || Fail("expect: " + why);
  }
};

}  // namespace

const SessionResult& SessionRunner::Run(const SessionScript& script, std::size_t first,
                                        std::size_t count) {
  Steps steps{app_, *this, script, dir_, result_};
  // Compares `count` with the steps left instead of adding first, since `first + count` would
  // overflow with the default count. With 10 steps and `first` 8, the default ends at 10 and a
  // count of 1 ends at 9. A `first` past the end leaves 0 steps, and the loop does not run.
  const std::size_t end = count >= script.steps.size() - std::min(first, script.steps.size())
                              ? script.steps.size()
                              : first + count;
  for (std::size_t i = first; i < end && result_.ok; ++i) {
    const bool ok = std::visit([&](const auto& step) { return steps.Run(step); }, script.steps[i]);
    if (!ok) result_.error = "step " + std::to_string(i) + ": " + result_.error;
  }
  return result_;
}

SessionResult RunSessionSteps(App& app, const SessionScript& script,
                              const std::filesystem::path& screenshotDir) {
  // The runner starts listening here, so a "log" condition can't find lines written before this
  // call, such as those from loading the scene.
  SessionRunner runner(app, screenshotDir);
  return runner.Run(script);
}

}  // namespace sq
