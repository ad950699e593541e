#include "engine/jobs/jobs.h"

#include <algorithm>
#include <memory>
#include <thread>

// ThreadSanitizer cannot see the synchronisation inside the prebuilt oneTBB library and would
// report every pass as a race; sanitised builds run the same batches on a small pool of our own
// whose locks it does see.
#if defined(__SANITIZE_THREAD__)
#define SQUISH_JOBS_OWN_POOL 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SQUISH_JOBS_OWN_POOL 1
#endif
#endif

// The web page has no threads (it is not cross-origin isolated): every pass runs on the main
// thread, in the same batches.
#if defined(__EMSCRIPTEN__)
#define SQUISH_JOBS_OWN_POOL 1
#define SQUISH_JOBS_MAIN_THREAD_ONLY 1
#else
#define SQUISH_JOBS_MAIN_THREAD_ONLY 0
#endif

#if SQUISH_JOBS_OWN_POOL
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>
#else
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#endif

namespace sq {
namespace {

int HardwareThreads() {
#if SQUISH_JOBS_MAIN_THREAD_ONLY
  return 1;
#else
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#endif
}

#if SQUISH_JOBS_OWN_POOL

thread_local int tWorkerIndex = 0;

// count - 1 threads that wait for a pass; the caller is worker 0.
class Pool {
 public:
  explicit Pool(int count) : count_(count) {
    for (int i = 1; i < count; ++i) threads_.emplace_back([this, i] { Work(i); });
  }
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  int Count() const { return count_; }

  void Run(int count, int batch, FunctionRef<void(int, int)> body) {
    const int batches = (count - 1) / batch + 1;
    {
      std::lock_guard lock(mutex_);
      body_ = &body;
      count_items_ = count;
      batch_ = batch;
      batches_ = batches;
      next_.store(0, std::memory_order_relaxed);
      busy_ = static_cast<int>(threads_.size());
      ++generation_;
    }
    wake_.notify_all();
    tWorkerIndex = 0;
    Drain();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    body_ = nullptr;
  }

 private:
  void Drain() {
    for (;;) {
      const int b = next_.fetch_add(1, std::memory_order_relaxed);
      if (b >= batches_) return;
      (*body_)(b * batch_, std::min(count_items_, (b + 1) * batch_));
    }
  }
  void Work(int index) {
    tWorkerIndex = index;
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
      if (quit_) return;
      seen = generation_;
      lock.unlock();
      Drain();
      lock.lock();
      if (--busy_ == 0) done_.notify_one();
    }
  }

  const int count_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  bool quit_ = false;
  std::uint64_t generation_ = 0;
  int busy_ = 0;
  FunctionRef<void(int, int)>* body_ = nullptr;
  int count_items_ = 0, batch_ = 1, batches_ = 0;
  std::atomic<int> next_{0};
};

std::unique_ptr<Pool>& ThePool() {
  static std::unique_ptr<Pool> pool = std::make_unique<Pool>(HardwareThreads());
  return pool;
}

}  // namespace

void Jobs::SetWorkerCount(int count) {
  const int wanted = count <= 0 || SQUISH_JOBS_MAIN_THREAD_ONLY ? HardwareThreads() : count;
  if (ThePool()->Count() != wanted) ThePool() = std::make_unique<Pool>(wanted);
}

int Jobs::WorkerCount() {
  return ThePool()->Count();
}

int Jobs::WorkerIndex() {
  return tWorkerIndex;
}

void ParallelForBatches(int count, int batch, FunctionRef<void(int, int)> body) {
  if (count <= 0) return;
  batch = std::max(batch, 1);
  Pool& pool = *ThePool();
  if (pool.Count() == 1 || count <= batch) {
    tWorkerIndex = 0;
    for (int b = 0; b * batch < count; ++b) body(b * batch, std::min(count, (b + 1) * batch));
    return;
  }
  pool.Run(count, batch, body);
}

#else

struct Pool {
  int count = 0;
  std::unique_ptr<tbb::task_arena> arena;
};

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

#endif

}  // namespace sq
