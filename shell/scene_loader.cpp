/*
 * Loads one scene from a coroutine and then removes its own object, after both the load and a
 * minimum wait have finished.
 */
#include "shell/scene_loader.h"

#include "engine/assets/scenes.h"
#include "engine/log/log.h"
#include "engine/trace/trace.h"

void SceneLoader::OnCreate() {
  if (auto* t = sq::trace::Current())
    t->Write("config", {{"what", "SceneLoader"},
                        {"values",
                         {{"sceneId", sceneId},
                          {"delay", sq::trace::Decimal(delay)},
                          {"minWaitTime", sq::trace::Decimal(minWaitTime)}}}});
}

void SceneLoader::OnStart() {
  // The object must outlive the scene it started in, or the routine would end with that scene
  // before its last steps.
  GetWorld().KeepAcrossSceneChange(Object());
  StartRoutine(Load());
}

void SceneLoader::OnDestroy() {
  // The completion handler captures this, so it is taken off here. load_ is still null if the
  // loader dies during the initial delay.
  if (load_) load_->completed.Unsubscribe(completion_);
}

sq::Routine SceneLoader::Load() {
  if (delay > 0) co_await sq::WaitSeconds{delay};
  auto* scenes = GetWorld().Service<sq::SceneManager>();
  if (!scenes) {
    sq::Log::Error("{0}: there is no scene manager to load scene {1} with", Object().Name(),
                   sceneId);
    co_return;
  }
  loaded_ = false;
  load_ = scenes->LoadSceneAsync(sceneId);
  completion_ = load_->completed.Subscribe([this](sq::Scene&) { loaded_ = true; });
  // The minimum wait runs alongside the load: with a wait of 2 s, a load of 0.5 s ends at 2 s and
  // one of 3 s at about 3 s.
  if (minWaitTime > 0) co_await sq::WaitRealSeconds{minWaitTime};
  while (!loaded_) co_await sq::NextFrame{};
  GetScene().Destroy(Object());
}
