/*
 * Applies the state already resolved through `invert`; an empty reference is skipped.
 */
#include "gadget/switches/game_object_switch.h"

void GameObjectSwitch::SetActive(bool active) {
  if (objectToSwitch) objectToSwitch->SetActive(active);
}
