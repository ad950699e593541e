// `squish run --trace`: the shipped sessions' traces read as the format says, and the order of
// what a control does when it is pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/headless_app.h"
#include "tests/e2e/squish_process.h"
#include "tests/e2e/trace_format.h"

namespace {

namespace fs = std::filesystem;
using e2e::TraceLine;

const fs::path kAssets = fs::path(SQUISH_SOURCE_DIR) / "assets";

bool HasOffscreenGl() {
  static const bool has = [] {
    std::string error;
    return e2e::HeadlessApp("Squish GL probe", 64, 64, &error) != nullptr;
  }();
  return has;
}

struct TracedRun {
  int status = -1;
  std::vector<TraceLine> lines;
};

// Plays the shipped session `name` headless with a trace, in a folder of the running test's own
// (tests run in parallel, and two may play the same session); with `dataDir`, on that data folder.
TracedRun RunTraced(const std::string& name, const fs::path& dataDir = {}) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string folder = std::string(test->test_suite_name()) + "." + test->name();
  std::replace(folder.begin(), folder.end(), '/', '.');
  const fs::path dir = fs::path(SQUISH_SESSIONS_OUT) / "traced" / folder / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path trace = dir / "trace.jsonl";
  std::vector<std::string> args = {
      "run",         (kAssets / "sessions" / (name + ".json")).string(),
      "--headless",  "--screenshots",
      dir.string(),  "--trace",
      trace.string()};
  if (!dataDir.empty()) args.insert(args.end(), {"--data-dir", dataDir.string()});
  TracedRun run;
  run.status = e2e::RunSquish(args, {"SQUISH_ASSETS=" + kAssets.string(), "SDL_AUDIODRIVER=dummy"});
  run.lines = e2e::ReadTrace(trace.string());
  return run;
}

// ---- the format's own reader ----------------------------------------------------------------

TEST(TraceFormat, RefusesLinesThatBreakTheFormat) {
  const struct {
    const char* line;
    const char* error;  // "" for a good line
  } cases[] = {
      {R"({"f":0,"t":0.0,"ev":"start","variant":null,"scene":null})", ""},
      {R"({"f":3,"t":0.05,"ev":"input","kind":"down","id":0,"pos":[1.5,2]})", ""},
      {R"({"f":3,"t":0.05,"ev":"store","op":"delete","key":"k","value":null,"extra":1})", ""},
      {R"({"t":0.0,"ev":"end","status":0})", "f is not a frame number"},
      {R"({"f":1,"t":-1,"ev":"end","status":0})", "t is not a time"},
      {R"({"f":1,"t":0,"ev":"tap"})", "unknown ev 'tap'"},
      {R"({"f":1,"t":0,"ev":"start","variant":"classic","scene":null})",
       "start: variant is \"classic\""},
      {R"({"f":1,"t":0,"ev":"fade","op":"Fade"})", "fade: no state"},
      {R"({"f":1,"t":0,"ev":"enablable","obj":"a","type":"Loop","op":"Enable","value":true,"changed":1})",
       "enablable: changed is 1"},
      {R"({"f":1,"t":0,"ev":"input","kind":"move","id":0,"pos":[1]})", "input: pos is not [x, y]"},
      {R"({"f":1,"t":0,"ev":"switch","obj":"a","type":"SoundSwitch","op":"ToValue"})",
       "switch: ToValue without a value"},
      {R"({"f":1,"t":0,"ev":"store","op":"set","key":"k","value":null})",
       "store: set without a value"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(e2e::TraceLineError(TraceLine::parse(c.line)), c.error) << c.line;
}

TEST(TraceFormat, RefusesAFileOutOfOrder) {
  auto lines = [](std::vector<const char*> texts) {
    std::vector<TraceLine> out;
    for (const char* t : texts) out.push_back(TraceLine::parse(t));
    return out;
  };
  const char* start = R"({"f":0,"t":0.0,"ev":"start","variant":null,"scene":null})";
  const char* end = R"({"f":9,"t":0.15,"ev":"end","status":0})";
  const char* late = R"({"f":5,"t":0.08,"ev":"loading","op":"Show"})";
  const char* early = R"({"f":4,"t":0.07,"ev":"loading","op":"Hide"})";
  EXPECT_EQ(e2e::TraceError(lines({start, early, late, end})), "");
  EXPECT_EQ(e2e::TraceError(lines({start, late, early, end})),
            "line 3: goes back in frames or time");
  EXPECT_EQ(e2e::TraceError(lines({start, late})), "the last line is not the end");
  EXPECT_EQ(e2e::TraceError(lines({late, end})), "the first line is not the start");
}

// ---- every shipped session -------------------------------------------------------------------

// The sessions below with tests of their own are played there only.
std::vector<std::string> ShippedSessions() {
  const std::vector<std::string> own = {"gadget_recorder", "game_gadget_key", "game_road",
                                        "game_road_again"};
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kAssets / "sessions")) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() == ".json" && std::find(own.begin(), own.end(), name) == own.end())
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A session that plays on from another one's data folder (a second run of the game), with the
// session that must run first.
const std::map<std::string, std::string> kContinues = {{"consent_again", "consent_first_run"}};

class ShippedSessionTrace : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedSessionTrace, EveryLineReadsAsTheFormatSaysFromStartToEnd) {
  if (!HasOffscreenGl()) GTEST_SKIP() << "no offscreen OpenGL here";
  fs::path data;
  if (const auto first = kContinues.find(GetParam()); first != kContinues.end()) {
    data = fs::path(SQUISH_SESSIONS_OUT) / "traced" / (GetParam() + "-data");
    fs::remove_all(data);
    fs::create_directories(data);
    ASSERT_EQ(RunTraced(first->second, data).status, 0) << first->second << " fails";
  }
  const TracedRun run = RunTraced(GetParam(), data);
  ASSERT_EQ(run.status, 0) << "the session itself fails";
  EXPECT_EQ(e2e::TraceError(run.lines), "");
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back()["status"], run.status);
  // Each input step is in the trace, and the run's frames go past the first.
  EXPECT_GT(run.lines.back()["f"].get<long long>(), 0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedSessionTrace, ::testing::ValuesIn(ShippedSessions()),
                         [](const auto& info) { return info.param; });

// ---- one gadget control ----------------------------------------------------------------------

// The components of the object `name` in a template file, in component order.
std::vector<std::string> ComponentTypes(const fs::path& file, const std::string& name) {
  std::vector<std::string> out;
  std::ifstream in(file);
  const nlohmann::json doc = nlohmann::json::parse(in);
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    if (o.value("name", "") == name)
      for (const auto& c : o.value("components", nlohmann::json::array())) out.push_back(c["type"]);
    for (const auto& child : o.value("children", nlohmann::json::array())) walk(child);
  };
  walk(doc.contains("object") ? doc["object"] : doc);
  return out;
}

// What a control does when a pointer event of `kind` turns it on, as the trace has it: the event
// reaches the control `key`, which enables (a change), its switches go on in the order its
// template lists them, and only then anything else happens; the next such event turns it off,
// which it could only do once the first had changed its state.
void ExpectControlTurnsOn(const std::vector<TraceLine>& lines, const std::string& key,
                          const std::string& kind, const std::string& type,
                          const fs::path& templateFile) {
  const std::size_t event =
      e2e::FindTraceLine(lines, {{"ev", "pointer"}, {"obj", key}, {"kind", kind}});
  ASSERT_LT(event, lines.size()) << "no " << kind << " reached the " << key;
  EXPECT_EQ(lines[event]["type"], type);
  ASSERT_GT(event, 0u);
  EXPECT_EQ(lines[event - 1]["ev"], "input") << "handled in the frame the input step feeds";
  EXPECT_EQ(lines[event]["f"], lines[event - 1]["f"]);

  const TraceLine& enable = lines.at(event + 1);
  EXPECT_EQ(enable["ev"], "enablable");
  EXPECT_EQ(enable["obj"], key);
  EXPECT_EQ(enable["op"], "Enable");
  EXPECT_EQ(enable["changed"], true);

  std::vector<std::string> expected;
  for (const std::string& t : ComponentTypes(templateFile, key))
    if (t.find("Switch") != std::string::npos) expected.push_back(t);
  ASSERT_FALSE(expected.empty()) << key << " in " << templateFile;
  std::vector<std::string> switched;
  std::size_t i = event + 2;
  for (; i < lines.size() && lines[i]["ev"] == "switch" && lines[i]["obj"] == key; ++i) {
    EXPECT_EQ(lines[i]["op"], "ToOn");
    switched.push_back(lines[i]["type"]);
  }
  EXPECT_EQ(switched, expected);

  const std::string off = kind == "press" ? "release" : kind;
  const std::size_t next =
      e2e::FindTraceLine(lines, {{"ev", "pointer"}, {"obj", key}, {"kind", off}}, i);
  ASSERT_LT(next, lines.size());
  const TraceLine& disable = lines.at(next + 1);
  EXPECT_EQ(disable["op"], "Disable");
  EXPECT_EQ(disable["changed"], true) << "the first event left the control enabled";
}

// The gadget scene's recorder: holding its key.
TEST(GadgetTrace, APressEnablesTheControlThenItsSwitchesGoOnInComponentOrder) {
  if (!HasOffscreenGl()) GTEST_SKIP() << "no offscreen OpenGL here";
  const TracedRun run = RunTraced("gadget_recorder");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(e2e::TraceError(run.lines), "");
  ExpectControlTurnsOn(run.lines, "Record Key", "press", "PhysicsButton",
                       kAssets / "gadgets" / "recorder.json");
}

// The whole gadget game, from the boot scene to the radio on the game screen: its power key,
// which acts on a click.
TEST(GadgetTrace, TheGadgetRoadReachesTheRadioWhoseKeyTurnsOnInComponentOrder) {
  if (!HasOffscreenGl()) GTEST_SKIP() << "no offscreen OpenGL here";
  const TracedRun run = RunTraced("game_gadget_key");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(e2e::TraceError(run.lines), "");
  EXPECT_EQ(run.lines.front()["variant"], "gadget");
  ExpectControlTurnsOn(run.lines, "Power Key", "click", "PhysicsToggle",
                       kAssets / "gadgets" / "radio.json");
}

// The whole soft-toy game: Play on the home screen, one screen change from the click to the
// curtain clearing, with the interstitial asked for while the screen is dark. The road again on
// its data folder: its trace too reads as the format says, and no first-run choice is stored.
TEST(GameTrace, PlayOnTheSoftToyRoadIsOneWholeChangeInOrder) {
  if (!HasOffscreenGl()) GTEST_SKIP() << "no offscreen OpenGL here";
  const fs::path data = fs::path(SQUISH_SESSIONS_OUT) / "traced" / "game_road_data";
  fs::remove_all(data);
  const TracedRun run = RunTraced("game_road", data);
  ASSERT_EQ(run.status, 0);
  const TracedRun again = RunTraced("game_road_again", data);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(e2e::TraceError(again.lines), "");
  EXPECT_EQ(e2e::FindTraceLine(again.lines, {{"ev", "store"}, {"key", "GDPR"}}),
            again.lines.size());
  const auto& lines = run.lines;
  EXPECT_EQ(e2e::TraceError(lines), "");
  EXPECT_EQ(lines.front()["variant"], "soft");
  const std::vector<TraceLine> steps = {
      {{"ev", "click"}, {"obj", "playBtn"}, {"type", "Button"}},
      {{"ev", "fade"}, {"op", "Fade"}, {"state", "start"}},
      {{"ev", "fade"}, {"op", "Fade"}, {"state", "done"}},
      {{"ev", "ad"}, {"call", "ShowInterstitial"}, {"state", "call"}},
      {{"ev", "ad"}, {"call", "ShowInterstitial"}, {"state", "complete"}},
      {{"ev", "hidden"}, {"obj", "HomeView"}, {"type", "HomeView"}},
      {{"ev", "shown"}, {"obj", "NewItemView"}, {"type", "NewItemView"}},
      {{"ev", "fade"}, {"op", "Unfade"}, {"state", "start"}},
      {{"ev", "fade"}, {"op", "Unfade"}, {"state", "done"}},
  };
  std::vector<std::size_t> at;
  for (const TraceLine& step : steps) {
    at.push_back(e2e::FindTraceLine(lines, step, at.empty() ? 0 : at.back() + 1));
    ASSERT_LT(at.back(), lines.size()) << step.dump();
  }
  // The ad's own part lies between the call and its completion: the network asked, and an
  // interstitial shown only if one was there, closed before the completion.
  const auto between = [&](const TraceLine& want) {
    const std::size_t i = e2e::FindTraceLine(lines, want, at[3]);
    return i > at[3] && i < at[4];
  };
  EXPECT_TRUE(between({{"ev", "network"}, {"op", "IsInterstitialAvailable"}}));
  if (between({{"ev", "network"}, {"op", "ShowInterstitial"}})) {
    EXPECT_TRUE(between({{"ev", "network"}, {"op", "InterstitialClosed"}}));
  }
  // No screen shows or hides from the click until the ad is done.
  for (std::size_t i = at[0]; i < at[4]; ++i)
    EXPECT_TRUE(lines[i]["ev"] != "hidden" || lines[i]["obj"] == "LoadingView") << lines[i].dump();
}

}  // namespace
