#pragma once
// A reader's check of the session trace (docs/session-trace.md): each line's keys, their types
// and the event kinds, and the order of a whole file.

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

using TraceLine = nlohmann::ordered_json;

// Every line of a trace held in text.
inline std::vector<TraceLine> ParseTrace(const std::string& text) {
  std::istringstream in(text);
  std::vector<TraceLine> lines;
  for (std::string line; std::getline(in, line);) {
    TraceLine parsed = TraceLine::parse(line, nullptr, false);
    lines.push_back(parsed.is_discarded() ? TraceLine(line) : parsed);
  }
  return lines;
}

// Every line of a trace file, parsed; a line that is not JSON is kept as a string.
inline std::vector<TraceLine> ReadTrace(const std::string& file) {
  std::ifstream in(file);
  return ParseTrace(std::string(std::istreambuf_iterator<char>(in), {}));
}

// The index of the first line from `from` on that has every key and value of `want`, or
// lines.size() when there is none.
inline std::size_t FindTraceLine(const std::vector<TraceLine>& lines, const TraceLine& want,
                                 std::size_t from = 0) {
  for (std::size_t i = from; i < lines.size(); ++i) {
    bool all = lines[i].is_object();
    for (const auto& [key, value] : want.items())
      all = all && lines[i].contains(key) && lines[i][key] == value;
    if (all) return i;
  }
  return lines.size();
}

// What one line breaks of the format, or "" when it keeps it.
inline std::string TraceLineError(const TraceLine& line) {
  if (!line.is_object()) return "not a JSON object";
  if (!line.contains("f") || !line["f"].is_number_integer() || line["f"].get<long long>() < 0)
    return "f is not a frame number";
  if (!line.contains("t") || !line["t"].is_number() || line["t"].get<double>() < 0)
    return "t is not a time";
  if (!line.contains("ev") || !line["ev"].is_string()) return "ev is not a string";
  const std::string ev = line["ev"];

  // Each key the event needs: "string", "string?" (or null), "int", "int?", "bool", "bool?"
  // (optional), "number", "object", "pos", "any?", or one of a list of texts ("=a|b").
  static const std::map<std::string, std::vector<std::pair<std::string, std::string>>> kEvents = {
      {"start", {{"variant", "=soft|gadget|null"}, {"scene", "string?"}}},
      {"config",
       {{"what", "=AdvertisementSettings|FadeView|SceneLoader|PrivacyPolicyView|HouseAds"},
        {"values", "object"}}},
      {"input", {{"kind", "=down|move|up|key|text"}}},
      {"click", {{"obj", "string"}, {"type", "string"}, {"value", "bool?"}}},
      {"pointer", {{"obj", "string"}, {"type", "string"}, {"kind", "=press|release|leave|click"}}},
      {"shown", {{"obj", "string"}, {"type", "string"}}},
      {"hidden", {{"obj", "string"}, {"type", "string"}}},
      {"fade", {{"op", "=Fade|Unfade"}, {"state", "=start|skip|done"}}},
      {"select", {{"item", "string?"}}},
      {"signal", {{"type", "string"}, {"item", "string?"}}},
      {"ad",
       {{"call",
         "=ShowInterstitial|ShowBeforeNewItemInterstitial|ShowGameGalleryInterstitial|"
         "ShowBanner|HideBanner|InitAdvertisement"},
        {"state", "=call|complete"},
        {"counter", "int?"}}},
      {"network",
       {{"op",
         "=SetUserConsent|Initialize|IsInterstitialAvailable|ShowInterstitial|"
         "InterstitialClosed|ShowBanner|HideBanner"},
        {"value", "any?"}}},
      {"loading", {{"op", "=Show|Hide"}}},
      {"store", {{"op", "=set|delete"}, {"key", "string"}, {"value", "int?"}}},
      {"spawn", {{"obj", "string"}, {"what", "=toy|unpacker|preview"}}},
      {"despawn", {{"obj", "string"}, {"what", "=toy|unpacker|preview"}}},
      {"switch",
       {{"obj", "string"}, {"type", "string"}, {"op", "=ToOn|ToOff|ToValue"}, {"value", "bool?"}}},
      {"enablable",
       {{"obj", "string"},
        {"type", "string"},
        {"op", "=Enable|Disable|SetEnable"},
        {"value", "bool"},
        {"changed", "bool"}}},
      {"log", {{"level", "=info|warning|error"}, {"text", "string"}}},
      {"end", {{"status", "int"}}},
  };
  const auto event = kEvents.find(ev);
  if (event == kEvents.end()) return "unknown ev '" + ev + "'";
  for (const auto& [key, want] : event->second) {
    const bool optional = want.ends_with('?');
    if (!line.contains(key)) {
      if (optional) continue;
      return ev + ": no " + key;
    }
    const TraceLine& v = line[key];
    bool ok = false;
    if (want.starts_with('=')) {
      std::string choices = want.substr(1) + "|";
      for (std::size_t at = 0, bar; (bar = choices.find('|', at)) != std::string::npos;
           at = bar + 1) {
        const std::string choice = choices.substr(at, bar - at);
        ok = ok || (choice == "null" ? v.is_null() : v.is_string() && v == choice);
      }
    } else if (want.starts_with("string")) {
      ok = v.is_string() || (optional && v.is_null());
    } else if (want.starts_with("int")) {
      ok = v.is_number_integer() || (optional && v.is_null());
    } else if (want.starts_with("bool")) {
      ok = v.is_boolean();
    } else if (want == "object") {
      ok = v.is_object();
    } else {
      ok = true;  // any value
    }
    if (!ok) return ev + ": " + key + " is " + v.dump();
  }
  if (ev == "input") {
    const std::string kind = line["kind"];
    if (kind == "key" || kind == "text") {
      if (!line.contains(kind) || !line[kind].is_string()) return "input: no " + kind + " text";
    } else {
      if (!line.contains("id") || !line["id"].is_number_integer()) return "input: no id";
      const TraceLine& pos = line.contains("pos") ? line["pos"] : TraceLine();
      if (!pos.is_array() || pos.size() != 2 || !pos[0].is_number() || !pos[1].is_number())
        return "input: pos is not [x, y]";
    }
  }
  if (ev == "switch" && line["op"] == "ToValue" && !line.contains("value"))
    return "switch: ToValue without a value";
  if (ev == "store" && line["op"] == "set" && !line["value"].is_number_integer())
    return "store: set without a value";
  return "";
}

// What a whole trace breaks: a bad line (numbered from 1), no start first or end last, or frames
// and times that go back.
inline std::string TraceError(const std::vector<TraceLine>& lines) {
  if (lines.empty()) return "the trace is empty";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::string e = TraceLineError(lines[i]); !e.empty())
      return "line " + std::to_string(i + 1) + ": " + e;
    if (i > 0 && (lines[i]["f"] < lines[i - 1]["f"] || lines[i]["t"] < lines[i - 1]["t"]))
      return "line " + std::to_string(i + 1) + ": goes back in frames or time";
  }
  if (lines.front()["ev"] != "start") return "the first line is not the start";
  if (lines.back()["ev"] != "end") return "the last line is not the end";
  for (std::size_t i = 1; i + 1 < lines.size(); ++i)
    if (lines[i]["ev"] == "start" || lines[i]["ev"] == "end")
      return "line " + std::to_string(i + 1) + ": a start or end inside the run";
  return "";
}

}  // namespace e2e
