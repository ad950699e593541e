#pragma once
// SceneLoader: the boot scene's loader. Before its first frame it keeps its own (top-level)
// object across scene changes and starts its load routine:
//   1. wait `delay` seconds of game time;
//   2. start loading scene `sceneId` in the background, replacing the current scene;
//   3. wait `minWaitTime` seconds of real time from the start of loading;
//   4. then, once a frame, destroy its object (with everything under it) as soon as the load
//      has completed.
// So the boot screen under its object shows for at least delay + minWaitTime seconds, over the
// new scene once that has arrived. A load that never completes (a bad build index) leaves the
// object in place, checking every frame. A wait of 0 seconds or less is skipped (no frame
// passes). Main thread only.

#include <cstdint>
#include <memory>

#include "engine/event/event.h"
#include "engine/scene/scene.h"

namespace sq {
class SceneLoad;
}

class SceneLoader final : public sq::Component {
 public:
  // Build index of the scene to load.
  std::int32_t sceneId = 0;
  // Seconds of game time before loading starts.
  float delay = 2.0f;
  // Seconds of real time, from the start of loading, before the object may go.
  float minWaitTime = 2.0f;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  sq::Routine Load();

  std::shared_ptr<sq::SceneLoad> load_;
  sq::SubscriptionId completion_ = 0;
  bool loaded_ = false;
};
