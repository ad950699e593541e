#pragma once
// Parallel passes over plain arrays on a fixed pool of worker threads.
//
//   sq::ParallelFor(count, 64, [&](int i) { records[i] = Step(records[i]); });
//
// The calling thread takes part in the pass and returns only when every index has been run,
// so everything the pass wrote is visible to the caller afterwards. Indices are handed out in
// batches of `batch` consecutive indices; the order of the batches is not defined. Passes are
// started from one thread at a time (the main thread); a pass never starts another pass.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace sq {

class Jobs {
 public:
  // Number of threads that run a pass, the calling thread included; 0 means one per core.
  // Call it between passes, from the thread that starts them.
  static void SetWorkerCount(int count);
  // Threads that run a pass (at least 1).
  static int WorkerCount();
  // Index of the calling thread within the current pass, in [0, WorkerCount()); 0 outside a
  // pass. Lets a pass keep one scratch buffer per thread without locking.
  static int WorkerIndex();
};

// A non-owning reference to a callable, valid while the callable lives.
template <typename Signature>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
 public:
  template <typename F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>)
      FunctionRef(F&& f)  // NOLINT(google-explicit-constructor)
      : object_(const_cast<void*>(static_cast<const void*>(&f))),
        call_([](void* o, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<Args>(args)...);
        }) {}
  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

// Runs body(begin, end) for the batches [b * batch, min(count, (b + 1) * batch)) of
// [0, count) in parallel and waits for all of them. count <= 0 runs nothing; batch < 1 is 1.
void ParallelForBatches(int count, int batch, FunctionRef<void(int, int)> body);

// Runs body(i) for every i in [0, count) in parallel, batch consecutive indices at a time, and
// waits for all of them.
template <typename Body>
void ParallelFor(int count, int batch, Body&& body) {
  ParallelForBatches(count, batch, [&body](int begin, int end) {
    for (int i = begin; i < end; ++i) body(i);
  });
}

// A persistent allocation of trivially copyable records, zero-filled at creation, with a fixed
// address for its whole life (cache-line aligned). Owns its memory; movable, not copyable.
template <typename T>
class NativeArray {
  static_assert(std::is_trivially_copyable_v<T>, "native arrays hold plain records");

 public:
  static constexpr std::size_t kAlignment = 64;

  NativeArray() = default;
  explicit NativeArray(std::size_t count) : size_(count) {
    if (count == 0) return;
    const std::size_t bytes = (count * sizeof(T) + kAlignment - 1) / kAlignment * kAlignment;
    data_ = static_cast<T*>(std::aligned_alloc(kAlignment, bytes));
    if (!data_) throw std::bad_alloc();
    std::memset(static_cast<void*>(data_), 0, bytes);
  }
  ~NativeArray() { Release(); }
  NativeArray(NativeArray&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
  NativeArray& operator=(NativeArray&& o) noexcept {
    if (this != &o) {
      Release();
      data_ = std::exchange(o.data_, nullptr);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }
  NativeArray(const NativeArray&) = delete;
  NativeArray& operator=(const NativeArray&) = delete;

  // Frees the memory; the array is then empty.
  void Release() {
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
  }

  T* Data() { return data_; }
  const T* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  bool IsCreated() const { return data_ != nullptr; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace sq
