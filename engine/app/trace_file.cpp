/*
 * Writes a trace to a file, from a start line to an end line with the exit status, stamping
 * entries with the World's frame and time. Open installs the sink as the current one, Attach ties
 * it to an App's clock and frames, and End closes the trace once. The attached Clock refers to the
 * sink, so the TraceFile must outlive the App.
 */
#include "engine/app/trace_file.h"

#include <cerrno>
#include <cstring>

#include "engine/app/app.h"
#include "engine/log/log.h"

namespace sq {

namespace {

// Inside a frame the stamp is the count less one, with that frame's start time: a count of 16
// gives frame 15.
trace::Stamp StampOf(const World& world) {
  const FrameClock& clock = world.Time();
  if (world.InFrame()) return {clock.FrameCount() - 1, clock.FrameStartTime()};
  return {clock.FrameCount(), clock.Time()};
}

}  // namespace

// Kept by the App: while it lives the sink reads the World's clock and flushes each frame; when
// the App releases its parts (the scene closed, the World still there) the stamp is held.
struct TraceFile::Clock {
  Clock(trace::Sink& s, World& w) : sink(s), world(w) {
    sink.SetClock([&w = world] { return StampOf(w); });
    hook = world.AddFrameHook(FramePhase::Present, [&s = sink] { s.Flush(); });
  }
  ~Clock() {
    world.RemoveFrameHook(hook);
    // The stamp is computed now and copied into the lambda, so later entries no longer touch the
    // World.
    sink.SetClock([last = StampOf(world)] { return last; });
  }
  trace::Sink& sink;
  World& world;
  std::uint64_t hook = 0;
};

TraceFile::TraceFile(const std::filesystem::path& path)
    : path_(path), file_(path, std::ios::binary | std::ios::trunc), sink_(file_) {}

std::unique_ptr<TraceFile> TraceFile::Open(const std::filesystem::path& path,
                                           const trace::Fields& start, std::string* error) {
  std::unique_ptr<TraceFile> trace(new TraceFile(path));
  if (!trace->file_.is_open()) {
    if (error) *error = "could not write the trace " + path.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  trace::Install(trace->sink_);
  trace->sink_.Write("start", start);
  trace->sink_.Flush();
  return trace;
}

TraceFile::~TraceFile() {
  // If another sink has been installed since, it stays in place.
  if (trace::Current() == &sink_) trace::Uninstall();
}

void TraceFile::Attach(App& app) {
  app.Keep(std::make_shared<Clock>(sink_, app.GetWorld()));
}

int TraceFile::End(int status) {
  // A second call ignores its argument and returns the first result.
  if (ended_) return status_;
  ended_ = true;
  sink_.Write("end", {{"status", status}});
  sink_.Flush();
  if (trace::Current() == &sink_) trace::Uninstall();
  status_ = status;
  if (!sink_.Good()) {
    Log::Error("The trace {0} could not be written in full", path_.string());
    // An incomplete trace turns success into 1, while a status that already reports failure is
    // kept.
    if (status_ == 0) status_ = 1;
  }
  return status_;
}

}  // namespace sq
