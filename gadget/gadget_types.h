#pragma once
// The gadget kit in asset files: the switch drivers, the pressable 3D controls, loops and the
// device, sound, motion, material and element-group switches.

namespace sq {
class TypeRegistry;
}

// Registers the gadget kit's component and record types in `registry`.
void RegisterGadgetTypes(sq::TypeRegistry& registry);
