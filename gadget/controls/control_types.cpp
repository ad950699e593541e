/*
 * Enters the pressable controls, their switches and the loop into a type registry, each under a
 * text name with the fields and methods that can be reached through it. One static pass makes a
 * builder per type and chains calls on it; two helper templates add the operations that enablable
 * types and switches share. Nothing is kept here: the results live in the registry that is passed
 * in.
 */
#include "engine/assets/registry.h"
#include "gadget/controls/element_switches.h"
#include "gadget/controls/loop.h"
#include "gadget/controls/physics_controls.h"
#include "gadget/detail/types.h"
#include "gadget/switches/i_enablable_all_children.h"
#include "gadget/switches/switch_ui_button.h"
#include "gadget/switches/switch_ui_toggle.h"

// A struct, not a set of free functions, because the control headers befriend it by this name.
// That is what lets it form pointers to private members such as Loop::delay; a helper outside it
// would not compile.
struct GadgetControlTypes {
  static void Register(sq::TypeRegistry& registry) {
    using sq::ComponentType;
    using namespace Main::Scripts::PhisycsUI;

    // The compiler checks the member pointers but not the quoted names, so renaming a member
    // leaves its string as it was.
    ComponentType<SwitchUIButton>(registry, "SwitchUIButton")
        .Field("buttton", &SwitchUIButton::buttton)
        .Field("enableOnClick", &SwitchUIButton::enableOnClick)
        .Field("disableOnClick", &SwitchUIButton::disableOnClick);
    ComponentType<SwitchUIToggle>(registry, "SwitchUIToggle")
        .Field("toggle", &SwitchUIToggle::toggle);
    Enablable(ComponentType<IEnablableAllChildren>(registry, "IEnablableAllChildren"));

    // isEnabled_, running_ and the gathered switches are left out because they are run-time state.
    // Enable and Disable are virtual, so the pointers registered here also reach an override in a
    // derived kind.
    Enablable(ComponentType<PhysicsElement>(registry, "PhysicsElement"))
        .Field("isInteractable", &PhysicsElement::isInteractable)
        .Field("onEnable", &PhysicsElement::onEnable)
        .Field("onDisable", &PhysicsElement::onDisable)
        .Method("SetInteractable", &PhysicsElement::SetInteractable);
    ComponentType<PhysicsButton>(registry, "PhysicsButton").Base<PhysicsElement>();
    ComponentType<PhysicsToggle>(registry, "PhysicsToggle").Base<PhysicsElement>();
    // A plain struct and not a component, so it is entered as a record; PhysicsShift holds a list
    // of them.
    sq::RecordType<PhysicsShift::ShiftPosition>(registry, "PhysicsShift.ShiftPosition")
        .Field("OnEnabled", &PhysicsShift::ShiftPosition::OnEnabled)
        .Field("OnDisabled", &PhysicsShift::ShiftPosition::OnDisabled);
    // An authored index shifts the first round only. With 3 positions and index 1, the clicks give
    // on, position 1, position 2, then off with index back at 0.
    ComponentType<PhysicsShift>(registry, "PhysicsShift")
        .Base<PhysicsElement>()
        .Field("shiftPosition", &PhysicsShift::shiftPosition)
        .Field("index", &PhysicsShift::index);
    // An authored camera is replaced in OnStart, and each press overwrites downPosition and
    // checkPosition.
    ComponentType<PhysicsSlideButton>(registry, "PhysicsSlideButton")
        .Base<PhysicsElement>()
        .Field("enableDistance", &PhysicsSlideButton::enableDistance)
        .Field("downPosition", &PhysicsSlideButton::downPosition)
        .Field("checkPosition", &PhysicsSlideButton::checkPosition)
        .Field("camera", &PhysicsSlideButton::camera);

    // OnEnable and OnDisable are events raised at the phases, not to be confused with the Enable
    // and Disable methods, which start and stop the whole loop.
    Enablable(ComponentType<Loop>(registry, "Loop"))
        .Field("delay", &Loop::delay)
        .Field("enableTime", &Loop::enableTime)
        .Field("disableTime", &Loop::disableTime)
        .Field("OnEnable", &Loop::OnEnable)
        .Field("OnDisable", &Loop::OnDisable);

    Switch(ComponentType<MultiplePhysicsElementsSwitch>(registry, "MultiplePhysicsElementsSwitch"))
        .Field("switchEnable", &MultiplePhysicsElementsSwitch::switchEnable)
        .Field("switchDisable", &MultiplePhysicsElementsSwitch::switchDisable)
        .Field("physicsElements", &MultiplePhysicsElementsSwitch::physicsElements);
    Switch(ComponentType<PhysicsElementInteractableSwitch>(registry,
                                                           "PhysicsElementInteractableSwitch"))
        .Field("switchEnable", &PhysicsElementInteractableSwitch::switchEnable)
        .Field("switchDisable", &PhysicsElementInteractableSwitch::switchDisable)
        .Field("physicsElements", &PhysicsElementInteractableSwitch::physicsElements);
    // This class declares no friend itself; access to physicsElements comes from the friend
    // declaration in its base.
    Switch(ComponentType<EnableInteractableDisableElementSwitch>(
               registry, "EnableInteractableDisableElementSwitch"))
        .Field("physicsElements", &EnableInteractableDisableElementSwitch::physicsElements);
  }

  // The IEnablable operations, for designer-wired events.
  template <typename T>
  static sq::ComponentType<T>& Enablable(sq::ComponentType<T>&& type) {
    // The builder is a temporary of the caller, so the returned reference is good only until the
    // end of the calling statement. Chain on it, but don't store it.
    return type.Method("Enable", &T::Enable)
        .Method("Disable", &T::Disable)
        .Method("SetEnable", &T::SetEnable);
  }
  // The ISwitch operations, for designer-wired events.
  template <typename T>
  static sq::ComponentType<T>& Switch(sq::ComponentType<T>&& type) {
    // The same lifetime rule as in Enablable holds for this reference.
    return type.Method("ToOn", &T::ToOn).Method("ToOff", &T::ToOff).Method("ToValue", &T::ToValue);
  }
};

void RegisterGadgetControlTypes(sq::TypeRegistry& registry) {
  GadgetControlTypes::Register(registry);
}
