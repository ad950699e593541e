/*
 * Carries numbers between text fields and the parameters of a settings asset. Typed text is parsed
 * and range-checked by its Element, which raises ValueChanged, and the panel's subscription writes
 * the number into whichever asset it edits at that moment. In the other direction UpdateView
 * pushes the parameters into the fields, after a start, a reset or a change of toy.
 * SettingsPanelToggle shows, hides and docks the panel. Elements and parameters are matched by
 * position, so the order of the eight entries is shared throughout.
 */
#include "softbody/settings_ui.h"

#include <charconv>
#include <locale>
#include <system_error>

#include "engine/app/app_services.h"
#include "engine/assets/registry.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "softbody/detail/types.h"
#include "softbody/squeezer_opt.h"

namespace Squeezer {

// The locale is read once, on the first call, and the result is kept for the life of the process,
// so formatting and parsing cannot disagree about the separator.
char DeviceDecimalPoint() {
  static const char point = [] {
    try {
      const std::locale user("");
      const char c = std::use_facet<std::numpunct<char>>(user).decimal_point();
      return c != '\0' ? c : '.';
    } catch (...) {
      // An environment naming a locale the system doesn't have.
      return '.';
    }
  }();
  return point;
}

namespace {
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}
}  // namespace

// Rewrites the text into plain while checking it, then converts. With ',' as the separator, " -1,5
// " becomes "-1.5" and gives -1.5, while "1.5" stops at the '.' and is refused.
std::optional<float> ParseDeviceNumber(std::string_view text, char decimalPoint) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  // Rebuilt in the form std::from_chars reads (no '+', '.' as the separator), which also keeps
  // out everything from_chars would take beyond a plain number (inf, nan, hex).
  std::string plain;
  plain.reserve(text.size());
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') plain += '-';
    ++i;
  }
  int digits = 0;
  bool separator = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      plain += c;
      // Digits on both sides of the separator count together, so ".5" and "5." are numbers and "."
      // is not.
      ++digits;
    } else if (c == decimalPoint && !separator) {
      plain += '.';
      separator = true;
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    // The exponent's '+' can be copied as it is, since std::from_chars refuses a plus only at the
    // front of a number.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    int exponentDigits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits) plain += text[i];
    if (exponentDigits == 0) return std::nullopt;
  }
  // Text left over after the number, as in "3cm" or "1 000", refuses the whole input instead of
  // using its start.
  if (i != text.size()) return std::nullopt;
  float value = 0.0f;
  const char* end = plain.data() + plain.size();
  const auto [ptr, ec] = std::from_chars(plain.data(), end, value, std::chars_format::general);
  // A well-formed number can still fail here: "1e39" is beyond the float range.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<float> ParseDeviceNumber(std::string_view text) {
  return ParseDeviceNumber(text, DeviceDecimalPoint());
}

std::string FormatDeviceNumber(float value, char decimalPoint) {
  // Fixed notation of a float can be long: the largest takes 39 digits, and tiny ones have a long
  // run of zeros after the point. Both fit in this buffer.
  char buffer[64];
  const auto [ptr, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
  for (char& c : text)
    if (c == '.') c = decimalPoint;
  return text;
}

std::string FormatDeviceNumber(float value) {
  return FormatDeviceNumber(value, DeviceDecimalPoint());
}

}  // namespace Squeezer

// ---- Element ---------------------------------------------------------------------------------

void Element::SetControls(sq::Text* labelText, sq::InputField* field) {
  label = labelText;
  // The old field is released before inputField changes, because Subscribe does nothing while
  // listeners are still attached. Passing the same field again keeps its subscriptions.
  if (inputField != field) {
    Unsubscribe();
    inputField = field;
    Subscribe();
  }
}

void Element::OnCreate() {
  Subscribe();
}

void Element::OnDestroy() {
  Unsubscribe();
}

void Element::Subscribe() {
  sq::InputField* field = inputField.Get();
  // This guard lets both OnCreate and SetControls call Subscribe in either order without attaching
  // the listeners twice.
  if (!field || subscribedField_) return;
  // The field's own filter takes only '.' as a separator; in a locale with another one the field
  // takes any text, and parsing decides.
  if (field->contentType == sq::InputContentType::DecimalNumber &&
      Squeezer::DeviceDecimalPoint() != '.')
    field->contentType = sq::InputContentType::Standard;
  subscription_ =
      field->onValueChanged.AddListener([this](const std::string& text) { ValidateValue(text); });
  endEditSubscription_ = field->onEndEdit.AddListener([this](const std::string&) { EndEdit(); });
  subscribedField_ = field;
}

void Element::Unsubscribe() {
  // The colour has to be restored first: ShowRefused reaches the text through subscribedField_,
  // which is cleared below.
  ShowRefused(false);
  if (sq::InputField* field = subscribedField_.Get()) {
    field->onValueChanged.RemoveListener(subscription_);
    field->onEndEdit.RemoveListener(endEditSubscription_);
  }
  subscribedField_.Reset();
  subscription_ = endEditSubscription_ = 0;
}

void Element::SetName(const std::string& name) {
  if (sq::Text* text = label.Get()) text->SetText(name);
}

void Element::SetValue(float value) {
  // Stored before the text changes, because ValidateValue compares the parsed text with value_ and
  // would otherwise report a value set by code as a typed one.
  value_ = value;
  // The text parses back to exactly `value`, so ValidateValue raises nothing for it.
  if (sq::InputField* field = inputField.Get()) field->SetText(Squeezer::FormatDeviceNumber(value));
}

// The value already held is not checked again; the new range counts from the next change of text.
void Element::SetRange(float min, float max) {
  min_ = min;
  max_ = max;
}

// With range 0 to 1 and value 0.5, "0.7" is stored and raised, "0.50" is accepted but raises
// nothing, and "5" is refused while 0.5 stays in force.
void Element::ValidateValue(const std::string& newValue) {
  const std::optional<float> parsed = Squeezer::ParseDeviceNumber(newValue);
  const bool accepted = parsed && *parsed >= min_ && *parsed <= max_;
  // An emptied field is on its way to a new number, not wrong.
  ShowRefused(!accepted && !newValue.empty());
  if (!accepted || *parsed == value_) return;
  // Stored before raising, so a listener that reads Value() gets the new number.
  value_ = *parsed;
  ValueChanged.Raise(value_);
}

void Element::EndEdit() {
  SetValue(value_);
  // Needed after SetValue as well, since a value set by code may lie outside the range and its own
  // text would then be marked as refused.
  ShowRefused(false);
}

void Element::ShowRefused(bool refused) {
  // Without this return, a second refused text in a row would save refusedColor as the text's own
  // colour, and the field would stay red afterwards.
  if (refused == refused_) return;
  refused_ = refused;
  sq::InputField* field = subscribedField_.Get();
  sq::Text* text = field ? field->textComponent.Get() : nullptr;
  if (!text) return;
  if (refused) {
    textColor_ = text->color;
    text->color = refusedColor;
  } else {
    text->color = textColor_;
  }
}

// ---- SettingsUI ------------------------------------------------------------------------------

const std::array<const char*, SettingsUI::elementCount>& SettingsUI::Labels() {
  static const std::array<const char*, elementCount> labels = {
      "pressure speed",
      "return speed",
      "pressure radius",
      "pressure deep",
      "pressure deep attenuation",
      "max move distance",
      "to vertex element",
      "to vertex current init weight element",
  };
  return labels;
}

// Built anew on each call so that the parameter pointers match the current settings. They point
// into that asset, so they should not be kept across a change of settings. Without settings the
// pointers are null, but elements and labels are still filled in.
std::array<SettingsUI::Pair, SettingsUI::elementCount> SettingsUI::Pairs() const {
  Squeezer::SqueezerSettings* s = settings.Get();
  auto param = [s](Squeezer::SerializableFloat Squeezer::SqueezerSettings::*p) {
    return s ? &(s->*p) : nullptr;
  };
  const auto& labels = Labels();
  using S = Squeezer::SqueezerSettings;
  return {{
      {pressureSpeedElement, param(&S::pressureSpeed), labels[0]},
      {returnSpeedElement, param(&S::returnSpeed), labels[1]},
      {pressureRadiusElement, param(&S::pressureRadius), labels[2]},
      {pressureDeepElement, param(&S::pressureDeep), labels[3]},
      {pressureDeepAttenuationElement, param(&S::pressureDeepAttenuation), labels[4]},
      {maxMoveDistanceElement, param(&S::maxMoveDistance), labels[5]},
      {toVertexElement, param(&S::toVertex), labels[6]},
      {toVertexCurrentInitWeightElement, param(&S::toVertexCurrentInitWeight), labels[7]},
  }};
}

// Only swaps the asset; the fields keep showing the old values until UpdateView runs.
void SettingsUI::SetSettings(std::shared_ptr<Squeezer::SqueezerSettings> asset) {
  settings = sq::AssetRef<Squeezer::SqueezerSettings>("", std::move(asset));
}

// The elements must be in place before OnStart, which is where their ranges and subscriptions are
// set up.
void SettingsUI::SetElements(const std::array<Element*, elementCount>& e) {
  pressureSpeedElement = e[0];
  returnSpeedElement = e[1];
  pressureRadiusElement = e[2];
  pressureDeepElement = e[3];
  pressureDeepAttenuationElement = e[4];
  maxMoveDistanceElement = e[5];
  toVertexElement = e[6];
  toVertexCurrentInitWeightElement = e[7];
}

void SettingsUI::OnStart() {
  // A panel with only a switcher is still wired up: its parameters are null for now, and OnUpdate
  // supplies the settings once a toy with a deformer is shown.
  if (!settings && !toySwitcher) {
    sq::Log::Warning("{0}: the tuning panel has no squeezer settings; it shows nothing",
                     Object().Name());
    return;
  }
  const auto pairs = Pairs();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    Element* element = pairs[i].element.Get();
    if (!element) continue;
    if (pairs[i].parameter) element->SetRange(pairs[i].parameter->Min(), pairs[i].parameter->Max());
    // The value goes to the settings the panel edits at that moment; the subscription ends
    // with the panel (OnDestroy).
    subscriptions_[i].element = element;
    // The lambda captures the index, not the parameter pointer, which would go on writing to the
    // old asset after a change of toy. Index 2, for example, means the pressure radius of
    // whichever asset is current.
    subscriptions_[i].id = element->ValueChanged.Subscribe([this, i](float value) {
      if (Squeezer::SerializableFloat* parameter = Pairs()[i].parameter) parameter->SetValue(value);
    });
  }
  // Comes after the SetRange calls because each text shown is checked against its field's range.
  UpdateView();
}

void SettingsUI::OnUpdate() {
  const ToySwitcher* switcher = toySwitcher.Get();
  sq::SceneObject* toy = switcher ? switcher->Current() : nullptr;
  const Squeezer::SqueezerOpt* deformer = toy ? toy->GetComponent<Squeezer::SqueezerOpt>() : nullptr;
  if (!deformer) return;
  std::shared_ptr<Squeezer::SqueezerSettings> shown = deformer->SettingsAsset();
  // Refreshing only when the asset differs matters: rewriting the fields every frame would wipe
  // out a number while it is being typed. A toy without settings leaves the last asset on the
  // panel.
  if (!shown || shown == settings.Shared()) return;
  settings = sq::AssetRef<Squeezer::SqueezerSettings>("", std::move(shown));
  UpdateView();
}

void SettingsUI::OnDestroy() {
  for (Subscription& s : subscriptions_) {
    // An element may be gone before the panel; one that remains must drop the callback, which
    // holds a pointer to this panel.
    if (Element* element = s.element.Get()) element->ValueChanged.Unsubscribe(s.id);
    s = {};
  }
}

void SettingsUI::UpdateView() {
  for (const Pair& p : Pairs()) {
    Element* element = p.element.Get();
    if (!element || !p.parameter) continue;
    element->SetName(p.label);
    element->SetValue(p.parameter->Value());
  }
}

// The order matters: parameters return to their defaults first, so that UpdateView reads those
// into the fields.
void SettingsUI::Reset() {
  for (const Pair& p : Pairs())
    if (p.parameter) p.parameter->Reset();
  // Whatever the values in force did to the toys, they start again from rest.
  if (Squeezer::SqueezerSettings* s = settings.Get()) s->RequestRest();
  UpdateView();
}

// ---- SettingsPanelToggle ---------------------------------------------------------------------

bool SettingsPanelToggle::IsOpen() const {
  const sq::SceneObject* object = panel.Get();
  return object && object->ActiveSelf();
}

void SettingsPanelToggle::Open() {
  // Activation comes first because LayOutPanel returns at once for an inactive panel.
  if (sq::SceneObject* object = panel.Get()) object->SetActive(true);
  LayOutPanel();
}

// Saves the authored placement before any docking overwrites it. Until this has run, bottom_ is
// empty and LayOutPanel leaves the panel alone.
void SettingsPanelToggle::OnStart() {
  const sq::SceneObject* object = panel.Get();
  if (const auto* rect = object ? object->GetComponent<sq::RectTransform>() : nullptr)
    bottom_ = Placement{rect->anchorMin, rect->anchorMax, rect->pivot, rect->sizeDelta,
                        rect->anchoredPosition};
}

void SettingsPanelToggle::LayOutPanel() {
  sq::SceneObject* object = panel.Get();
  auto* rect = object ? object->GetComponent<sq::RectTransform>() : nullptr;
  const sq::SceneObject* parent = object ? object->Parent() : nullptr;
  if (!rect || !parent || !bottom_ || !object->ActiveSelf()) return;
  const sq::Vec2 canvas = sq::FrameOf(*parent).local.Size();
  // The square left for the toy above a bottom strip, and beside a column on the right.
  const float belowTop = canvas.y - topInset;
  // With sideWidth 1080, topInset 210 and a strip 800 high, a 1080 by 1920 canvas leaves 910 above
  // the strip and 0 beside the column, so the strip stays. A 3000 by 1080 canvas leaves 70 against
  // 870, so the column wins. A tie keeps the strip.
  const float aboveStrip = std::min(canvas.x, belowTop - bottom_->sizeDelta.y);
  const float besideColumn = std::min(canvas.x - sideWidth, belowTop);
  const bool column = besideColumn > aboveStrip;
  rect->anchorMin = column ? sq::Vec2{1, 0} : bottom_->anchorMin;
  rect->anchorMax = column ? sq::Vec2{1, 1} : bottom_->anchorMax;
  rect->pivot = column ? sq::Vec2{1, 0} : bottom_->pivot;
  // The column's anchors span the canvas height, so a negative height delta shortens it by
  // topInset; the pivot at the bottom right puts that gap at the top.
  rect->sizeDelta = column ? sq::Vec2{sideWidth, -topInset} : bottom_->sizeDelta;
  rect->anchoredPosition = column ? sq::Vec2{0, 0} : bottom_->anchoredPosition;
}

void SettingsPanelToggle::Close() {
  if (sq::SceneObject* object = panel.Get()) object->SetActive(false);
}

void SettingsPanelToggle::Toggle() {
  IsOpen() ? Close() : Open();
}

void SettingsPanelToggle::OnUpdate() {
  // Repeated each frame so that an open panel changes sides when the canvas changes shape.
  LayOutPanel();
  const sq::Input* input = sq::Input::Of(GetWorld());
  if (!input) return;
  // Tab acts before Escape is looked at. If both go down in one frame, a closed panel opens and
  // closes again without quitting, while an open one closes and the app quits.
  if (input->GetKeyDown(sq::Key::Tab)) Toggle();
  if (input->GetKeyDown(sq::Key::Escape)) {
    // Escape leaves the panel first; with the panel closed it quits, without asking.
    if (IsOpen()) {
      Close();
    } else if (sq::AppServices* app = GetWorld().Service<sq::AppServices>()) {
      app->Quit();
    }
  }
}

// ---- Registration ----------------------------------------------------------------------------

struct SettingsUiFields {
  // Registration sits in this struct because the three classes name it as a friend, which gives it
  // access to their private references. Templates set fields by these strings, so renaming one
  // breaks the templates that use it.
  static void Register(sq::TypeRegistry& registry) {
    sq::ComponentType<Element>(registry, "Element")
        .Field("label", &Element::label)
        .Field("inputField", &Element::inputField)
        .Method("SetValue", &Element::SetValue);
    sq::ComponentType<SettingsUI>(registry, "SettingsUI")
        .Field("pressureSpeedElement", &SettingsUI::pressureSpeedElement)
        .Field("returnSpeedElement", &SettingsUI::returnSpeedElement)
        .Field("pressureRadiusElement", &SettingsUI::pressureRadiusElement)
        .Field("pressureDeepElement", &SettingsUI::pressureDeepElement)
        .Field("pressureDeepAttenuationElement", &SettingsUI::pressureDeepAttenuationElement)
        .Field("maxMoveDistanceElement", &SettingsUI::maxMoveDistanceElement)
        .Field("toVertexElement", &SettingsUI::toVertexElement)
        .Field("toVertexCurrentInitWeightElement", &SettingsUI::toVertexCurrentInitWeightElement)
        .Field("settings", &SettingsUI::settings)
        .Field("toySwitcher", &SettingsUI::toySwitcher)
        .Method("Reset", &SettingsUI::Reset)
        .Method("UpdateView", &SettingsUI::UpdateView);
    sq::ComponentType<SettingsPanelToggle>(registry, "SettingsPanelToggle")
        .Field("panel", &SettingsPanelToggle::panel)
        .Field("sideWidth", &SettingsPanelToggle::sideWidth)
        .Field("topInset", &SettingsPanelToggle::topInset)
        .Method("Toggle", &SettingsPanelToggle::Toggle)
        .Method("Open", &SettingsPanelToggle::Open)
        .Method("Close", &SettingsPanelToggle::Close);
  }
};

void RegisterSettingsUiTypes(sq::TypeRegistry& registry) {
  SettingsUiFields::Register(registry);
}
