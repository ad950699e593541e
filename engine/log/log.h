#pragma once
// The engine log: information, warning and error lines with numbered placeholders ("{0}").
//
//   sq::Log::Warning("Can't add touch with id more than {0}", 4);
//
// Lines go to every installed sink, in order, on the calling thread. A console sink is installed
// by default (it folds a line repeated back to back into one line with a count); tests add a
// CaptureSink and read every line as written.

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
  LogLevel level;
  std::string message;
  bool operator==(const LogLine&) const = default;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogLine& line) = 0;
};

// Writes "[warning] text" lines to a stream (standard error by default). A line written again
// right after itself (the same level and text, as a fault hit frame after frame) is not written
// again: it is counted, and the count is written as one line, "[error] text (repeated 120 more
// times)", before the next different line, on Flush and when the sink goes away.
class ConsoleSink final : public LogSink {
 public:
  explicit ConsoleSink(std::FILE* out = stderr) : out_(out) {}
  ~ConsoleSink() override { Flush(); }
  ConsoleSink(const ConsoleSink&) = delete;
  ConsoleSink& operator=(const ConsoleSink&) = delete;
  void Write(const LogLine& line) override;
  // Writes the count of repeats not yet written, if any.
  void Flush();

 private:
  std::FILE* out_;
  bool hasLast_ = false;
  LogLine last_{};
  long repeats_ = 0;
};

// Keeps every line written while it is installed. Thread-safe.
class CaptureSink final : public LogSink {
 public:
  void Write(const LogLine& line) override;
  std::vector<LogLine> Lines() const;
  // Returns the lines kept so far and forgets them.
  std::vector<LogLine> Take();
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

class Log {
 public:
  template <typename... Args>
  static void Info(fmt::format_string<Args...> text, Args&&... args) {
    Write(LogLevel::Info, fmt::format(text, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Warning(fmt::format_string<Args...> text, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(text, std::forward<Args>(args)...));
  }
  template <typename... Args>
  static void Error(fmt::format_string<Args...> text, Args&&... args) {
    Write(LogLevel::Error, fmt::format(text, std::forward<Args>(args)...));
  }
  static void Write(LogLevel level, std::string message);

  static void AddSink(std::shared_ptr<LogSink> sink);
  static void RemoveSink(const std::shared_ptr<LogSink>& sink);
  // Turns the default console sink on or off (tools that print JSON keep stderr clean).
  static void SetConsole(bool enabled);
  // Writes what the console holds back (the count of a repeated line); at exit it is written
  // anyway.
  static void Flush();
};

// Installs a CaptureSink for the lifetime of the scope; optionally silences the console.
class ScopedLogCapture {
 public:
  explicit ScopedLogCapture(bool silenceConsole = true);
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  CaptureSink& Sink() { return *sink_; }
  std::vector<LogLine> Lines() const { return sink_->Lines(); }

 private:
  std::shared_ptr<CaptureSink> sink_;
  bool silenced_;
};

// Drops every line written on the calling thread for the lifetime of the scope: for a call whose
// report would repeat a problem already logged.
class ScopedLogMute {
 public:
  ScopedLogMute();
  ~ScopedLogMute();
  ScopedLogMute(const ScopedLogMute&) = delete;
  ScopedLogMute& operator=(const ScopedLogMute&) = delete;
};

}  // namespace sq
