#pragma once
// ISwitch: something a driver puts on or off (a lamp material, a sound, a movement, the
// flashlight, the microphone, a group of other controls). It never decides anything itself.
//
// Every switch accepts repeated calls of the same kind (a ToOff while already off): drivers send
// ToOff without knowing the switch's state. Drivers gather the switches of their own object once,
// when they are created, in the object's component order (GatherSwitches). Main thread only.

#include <vector>

#include "engine/scene/scene.h"

namespace Main::Scripts::ISwitch {

class ISwitch {
 public:
  virtual ~ISwitch() = default;
  virtual void ToOn() = 0;
  virtual void ToOff() = 0;
  // ToOn for true, ToOff for false.
  virtual void ToValue(bool value) {
    if (value)
      ToOn();
    else
      ToOff();
  }
};

// Every component on `object` itself (not its children or parents) that is an ISwitch, in
// component order.
inline std::vector<ISwitch*> GatherSwitches(sq::SceneObject& object) {
  std::vector<ISwitch*> out;
  for (const auto& c : object.Components())
    if (auto* s = dynamic_cast<ISwitch*>(c.get())) out.push_back(s);
  return out;
}

}  // namespace Main::Scripts::ISwitch
