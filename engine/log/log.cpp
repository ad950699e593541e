/*
 * Passes log lines on the calling thread to the console and to the installed sinks, under one
 * mutex that also guards the sink list and the console switch. The registry is built on first use,
 * and a per-thread counter lets a scope drop lines before that lock is taken. Since the lock is
 * held while the sinks run, a sink must not call back into Log from its Write, or it would
 * deadlock.
 */
#include "engine/log/log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sq {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::shared_ptr<LogSink>> sinks;
  bool console = true;
  ConsoleSink consoleSink;
};

Registry& Sinks() {
  static Registry registry;
  return registry;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void ConsoleSink::Write(const LogLine& line) {
  // hasLast_ keeps the first line from being compared with the default last_, which an empty info
  // line would equal.
  if (hasLast_ && line == last_) {
    ++repeats_;
    return;
  }
  // The held count belongs to last_, so it goes out before last_ is replaced.
  Flush();
  std::fprintf(out_, "[%s] %s\n", LogLevelName(line.level).data(), line.message.c_str());
  last_ = line;
  hasLast_ = true;
}

void ConsoleSink::Flush() {
  if (repeats_ > 0)
    std::fprintf(out_, "[%s] %s (repeated %ld more times)\n", LogLevelName(last_.level).data(),
                 last_.message.c_str(), repeats_);
  repeats_ = 0;
  std::fflush(out_);
}

void CaptureSink::Write(const LogLine& line) {
  std::lock_guard lock(mutex_);
  lines_.push_back(line);
}

std::vector<LogLine> CaptureSink::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<LogLine> CaptureSink::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(lines_, {});
}

void CaptureSink::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

// A counter rather than a flag, so nested ScopedLogMute scopes unmute when the outermost one ends.
thread_local int tMuted = 0;

void Log::Write(LogLevel level, std::string message) {
  if (tMuted > 0) return;
  Registry& r = Sinks();
  std::lock_guard lock(r.mutex);
  const LogLine line{level, std::move(message)};
  if (r.console) r.consoleSink.Write(line);
  for (const auto& sink : r.sinks) sink->Write(line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
  Registry& r = Sinks();
  std::lock_guard lock(r.mutex);
  r.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
  Registry& r = Sinks();
  std::lock_guard lock(r.mutex);
  std::erase(r.sinks, sink);
}

void Log::SetConsole(bool enabled) {
  Registry& r = Sinks();
  std::lock_guard lock(r.mutex);
  // Repeats counted so far are printed before the console goes quiet, not left for a later Flush.
  if (!enabled) r.consoleSink.Flush();
  r.console = enabled;
}

void Log::Flush() {
  Registry& r = Sinks();
  std::lock_guard lock(r.mutex);
  r.consoleSink.Flush();
}

ScopedLogCapture::ScopedLogCapture(bool silenceConsole)
    : sink_(std::make_shared<CaptureSink>()), silenced_(silenceConsole) {
  if (silenced_) Log::SetConsole(false);
  Log::AddSink(sink_);
}

ScopedLogCapture::~ScopedLogCapture() {
  Log::RemoveSink(sink_);
  if (silenced_) Log::SetConsole(true);
}

ScopedLogMute::ScopedLogMute() {
  ++tMuted;
}

ScopedLogMute::~ScopedLogMute() {
  --tMuted;
}

}  // namespace sq
