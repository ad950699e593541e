#pragma once
// The live deformation parameters of a soft toy: a settings asset of eight tunable values that
// every deformer reading it picks up at its next frame. Main thread only.

namespace Squeezer {

// A stored default plus an optional value set while the program runs (never written back).
class SerializableFloat {
 public:
  explicit SerializableFloat(float defaultValue = 0.0f) : defaultValue_(defaultValue) {}

  // currentValue while a value is set, else the default.
  float Value() const { return isChanged_ ? currentValue_ : defaultValue_; }
  // Puts newValue in force (even when it equals the default).
  void SetValue(float newValue) {
    currentValue_ = newValue;
    isChanged_ = true;
  }
  // Back to the default; the last set value is kept but no longer in force.
  void Reset() { isChanged_ = false; }

  float DefaultValue() const { return defaultValue_; }
  float CurrentValue() const { return currentValue_; }
  bool IsChanged() const { return isChanged_; }
  // What the authoring tool stores in the asset.
  void SetDefaultValue(float value) { defaultValue_ = value; }

 private:
  float defaultValue_ = 0.0f;
  float currentValue_ = 0.0f;
  bool isChanged_ = false;
};

// Asset menu entry "Settings/Squeezer settings", default file name "Squeezer settings".
// Rates are per second; lengths are in toy-local units.
struct SqueezerSettings {
  // Speed to move to target pressure localPosition. Calculated by pressure curve
  SerializableFloat pressureSpeed{3.0f};
  // Speed to move to original localPosition
  SerializableFloat returnSpeed{1.0f};
  // More radius more hole size
  SerializableFloat pressureRadius{0.15f};
  // The target max move distance from init vertex localPosition to pressure direction at center
  // of touch
  SerializableFloat pressureDeep{0.6f};
  // Reduce pressure deep when out of center. if distance is radius the pressure power is
  // pressureDeep * pressureDeepAttenuation (the depth lost at the radius is subtracted)
  SerializableFloat pressureDeepAttenuation{0.1f};
  // This max distance index can move from original localPosition
  SerializableFloat maxMoveDistance{0.5f};
  // Speed to move to neighbor index. For emulate surface tension
  SerializableFloat toVertex{4.0f};
  // 1 keeps rest offsets, 0 keeps rest lengths.
  SerializableFloat toVertexCurrentInitWeight{0.75f};
};

}  // namespace Squeezer
