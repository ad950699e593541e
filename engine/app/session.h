#pragma once
// Scripted sessions: the step list of `squish run` (format: docs/sessions.md).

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
  using Step = std::variant<Frames, Seconds, Touch, Drag, Key, TypedText, Screenshot, LogText>;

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

SessionParse ParseSessionScript(const std::string& text, const std::string& fileName);
SessionParse LoadSessionScript(const std::filesystem::path& file);

}  // namespace sq
