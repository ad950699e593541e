/*
 * Fills one registry with the engine's types by passing it to each module's own registration
 * function in turn, ending with the sandbox types.
 */
#include "engine/app/engine_types.h"

#include "engine/app/sandbox.h"
#include "engine/audio/audio_assets.h"
#include "engine/physics/physics_assets.h"
#include "engine/render/render_assets.h"
#include "engine/ui/ui_assets.h"

namespace sq {

void RegisterEngineTypes(TypeRegistry& registry) {
  RegisterRenderTypes(registry);
  RegisterPhysicsTypes(registry);
  RegisterAudioTypes(registry);
  RegisterUiTypes(registry);
  RegisterSandboxTypes(registry);
}

}  // namespace sq
