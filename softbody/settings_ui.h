#pragma once
// The tuning panel: eight labelled number fields (Element) over the live parameters of a
// SqueezerSettings asset (SettingsUI), and the control that opens and closes the panel
// (SettingsPanelToggle). Every edit that leaves a number in a field is applied to the shared asset
// at once, so every toy that reads it changes at its next frame; nothing is stored. Main thread
// only.

#include <array>
#include <cfloat>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/asset_ref.h"
#include "engine/event/event.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "math/color.h"
#include "softbody/squeezer_settings.h"
#include "softbody/toy_switcher.h"

namespace sq {
class InputField;
class Text;
}  // namespace sq

namespace Squeezer {

// The decimal separator of the user's number format (the environment's locale, as the C++
// library reads it); '.' when the locale can't be read.
char DeviceDecimalPoint();

// A decimal number as the user writes it with `decimalPoint`: optional spaces around, an
// optional sign, digits with at most one separator (at least one digit), an optional exponent.
// None for anything else (empty text, a lone sign or separator, letters, another separator,
// infinities, NaN, values beyond the float range). Never throws.
std::optional<float> ParseDeviceNumber(std::string_view text, char decimalPoint);
std::optional<float> ParseDeviceNumber(std::string_view text);

// The shortest plain decimal text (no exponent) that parses back to exactly `value`, with
// `decimalPoint` as the separator: 0.15 -> "0.15", 3 -> "3", -0.5 -> "-0.5".
std::string FormatDeviceNumber(float value, char decimalPoint);
std::string FormatDeviceNumber(float value);

}  // namespace Squeezer

// One labelled number field of the panel.
class Element : public sq::Component {
 public:
  // The colour of a field's text while it holds a number the field refuses.
  static constexpr sq::Color4 refusedColor{0.85f, 0.1f, 0.1f, 1.0f};

  // Raised with the new value when the text typed becomes a number other than Value() within
  // the range.
  sq::Event<float> ValueChanged;

  // The value the field stands for (0 until set or typed).
  float Value() const { return value_; }
  // Shows `name` in the label.
  void SetName(const std::string& name);
  // Value() = value, then the field shows it in the user's number format (raises nothing).
  void SetValue(float value);
  // The numbers the field takes (both ends included); any by default.
  void SetRange(float min, float max);
  // The text is a number outside the range, or no number at all: shown in refusedColor, with
  // Value() kept.
  bool IsRefused() const { return refused_; }

  // Set-up in code (templates set the same fields from their JSON).
  void SetControls(sq::Text* labelText, sq::InputField* field);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  friend struct SettingsUiFields;
  // On every change of the field's text: a parsable number in the range other than Value()
  // becomes the value and is raised; anything else changes nothing (and is shown as refused).
  void ValidateValue(const std::string& newValue);
  // When the edit ends the field shows Value() again, whatever was left in it.
  void EndEdit();
  void ShowRefused(bool refused);
  void Subscribe();
  void Unsubscribe();

  sq::Ref<sq::Text> label;
  sq::Ref<sq::InputField> inputField;
  float value_ = 0.0f;
  float min_ = -FLT_MAX;
  float max_ = FLT_MAX;
  bool refused_ = false;
  sq::Color4 textColor_;  // the text's own colour while refused
  sq::Ref<sq::InputField> subscribedField_;
  sq::SubscriptionId subscription_ = 0;
  sq::SubscriptionId endEditSubscription_ = 0;
};

// The panel: wires its eight fields to the parameters of `settings` before its first frame and
// fills them; Reset puts every parameter back to its default. With a toy switcher set, the panel
// follows the toy on screen: whenever it shows a toy whose deformer reads another settings asset
// (an imported toy has its own), the panel edits and shows that one.
class SettingsUI : public sq::Component {
 public:
  static constexpr int elementCount = 8;

  // Puts the eight parameters back to their defaults (the values typed stay in currentValue, no
  // longer in force), asks every toy reading them back to rest and refreshes the fields. Wired
  // to the panel's reset button.
  void Reset();
  // Shows every parameter's label and the value in force.
  void UpdateView();

  // Set-up in code (templates set the same fields from their JSON). Elements in the order of
  // the labels below.
  void SetSettings(std::shared_ptr<Squeezer::SqueezerSettings> asset);
  void SetElements(const std::array<Element*, elementCount>& elements);
  void SetToySwitcher(ToySwitcher* switcher) { toySwitcher = switcher; }
  Squeezer::SqueezerSettings* Settings() const { return settings.Get(); }

  // The label of each field, in panel order.
  static const std::array<const char*, elementCount>& Labels();

 protected:
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  friend struct SettingsUiFields;
  struct Pair {
    sq::Ref<Element> element;
    Squeezer::SerializableFloat* parameter;
    const char* label;
  };
  std::array<Pair, elementCount> Pairs() const;

  sq::Ref<Element> pressureSpeedElement;
  sq::Ref<Element> returnSpeedElement;
  sq::Ref<Element> pressureRadiusElement;
  sq::Ref<Element> pressureDeepElement;
  sq::Ref<Element> pressureDeepAttenuationElement;
  sq::Ref<Element> maxMoveDistanceElement;
  sq::Ref<Element> toVertexElement;
  sq::Ref<Element> toVertexCurrentInitWeightElement;
  sq::AssetRef<Squeezer::SqueezerSettings> settings;
  sq::Ref<ToySwitcher> toySwitcher;

  struct Subscription {
    sq::Ref<Element> element;
    sq::SubscriptionId id = 0;
  };
  std::array<Subscription, elementCount> subscriptions_{};
};

// Opens and closes the tuning panel: the Tab key (at the start of each frame's updates) and a
// button wired to Toggle. Escape closes an open panel, and with the panel closed asks the app to
// quit. While closed the panel object is inactive.
//
// While open the panel takes the side of its canvas that leaves the larger square for the toy:
// the strip along the bottom it was authored as, or a column `sideWidth` canvas units wide on
// the right, from the bottom up to `topInset` below the top (clear of the arrows).
class SettingsPanelToggle : public sq::Component {
 public:
  float sideWidth = 1080.0f;
  float topInset = 210.0f;

  void Toggle();
  void Open();
  void Close();
  bool IsOpen() const;

  void SetPanel(sq::SceneObject* object) { panel = object; }
  // Docks the panel on the side that suits its canvas's shape now.
  void LayOutPanel();

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  friend struct SettingsUiFields;
  sq::Ref<sq::SceneObject> panel;
  // The panel's authored strip along the bottom.
  struct Placement {
    sq::Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  };
  std::optional<Placement> bottom_;
};
