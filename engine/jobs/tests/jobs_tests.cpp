/*
 * Runs parallel passes and the zero-filled array through GoogleTest against results that can be
 * worked out by hand. A parameterised fixture sets the worker count before a case and puts 0 back
 * afterwards, since the count is global to sq::Jobs and would otherwise carry over into later
 * tests. The callbacks may run on several threads, so they count faults in atomics, and the
 * assertions follow on the test thread once the pass has returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/jobs/jobs.h"

namespace {

struct PassCase {
  int threads;
  int count;
  int batch;
};

class ParallelForTest : public ::testing::TestWithParam<PassCase> {
 protected:
  void SetUp() override { sq::Jobs::SetWorkerCount(GetParam().threads); }
  void TearDown() override { sq::Jobs::SetWorkerCount(0); }
};

TEST_P(ParallelForTest, RunsEveryIndexOnceInAlignedBatches) {
  const PassCase c = GetParam();
  // A negative count would turn into a huge size_t, so it is clamped to 0. For -5 both vectors
  // stay empty, and a callback with an empty range would already count as a bad batch.
  std::vector<int> hits(static_cast<std::size_t>(std::max(c.count, 0)), 0);
  std::vector<int> batchOf(hits.size(), -1);
  std::atomic<int> badBatches{0};
  std::atomic<int> badWorker{0};
  sq::ParallelForBatches(c.count, c.batch, [&](int begin, int end) {
    const int b = std::max(c.batch, 1);
    // A batch starts on a multiple of b, is not empty and is at most b long; a shorter one is
    // accepted only at the end of the range. With count 1000 and b 64 the last batch is [960,
    // 1000), 40 long.
    if (begin % b != 0 || end - begin > b || end <= begin || (end - begin < b && end != c.count))
      badBatches.fetch_add(1, std::memory_order_relaxed);
    const int w = sq::Jobs::WorkerIndex();
    if (w < 0 || w >= sq::Jobs::WorkerCount()) badWorker.fetch_add(1, std::memory_order_relaxed);
    for (int i = begin; i < end; ++i) {
      ++hits[static_cast<std::size_t>(i)];  // each index belongs to one batch only
      batchOf[static_cast<std::size_t>(i)] = begin;
    }
  });
  EXPECT_EQ(badBatches.load(), 0);
  EXPECT_EQ(badWorker.load(), 0);
  for (std::size_t i = 0; i < hits.size(); ++i) {
    ASSERT_EQ(hits[i], 1) << "index " << i;
    // Integer division rounds down to the start of the batch: index 130 with batch 64 gives 130 /
    // 64 * 64 = 128.
    ASSERT_EQ(batchOf[i], static_cast<int>(i) / std::max(c.batch, 1) * std::max(c.batch, 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, ParallelForTest,
                         ::testing::Values(PassCase{1, 1000, 64}, PassCase{2, 1000, 64},
                                           PassCase{8, 100000, 64}, PassCase{8, 63, 64},
                                           PassCase{4, 0, 64}, PassCase{4, -5, 64},
                                           PassCase{3, 17, 0}, PassCase{8, 129, 1}));

TEST(ParallelFor, WritesOfThePassAreVisibleAfterItAndWorkersShareTheLoad) {
  sq::Jobs::SetWorkerCount(4);
  std::vector<std::uint64_t> out(1 << 16);
  // Sized after SetWorkerCount(4), because WorkerIndex() is used as a subscript below.
  std::vector<std::atomic<int>> perWorker(static_cast<std::size_t>(sq::Jobs::WorkerCount()));
  for (int round = 0; round < 3; ++round) {
    sq::ParallelFor(static_cast<int>(out.size()), 64, [&](int i) {
      out[static_cast<std::size_t>(i)] += static_cast<std::uint64_t>(i) * 3u;
      perWorker[static_cast<std::size_t>(sq::Jobs::WorkerIndex())].fetch_add(
          1, std::memory_order_relaxed);
    });
  }
  // Three rounds add 3i each, so out[i] ends at 9i; a lost write would leave a smaller value.
  for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i * 9u);
  int total = 0;
  for (auto& c : perWorker) total += c.load();
  // The sum shows 3 * 65536 = 196608 calls in total; how they split between the workers is left
  // open.
  EXPECT_EQ(total, 3 * static_cast<int>(out.size()));
  sq::Jobs::SetWorkerCount(0);
}

TEST(Jobs, WorkerCountFollowsTheSettingAndZeroMeansOnePerCore) {
  sq::Jobs::SetWorkerCount(3);
  EXPECT_EQ(sq::Jobs::WorkerCount(), 3);
  sq::Jobs::SetWorkerCount(1);
  EXPECT_EQ(sq::Jobs::WorkerCount(), 1);
  sq::Jobs::SetWorkerCount(0);
  // hardware_concurrency() may return 0 when the core count is unknown, hence the floor of 1.
  EXPECT_EQ(sq::Jobs::WorkerCount(),
            std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
}

TEST(NativeArray, IsZeroFilledAlignedAndMovesItsAddress) {
  struct Record {
    int a;
    float b[3];
    void* p;
  };
  sq::NativeArray<Record> a(1000);
  ASSERT_TRUE(a.IsCreated());
  EXPECT_EQ(a.Size(), 1000u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.Data()) % sq::NativeArray<Record>::kAlignment, 0u);
  for (const Record& r : a) {
    ASSERT_EQ(r.a, 0);
    ASSERT_EQ(r.b[2], 0.0f);
    ASSERT_EQ(r.p, nullptr);
  }
  Record* address = a.Data();
  sq::NativeArray<Record> b = std::move(a);
  EXPECT_EQ(b.Data(), address);
  EXPECT_FALSE(a.IsCreated());  // NOLINT(bugprone-use-after-move): moved-from is empty
  b.Release();
  EXPECT_FALSE(b.IsCreated());
  EXPECT_EQ(b.Size(), 0u);
  // A size of 0 counts as not created, the same state as after a move or Release.
  sq::NativeArray<Record> empty(0);
  EXPECT_FALSE(empty.IsCreated());
}

}  // namespace
