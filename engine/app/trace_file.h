#pragma once
// The session trace of one run, written to a file (format: docs/session-trace.md).
//
//   auto trace = sq::TraceFile::Open(path, {{"variant", nullptr}, {"scene", "scenes/play.json"}},
//   &error); auto app = sq::App::Create(...); trace->Attach(*app);   // frames and game time from
//   the app's clock, flushed every frame
//   ...
//   trace->End(status);    // the `end` line, flushed; reporting stops
//
// Open writes the `start` line and installs the sink (engine/trace/trace.h), so everything
// reported from then on is in the file. Make it before the App and keep it until the App is
// gone: when the App closes, the clock is held at its last frame for the lines written while the
// scene is torn down. Main thread only.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/trace/trace.h"

namespace sq {

class App;

class TraceFile {
 public:
  // The file at `path` (replaced), with the start event written; nullptr when it cannot be
  // made, `error` then says why in one line.
  static std::unique_ptr<TraceFile> Open(const std::filesystem::path& path,
                                         const trace::Fields& start, std::string* error = nullptr);
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Stamps events with the frame and time of `app`'s clock: during a frame that frame and the
  // time it began at; between frames the frame to come. Flushes after every frame's present.
  void Attach(App& app);
  // Writes the end event with the exit status, flushes and stops reporting. Returns the status
  // to exit with: `status`, or 1 for a run that went well but whose trace could not be written
  // in full (logged). Later calls do nothing and return the same.
  int End(int status);

 private:
  struct Clock;
  explicit TraceFile(const std::filesystem::path& path);

  std::filesystem::path path_;
  std::ofstream file_;
  trace::Sink sink_;
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace sq
