#pragma once
// The gadget kit in asset files: the pressable controls, the loop and every switch.

namespace sq {
class TypeRegistry;
}

// Registers the gadget kit's component types in `registry`.
void RegisterGadgetTypes(sq::TypeRegistry& registry);
