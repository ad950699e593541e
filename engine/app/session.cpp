#include "engine/app/session.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <sstream>

namespace sq {
namespace {

using nlohmann::json;

struct ParseError {
  std::string where;
  std::string what;
};

double Number(const json& j, const std::string& where) {
  if (!j.is_number()) throw ParseError{where, "expected a number"};
  const double v = j.get<double>();
  if (!std::isfinite(v)) throw ParseError{where, "expected a finite number"};
  return v;
}

int Integer(const json& j, const std::string& where, int minimum) {
  if (!j.is_number_integer()) throw ParseError{where, "expected an integer"};
  const auto v = j.get<long long>();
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

void OnlyKeys(const json& step, const std::string& where, std::initializer_list<const char*> keys) {
  for (auto it = step.begin(); it != step.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) throw ParseError{where + "/" + it.key(), "unknown key for this step"};
  }
}

SessionScript::Step ParseStep(const json& s, const std::string& where) {
  if (!s.is_object()) throw ParseError{where, "a step must be an object"};
  auto id = [&] { return s.contains("id") ? Integer(s["id"], where + "/id", 0) : 0; };
  if (s.contains("drag")) {
    OnlyKeys(s, where, {"drag", "frames", "id"});
    const json& d = s["drag"];
    if (!d.is_array() || d.size() != 2) throw ParseError{where + "/drag", "expected [[x0, y0], [x1, y1]]"};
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
  throw ParseError{where, "unknown step (expected frames, seconds, down, move, up, drag, key, "
                          "text, screenshot or log)"};
}

SessionParse Failure(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

SessionParse ParseSessionScript(const std::string& text, const std::string& fileName) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // what() reads "[json.exception.parse_error.101] parse error at line 1, column 2: ...".
    const std::string what = e.what();
    const auto at = what.find(" at line ");
    return Failure(fileName + ": malformed JSON" +
                   (at == std::string::npos ? ": " + what : what.substr(at)));
  }
  try {
    if (!root.is_object()) throw ParseError{"", "the script must be a JSON object"};
    SessionScript script;
    if (!root.contains("scene")) throw ParseError{"/scene", "missing required key"};
    script.scene = String(root["scene"], "/scene");
    if (root.contains("size")) {
      const json& size = root["size"];
      if (!size.is_array() || size.size() != 2) throw ParseError{"/size", "expected [width, height]"};
      script.width = Integer(size[0], "/size/0", 16);
      script.height = Integer(size[1], "/size/1", 16);
    }
    if (root.contains("dt")) {
      script.dt = Number(root["dt"], "/dt");
      if (script.dt <= 0 || script.dt > 1) throw ParseError{"/dt", "expected seconds above 0 and at most 1"};
    }
    if (root.contains("variant")) {
      script.variant = String(root["variant"], "/variant");
      if (script.variant != "soft" && script.variant != "gadget")
        throw ParseError{"/variant", "expected \"soft\" or \"gadget\""};
    }
    if (!root.contains("steps")) throw ParseError{"/steps", "missing required key"};
    const json& steps = root["steps"];
    if (!steps.is_array()) throw ParseError{"/steps", "expected an array of steps"};
    for (std::size_t i = 0; i < steps.size(); ++i)
      script.steps.push_back(ParseStep(steps[i], "/steps/" + std::to_string(i)));
    return {std::move(script), {}};
  } catch (const ParseError& e) {
    return Failure(fileName + ": " + (e.where.empty() ? "" : e.where + ": ") + e.what);
  }
}

SessionParse LoadSessionScript(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Failure(file.string() + ": cannot be read");
  std::stringstream buffer;
  buffer << in.rdbuf();
  return ParseSessionScript(buffer.str(), file.string());
}

}  // namespace sq
