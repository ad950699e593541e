// The tuning panel: number fields over the live deformation parameters, and its open/close
// control.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app_services.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/log/log.h"
#include "softbody/settings_ui.h"
#include "softbody/squeezer_opt.h"
#include "softbody/toy_switcher.h"

namespace Squeezer {
namespace {

// ---- Number format ------------------------------------------------------------------------------

struct ParseCase {
  const char* text;
  char point;
  // Empty when the text must be refused as a whole; nothing is salvaged from a valid start, so
  // "2x" is not 2.
  std::optional<float> value;
};

class DeviceNumbers : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DeviceNumbers, ParseAsTheUserWritesThem) {
  const ParseCase& c = GetParam();
  const std::optional<float> got = ParseDeviceNumber(c.text, c.point);
  ASSERT_EQ(got.has_value(), c.value.has_value()) << '"' << c.text << '"';
  if (got) {
    EXPECT_EQ(*got, *c.value) << '"' << c.text << '"';
  }
}

// The decimal point is given per row and no other is accepted, so "0.25" fails with ',' and "1,5"
// fails with '.'. Spaces around a number, a leading plus and a point with digits on just one side
// are allowed. "1e39" is well formed but above the largest float, about 3.4e38, so it must come
// back empty and not as infinity.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceNumbers,
    ::testing::Values(ParseCase{"0.25", '.', 0.25f}, ParseCase{" -1.5 ", '.', -1.5f},
                      ParseCase{"+2", '.', 2.0f}, ParseCase{".5", '.', 0.5f},
                      ParseCase{"5.", '.', 5.0f}, ParseCase{"0.", '.', 0.0f},
                      ParseCase{"1e-3", '.', 1e-3f}, ParseCase{"2E+2", '.', 200.0f},
                      ParseCase{"0,25", ',', 0.25f},
                      // Not numbers in that format: nothing.
                      ParseCase{"0.25", ',', std::nullopt}, ParseCase{"1,5", '.', std::nullopt},
                      ParseCase{"", '.', std::nullopt}, ParseCase{"  ", '.', std::nullopt},
                      ParseCase{"-", '.', std::nullopt}, ParseCase{".", '.', std::nullopt},
                      ParseCase{"-.", '.', std::nullopt}, ParseCase{"1e", '.', std::nullopt},
                      ParseCase{"1.2.3", '.', std::nullopt}, ParseCase{"abc", '.', std::nullopt},
                      ParseCase{"2x", '.', std::nullopt}, ParseCase{"inf", '.', std::nullopt},
                      ParseCase{"nan", '.', std::nullopt}, ParseCase{"0x10", '.', std::nullopt},
                      ParseCase{"1e39", '.', std::nullopt}, ParseCase{"--1", '.', std::nullopt}));

TEST(DeviceNumberText, IsTheShortestPlainTextThatReadsBackTheSameFloat) {
  EXPECT_EQ(FormatDeviceNumber(0.15f, '.'), "0.15");
  EXPECT_EQ(FormatDeviceNumber(3.0f, '.'), "3");
  EXPECT_EQ(FormatDeviceNumber(-0.5f, '.'), "-0.5");
  EXPECT_EQ(FormatDeviceNumber(0.15f, ','), "0,15");
  EXPECT_EQ(FormatDeviceNumber(1e-5f, '.'), "0.00001");
  // The list mixes values with short decimals and ones without, such as a third, with small and
  // large magnitudes. Each is written and read with the same point; a text that failed to parse
  // would give an empty optional, which does not equal a float, so this also catches refusals.
  for (float v : {0.1f, 0.75f, 1.0f / 3.0f, 123456.7f, 1e-7f, -2.5e6f, 0.3f})
    for (char point : {'.', ','})
      EXPECT_EQ(ParseDeviceNumber(FormatDeviceNumber(v, point), point), v) << v;
}

TEST(DeviceNumberText, TheDevicePointIsOneCharacterOfTheUsersFormat) {
  const char point = DeviceDecimalPoint();
  EXPECT_TRUE(point == '.' || point == ',' || point > ' ') << int(point);
  // Both calls leave the point out, so this checks that the writer and the reader fall back on the
  // same one.
  EXPECT_EQ(ParseDeviceNumber(FormatDeviceNumber(0.15f)), 0.15f);
}

// ---- The panel ----------------------------------------------------------------------------------

// Eight fields under one panel, over one settings asset; UI and input as the app has them.
class Panel : public ::testing::Test {
 protected:
  // Builds the tree the panel works on: Panel, then a row per parameter holding a Label and a
  // Field, with the field's Text beneath it. Input and the UI system are attached to the world
  // before the objects exist. Each element gets its controls before the panel is handed the
  // elements, so the panel does not receive one without its label and field.
  void SetUp() override {
    input_.Install(world_);
    input_.SetScreenSize(1080, 1920);
    ui_ = std::make_unique<sq::UiSystem>(world_);
    sq::Scene& scene = world_.CurrentScene();
    panelObject_ = &scene.CreateObject("Panel");
    std::array<Element*, SettingsUI::elementCount> elements{};
    for (int i = 0; i < SettingsUI::elementCount; ++i) {
      sq::SceneObject& row = scene.CreateObject("Row " + std::to_string(i), panelObject_);
      sq::SceneObject& label = scene.CreateObject("Label", &row);
      label.AddComponent<sq::RectTransform>();
      labels_[i] = &label.AddComponent<sq::Text>();
      sq::SceneObject& box = scene.CreateObject("Field", &row);
      box.AddComponent<sq::RectTransform>();
      box.AddComponent<sq::UiImage>();
      fields_[i] = &box.AddComponent<sq::InputField>();
      fields_[i]->contentType = sq::InputContentType::DecimalNumber;
      sq::SceneObject& text = scene.CreateObject("Text", &box);
      text.AddComponent<sq::RectTransform>();
      fields_[i]->textComponent = &text.AddComponent<sq::Text>();
      elements[i] = &row.AddComponent<Element>();
      elements[i]->SetControls(labels_[i], fields_[i]);
      elements_[i] = elements[i];
    }
    panel_ = &panelObject_->AddComponent<SettingsUI>();
    panel_->SetSettings(settings_);
    panel_->SetElements(elements);
    Frame();
  }

  // Key presses and typed text are handed to input_ and take effect on a world step, so tests send
  // input first and call this before they look.
  void Frame() { world_.Step(1.0 / 60.0); }
  // Types one character a frame into field i, as fingers do.
  void Type(int i, const std::string& text) {
    // Focus alone does not clear the field: the characters go after the text already there, so
    // typing 5 into "0.15" gives "0.155".
    fields_[i]->Focus();
    for (char c : text) {
      input_.TypeText(std::string(1, c));
      Frame();
    }
  }
  std::array<SerializableFloat*, SettingsUI::elementCount> Parameters() {
    SqueezerSettings& s = *settings_;
    // Row i of the panel edits entry i here, and labels_, fields_ and elements_ use the same
    // index. A parameter added or moved in the panel must take the same place in this list, or
    // tests would compare a field with another parameter.
    return {&s.pressureSpeed,
            &s.returnSpeed,
            &s.pressureRadius,
            &s.pressureDeep,
            &s.pressureDeepAttenuation,
            &s.maxMoveDistance,
            &s.toVertex,
            &s.toVertexCurrentInitWeight};
  }
  static constexpr int kRadius = 2;  // the press radius field

  // Members are destroyed in reverse order, so ui_ and input_, both tied to the world in SetUp, go
  // before world_ does.
  sq::World world_;
  sq::Input input_;
  std::unique_ptr<sq::UiSystem> ui_;
  std::shared_ptr<SqueezerSettings> settings_ = std::make_shared<SqueezerSettings>();
  sq::SceneObject* panelObject_ = nullptr;
  SettingsUI* panel_ = nullptr;
  std::array<sq::Text*, SettingsUI::elementCount> labels_{};
  std::array<sq::InputField*, SettingsUI::elementCount> fields_{};
  std::array<Element*, SettingsUI::elementCount> elements_{};
};

TEST_F(Panel, ShowsEveryParameterWithItsLabelAndValueBeforeTheFirstFrame) {
  const std::vector<std::string> labels = {"pressure speed",
                                           "return speed",
                                           "pressure radius",
                                           "pressure deep",
                                           "pressure deep attenuation",
                                           "max move distance",
                                           "to vertex element",
                                           "to vertex current init weight element"};
  const std::vector<std::string> values = {"3", "1", "0.15", "0.6", "0.1", "0.5", "4", "0.75"};
  for (int i = 0; i < SettingsUI::elementCount; ++i) {
    EXPECT_EQ(labels_[i]->text, labels[static_cast<std::size_t>(i)]);
    EXPECT_EQ(fields_[i]->GetText(), values[static_cast<std::size_t>(i)]);
    EXPECT_EQ(elements_[i]->Value(), Parameters()[i]->Value());
    EXPECT_FALSE(Parameters()[i]->IsChanged()) << "filling the fields changes nothing";
  }
}

TEST_F(Panel, TypingAValueKeyByKeyAppliesEveryTextThatParses) {
  std::vector<float> raised;
  elements_[kRadius]->ValueChanged.Subscribe([&](float v) { raised.push_back(v); });
  std::vector<float> inForce;
  fields_[kRadius]->SetText("");  // emptied
  EXPECT_FALSE(settings_->pressureRadius.IsChanged()) << "empty text is no number";
  fields_[kRadius]->Focus();
  for (char c : std::string("0.25")) {
    input_.TypeText(std::string(1, c));
    Frame();
    inForce.push_back(settings_->pressureRadius.Value());
  }
  // "0" and "0." are below the smallest radius: refused on the way to 0.25.
  EXPECT_EQ(raised, (std::vector<float>{0.2f, 0.25f}));
  EXPECT_EQ(inForce, (std::vector<float>{0.15f, 0.15f, 0.2f, 0.25f}));
  EXPECT_TRUE(settings_->pressureRadius.IsChanged());
  EXPECT_EQ(fields_[kRadius]->GetText(), "0.25");
}

TEST_F(Panel, TextThatDoesNotParseLeavesTheValueInForce) {
  Type(kRadius, "5");  // "0.155"
  ASSERT_EQ(settings_->pressureRadius.Value(), 0.155f);
  for (const char* text : {"", "-", ".", "-.", "1e", "abc"}) {
    fields_[kRadius]->SetText(text);
    EXPECT_EQ(settings_->pressureRadius.Value(), 0.155f) << '"' << text << '"';
    EXPECT_EQ(elements_[kRadius]->Value(), 0.155f);
  }
  // Typed: a lone minus sign, then the number it starts.
  fields_[kRadius]->SetText("");
  Type(kRadius, "-");
  EXPECT_EQ(settings_->pressureRadius.Value(), 0.155f);
  Type(kRadius, "1");
  EXPECT_EQ(settings_->pressureRadius.Value(), 0.155f) << "no negative radius";
  Type(kRadius, "e");
  fields_[kRadius]->SetText("");
  // The field passes through "1", "1e", "1e-" and "1e-1". The two in the middle do not parse, and
  // the check after the last key sees 0.1.
  Type(kRadius, "1e-1");
  EXPECT_EQ(settings_->pressureRadius.Value(), 0.1f) << "exponent notation";
}

// Each field takes only values in its range; others are shown as refused and change nothing.
struct RangeCase {
  int field;
  const char* text;
  // True when the text must come into force; false covers numbers out of range as well as texts
  // that are no number.
  bool accepted;
};

// Panel is already a test fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class PanelRanges : public Panel, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PanelRanges, RefuseValuesOutsideTheRangeAndKeepTheValueInForce) {
  const RangeCase c = GetParam();
  SerializableFloat& parameter = *Parameters()[c.field];
  const float before = parameter.Value();
  const sq::Color4 normal = fields_[c.field]->textComponent->color;
  fields_[c.field]->SetText(c.text);
  EXPECT_EQ(elements_[c.field]->IsRefused(), !c.accepted);
  EXPECT_EQ(parameter.IsChanged(), c.accepted);
  if (c.accepted) {
    EXPECT_EQ(parameter.Value(), ParseDeviceNumber(c.text));
    EXPECT_EQ(fields_[c.field]->textComponent->color, normal);
  } else {
    // A refusal must leave both copies alone: the parameter in the asset and the value the element
    // holds. The colour of the text tells the user that the entry was not taken.
    EXPECT_EQ(parameter.Value(), before);
    EXPECT_EQ(elements_[c.field]->Value(), before);
    EXPECT_EQ(fields_[c.field]->textComponent->color, Element::refusedColor);
  }
}

// Named again at namespace scope because Panel::kRadius is protected and the table below is
// outside the class.
constexpr int kWeight = 7, kDeep = 3, kMaxMove = 5, kRadiusField = 2;
// The weight takes 0 and 1, so both ends of its range are included, while -1 and 1.5 fall outside.
// The longest move has a floor as well as a ceiling: 1e-3 is too small and 2e-1 fits. Field 0 is
// the pressure speed, which takes 12 but neither -3 nor 1e6.
INSTANTIATE_TEST_SUITE_P(
    Table, PanelRanges,
    ::testing::Values(RangeCase{kWeight, "-5", false}, RangeCase{kWeight, "-1", false},
                      RangeCase{kWeight, "1.5", false}, RangeCase{kWeight, "0", true},
                      RangeCase{kWeight, "1", true}, RangeCase{kDeep, "19", false},
                      RangeCase{kDeep, "0.3", true}, RangeCase{kMaxMove, "1000000000", false},
                      RangeCase{kMaxMove, "1e-3", false}, RangeCase{kMaxMove, "2e-1", true},
                      RangeCase{kRadiusField, "0", false}, RangeCase{kRadiusField, "abc", false},
                      RangeCase{0, "-3", false}, RangeCase{0, "1e6", false},
                      RangeCase{0, "12", true}));

TEST_F(Panel, AFieldLeftEmptyOrRefusedShowsTheValueInForceWhenTheEditEnds) {
  for (const char* left : {"", "19", "-"}) {
    fields_[kDeep]->Focus();
    fields_[kDeep]->SetText(left);
    input_.KeyPress(sq::Key::Return);
    Frame();
    EXPECT_FALSE(fields_[kDeep]->IsFocused());
    EXPECT_EQ(fields_[kDeep]->GetText(), "0.6") << '"' << left << '"';
    EXPECT_FALSE(elements_[kDeep]->IsRefused());
    EXPECT_NE(fields_[kDeep]->textComponent->color, Element::refusedColor);
    EXPECT_EQ(settings_->pressureDeep.Value(), 0.6f);
  }
}

TEST_F(Panel, ResetAsksTheToysBackToRest) {
  const std::uint32_t before = settings_->RestRequests();
  panel_->Reset();
  EXPECT_EQ(settings_->RestRequests(), before + 1);
}

// Change is judged by the parsed number and not by the text, which keeps a redundant digit from
// marking the parameter as edited.
TEST_F(Panel, TypingTheValueShownRaisesNothing) {
  int raised = 0;
  elements_[kRadius]->ValueChanged.Subscribe([&](float) { ++raised; });
  Type(kRadius, "0");  // "0.150" reads as the 0.15 shown
  EXPECT_EQ(fields_[kRadius]->GetText(), "0.150");
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(settings_->pressureRadius.IsChanged());
  // A value shown from code is no edit either.
  elements_[kRadius]->SetValue(0.3f);
  // SetValue rewrites the text without raising ValueChanged or touching the asset, so fields can
  // be refreshed from code without turning the shown values into edits.
  EXPECT_EQ(fields_[kRadius]->GetText(), "0.3");
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(settings_->pressureRadius.IsChanged());
}

TEST_F(Panel, ResetPutsEveryParameterBackToItsDefaultAndShowsIt) {
  fields_[0]->SetText("7");
  fields_[kRadius]->SetText("0.3");
  fields_[7]->SetText("0.5");
  ASSERT_EQ(settings_->pressureSpeed.Value(), 7.0f);
  ASSERT_EQ(settings_->pressureRadius.Value(), 0.3f);
  panel_->Reset();
  const std::vector<std::string> values = {"3", "1", "0.15", "0.6", "0.1", "0.5", "4", "0.75"};
  for (int i = 0; i < SettingsUI::elementCount; ++i) {
    EXPECT_EQ(fields_[i]->GetText(), values[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(Parameters()[i]->IsChanged());
  }
  // A parameter holds two numbers: Value() is the one in force and CurrentValue() the last one
  // entered. After the reset Value() gives the default 3 while CurrentValue() still gives 7, with
  // IsChanged() false.
  EXPECT_EQ(settings_->pressureSpeed.CurrentValue(), 7.0f) << "kept, not in force";
  EXPECT_EQ(settings_->pressureRadius.CurrentValue(), 0.3f);
  EXPECT_EQ(settings_->toVertexCurrentInitWeight.CurrentValue(), 0.5f);
  // Editing after the reset puts a value in force again.
  fields_[kRadius]->SetText("0.2");
  EXPECT_EQ(settings_->pressureRadius.Value(), 0.2f);
}

TEST_F(Panel, AnEditReachesTheSharedAssetAndADestroyedPanelStopsListening) {
  fields_[1]->SetText("2");
  EXPECT_EQ(settings_->returnSpeed.Value(), 2.0f);
  // Destroys the panel component alone; its object, the rows and their elements live on, so the
  // later text still reaches an element. The step after it lets the removal finish.
  world_.CurrentScene().Destroy(*panel_);
  Frame();
  fields_[1]->SetText("9");
  EXPECT_EQ(settings_->returnSpeed.Value(), 2.0f);
  EXPECT_EQ(elements_[1]->Value(), 9.0f) << "the field itself still follows its text";
}

TEST_F(Panel, FollowsTheToyOnScreenToItsOwnSettings) {
  sq::ScopedLogMute mute;  // the toys' deformers have no cache
  auto own = std::make_shared<SqueezerSettings>();
  own->pressureRadius.SetDefaultValue(0.3f);
  // Builds a template whose objects carry a deformer on the given asset. The inner lambda holds
  // the shared pointer by value, so the asset lives as long as the template.
  auto toy = [](const char* name, std::shared_ptr<SqueezerSettings> asset) {
    return std::make_shared<sq::CodeTemplate>(name, [asset](sq::SceneObject& o) {
      o.AddComponent<Squeezer::SqueezerOpt>().SetSettings(asset);
    });
  };
  auto& switcher = world_.CurrentScene().CreateObject("Toys").AddComponent<ToySwitcher>();
  switcher.SetToys({toy("Shared", settings_), toy("Imported", own)});
  panel_->SetToySwitcher(&switcher);
  Frame();
  Frame();
  EXPECT_EQ(elements_[kRadius]->Value(), 0.15f);
  switcher.Next();
  Frame();
  EXPECT_EQ(elements_[kRadius]->Value(), 0.3f);
  fields_[kRadius]->SetText("0.5");
  EXPECT_EQ(own->pressureRadius.Value(), 0.5f);
  EXPECT_EQ(settings_->pressureRadius.Value(), 0.15f);
  // With two toys the second Next() wraps round to the first, whose asset was not touched by the
  // edit to the other.
  switcher.Next();
  Frame();
  EXPECT_EQ(elements_[kRadius]->Value(), 0.15f);
}

TEST_F(Panel, TabAndTheButtonOpenAndCloseThePanel) {
  sq::SceneObject& host = world_.CurrentScene().CreateObject("Toggle");
  // The toggle sits on an object of its own beside the panel, because closing makes the panel's
  // object inactive and the same component has to open it again.
  auto& toggle = host.AddComponent<SettingsPanelToggle>();
  toggle.SetPanel(panelObject_);
  Frame();
  EXPECT_TRUE(toggle.IsOpen());
  input_.KeyPress(sq::Key::Tab);
  Frame();
  EXPECT_FALSE(toggle.IsOpen());
  EXPECT_FALSE(panelObject_->ActiveSelf());
  input_.KeyPress(sq::Key::Tab);
  Frame();
  EXPECT_TRUE(toggle.IsOpen());
  toggle.Toggle();
  EXPECT_FALSE(toggle.IsOpen());
  toggle.Toggle();
  EXPECT_TRUE(panelObject_->ActiveInHierarchy());
}

TEST_F(Panel, EscapeLeavesThePanelFirstThenQuitsWithoutAsking) {
  sq::AppServices services{std::filesystem::temp_directory_path()};
  world_.SetService<sq::AppServices>(&services);
  sq::SceneObject& host = world_.CurrentScene().CreateObject("Toggle");
  auto& toggle = host.AddComponent<SettingsPanelToggle>();
  toggle.SetPanel(panelObject_);
  Frame();
  // A focused field does not swallow the key: one press closes the panel even in the middle of an
  // edit, and it takes a second press to quit.
  fields_[kRadius]->Focus();
  input_.KeyPress(sq::Key::Escape);
  Frame();
  EXPECT_FALSE(toggle.IsOpen());
  EXPECT_FALSE(services.QuitRequested());
  input_.KeyPress(sq::Key::Escape);
  Frame();
  EXPECT_TRUE(services.QuitRequested());
  // The world outlives this local object, so the pointer is taken back before services goes out of
  // scope.
  world_.SetService<sq::AppServices>(nullptr);
}

}  // namespace
}  // namespace Squeezer
