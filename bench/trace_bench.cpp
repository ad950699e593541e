// What a report costs where it happens: with no trace written (one branch) and with a sink.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>

#include "engine/storage/stored_settings.h"
#include "engine/trace/trace.h"

namespace {

// A stream that keeps nothing, so the cost measured is the event's, not a disk's.
struct NullBuffer final : std::streambuf {
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A stored-settings write, which reports itself: the untraced run is the cost every player pays.
void StoreWrite(benchmark::State& state, bool traced) {
  NullBuffer buffer;
  std::ostream out(&buffer);
  sq::trace::Sink sink(out);
  if (traced) sq::trace::Install(sink);
  sq::MemoryStoredSettings store;
  std::int32_t value = 0;
  for (auto _ : state) store.SetInt("coins", ++value);
  sq::trace::Uninstall();
  benchmark::DoNotOptimize(store.GetInt("coins"));
}

void BM_StoreWriteUntraced(benchmark::State& state) {
  StoreWrite(state, false);
}
void BM_StoreWriteTraced(benchmark::State& state) {
  StoreWrite(state, true);
}
BENCHMARK(BM_StoreWriteUntraced);
BENCHMARK(BM_StoreWriteTraced);

// The hook alone, as every reporting place has it, with no trace written.
void BM_ReportHookUntraced(benchmark::State& state) {
  int written = 0;
  for (auto _ : state) {
    if (auto* t = sq::trace::Current()) t->Write("loading", {{"op", "Show"}});
    benchmark::DoNotOptimize(++written);
  }
}
BENCHMARK(BM_ReportHookUntraced);

}  // namespace

BENCHMARK_MAIN();
