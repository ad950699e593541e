/*
 * Turns events and log lines into single lines of JSON on a stream. Install publishes a sink
 * through an atomic pointer and registers a log hook, which forwards each log line to Sink::Write
 * just like a direct report. Each sink's mutex guards its clock and its stream.
 */
#include "engine/trace/trace.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/log/log.h"

namespace sq::trace {

namespace {

// Every log line, as it is written, to the installed sink.
struct LogHook final : LogSink {
  void Write(const LogLine& line) override {
    if (Sink* s = Current())
      s->Write("log", {{"level", LogLevelName(line.level)}, {"text", line.message}});
  }
};

std::shared_ptr<LogHook>& Hook() {
  static std::shared_ptr<LogHook> hook;
  return hook;
}

// Game time to the microsecond: enough for any frame rate, and free of the last bits of a sum
// of frame times.
double Rounded(double seconds) {
  return std::round(seconds * 1e6) / 1e6;
}

}  // namespace

double Decimal(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  // Parsing the shortest text gives the double nearest to that decimal, so 0.9f later prints as
  // 0.9.
  return std::strtod(std::string(text, end).c_str(), nullptr);
}

Sink::Sink(std::ostream& out) : out_(out) {}

Sink::~Sink() {
  // Uninstalls only itself, so destroying a sink that was already replaced leaves the newer one in
  // place.
  if (Current() == this) Uninstall();
  Flush();
}

void Sink::SetClock(std::function<Stamp()> clock) {
  std::lock_guard lock(mutex_);
  clock_ = std::move(clock);
}

void Sink::Write(std::string_view ev, const Fields& fields) {
  // Held from stamp to output, so lines from different threads cannot mix. The clock runs under
  // this lock and must not write to the same sink.
  std::lock_guard lock(mutex_);
  const Stamp stamp = clock_ ? clock_() : Stamp{};
  Fields line;
  line["f"] = stamp.frame;
  line["t"] = Rounded(stamp.time);
  line["ev"] = ev;
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) line[key] = value;
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

void Sink::Flush() {
  std::lock_guard lock(mutex_);
  out_.flush();
}

bool Sink::Good() const {
  std::lock_guard lock(mutex_);
  return out_.good();
}

void Install(Sink& sink) {
  Uninstall();
  detail::current.store(&sink, std::memory_order_release);
  Hook() = std::make_shared<LogHook>();
  Log::AddSink(Hook());
}

void Uninstall() {
  if (Hook()) {
    // The hook goes before the pointer is cleared, the reverse of the order in Install.
    Log::RemoveSink(Hook());
    Hook().reset();
  }
  detail::current.store(nullptr, std::memory_order_release);
}

}  // namespace sq::trace
