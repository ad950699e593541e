/*
 * Turns the JSON text of a session script into a SessionScript, or into one error line that names
 * the file and the place. Small readers check one value each and throw a ParseError carrying the
 * path walked so far; ParseStep and ParseCondition are built from them, and ParseSessionScript
 * turns the throw into the returned message. The frame time is read before the steps, since each
 * step's longest run is added up in game time while parsing. A script over the limit is therefore
 * refused before any step is played.
 */
#include "engine/app/session.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/fileio/json_text.h"
#include "engine/fileio/read_file.h"

namespace sq {
namespace {

using nlohmann::json;

struct ParseError {
  // A slash-separated path into the JSON, such as /steps/3/tap; empty for the root itself.
  std::string where;
  std::string what;
};

double Number(const json& j, const std::string& where) {
  if (!j.is_number()) throw ParseError{where, "expected a number"};
  const double v = j.get<double>();
  // Range checks in the callers, such as `v < 0`, are false for NaN, so it has to be stopped here.
  if (!std::isfinite(v)) throw ParseError{where, "expected a finite number"};
  return v;
}

int Integer(const json& j, const std::string& where, int minimum) {
  // The test is on the JSON type, so 10.0 is refused although its value is whole.
  if (!j.is_number_integer()) throw ParseError{where, "expected an integer"};
  const auto v = j.get<long long>();
  // The upper bound keeps the cast to int exact. An unsigned value too big for long long turns
  // negative in the conversion and fails the minimum, which is 0 or more for the callers here.
  if (v < minimum || v > 1'000'000) {
    throw ParseError{where, "expected an integer from " + std::to_string(minimum) + " to 1000000"};
  }
  return static_cast<int>(v);
}

Vec2 Pixel(const json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 2) throw ParseError{where, "expected [x, y]"};
  return {static_cast<float>(Number(j[0], where + "/0")),
          static_cast<float>(Number(j[1], where + "/1"))};
}

std::string String(const json& j, const std::string& where) {
  if (!j.is_string()) throw ParseError{where, "expected a string"};
  return j.get<std::string>();
}

// Refuses keys the step does not use, so that a misspelt optional key is reported instead of
// quietly leaving its default in force.
void OnlyKeys(const json& step, const std::string& where, std::initializer_list<const char*> keys) {
  for (auto it = step.begin(); it != step.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) throw ParseError{where + "/" + it.key(), "unknown key for this step"};
  }
}

using Condition = SessionScript::Condition;

Condition ParseCondition(const json& c, const std::string& where);

// {"KEY": VALUE, ...}: one condition a key, joined by All when there are several.
template <typename ReadOne>
Condition ParseKeyed(const json& j, const std::string& where, const char* shape, ReadOne read) {
  // An empty object is refused because an All without parts holds at once.
  if (!j.is_object() || j.empty()) throw ParseError{where, std::string("expected ") + shape};
  Condition all{.kind = Condition::Kind::All};
  for (auto it = j.begin(); it != j.end(); ++it)
    all.parts.push_back(read(it.key(), it.value(), where + "/" + it.key()));
  // A single key needs no group: {"a": 1} under "stored" yields the Stored condition itself, while
  // two keys yield an All with two parts.
  if (all.parts.size() == 1) return std::move(all.parts.front());
  return all;
}

// Calls itself for the members of "any" and "all", extending the path on the way, for example
// /steps/2/until/any/1. Exactly one key is allowed, so conditions are joined only through a group
// or through several keys under "stored" or "count".
Condition ParseCondition(const json& c, const std::string& where) {
  if (!c.is_object() || c.size() != 1)
    throw ParseError{where, "a condition must be an object with one key"};
  const std::string key = c.begin().key();
  const json& v = c.begin().value();
  const std::string at = where + "/" + key;
  if (key == "shown" || key == "hidden" || key == "log") {
    const auto kind = key == "shown"   ? Condition::Kind::Shown
                      : key == "hidden" ? Condition::Kind::Hidden
                                        : Condition::Kind::Log;
    return Condition{.kind = kind, .name = String(v, at)};
  }
  if (key == "stored") {
    return ParseKeyed(v, at, "{\"KEY\": VALUE}", [](const std::string& k, const json& value,
                                                      const std::string& w) {
      Condition one{.kind = Condition::Kind::Stored, .name = k};
      // The value stays unset, which the runner compares as "the key is absent".
      if (value.is_null()) return one;
      if (!value.is_number_integer()) throw ParseError{w, "expected an integer or null"};
      const auto n = value.get<long long>();
      // The unsigned test catches values that wrap in long long: 18446744073709551615 becomes -1,
      // which would otherwise pass as a 32-bit integer.
      if (n < INT32_MIN || n > INT32_MAX || (value.is_number_unsigned() && n < 0))
        throw ParseError{w, "expected a 32-bit integer"};
      one.value = static_cast<std::int32_t>(n);
      return one;
    });
  }
  if (key == "count") {
    return ParseKeyed(v, at, "{\"NAME\": N}", [](const std::string& k, const json& value,
                                                  const std::string& w) {
      return Condition{.kind = Condition::Kind::Count, .name = k, .count = Integer(value, w, 0)};
    });
  }
  if (key == "any" || key == "all") {
    // An empty "any" could not hold and an empty "all" would hold at once, so both are refused.
    if (!v.is_array() || v.empty()) throw ParseError{at, "expected a non-empty array of conditions"};
    Condition group{.kind = key == "any" ? Condition::Kind::Any : Condition::Kind::All};
    for (std::size_t i = 0; i < v.size(); ++i)
      group.parts.push_back(ParseCondition(v[i], at + "/" + std::to_string(i)));
    return group;
  }
  throw ParseError{at, "unknown condition (expected shown, hidden, stored, log, count, any or all)"};
}

// The first kind of key found decides the step, and OnlyKeys then rejects whatever does not belong
// to it, so a step that mixes two kinds is an error.
SessionScript::Step ParseStep(const json& s, const std::string& where) {
  if (!s.is_object()) throw ParseError{where, "a step must be an object"};
  // The finger id is read only by the touch kinds that call this; without the key it is finger 0.
  auto id = [&] { return s.contains("id") ? Integer(s["id"], where + "/id", 0) : 0; };
  // Has to come before the "frames" test, because a drag may carry "frames" as its own duration
  // and would otherwise be taken for a plain wait.
  if (s.contains("drag")) {
    OnlyKeys(s, where, {"drag", "frames", "id"});
    const json& d = s["drag"];
    if (!d.is_array() || d.size() != 2) throw ParseError{where + "/drag", "expected [[x0, y0], [x1, y1]]"};
    // At least 1, since the runner divides by this number to place the moves.
    const int frames = s.contains("frames") ? Integer(s["frames"], where + "/frames", 1) : 10;
    return SessionScript::Drag{id(), Pixel(d[0], where + "/drag/0"), Pixel(d[1], where + "/drag/1"),
                               frames};
  }
  if (s.contains("frames")) {
    OnlyKeys(s, where, {"frames"});
    return SessionScript::Frames{Integer(s["frames"], where + "/frames", 0)};
  }
  if (s.contains("seconds")) {
    OnlyKeys(s, where, {"seconds"});
    const double v = Number(s["seconds"], where + "/seconds");
    if (v < 0) throw ParseError{where + "/seconds", "expected 0 or more seconds"};
    return SessionScript::Seconds{v};
  }
  const std::pair<const char*, SessionScript::TouchKind> touches[] = {
      {"down", SessionScript::TouchKind::Down},
      {"move", SessionScript::TouchKind::Move},
      {"up", SessionScript::TouchKind::Up}};
  for (const auto& [key, kind] : touches) {
    if (s.contains(key)) {
      OnlyKeys(s, where, {key, "id"});
      return SessionScript::Touch{kind, id(), Pixel(s[key], where + "/" + key)};
    }
  }
  if (s.contains("key")) {
    OnlyKeys(s, where, {"key"});
    return SessionScript::Key{String(s["key"], where + "/key")};
  }
  if (s.contains("text")) {
    OnlyKeys(s, where, {"text"});
    return SessionScript::TypedText{String(s["text"], where + "/text")};
  }
  if (s.contains("screenshot")) {
    OnlyKeys(s, where, {"screenshot"});
    std::string file = String(s["screenshot"], where + "/screenshot");
    // The runner joins this name to its screenshot folder, where an absolute path would replace
    // the folder and ".." could lead out of it. The test for ".." looks at the plain text, so
    // "a..b.png" is refused as well, and the extension must be lower case.
    const std::filesystem::path p(file);
    if (file.empty() || p.is_absolute() || file.find("..") != std::string::npos ||
        p.extension() != ".png") {
      throw ParseError{where + "/screenshot",
                       "expected a relative .png file name inside the screenshot folder"};
    }
    return SessionScript::Screenshot{std::move(file)};
  }
  if (s.contains("log")) {
    OnlyKeys(s, where, {"log"});
    return SessionScript::LogText{String(s["log"], where + "/log")};
  }
  if (s.contains("tap")) {
    OnlyKeys(s, where, {"tap", "optional", "id"});
    bool optional = false;
    if (s.contains("optional")) {
      if (!s["optional"].is_boolean()) throw ParseError{where + "/optional", "expected true or false"};
      optional = s["optional"].get<bool>();
    }
    return SessionScript::Tap{String(s["tap"], where + "/tap"), optional, id()};
  }
  if (s.contains("until")) {
    OnlyKeys(s, where, {"until", "timeout"});
    // There is no default timeout. A timeout of 0 is allowed and checks the condition once,
    // without running a frame.
    if (!s.contains("timeout")) throw ParseError{where + "/timeout", "missing required key"};
    const double timeout = Number(s["timeout"], where + "/timeout");
    if (timeout < 0) throw ParseError{where + "/timeout", "expected 0 or more seconds"};
    return SessionScript::Until{ParseCondition(s["until"], where + "/until"), timeout};
  }
  if (s.contains("expect")) {
    OnlyKeys(s, where, {"expect"});
    return SessionScript::Expect{ParseCondition(s["expect"], where + "/expect")};
  }
  throw ParseError{where, "unknown step (expected frames, seconds, down, move, up, drag, key, "
                          "text, screenshot, log, tap, until or expect)"};
}

SessionParse Failure(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

// The small subtraction keeps rounding noise from adding a frame: a quotient a hair above 12 gives
// 12, not 13. A real fraction still rounds up, so 0.04 s at 1/60 is 2.4 frames and gives 3. The
// result stays a double because the parser calls this before the session limit has bounded the
// value.
double FramesFor(double seconds, double dt) {
  return std::ceil(seconds / dt - 1e-9);
}

namespace {

// The most frames a step runs (as the session runner steps them).
double FramesOf(const SessionScript::Step& step, double dt) {
  if (const auto* f = std::get_if<SessionScript::Frames>(&step)) return f->count;
  if (const auto* s = std::get_if<SessionScript::Seconds>(&step)) return FramesFor(s->seconds, dt);
  if (const auto* u = std::get_if<SessionScript::Until>(&step)) return FramesFor(u->timeout, dt);
  if (std::holds_alternative<SessionScript::Tap>(step)) return 2;
  if (const auto* d = std::get_if<SessionScript::Drag>(&step)) return d->frames + 2.0;
  if (std::holds_alternative<SessionScript::Screenshot>(step)) return 1;
  return 0;
}

}  // namespace

SessionParse ParseSessionScript(const std::string& text, const std::string& fileName) {
  JsonParse parsed = ParseJsonText(text);
  if (!parsed.Ok()) return Failure(fileName + ": " + parsed.error);
  const json& root = parsed.value;
  try {
    if (!root.is_object()) throw ParseError{"", "the script must be a JSON object"};
    SessionScript script;
    // A script for the whole game (a variant) may start from the boot scene.
    if (root.contains("scene")) script.scene = String(root["scene"], "/scene");
    else if (!root.contains("variant")) throw ParseError{"/scene", "missing required key"};
    if (root.contains("size")) {
      const json& size = root["size"];
      if (!size.is_array() || size.size() != 2) throw ParseError{"/size", "expected [width, height]"};
      script.width = Integer(size[0], "/size/0", 16);
      script.height = Integer(size[1], "/size/1", 16);
    }
    if (root.contains("dt")) {
      script.dt = Number(root["dt"], "/dt");
      if (script.dt < kMinSessionFrameSeconds || script.dt > 1)
        throw ParseError{"/dt", "expected seconds from 0.001 to 1"};
    }
    if (root.contains("variant")) {
      script.variant = String(root["variant"], "/variant");
      if (script.variant != "soft" && script.variant != "gadget")
        throw ParseError{"/variant", "expected \"soft\" or \"gadget\""};
    }
    if (!root.contains("steps")) throw ParseError{"/steps", "missing required key"};
    const json& steps = root["steps"];
    if (!steps.is_array()) throw ParseError{"/steps", "expected an array of steps"};
    double seconds = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const std::string where = "/steps/" + std::to_string(i);
      script.steps.push_back(ParseStep(steps[i], where));
      // Counts whole frames, not the seconds written: 0.6 s at a dt of 0.5 takes 2 frames and adds
      // 1 s. An "until" adds its full timeout even if its condition may hold sooner.
      seconds += FramesOf(script.steps.back(), script.dt) * script.dt;
      if (seconds > kMaxSessionSeconds)
        throw ParseError{where, "the session runs longer than 3600 seconds of game time"};
    }
    return {std::move(script), {}};
  } catch (const ParseError& e) {
    // A problem with the root has no path, so its empty part is left out of the message.
    return Failure(fileName + ": " + (e.where.empty() ? "" : e.where + ": ") + e.what);
  }
}

SessionParse LoadSessionScript(const std::filesystem::path& file) {
  const FileRead read = ReadFile(file, kMaxTextFileBytes);
  if (!read.Ok()) return Failure(read.error);
  return ParseSessionScript(read.text, file.string());
}

}  // namespace sq
