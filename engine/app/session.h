#pragma once
// Scripted sessions: the step list of `squish run` (format: docs/sessions.md).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "math/vec.h"

namespace sq {

// What a script may ask for: frames of at least a millisecond, and at most an hour of game time
// in all (the frames of every step times the frame time).
inline constexpr double kMinSessionFrameSeconds = 0.001;
inline constexpr double kMaxSessionSeconds = 3600.0;

struct SessionScript {
  struct Frames {
    int count;
  };
  struct Seconds {
    double seconds;
  };
  enum class TouchKind { Down, Move, Up };
  struct Touch {
    TouchKind kind;
    int id;
    Vec2 pixel;  // from the top-left corner
  };
  struct Drag {
    int id;
    Vec2 from, to;
    int frames;
  };
  struct Key {
    std::string name;
  };
  struct TypedText {
    std::string text;  // UTF-8, typed as a keyboard's text input
  };
  struct Screenshot {
    std::string file;
  };
  struct LogText {
    std::string text;
  };
  // What a session checks between frames. Objects are found by name or by the registered type
  // of one of their components (a base type matches its derived types too).
  struct Condition {
    enum class Kind {
      Shown,   // some object matching `name` is shown (active and, for UI, not transparent)
      Hidden,  // no object matching `name` is shown
      Stored,  // the stored setting `name` is `value` (nullopt: the key is absent)
      Log,     // a log line containing `name` was written during the run
      Count,   // `count` active objects match `name`
      Any,     // one of `parts` holds
      All,     // every one of `parts` holds
    };
    Kind kind = Kind::All;
    std::string name{};
    std::optional<std::int32_t> value{};
    int count = 0;
    std::vector<Condition> parts{};
  };
  // Taps the centre of the first shown object matching `name` (a UI rectangle, or a collider
  // seen through the main camera): finger down, one frame, finger up, one frame.
  struct Tap {
    std::string name;
    bool optional = false;  // no such object: nothing happens instead of a failure
    int id = 0;
  };
  // Runs frames until the condition holds; fails once `timeout` seconds of frame time passed.
  struct Until {
    Condition condition;
    double timeout;
  };
  // Fails at once when the condition does not hold.
  struct Expect {
    Condition condition;
  };
  using Step = std::variant<Frames, Seconds, Touch, Drag, Key, TypedText, Screenshot, LogText,
                            Tap, Until, Expect>;

  // Empty: the boot scene (build index 0), for scripts that start the whole game.
  std::string scene;
  int width = 540, height = 960;
  double dt = 1.0 / 60.0;
  std::string variant;
  std::vector<Step> steps;
};

// A parsed script, or one line naming the file, the place in it and the problem.
struct SessionParse {
  std::optional<SessionScript> script;
  std::string error;
  explicit operator bool() const { return script.has_value(); }
  const SessionScript* operator->() const { return &*script; }
};

// The frames that `seconds` of frame time take at `dt` seconds a frame (rounded up).
double FramesFor(double seconds, double dt);

SessionParse ParseSessionScript(const std::string& text, const std::string& fileName);
SessionParse LoadSessionScript(const std::filesystem::path& file);

}  // namespace sq
