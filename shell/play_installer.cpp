/*
 * Binds the objects behind the scene's light, all NonLazy so that they exist without anyone asking
 * for them.
 */
#include "shell/play_installer.h"

#include "effects/background_controller.h"
#include "effects/main_camera.h"
#include "effects/mediator.h"
#include "engine/log/log.h"

void PlayInstaller::InstallBindings(sq::di::Container& container) {
  container.Bind<MainCamera>().FromComponentInHierarchy().NonLazy();
  // Without a template only the background binding is skipped; the Mediator is still bound.
  if (const sq::Template* background = backgroundPrefab.Get())
    container.Bind<BackgroundController>().FromComponentInNewTemplate(*background).NonLazy();
  else
    sq::Log::Error("PlayInstaller: no backgroundPrefab set");
  container.Bind<Mediator>().AsSingle().NonLazy();
}
