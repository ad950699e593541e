#pragma once
// ISwitch: something a driver puts on or off (a lamp material, a sound, a movement, the
// flashlight, the microphone, a group of other controls). It never decides anything itself.
//
// Every switch accepts repeated calls of the same kind (a ToOff while already off): drivers send
// ToOff without knowing the switch's state. Drivers gather the switches of their own object once,
// when they are created, in the object's component order (GatherSwitches). Main thread only.

#include <optional>
#include <vector>

#include "engine/assets/traced.h"
#include "engine/scene/scene.h"
#include "engine/trace/trace.h"

namespace Main::Scripts::ISwitch {

class ISwitch {
 public:
  virtual ~ISwitch() = default;
  virtual void ToOn() = 0;
  virtual void ToOff() = 0;
  // ToOn for true, ToOff for false.
  virtual void ToValue(bool value);
};

// The session trace's line for an operation called on `self` (a component): its object and
// type, `op` and, for ToValue, `value`. Written first thing in the operation; one branch while
// no trace is written.
inline void TraceSwitch(const ISwitch& self, const char* op,
                        std::optional<bool> value = std::nullopt) {
  sq::trace::Sink* t = sq::trace::Current();
  if (!t) return;
  sq::trace::Fields more = {{"op", op}};
  if (value) more["value"] = *value;
  const auto* c = dynamic_cast<const sq::Component*>(&self);
  t->Write("switch", c ? sq::TracedComponent(*c, more) : more);
}

inline void ISwitch::ToValue(bool value) {
  TraceSwitch(*this, "ToValue", value);
  if (value)
    ToOn();
  else
    ToOff();
}

// Every component on `object` itself (not its children or parents) that is an ISwitch, in
// component order.
inline std::vector<ISwitch*> GatherSwitches(sq::SceneObject& object) {
  std::vector<ISwitch*> out;
  for (const auto& c : object.Components())
    if (auto* s = dynamic_cast<ISwitch*>(c.get())) out.push_back(s);
  return out;
}

}  // namespace Main::Scripts::ISwitch
