#pragma once
// The live deformation parameters of a soft toy: a settings asset of eight tunable values that
// every deformer reading it picks up at its next frame. Main thread only.

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace Squeezer {

// A stored default plus an optional value set while the program runs (never written back), with
// the range of values that keep a toy whole.
class SerializableFloat {
 public:
  explicit SerializableFloat(float defaultValue = 0.0f, float min = -FLT_MAX, float max = FLT_MAX)
      : defaultValue_(defaultValue), min_(min), max_(max) {}

  // currentValue while a value is set, else the default.
  float Value() const { return isChanged_ ? currentValue_ : defaultValue_; }
  // Whether newValue may be put in force: a finite number within [Min(), Max()].
  bool Accepts(float newValue) const {
    return std::isfinite(newValue) && newValue >= min_ && newValue <= max_;
  }
  // Puts newValue in force (even when it equals the default) when Accepts it; else changes
  // nothing and returns false.
  bool SetValue(float newValue) {
    if (!Accepts(newValue)) return false;
    currentValue_ = newValue;
    isChanged_ = true;
    return true;
  }
  float Min() const { return min_; }
  float Max() const { return max_; }
  // Back to the default; the last set value is kept but no longer in force.
  void Reset() { isChanged_ = false; }

  float DefaultValue() const { return defaultValue_; }
  float CurrentValue() const { return currentValue_; }
  bool IsChanged() const { return isChanged_; }
  // What the authoring tool stores in the asset.
  void SetDefaultValue(float value) { defaultValue_ = value; }

 private:
  float defaultValue_ = 0.0f;
  float min_ = -FLT_MAX;
  float max_ = FLT_MAX;
  float currentValue_ = 0.0f;
  bool isChanged_ = false;
};

// Asset menu entry "Settings/Squeezer settings", default file name "Squeezer settings".
// Rates are per second; lengths are in toy-local units (the shipped toys are about one unit
// across). The ranges are what the panel lets a designer put in force.
struct SqueezerSettings {
  // Speed to move to target pressure localPosition. Calculated by pressure curve
  SerializableFloat pressureSpeed{3.0f, 0.0f, 60.0f};
  // Speed to move to original localPosition
  SerializableFloat returnSpeed{1.0f, 0.0f, 60.0f};
  // More radius more hole size
  SerializableFloat pressureRadius{0.15f, 0.01f, 1.0f};
  // The target max move distance from init vertex localPosition to pressure direction at center
  // of touch
  SerializableFloat pressureDeep{0.6f, 0.0f, 1.0f};
  // Reduce pressure deep when out of center. if distance is radius the pressure power is
  // pressureDeep * pressureDeepAttenuation (the depth lost at the radius is subtracted)
  SerializableFloat pressureDeepAttenuation{0.1f, 0.0f, 1.0f};
  // This max distance index can move from original localPosition
  SerializableFloat maxMoveDistance{0.5f, 0.01f, 1.0f};
  // Speed to move to neighbor index. For emulate surface tension
  SerializableFloat toVertex{4.0f, 0.0f, 60.0f};
  // 1 keeps rest offsets, 0 keeps rest lengths.
  SerializableFloat toVertexCurrentInitWeight{0.75f, 0.0f, 1.0f};

  // Asks every deformer reading these settings to put its toy back at rest at its next frame.
  void RequestRest() { ++restRequests_; }
  // How many times RequestRest was called; a deformer compares it with the count it last saw.
  std::uint32_t RestRequests() const { return restRequests_; }

 private:
  std::uint32_t restRequests_ = 0;
};

}  // namespace Squeezer
