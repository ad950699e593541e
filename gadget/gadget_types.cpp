/*
 * Registers the control types and then the switch types in the same registry.
 */
#include "gadget/gadget_types.h"

#include "gadget/detail/types.h"

void RegisterGadgetTypes(sq::TypeRegistry& registry) {
  RegisterGadgetControlTypes(registry);
  RegisterGadgetSwitchTypes(registry);
}
