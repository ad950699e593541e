/*
 * Checks the log from both ends: what a capture sink receives and what a console sink prints. The
 * capture tests go through the global log, so they silence the console while they run and turn it
 * on again; the folding cases build their own ConsoleSink on a temporary file and compare its
 * whole text with the expected output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/log/log.h"

namespace sq {
namespace {

TEST(Log, FillsNumberedPlaceholdersAndKeepsLevels) {
  ScopedLogCapture capture;
  Log::Info("plain");
  Log::Warning("Can't add touch with id more than {0}", 4);
  // Numbers pick arguments by position: {1} takes 2 and {0} takes "a".
  Log::Error("{1} then {0}", "a", 2);
  const std::vector<LogLine> expected = {{LogLevel::Info, "plain"},
                                         {LogLevel::Warning, "Can't add touch with id more than 4"},
                                         {LogLevel::Error, "2 then a"}};
  EXPECT_EQ(capture.Lines(), expected);
}

TEST(Log, RemovedSinkSeesNothing) {
  auto sink = std::make_shared<CaptureSink>();
  Log::SetConsole(false);
  Log::AddSink(sink);
  Log::Info("one");
  // The local pointer shares ownership, so the captured lines can still be read after removal.
  Log::RemoveSink(sink);
  Log::Info("two");
  Log::SetConsole(true);
  ASSERT_EQ(sink->Lines().size(), 1u);
  EXPECT_EQ(sink->Take().front().message, "one");
  EXPECT_TRUE(sink->Lines().empty());
}

// What the console shows for a run of lines: a line repeated back to back is one line and a count.
struct FoldCase {
  const char* name;
  std::vector<LogLine> written;
  std::string shown;
};

class ConsoleFolds : public ::testing::TestWithParam<FoldCase> {};

TEST_P(ConsoleFolds, ARepeatedLineIntoOneLineWithACount) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    // The file must stay open beyond this scope, since the destructor prints to it.
    ConsoleSink console(out);
    for (const LogLine& line : GetParam().written) console.Write(line);
  }  // the count still held back is written when the sink goes
  // Switching one stream from writing to reading needs a reposition in between.
  std::rewind(out);
  std::string shown;
  for (int c; (c = std::fgetc(out)) != EOF;) shown += static_cast<char>(c);
  std::fclose(out);
  EXPECT_EQ(shown, GetParam().shown);
}

const LogLine kCap{LogLevel::Error, "To vertex updated 56 times. Force interrupt loop"};
const LogLine kInfo{LogLevel::Info, "plain"};
// The count leaves out the line first printed: three kCap in a row give one plain line and
// "repeated 2 more times". Level and text must both match, so an info and a warning "plain" stay
// two lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleFolds,
    ::testing::Values(
        FoldCase{"once", {kCap}, "[error] To vertex updated 56 times. Force interrupt loop\n"},
        FoldCase{
            "repeated_then_other",
            {kCap, kCap, kCap, kInfo},
            "[error] To vertex updated 56 times. Force interrupt loop\n"
            "[error] To vertex updated 56 times. Force interrupt loop (repeated 2 more times)\n"
            "[info] plain\n"},
        FoldCase{
            "repeated_at_the_end",
            {kInfo, kCap, kCap},
            "[info] plain\n[error] To vertex updated 56 times. Force interrupt loop\n"
            "[error] To vertex updated 56 times. Force interrupt loop (repeated 1 more times)\n"},
        FoldCase{"alternating_lines_stay",
                 {kInfo, kCap, kInfo},
                 "[info] plain\n[error] To vertex updated 56 times. Force interrupt loop\n[info] "
                 "plain\n"},
        FoldCase{"same_text_other_level",
                 {kInfo, {LogLevel::Warning, "plain"}},
                 "[info] plain\n[warning] plain\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Folding belongs to the console sink; three equal errors reach the capture as three entries.
TEST(Log, CaptureSinksKeepEveryRepeatedLine) {
  ScopedLogCapture capture;
  for (int i = 0; i < 3; ++i) Log::Error("again");
  EXPECT_EQ(capture.Lines().size(), 3u);
}

}  // namespace
}  // namespace sq
