/*
 * Checks the trace by writing events to a string stream and reading the text back as one JSON
 * document per line. The fixture installs its sink before each test, so both direct writes and log
 * lines arrive in the same string. The cases cover key order, invalid text, float formatting,
 * concurrent logging and the end of a sink's life.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/log.h"
#include "engine/trace/trace.h"

namespace sq::trace {
namespace {

// A line that is not complete JSON makes parse throw, which fails the test, so this also proves
// that lines are whole.
std::vector<nlohmann::ordered_json> Lines(const std::string& text) {
  std::vector<nlohmann::ordered_json> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    out.push_back(nlohmann::ordered_json::parse(line));
  return out;
}

// A sink over a string, installed for the test, with the console quiet.
class Trace : public ::testing::Test {
 protected:
  Trace() {
    Log::SetConsole(false);
    Install(sink);
  }
  ~Trace() override {
    Uninstall();
    Log::SetConsole(true);
  }
  // Declared before the sink, so it is destroyed after it; the sink's destructor still flushes
  // this stream.
  std::ostringstream out;
  Sink sink{out};
};

TEST_F(Trace, StampsComeFirstThenTheEventsOwnKeysInOrder) {
  sink.Write("start", {{"variant", nullptr}, {"scene", "scenes/play.json"}});
  // 301 / 60 is 5.01666..., which the sink rounds to 5.016667. The event above came before any
  // clock was set and so carries zeros.
  sink.SetClock([] { return Stamp{301, 301.0 / 60.0}; });
  sink.Write("fade", {{"op", "Fade"}, {"state", "done"}});
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].dump(),
            R"({"f":0,"t":0.0,"ev":"start","variant":null,"scene":"scenes/play.json"})");
  EXPECT_EQ(lines[1].dump(), R"({"f":301,"t":5.016667,"ev":"fade","op":"Fade","state":"done"})");
}

TEST_F(Trace, TextThatIsNotUtf8StillMakesOneValidLine) {
  // The explicit length of 5 keeps the text after the embedded zero byte, where a plain C string
  // would end.
  sink.Write("store", {{"op", "set"}, {"key", std::string("a\0b\xff\n", 5)}, {"value", -1}});
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 1u);
  // Seven bytes: the single bad byte became U+FFFD, which takes three bytes in UTF-8, and the
  // other four are unchanged.
  EXPECT_EQ(lines[0]["key"], std::string("a\0b\uFFFD\n", 7));
}

TEST(TraceDecimal, WritesAFloatAsItsShortestDecimal) {
  for (const float f : {0.9f, 1.0f / 60.0f, 3.0f, -0.25f, 1e-7f})
    EXPECT_EQ(static_cast<float>(Decimal(f)), f) << "reads back as the float";
  EXPECT_EQ(Fields(Decimal(0.9f)).dump(), "0.9");
  EXPECT_EQ(Fields(Decimal(616.8333f)).dump(), "616.8333");
}

// Every log line, repeats too, from any thread, each a whole line of its own.
TEST_F(Trace, EveryLogLineIsWrittenEvenRepeatedAndFromOtherThreads) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([] {
      for (int n = 0; n < 50; ++n) Log::Warning("the same line");
    });
  // Joining before the last log call fixes its place: 4 threads of 50 lines fill indexes 0 to 199,
  // and the error gets 200.
  for (auto& t : threads) t.join();
  Log::Error("last");
  const auto lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 201u);
  for (std::size_t i = 0; i < 200; ++i) {
    EXPECT_EQ(lines[i]["ev"], "log");
    EXPECT_EQ(lines[i]["level"], "warning");
    EXPECT_EQ(lines[i]["text"], "the same line");
  }
  EXPECT_EQ(lines[200]["level"], "error");
}

TEST_F(Trace, NothingReachesAnUninstalledSink) {
  Uninstall();
  EXPECT_EQ(Current(), nullptr);
  Log::Info("not traced");
  EXPECT_EQ(out.str(), "");
  {
    // Ending this block destroys the second sink while it is still installed, so its destructor
    // has to uninstall it.
    std::ostringstream other;
    Sink second(other);
    Install(second);
    Log::Info("traced");
    EXPECT_EQ(Lines(other.str()).size(), 1u);
  }
  EXPECT_EQ(Current(), nullptr);  // a sink that goes away leaves no dangling report target
  Log::Info("after");
}

}  // namespace
}  // namespace sq::trace
