/*
 * Measures known sleeps through a World and checks that FrameStats charges each to the right part
 * of the frame. The world is first stepped through the skipped frames, then five more times, and
 * the report is written to a temporary file, read back and parsed into medians by part name.
 * Sleeps last at least as long as asked, so the timed parts are checked against lower limits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "engine/scene/frame_stats.h"
#include "engine/scene/scene.h"

namespace sq {
namespace {

// Sleeps a millisecond in a "deformer" section, and another outside it, each update.
class Sleeper : public Component {
 protected:
  void OnUpdate() override {
    {
      // The inner braces end the section before the second sleep, which has to count as "other
      // updates".
      const FrameStats::Section timed(GetWorld().Service<FrameStats>(), "deformer");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

std::string ReportText(const FrameStats& stats) {
  std::FILE* f = std::tmpfile();
  stats.Report(f);
  // A stream that was just written must be repositioned before it is read, and the report starts
  // at the beginning.
  std::rewind(f);
  std::string text;
  // An int keeps EOF apart from every byte value.
  for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(f);
  return text;
}

// The report's lines by their part name, and its last line.
struct Report {
  std::map<std::string, double> median;
  std::string last;
};

Report Parse(const std::string& text) {
  Report r;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    r.last = line;
    const auto at = line.find(" median ");
    // The summary line contains " median " too, so it is ruled out by its start.
    if (at == std::string::npos || line.starts_with("frames:")) continue;
    // Searching back from the match drops the padding after the part name; stod stops at the first
    // character after the number.
    r.median[line.substr(0, line.find_last_not_of(' ', at) + 1)] = std::stod(line.substr(at + 8));
  }
  return r;
}

TEST(FrameStats, SplitsTheFramesAfterTheFirstTenIntoTheirParts) {
  World world;
  world.CurrentScene().CreateObject("toy").AddComponent<Sleeper>();
  world.AddFrameHook(FramePhase::Render,
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
  FrameStats stats(world);
  for (int i = 0; i < FrameStats::kSkippedFrames; ++i) world.Step(1.0 / 60);
  EXPECT_EQ(ReportText(stats), "frames: 0 (no frame after the first 10)\n");

  for (int i = 0; i < 5; ++i) world.Step(1.0 / 60);
  const std::string text = ReportText(stats);
  const Report r = Parse(text);
  ASSERT_TRUE(r.last.starts_with("frames: 5, median ")) << text;
  EXPECT_NE(r.last.find(" ms, p95 "), std::string::npos) << text;
  for (const char* part : {"input", "deformer", "other updates", "render", "present"})
    EXPECT_TRUE(r.median.count(part)) << part << " missing in\n" << text;
  // Each sleep lands in its own part: the named share is taken out of the other updates.
  EXPECT_GE(r.median.at("deformer"), 1.0) << text;
  EXPECT_GE(r.median.at("other updates"), 1.0) << text;
  EXPECT_GE(r.median.at("render"), 2.0) << text;
  EXPECT_LT(r.median.at("input"), r.median.at("render")) << text;

}

}  // namespace
}  // namespace sq
