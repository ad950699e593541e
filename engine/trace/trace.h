#pragma once
// The session trace: what happened in a run, in order, as JSON Lines (docs/session-trace.md).
//
// Classes report an event where it happens, in one line that costs a single branch while no
// trace is being written:
//
//   if (auto* t = sq::trace::Current()) t->Write("click", {{"obj", Object().Name()}, {"type",
//   "Button"}});
//
// The program that writes a trace owns one Sink over a stream, tells it the frame and the game
// time of the moment (SetClock) and installs it for the run; nothing that reports learns where
// the lines go. While a sink is installed every log line is written to it as a `log` event.
// Write and the log hook are thread-safe (log lines may come from job threads); Install and
// Uninstall are for the main thread, outside of any frame.

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string_view>

namespace sq {
class LogSink;
}

namespace sq::trace {

// An event's own keys, in the order they are written.
using Fields = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as it (0.9f is written 0.9, not the double
// nearest the float, 0.8999999761581421).
double Decimal(float value);

// `text` as a value, or null when it is empty.
inline Fields TextOrNull(std::string_view text) {
  return text.empty() ? Fields() : Fields(text);
}

// When an event happens: `frame` counts from 0 for the first frame of the run; `time` is the
// scaled game time in seconds since the run started.
struct Stamp {
  std::int64_t frame = 0;
  double time = 0;
};

class Sink {
 public:
  explicit Sink(std::ostream& out);
  ~Sink();
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // Where events take their stamp from; until it is set every event is at frame 0, time 0.
  void SetClock(std::function<Stamp()> clock);

  // Writes one line: `f`, `t`, `ev`, then `fields` (an object, or null for none). Text that is
  // not valid UTF-8 is written with replacement characters.
  void Write(std::string_view ev, const Fields& fields = nullptr);
  // Hands what was written so far to the stream's destination.
  void Flush();
  // Whether every line so far reached the stream.
  bool Good() const;

 private:
  mutable std::mutex mutex_;
  std::ostream& out_;
  std::function<Stamp()> clock_;
};

namespace detail {
inline std::atomic<Sink*> current{nullptr};
}

// The installed sink, or null while no trace is written.
inline Sink* Current() {
  return detail::current.load(std::memory_order_acquire);
}

// Makes `sink` the one every report goes to, and hooks the log; replaces an earlier one.
void Install(Sink& sink);
// Stops reporting to the installed sink (if any) and unhooks the log.
void Uninstall();

}  // namespace sq::trace
