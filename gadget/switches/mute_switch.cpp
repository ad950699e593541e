/*
 * Gives every listed source the same mute state, skipping empty references.
 */
#include "gadget/switches/mute_switch.h"

void MuteSwitch::SetMute(bool mute) {
  for (const auto& source : audioSources)
    if (source) source->SetMute(mute);
}
