/*
 * Drives coroutines and timed calls from a frame clock. A co_await lands in an await_transform
 * overload, which records in the promise what to wait for and since which frame; ResumeDue later
 * has Due judge that record and Step resume the body. Finished or stopped entries stay in their
 * vectors until Compact, which Start, Stop and the cancel calls skip while resuming_ is above
 * zero, so a body may start or stop routines without upsetting a loop in progress.
 */
#include "engine/time/routine.h"

#include <algorithm>
#include <exception>

#include "engine/log/log.h"

namespace sq {

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrows the exception in flight to learn its type. Since it goes no further, the coroutine
    // reaches its final suspension, where Step finds it done and destroys it.
    throw;
  } catch (const std::exception& e) {
    Log::Error("A routine stopped on an exception: {0}", e.what());
  } catch (...) {
    Log::Error("A routine stopped on an unknown exception");
  }
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = Wait::Frame;
  frame = clock->FrameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  wait = Wait::Scaled;
  frame = clock->FrameCount();
  until = clock->Time() + w.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
  wait = Wait::Real;
  frame = clock->FrameCount();
  until = clock->UnscaledTime() + w.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  wait = Wait::Until;
  frame = clock->FrameCount();
  condition = std::move(w.condition);
  return {};
}

RoutineRunner::~RoutineRunner() {
  for (auto& e : entries_)
    if (e->handle) e->handle.destroy();
}

RoutineHandle RoutineRunner::Start(const void* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  h.promise().clock = &clock_;
  entries_.push_back(std::make_unique<Entry>(Entry{++lastId_, owner, h}));
  // Copied before the step, because the body may itself call Start and advance lastId_.
  const std::uint64_t id = lastId_;
  // The entry sits behind a unique_ptr, so this pointer stays good when a nested Start grows the
  // vector.
  Entry* e = entries_.back().get();
  Step(*e);
  if (!e->handle) {
    if (resuming_ == 0) Compact();
    return {};
  }
  return {id};
}

void RoutineRunner::Step(Entry& e) {
  ++resuming_;
  e.running = true;
  e.handle.resume();
  e.running = false;
  --resuming_;
  // The final suspension keeps the coroutine frame allocated, so a finished body must be destroyed
  // here, as must one that was stopped while it ran.
  if (e.handle.done() || e.stopRequested) {
    e.handle.destroy();
    e.handle = {};
  }
}

void RoutineRunner::Stop(RoutineHandle handle) {
  for (auto& e : entries_) {
    if (e->id != handle.id || !e->handle) continue;
    // Destroying a coroutine that is not suspended is undefined behaviour, so a running one is
    // only flagged and Step destroys it.
    if (e->running) {
      e->stopRequested = true;  // stopped from inside itself: ends at its next suspension
    } else {
      e->handle.destroy();
      e->handle = {};
    }
  }
  if (resuming_ == 0) Compact();
}

void RoutineRunner::StopAll(const void* owner) {
  for (auto& e : entries_) {
    if (e->owner != owner || !e->handle) continue;
    if (e->running) {
      e->stopRequested = true;
    } else {
      e->handle.destroy();
      e->handle = {};
    }
  }
  if (resuming_ == 0) Compact();
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
    return e->id == handle.id && e->handle && !e->stopRequested;
  });
}

std::size_t RoutineRunner::RunningCount() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
    return e->handle && !e->stopRequested;
  }));
}

bool RoutineRunner::Due(const Routine::promise_type& p) const {
  // A wait begun in frame 5 can end in frame 6 at the earliest, even one of zero seconds.
  if (clock_.FrameCount() <= p.frame) return false;
  switch (p.wait) {
    case Routine::promise_type::Wait::None:
    case Routine::promise_type::Wait::Frame: return true;
    // The microsecond of slack absorbs rounding in the summed frame times, which could otherwise
    // cost an extra frame.
    case Routine::promise_type::Wait::Scaled: return clock_.Time() >= p.until - 1e-6;
    case Routine::promise_type::Wait::Real: return clock_.UnscaledTime() >= p.until - 1e-6;
    case Routine::promise_type::Wait::Until: return !p.condition || p.condition();
  }
  return true;
}

void RoutineRunner::Invoke(const void* owner, std::string name, std::function<void()> call,
                           float delay, float period) {
  timed_.push_back(std::make_unique<Timed>(
      Timed{owner, std::move(name), std::move(call), clock_.Time() + delay, period}));
}

void RoutineRunner::CancelInvoke(const void* owner) {
  for (auto& t : timed_)
    if (t->owner == owner) t->alive = false;
  if (resuming_ == 0) Compact();
}

void RoutineRunner::CancelInvoke(const void* owner, const std::string& name) {
  for (auto& t : timed_)
    if (t->owner == owner && t->name == name) t->alive = false;
  if (resuming_ == 0) Compact();
}

bool RoutineRunner::IsInvoking(const void* owner, const std::string& name) const {
  return std::any_of(timed_.begin(), timed_.end(), [&](const auto& t) {
    return t->alive && t->owner == owner && t->name == name;
  });
}

void RoutineRunner::ResumeDue() {
  ++resuming_;
  // Routines started during this loop already ran their first step: leave them for next frame.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = *entries_[i];
    if (e.handle && !e.stopRequested && Due(e.handle.promise())) Step(e);
  }
  // Counted after the routines ran, so calls they added can fire in this pass; calls added by
  // timed calls wait for the next.
  const std::size_t timedCount = timed_.size();
  for (std::size_t i = 0; i < timedCount; ++i) {
    Timed& t = *timed_[i];
    // A period shorter than the frame fires several times, up to a bound that stops a runaway.
    int guard = 0;
    while (t.alive && clock_.Time() >= t.next - 1e-6 && guard++ < 1000) {
      t.call();
      if (t.period > 0) {
        // Steps from the planned time, not from now, so the rhythm does not drift: due at 0.75
        // with a period of 0.25 and the clock at 1.0, it fires twice and is next due at 1.25.
        t.next += t.period;
      } else {
        t.alive = false;
      }
    }
  }
  --resuming_;
  Compact();
}

void RoutineRunner::Compact() {
  std::erase_if(entries_, [](const auto& e) { return !e->handle; });
  std::erase_if(timed_, [](const auto& t) { return !t->alive; });
}

}  // namespace sq
