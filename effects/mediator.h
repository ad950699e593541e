#pragma once
// Mediator: makes the main camera and the background reachable from anywhere. Instance() is the
// first Mediator constructed; later ones never replace it. The container makes it (one per
// scene that binds it) and it dies with its scene: Instance() then reads null, the next one
// made takes its place, and references to destroyed components read null. Main thread only.

#include "effects/background_controller.h"
#include "effects/main_camera.h"
#include "engine/scene/ref.h"
#include "packages/di/container.h"

class Mediator {
 public:
  using Inject = sq::di::Args<::MainCamera&, ::BackgroundController&>;
  Mediator(::MainCamera& mainCamera, ::BackgroundController& backgroundController);
  ~Mediator();
  Mediator(const Mediator&) = delete;
  Mediator& operator=(const Mediator&) = delete;

  static Mediator* Instance() { return instance_; }

  ::MainCamera* MainCamera() const { return mainCamera_.Get(); }
  ::BackgroundController* BackgroundController() const { return backgroundController_.Get(); }

 private:
  static inline Mediator* instance_ = nullptr;
  sq::Ref<::MainCamera> mainCamera_;
  sq::Ref<::BackgroundController> backgroundController_;
};
