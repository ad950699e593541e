#pragma once
// GameObjectSwitch: shows its object while on and hides it while off, or the other way round
// with `invert`. Main thread only.

#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "gadget/switches/i_switch.h"

class GameObjectSwitch : public sq::Component, public Main::Scripts::ISwitch::ISwitch {
 public:
  sq::Ref<sq::SceneObject> objectToSwitch;
  bool invert = false;

  void ToOn() override {
    TraceSwitch(*this, "ToOn");
    SetActive(!invert);
  }
  void ToOff() override {
    TraceSwitch(*this, "ToOff");
    SetActive(invert);
  }

 private:
  void SetActive(bool active);
};
