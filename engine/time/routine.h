#pragma once
// Routines: C++20 coroutines that wait across frames, owned by a component.
//
//   sq::Routine Blink(Lamp& lamp) {
//     for (;;) {
//       lamp.Toggle();
//       co_await sq::WaitSeconds{0.5f};
//     }
//   }
//   handle = StartRoutine(Blink(lamp));
//
// The first step runs at once, inside Start. After that a routine is resumed once per frame, at
// the routines point of the frame (after OnUpdate), when its wait is over:
// - NextFrame: the next frame;
// - WaitSeconds: the first frame at which scaled game time has advanced by the given seconds
//   (never while the time scale is 0);
// - WaitRealSeconds: the same in real time;
// - WaitUntil: the first frame at whose routines point the condition holds.
// Every wait lasts at least one frame. A routine ends when its body returns, when it is stopped
// through its handle, or when its owner stops all of its routines.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/time/clock.h"

namespace sq {

struct NextFrame {};
struct WaitSeconds {
  float seconds;
};
struct WaitRealSeconds {
  float seconds;
};
struct WaitUntil {
  std::function<bool()> condition;
};

class Routine {
 public:
  struct promise_type {
    enum class Wait { None, Frame, Scaled, Real, Until };

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(WaitRealSeconds w);
    std::suspend_always await_transform(WaitUntil w);

    const FrameClock* clock = nullptr;  // set before the first step
    Wait wait = Wait::None;
    std::int64_t frame = 0;  // frame in which the wait began
    double until = 0;
    std::function<bool()> condition;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Names one started routine. Stale handles are harmless.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

// Owns running routines and repeating timed calls, grouped by owner (usually a component).
class RoutineRunner {
 public:
  explicit RoutineRunner(const FrameClock& clock) : clock_(clock) {}
  ~RoutineRunner();
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;

  // Runs the routine's first step now; returns a handle, empty if it already finished.
  RoutineHandle Start(const void* owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const void* owner);
  bool IsRunning(RoutineHandle handle) const;
  std::size_t RunningCount() const;

  // Calls `call` after `delay` seconds of game time, then every `period` seconds when period > 0.
  void Invoke(const void* owner, std::string name, std::function<void()> call, float delay,
              float period = 0);
  // Cancels all of the owner's timed calls, or those of one name.
  void CancelInvoke(const void* owner);
  void CancelInvoke(const void* owner, const std::string& name);
  bool IsInvoking(const void* owner, const std::string& name) const;

  // The per-frame point: resumes every routine whose wait is over, then runs due timed calls.
  void ResumeDue();

 private:
  struct Entry {
    std::uint64_t id;
    const void* owner;
    Routine::Handle handle;
    bool running = false;
    bool stopRequested = false;
  };
  struct Timed {
    const void* owner;
    std::string name;
    std::function<void()> call;
    double next;
    float period;
    bool alive = true;
  };

  bool Due(const Routine::promise_type& p) const;
  void Step(Entry& e);
  void Compact();

  const FrameClock& clock_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::unique_ptr<Timed>> timed_;
  std::uint64_t lastId_ = 0;
  int resuming_ = 0;
};

}  // namespace sq
