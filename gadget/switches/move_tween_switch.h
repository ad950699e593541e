#pragma once
// MoveTweenSwitch: the world-space move of its own object: to its authored world position +
// `deltaPosition` over `inTime` on ToOn, back over `outTime` on ToOff. Both times default to 0,
// an instant move. Main thread only.

#include "engine/scene/scene.h"
#include "gadget/switches/i_switch.h"
#include "math/math.h"

class MoveTweenSwitch : public sq::Component, public Main::Scripts::ISwitch::ISwitch {
 public:
  sq::Vec3 deltaPosition{};  // world-space offset of the on position
  float inTime = 0;
  float outTime = 0;
  sq::Vec3 onPosition{};   // world, computed when created
  sq::Vec3 offPosition{};  // world, computed when created

  void ToOn() override;
  void ToOff() override;

 protected:
  void OnCreate() override;
};
