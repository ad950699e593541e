/*
 * Passes one registry to the engine's registration function and then to each game module's in
 * turn, keeping no state of its own; the sequence of calls is the order in which types are
 * registered.
 */
#include "app/game_types.h"

#include "core/core_types.h"
#include "effects/effect_types.h"
#include "engine/app/engine_types.h"
#include "gadget/gadget_types.h"
#include "monetisation/monetisation_types.h"
#include "packages/ads/house_advertisements.h"
#include "shell/shell_types.h"
#include "softbody/softbody_types.h"

void RegisterGameTypes(sq::TypeRegistry& registry) {
  sq::RegisterEngineTypes(registry);
  Ostvale::GameCore::RegisterCoreTypes(registry);
  Squeezer::RegisterSoftbodyTypes(registry);
  RegisterEffectTypes(registry);
  RegisterGadgetTypes(registry);
  RegisterShellTypes(registry);
  sq::ads::RegisterAdsTypes(registry);
  RegisterMonetisationTypes(registry);
}
