#pragma once
// The gadget module's two halves of its type list (gadget_types.cpp calls both).

namespace sq {
class TypeRegistry;
}

// The drivers, pressable controls, loops and element-group switches (controls/control_types.cpp).
void RegisterGadgetControlTypes(sq::TypeRegistry& registry);
// The device, sound, motion and material switches (switches/switch_types.cpp).
void RegisterGadgetSwitchTypes(sq::TypeRegistry& registry);
