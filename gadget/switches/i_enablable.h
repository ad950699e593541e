#pragma once
// IEnablable: something enabled or disabled as a whole (a pressable control, a timed loop, or a
// group of them). Main thread only.

namespace Main::Scripts::IEnablable {

class IEnablable {
 public:
  virtual ~IEnablable() = default;
  virtual void Enable() = 0;
  virtual void Disable() = 0;
  // Enable for true, Disable for false.
  virtual void SetEnable(bool value) {
    if (value)
      Enable();
    else
      Disable();
  }
};

}  // namespace Main::Scripts::IEnablable
