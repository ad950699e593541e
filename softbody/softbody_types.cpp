/*
 * Fills the given registry by calling the registration function of each soft-body part in turn,
 * keeping no state itself.
 */
#include "softbody/softbody_types.h"

#include "softbody/detail/types.h"

namespace Squeezer {

void RegisterSoftbodyTypes(sq::TypeRegistry& registry) {
  RegisterSqueezerTypes(registry);
  RegisterTouchControllerTypes(registry);
  RegisterDecalDrawerTypes(registry);
  RegisterToySwitcherTypes(registry);
  RegisterSettingsUiTypes(registry);
  RegisterToyFramingTypes(registry);
}

}  // namespace Squeezer
