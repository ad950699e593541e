// UI components read from a JSON template: fields, references inside the template, a sprite by
// asset path and a click wired to a method.
#include <gtest/gtest.h>

#include "cmake/test_folder.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/registry.h"
#include "engine/input/input.h"
#include "engine/physics/pointer.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace sq {
namespace {

namespace fs = std::filesystem;

// Target of the click wired in the template. Its count tells which instance's component the click
// reached.
class ResetCounter : public Component {
 public:
  int resets = 0;
  void Reset() { ++resets; }
};
// Registers the component and its method under the names the JSON below refers to. Being a
// namespace-scope constant, it is initialised before the tests load a template.
const auto kResetCounter = ComponentType<ResetCounter>(TypeRegistry::Global(), "UiTestResetCounter")
                               .Method("Reset", &ResetCounter::Reset);

// Object references are paths from the template's root: "Agree/Check" is a child of Agree, and "."
// is the root, where the reset counter sits, not the button's own object. The reference height of
// 1920 with matchWidthOrHeight 1 makes the scale depend on the screen height alone.
constexpr const char* kScreen = R"({"object": {
  "name": "Screen",
  "components": [
    {"type": "RectTransform"},
    {"type": "Canvas", "fields": {"scaleMode": "ScaleWithScreenSize",
                                  "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1}},
    {"type": "CanvasGroup", "fields": {"alpha": 0.5}},
    {"type": "UiTestResetCounter"}],
  "children": [
    {"name": "Reset", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                                           "pivot": [0.5, 0], "sizeDelta": [400, 120],
                                           "anchoredPosition": [0, 100]}},
      {"type": "Image", "fields": {"color": "#ff8000", "sprite": "textures/dot.png"}},
      {"type": "Button", "fields": {"targetGraphic": "Reset",
                                    "colors": {"pressedColor": [0.5, 0.5, 0.5, 1]},
                                    "onClick": [{"target": ".", "method": "Reset"}]}}],
     "children": [
      {"name": "Label", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Text", "fields": {"text": "Reset", "fontSize": 48, "alignment": "MiddleCenter",
                                    "color": [1, 1, 1, 1]}}]}]},
    {"name": "Agree", "components": [
      {"type": "RectTransform"}, {"type": "Image"},
      {"type": "Toggle", "fields": {"isOn": false, "interactable": false, "graphic": "Agree/Check"}}],
     "children": [{"name": "Check", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
    {"name": "Field", "components": [
      {"type": "RectTransform"}, {"type": "Image"},
      {"type": "InputField", "fields": {"text": "0.15", "contentType": "DecimalNumber",
                                        "textComponent": "Field/Value"}}],
     "children": [{"name": "Value", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "Tiles", "components": [
      {"type": "RectTransform"},
      {"type": "GridLayoutGroup", "fields": {"cellSize": [200, 200], "columns": 4,
                                             "padding": {"left": 10, "top": 10},
                                             "childAlignment": "UpperCenter"}}]}
  ]}})";

// Gives each test a fresh asset folder on disk and a world with input, pointer dispatch and the UI
// system. The folder is emptied first in case an earlier run left files in it. ui is declared
// after world, so it is destroyed before the world it was built on.
class UiAssets : public ::testing::Test {
 protected:
  UiAssets() {
    root = TestFolder("squish-ui");
    fs::remove_all(root);
    fs::create_directories(root / "templates");
    fs::create_directories(root / "textures");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test loads it.
    std::ofstream(root / "templates/screen.json") << kScreen;
    // Four bytes for each of the 2 x 2 pixels make 16, all 255.
    Image dot{2, 2, std::vector<std::uint8_t>(16, 255)};
    EXPECT_TRUE(dot.SavePng(root / "textures/dot.png"));
    input.Install(world);
    // Half the reference resolution on both axes.
    input.SetScreenSize(540, 960);
    dispatcher.Install(world);
    ui = std::make_unique<UiSystem>(world);
  }
  ~UiAssets() override { fs::remove_all(root); }

  fs::path root;
  World world;
  Input input;
  PointerDispatcher dispatcher;
  std::unique_ptr<UiSystem> ui;
};

// Instantiates one template twice, so that the checks at the end can show that a wired reference
// points into its own instance and not into the template or the other copy.
TEST_F(UiAssets, AScreenTemplateBuildsWorkingControls) {
  AssetDatabase db(root);
  Loaded<Template> screen = db.Load<Template>("templates/screen.json");
  ASSERT_TRUE(screen) << screen.error;
  SceneObject& a = screen->Instantiate(world.CurrentScene());
  SceneObject& b = screen->Instantiate(world.CurrentScene());

  Canvas* canvas = a.GetComponent<Canvas>();
  ASSERT_TRUE(canvas);
  // 960 screen pixels over 1920 reference units.
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
  EXPECT_FLOAT_EQ(a.GetComponent<CanvasGroup>()->alpha, 0.5f);

  SceneObject& reset = *a.FindChild("Reset");
  const RectTransform& rt = *reset.GetComponent<RectTransform>();
  // 400 x 120 design units, 100 above the bottom centre, at half scale.
  const UiRect r = rt.ScreenRect();
  // In canvas units the button spans 540 - 200 to 540 + 200 across and 100 to 220 up; halved, that
  // is 170 .. 370 and 50 .. 110.
  EXPECT_EQ(r.min, (Vec2{170, 50}));
  EXPECT_EQ(r.max, (Vec2{370, 110}));
  const UiImage& image = *reset.GetComponent<UiImage>();
  // The hex byte 80 is 128, hence 128 / 255 for green; a colour without an alpha part gets alpha
  // 1.
  EXPECT_EQ(image.color, (Color4{1, 128 / 255.0f, 0, 1}));
  ASSERT_TRUE(image.sprite);
  EXPECT_EQ(image.sprite->Width(), 2);
  Button& button = *reset.GetComponent<Button>();
  // The path "Reset" leads from the root back to the button's own object, whose image is picked
  // out as its graphic.
  EXPECT_EQ(button.TargetGraphic(), &image);
  EXPECT_EQ(button.colors.pressedColor, (Color4{0.5f, 0.5f, 0.5f, 1}));
  const Text& label = *reset.FindChild("Label")->GetComponent<Text>();
  EXPECT_EQ(label.text, "Reset");
  EXPECT_EQ(label.alignment, TextAnchor::MiddleCenter);

  Toggle& toggle = *a.FindChild("Agree")->GetComponent<Toggle>();
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_FALSE(toggle.Interactable());
  // Loading isOn as false must also switch the check mark off, since the JSON leaves that image
  // enabled.
  EXPECT_FALSE(toggle.graphic->Enabled());

  InputField& field = *a.FindChild("Field")->GetComponent<InputField>();
  EXPECT_EQ(field.GetText(), "0.15");
  EXPECT_EQ(field.contentType, InputContentType::DecimalNumber);
  // The Value object has no text of its own in the JSON, so this string can only have come through
  // the field's textComponent.
  EXPECT_EQ(field.textComponent->text, "0.15");

  const GridLayoutGroup& grid = *a.FindChild("Tiles")->GetComponent<GridLayoutGroup>();
  EXPECT_EQ(grid.padding.left, 10);
  EXPECT_EQ(grid.childAlignment, TextAnchor::UpperCenter);

  // A tap on the first screen's button calls its own counter only (the second screen is in
  // front, so it is hidden first).
  b.SetActive(false);
  // The point is the middle of the button's 170 .. 370 by 50 .. 110 rectangle. Press and release
  // get a step each, so the pressed tint can be read in between.
  input.TouchDown(0, {270, 80});
  world.Step(1.0 / 60);
  // Tint is the pressed colour by itself, with neither the image's orange nor the group's 0.5
  // alpha mixed in.
  EXPECT_EQ(image.Tint(), (Color4{0.5f, 0.5f, 0.5f, 1}));
  input.TouchUp(0, {270, 80});
  world.Step(1.0 / 60);
  EXPECT_EQ(a.GetComponent<ResetCounter>()->resets, 1);
  EXPECT_EQ(b.GetComponent<ResetCounter>()->resets, 0);
}

// A bad enum value and a missing sprite both fail when the template is loaded, before anything is
// instantiated. The error has to name the culprit: file and field for the first, the sprite's path
// for the second.
TEST_F(UiAssets, BadUiFieldsAreRefusedWithThePlace) {
  std::ofstream(root / "templates/bad.json")
      << R"({"object": {"name": "Bad", "components": [{"type": "Text", "fields": {"alignment": "Sideways"}}]}})";
  AssetDatabase db(root);
  Loaded<Template> bad = db.Load<Template>("templates/bad.json");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error.find("bad.json"), std::string::npos) << bad.error;
  EXPECT_NE(bad.error.find("alignment"), std::string::npos) << bad.error;
  std::ofstream(root / "templates/nosprite.json")
      << R"({"object": {"name": "Bad", "components": [{"type": "Image", "fields": {"sprite": "textures/none.png"}}]}})";
  Loaded<Template> missing = db.Load<Template>("templates/nosprite.json");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error.find("none.png"), std::string::npos) << missing.error;
}

}  // namespace
}  // namespace sq
