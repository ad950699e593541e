#include <gtest/gtest.h>

#include "engine/log/log.h"

namespace sq {
namespace {

TEST(Log, FillsNumberedPlaceholdersAndKeepsLevels) {
  ScopedLogCapture capture;
  Log::Info("plain");
  Log::Warning("Can't add touch with id more than {0}", 4);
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
  Log::RemoveSink(sink);
  Log::Info("two");
  Log::SetConsole(true);
  ASSERT_EQ(sink->Lines().size(), 1u);
  EXPECT_EQ(sink->Take().front().message, "one");
  EXPECT_TRUE(sink->Lines().empty());
}

}  // namespace
}  // namespace sq
