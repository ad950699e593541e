#pragma once
// The gadget kit's two halves register their own types; RegisterGadgetTypes calls both.

namespace sq {
class TypeRegistry;
}

// The pressable controls, the loop, the drivers and the element-group switches.
void RegisterGadgetControlTypes(sq::TypeRegistry& registry);
// The device, sound, visibility, motion and material switches, and the microphone recorder.
void RegisterGadgetSwitchTypes(sq::TypeRegistry& registry);
