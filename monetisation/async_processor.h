#pragma once
// AsyncProcessor: runs actions after a delay, and hosts the routines of plain services (which
// start theirs here with StartRoutine), on a scene object of its own that lives for the whole
// scene. Pending actions and hosted routines end with that object, without running.
// Main thread only.

#include <functional>

#include "engine/scene/scene.h"

class AsyncProcessor final : public sq::Component {
 public:
  // Runs `action` (if any) inside the call when `delay` is 0 or less; otherwise in the first
  // frame at which `delay` seconds of scaled game time have passed (never while the time scale
  // is 0). A scheduled action cannot be cancelled. Several may be pending; each runs when its
  // own delay ends.
  void DoWithDelay(std::function<void()> action, float delay);

 private:
  static sq::Routine RunAfter(std::function<void()> action, float delay);
};
