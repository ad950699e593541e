#include "engine/jobs/jobs.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace sq {
namespace {

struct Pool {
  int count = 0;
  std::unique_ptr<tbb::task_arena> arena;
};

int HardwareThreads() {
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

Pool& ThePool() {
  static Pool pool = [] {
    Pool p;
    p.count = HardwareThreads();
    p.arena = std::make_unique<tbb::task_arena>(p.count, 1);
    return p;
  }();
  return pool;
}

}  // namespace

void Jobs::SetWorkerCount(int count) {
  Pool& pool = ThePool();
  const int wanted = count <= 0 ? HardwareThreads() : count;
  if (wanted == pool.count) return;
  pool.arena = std::make_unique<tbb::task_arena>(wanted, 1);
  pool.count = wanted;
}

int Jobs::WorkerCount() {
  return ThePool().count;
}

int Jobs::WorkerIndex() {
  const int index = tbb::this_task_arena::current_thread_index();
  return index == tbb::task_arena::not_initialized ? 0 : index;
}

void ParallelForBatches(int count, int batch, FunctionRef<void(int, int)> body) {
  if (count <= 0) return;
  batch = std::max(batch, 1);
  const int batches = (count - 1) / batch + 1;
  Pool& pool = ThePool();
  if (pool.count == 1 || batches == 1) {
    // One thread: the same batches in order, without the scheduler's overhead.
    pool.arena->execute([&] {
      for (int b = 0; b < batches; ++b) body(b * batch, std::min(count, (b + 1) * batch));
    });
    return;
  }
  pool.arena->execute([&] {
    tbb::parallel_for(
        tbb::blocked_range<int>(0, batches, 1),
        [&](const tbb::blocked_range<int>& r) {
          for (int b = r.begin(); b != r.end(); ++b)
            body(b * batch, std::min(count, (b + 1) * batch));
        },
        tbb::simple_partitioner());
  });
}

}  // namespace sq
