/*
 * Drives buttons, toggles, text fields and canvas groups with simulated touches and keys, in a
 * world where a 3D box lies behind the canvas. Input calls only queue what happened; the world
 * step in Frame delivers it, so the tests step before they look at the result. Listeners and the
 * box's recorder append to one shared trace, which lets a test compare both who was told and in
 * which order. The Field fixture builds on the same scene and keeps a text field's change and end
 * events in lists of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/pointer.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace sq {
namespace {

using Trace = std::vector<std::string>;

// Writes "name:event" for each pointer event of a 3D object.
class Recorder : public Component,
                 public PointerPressHandler,
                 public PointerReleaseHandler,
                 public PointerLeaveHandler,
                 public PointerClickHandler,
                 public ColliderPressHandler {
 public:
  // The trace is held by reference, so the box's entries and those of the button listeners fall
  // into one list in the order they happen.
  Recorder(Trace& trace, std::string name) : trace_(trace), name_(std::move(name)) {}
  void OnPointerPress(const PointerEvent&) override { trace_.push_back(name_ + ":press"); }
  void OnPointerRelease(const PointerEvent&) override { trace_.push_back(name_ + ":release"); }
  void OnPointerLeave(const PointerEvent&) override { trace_.push_back(name_ + ":leave"); }
  void OnPointerClick(const PointerEvent&) override { trace_.push_back(name_ + ":click"); }
  // Kept apart from the plain press because it also arrives when a UI graphic in front has taken
  // the pointer.
  void OnColliderPress(const PointerEvent&) override { trace_.push_back(name_ + ":colliderPress"); }

 private:
  Trace& trace_;
  std::string name_;
};

// Offsets from this point serve both as canvas positions and as screen pixels. The fixture's
// button, 200 x 100 around it, covers x 400 .. 600 and y 200 .. 300.
constexpr Vec2 kCentre{500, 250};

// A 1000 x 500 screen with an overlay canvas in front of a box collider that covers the whole
// view; screen pixels are world x and y, and the pointer ray looks along +z from z = -10.
class Ui : public ::testing::Test {
 protected:
  Ui() {
    input.Install(world);
    input.SetScreenSize(1000, 500);
    dispatcher.Install(world);
    // Every pixel gets a parallel ray straight ahead, so the tests need no camera and a hit on the
    // box depends only on the box's x and y extent.
    dispatcher.SetRayProvider([](Vec2 p) {
      return std::optional<Ray>(Ray({p.x, p.y, -10}, {0, 0, 1}));
    });
    ui = std::make_unique<UiSystem>(world);

    SceneObject& box = scene().CreateObject("Box");
    box.GetTransform().SetPosition({500, 250, 0});
    box.AddComponent<BoxCollider>(Vec3{}, Vec3{1000, 1000, 1});
    box.AddComponent<Recorder>(trace, "box");

    canvasObject = &CreateCanvas(scene());
    button = &AddButton("Button", canvasObject, {0, 0}, {200, 100});
    button->onClick.AddListener([this] { trace.push_back("button:click"); });
  }

  Scene& scene() { return world.CurrentScene(); }
  void Frame() { world.Step(1.0 / 60.0); }
  // Press and release fall in separate frames, and the second step is done before returning, so a
  // click is already in the trace when the caller looks.
  void Tap(Vec2 p, std::int32_t finger = 0) {
    input.TouchDown(finger, p);
    Frame();
    input.TouchUp(finger, p);
    Frame();
  }
  // Anchored at the parent's centre with a central pivot: position is the offset between the two
  // centres.
  SceneObject& AddRect(const std::string& name, SceneObject* parent, Vec2 position, Vec2 size) {
    SceneObject& o = scene().CreateObject(name, parent);
    o.AddComponent<RectTransform>().SetAnchored({0.5f, 0.5f}, position, size);
    return o;
  }
  Button& AddButton(const std::string& name, SceneObject* parent, Vec2 position, Vec2 size) {
    SceneObject& o = AddRect(name, parent, position, size);
    // The image is what the pointer can hit. No target graphic is assigned, so TintOf relies on
    // the button finding the image on its own object.
    o.AddComponent<UiImage>().color = {0.2f, 0.4f, 0.9f, 1};
    return o.AddComponent<Button>();
  }
  Color4 TintOf(const Button& b) { return b.TargetGraphic()->Tint(); }

  World world;
  Input input;
  PointerDispatcher dispatcher;
  std::unique_ptr<UiSystem> ui;
  Trace trace;
  SceneObject* canvasObject = nullptr;
  Button* button = nullptr;
};

// ---- Pointer dispatch between the UI and 3D colliders ------------------------------------------

TEST_F(Ui, AButtonInFrontOfAColliderTakesTheClickWhileTheColliderStillHearsThePress) {
  Tap(kCentre);
  // The box gets no press, release or click of its own here. Its collider press belongs to the
  // touch-down frame, the click to the release frame.
  EXPECT_EQ(trace, (Trace{"box:colliderPress", "button:click"}));
  // Beside the button only the empty canvas is there: the collider gets the pointer.
  trace.clear();
  Tap({100, 100});
  EXPECT_EQ(trace, (Trace{"box:press", "box:colliderPress", "box:release", "box:click"}));
}

// One combination of group flags; buttonClicks is the expected outcome, not a setting.
struct GroupCase {
  const char* name;
  bool interactable;
  bool blocksRaycasts;
  bool buttonClicks;
};

class GroupInput : public Ui, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupInput, AGroupThatStopsCatchingInputLetsThePointerThroughToTheCollider) {
  const GroupCase c = GetParam();
  CanvasGroup& group = canvasObject->AddComponent<CanvasGroup>();
  group.interactable = c.interactable;
  group.blocksRaycasts = c.blocksRaycasts;
  Tap(kCentre);
  if (c.buttonClicks)
    EXPECT_EQ(trace, (Trace{"box:colliderPress", "button:click"}));
  else
    EXPECT_EQ(trace, (Trace{"box:press", "box:colliderPress", "box:release", "box:click"}));
  // Depends on interactable alone: a group that merely lets raycasts through leaves the button
  // interactable and in its normal tint, although no click can reach it.
  EXPECT_EQ(button->IsInteractable(), c.interactable);
  EXPECT_EQ(TintOf(*button),
            c.interactable ? button->colors.normalColor : button->colors.disabledColor);
  // Turning the group back on restores the button.
  group.interactable = group.blocksRaycasts = true;
  trace.clear();
  Tap(kCentre);
  EXPECT_EQ(trace, (Trace{"box:colliderPress", "button:click"}));
  EXPECT_EQ(TintOf(*button), button->colors.normalColor);
}

// All four combinations of the two flags; only the one with both set lets the button click. The
// names become part of the test names, so they keep to letters and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, GroupInput,
                         ::testing::Values(GroupCase{"catching", true, true, true},
                                           GroupCase{"not_blocking", true, false, false},
                                           GroupCase{"not_interactable", false, true, false},
                                           GroupCase{"neither", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ui, AGroupOnAParentAppliesToItsWholeSubtreeUnlessASubtreeIgnoresIt) {
  SceneObject& panel = AddRect("Panel", canvasObject, {0, 0}, {600, 400});
  // The panel is centred on the canvas and the button has offset 0, so it stays under kCentre
  // after the move.
  button->Object().SetParent(&panel, false);
  panel.AddComponent<CanvasGroup>().blocksRaycasts = false;
  Tap(kCentre);
  EXPECT_EQ(trace.back(), "box:click");
  CanvasGroup& own = button->Object().AddComponent<CanvasGroup>();
  // The button's new group blocks raycasts by default; ignoring its parents keeps the panel's
  // false from overriding that.
  own.ignoreParentGroups = true;
  trace.clear();
  Tap(kCentre);
  EXPECT_EQ(trace, (Trace{"box:colliderPress", "button:click"}));
}

TEST_F(Ui, AnInvisibleGraphicThatCatchesInputBlocksWhatIsBehindIt) {
  // A full-screen curtain at alpha 0, drawn after (in front of) the button.
  SceneObject& curtain = scene().CreateObject("Curtain", canvasObject);
  // With no inset it covers the whole canvas, so the tap at the centre meets it before the button.
  curtain.AddComponent<RectTransform>().SetStretch();
  UiImage& image = curtain.AddComponent<UiImage>();
  image.color = {0, 0, 0, 0};
  Tap(kCentre);
  EXPECT_EQ(trace, (Trace{"box:colliderPress"}));  // nobody handles the curtain's pointer
  // Once it stops catching input the button gets the click again.
  image.raycastTarget = false;
  trace.clear();
  Tap(kCentre);
  EXPECT_EQ(trace, (Trace{"box:colliderPress", "button:click"}));
  // Inactive and disabled graphics catch nothing either.
  image.raycastTarget = true;
  curtain.SetActive(false);
  trace.clear();
  Tap(kCentre);
  EXPECT_EQ(trace.back(), "button:click");
  curtain.SetActive(true);
  image.SetEnabled(false);
  trace.clear();
  Tap(kCentre);
  EXPECT_EQ(trace.back(), "button:click");
}

TEST_F(Ui, APressOnALabelReachesTheButtonItBelongsTo) {
  SceneObject& label = scene().CreateObject("Label", &button->Object());
  label.AddComponent<RectTransform>().SetStretch();
  Text& text = label.AddComponent<Text>();
  text.text = "Play";
  text.raycastTarget = true;
  // Asked directly, before any frame has run. The label is the topmost hit, but it has no press
  // handler, so the tap below is passed up to its parent, the button.
  const auto hit = ui->Raycast(kCentre);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &label);
  Tap(kCentre);
  EXPECT_EQ(trace.back(), "button:click");
}

TEST_F(Ui, LaterSiblingsAndHigherCanvasesAreOnTop) {
  // Covers x 450 .. 650, so it overlaps the first button at kCentre and the order of the siblings
  // decides who is hit.
  Button& second = AddButton("Second", canvasObject, {50, 0}, {200, 100});
  second.onClick.AddListener([this] { trace.push_back("second:click"); });
  Tap(kCentre);
  EXPECT_EQ(trace.back(), "second:click");
  // The first sibling is drawn first and so ends up behind the others.
  second.Object().SetAsFirstSibling();
  Tap(kCentre);
  EXPECT_EQ(trace.back(), "button:click");
  // A canvas with a higher sorting order is in front, whatever the creation order.
  SceneObject& top = CreateCanvas(scene(), "Top");
  Button& third = AddButton("Third", &top, {0, 0}, {50, 50});
  third.onClick.AddListener([this] { trace.push_back("third:click"); });
  Tap(kCentre);
  EXPECT_EQ(trace.back(), "third:click");
  // 0 against -1 puts the original canvas in front, although Top was created later.
  top.GetComponent<Canvas>()->sortingOrder = -1;
  canvasObject->GetComponent<Canvas>()->sortingOrder = 0;
  Tap(kCentre);
  EXPECT_EQ(trace.back(), "button:click");
  // Every graphic that catches input under the point, topmost first.
  const std::vector<UiHit> all = ui->RaycastAll(kCentre);
  // The button is the later sibling on the front canvas, second lies behind it, and third is on
  // the lower canvas. The box is not listed, because only graphics are.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].object, &button->Object());
  EXPECT_EQ(all[1].object, &second.Object());
  EXPECT_EQ(all[2].object, &third.Object());
}

// ---- Button -------------------------------------------------------------------------------------

TEST_F(Ui, AButtonClicksOnlyWhenReleasedOverItAndShowsItsPressedTintWhileHeld) {
  input.TouchDown(0, kCentre);
  Frame();
  EXPECT_TRUE(button->IsPressed());
  EXPECT_EQ(TintOf(*button), button->colors.pressedColor);
  input.TouchMove(0, {900, 450});  // off the button
  Frame();
  // The pressed state follows the finger's position: it drops as soon as the finger is off the
  // button, even though the touch is still down.
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(TintOf(*button), button->colors.normalColor);
  input.TouchUp(0, {900, 450});
  Frame();
  // The release happens over the bare box, yet the box hears nothing of it, since the press had
  // gone to the button.
  EXPECT_EQ(trace, (Trace{"box:colliderPress"}));
  // Leaving and coming back before the release still clicks.
  trace.clear();
  input.TouchDown(0, kCentre);
  Frame();
  input.TouchMove(0, {900, 450});
  Frame();
  // Ten pixels from the centre is still on the button; the return need not be to the exact point
  // of the press.
  input.TouchMove(0, kCentre + Vec2{10, 0});
  Frame();
  input.TouchUp(0, kCentre + Vec2{10, 0});
  Frame();
  EXPECT_EQ(trace, (Trace{"box:colliderPress", "button:click"}));
  // A cancelled touch does not click.
  trace.clear();
  input.TouchDown(0, kCentre);
  Frame();
  // Cancelled while over the button, where an ordinary release would have clicked.
  input.TouchCancel(0);
  Frame();
  EXPECT_EQ(trace, (Trace{"box:colliderPress"}));
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(Ui, ANonInteractableButtonIgnoresClicksAndShowsTheDisabledTint) {
  button->SetInteractable(false);
  // Read without a frame in between: the tint has to be right as soon as SetInteractable returns.
  EXPECT_EQ(TintOf(*button), button->colors.disabledColor);
  Tap(kCentre);
  EXPECT_EQ(trace, (Trace{"box:colliderPress"}));  // still in front of the collider
  // A press made from code is refused as well, so disabling a button blocks more than the pointer.
  button->Press();
  EXPECT_EQ(trace, (Trace{"box:colliderPress"}));
  button->SetInteractable(true);
  Tap(kCentre);
  EXPECT_EQ(trace.back(), "button:click");
  EXPECT_EQ(TintOf(*button), button->colors.normalColor);
}

TEST_F(Ui, TwoFingersOnOneButtonClickOnceEach) {
  input.TouchDown(0, kCentre);
  // Both touches go down before the step and so arrive in the same frame.
  input.TouchDown(1, kCentre + Vec2{20, 0});
  Frame();
  input.TouchUp(0, kCentre);
  Frame();
  // Presses are tracked per finger; lifting one must not clear the state held by the other.
  EXPECT_TRUE(button->IsPressed());  // finger 1 still holds it
  input.TouchUp(1, kCentre + Vec2{20, 0});
  Frame();
  EXPECT_FALSE(button->IsPressed());
  // Counts only the clicks, because the trace also holds the box's collider presses.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "button:click"), 2);
}

// ---- Toggle -------------------------------------------------------------------------------------

TEST_F(Ui, AToggleFlipsOnClickAndReportsEveryChangeOfItsValue) {
  // Spans x 470 .. 530 and y 370 .. 430, clear of the button whose top edge is at 300.
  SceneObject& o = AddRect("Toggle", canvasObject, {0, 150}, {60, 60});
  o.AddComponent<UiImage>();
  SceneObject& check = AddRect("Check", &o, {0, 0}, {40, 40});
  Toggle& toggle = o.AddComponent<Toggle>();
  toggle.graphic = &check.AddComponent<UiImage>();
  // Fixes the starting state before the listener is added, and hides the check mark along with it.
  toggle.SetIsOnWithoutNotify(false);
  std::vector<bool> values;
  toggle.onValueChanged.AddListener([&](bool v) { values.push_back(v); });
  EXPECT_FALSE(toggle.graphic->Enabled());

  const Vec2 at = kCentre + Vec2{0, 150};
  Tap(at);
  EXPECT_TRUE(toggle.IsOn());
  EXPECT_TRUE(toggle.graphic->Enabled());
  Tap(at);
  EXPECT_FALSE(toggle.IsOn());
  toggle.SetIsOn(false);  // no change, no event
  toggle.SetIsOn(true);
  toggle.SetIsOnWithoutNotify(false);
  // Two taps give true and false, then SetIsOn(true) gives the last true. Setting the value it
  // already has and the silent setter add nothing.
  EXPECT_EQ(values, (std::vector<bool>{true, false, true}));
  toggle.SetInteractable(false);
  Tap(at);
  EXPECT_FALSE(toggle.IsOn());
  EXPECT_EQ(values.size(), 3u);
}

// ---- Input field --------------------------------------------------------------------------------

class Field : public Ui {
 protected:
  // The field covers x 350 .. 650 and y 70 .. 130, below the button, so tapping one never hits the
  // other. It needs its image to be caught by the pointer, and its text sits on a child inset by 5
  // units.
  Field() {
    SceneObject& o = AddRect("Field", canvasObject, {0, -150}, {300, 60});
    o.AddComponent<UiImage>();
    field = &o.AddComponent<InputField>();
    SceneObject& t = scene().CreateObject("Text", &o);
    t.AddComponent<RectTransform>().SetStretch(5);
    field->textComponent = &t.AddComponent<Text>();
    field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
  }
  // The whole string is queued at once and consumed in a single frame; without focus it goes
  // nowhere.
  void Type(const std::string& s) {
    input.TypeText(s);
    Frame();
  }
  void Press(Key k) {
    input.KeyPress(k);
    Frame();
  }
  const Vec2 at = kCentre + Vec2{0, -150};
  InputField* field = nullptr;
  std::vector<std::string> changes, ends;
};

TEST_F(Field, TypingAndBackspaceRaiseValueChangedOnEveryChangeOfTheText) {
  Type("x");
  EXPECT_TRUE(changes.empty()) << "not focused yet";
  Tap(at);
  ASSERT_TRUE(field->IsFocused());
  // The list checked below starts with "0" and not "x0": text typed before the focus came is
  // dropped, not saved up.
  Type("0.2");  // one frame, three characters: three changes
  Type("5");
  EXPECT_EQ(changes, (std::vector<std::string>{"0", "0.", "0.2", "0.25"}));
  EXPECT_EQ(field->textComponent->text, "0.25");
  Press(Key::Backspace);
  Press(Key::Backspace);
  EXPECT_EQ(field->GetText(), "0.");
  EXPECT_EQ(changes.back(), "0.");
  // Four typed characters plus two deletions; the first SetText that follows makes seven.
  EXPECT_EQ(changes.size(), 6u);
  // Text set from code is a change too, unless it is the same text.
  field->SetText("1.5");
  field->SetText("1.5");
  EXPECT_EQ(changes.back(), "1.5");
  EXPECT_EQ(changes.size(), 7u);
  field->SetTextWithoutNotify("2");
  EXPECT_EQ(changes.size(), 7u);
  EXPECT_EQ(field->textComponent->text, "2");
  // Backspace on an empty field changes nothing.
  field->SetText("");
  // Counted after SetText(""), which is itself a change, so that only the Backspace is measured.
  const std::size_t n = changes.size();
  Press(Key::Backspace);
  EXPECT_EQ(changes.size(), n);
  EXPECT_TRUE(ends.empty());
}

TEST_F(Field, TheCaretMovesAndEditsInsideMultiByteText) {
  Tap(at);
  // The accented letter takes two bytes in UTF-8, so the text is six bytes long but five
  // characters.
  Type("h\xC3\xA9llo");  // "héllo"
  Press(Key::Home);
  Press(Key::Right);
  Press(Key::Right);  // after the é
  // One byte for h and two for the accented letter: Right steps over whole characters, and
  // Backspace then removes both bytes together.
  EXPECT_EQ(field->CaretPosition(), 3u);
  Press(Key::Backspace);
  EXPECT_EQ(field->GetText(), "hllo");
  Type("a");
  // Typing left the caret after the a in "hallo", so Delete takes the first l and leaves "halo".
  Press(Key::Delete);
  EXPECT_EQ(field->GetText(), "halo");
  Press(Key::End);
  EXPECT_EQ(field->CaretPosition(), 4u);
}

// Keys and text that arrive in one frame are applied in the order they were typed.
struct KeystrokeCase {
  const char* name;
  // A stroke with an empty text is a key; otherwise the text counts and the key is Unknown.
  std::vector<Input::Keystroke> strokes;  // all in one frame, the field holding "12"
  const char* text;
};

class FieldKeystrokes : public Field, public ::testing::WithParamInterface<KeystrokeCase> {};

TEST_P(FieldKeystrokes, AppliesEveryStrokeOfAFrameInOrder) {
  // Leaves the caret at the end, which the cases starting with Backspace or typed text rely on.
  field->SetText("12");
  Tap(at);
  ASSERT_TRUE(field->IsFocused());
  for (const Input::Keystroke& k : GetParam().strokes) {
    if (k.text.empty())
      input.KeyPress(k.key);
    else
      input.TypeText(k.text);
  }
  // The only step after the strokes were queued, so the field has to work through them all in one
  // update.
  Frame();
  EXPECT_EQ(field->GetText(), GetParam().text);
}

// For left_between_texts, "12" becomes "123", Left puts the caret before the 3, and the 4 lands
// there: "1243". In nothing_after_return the 9 shares the frame with Return, yet it is dropped
// because the focus has already gone.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldKeystrokes,
    ::testing::Values(
        KeystrokeCase{"end_backspace_type",
                      {{Key::End, ""}, {Key::Backspace, ""}, {Key::Unknown, "7"}},
                      "17"},
        KeystrokeCase{"type_then_backspace", {{Key::Unknown, "7"}, {Key::Backspace, ""}}, "12"},
        KeystrokeCase{"same_key_twice", {{Key::Backspace, ""}, {Key::Backspace, ""}}, ""},
        KeystrokeCase{"caret_moves_between_texts",
                      {{Key::Home, ""}, {Key::Unknown, "7"}, {Key::End, ""}, {Key::Unknown, "8"}},
                      "7128"},
        KeystrokeCase{"left_between_texts",
                      {{Key::Unknown, "3"}, {Key::Left, ""}, {Key::Unknown, "4"}},
                      "1243"},
        KeystrokeCase{"nothing_after_return", {{Key::Return, ""}, {Key::Unknown, "9"}}, "12"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ContentCase {
  const char* name;
  InputContentType type;
  int limit;
  const char* typed;
  const char* text;
};

class FieldContent : public Field, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(FieldContent, FiltersTypedCharacters) {
  const ContentCase c = GetParam();
  field->contentType = c.type;
  field->characterLimit = c.limit;
  Tap(at);
  Type(c.typed);
  EXPECT_EQ(field->GetText(), c.text);
  // The last change reported must match the final text, so a refused character may not raise an
  // event with different text.
  EXPECT_EQ(changes.empty() ? std::string() : changes.back(), c.text);
}

// In "e.5e2.1" the first e has no digit before it and is refused, ".5e2" is kept, the point after
// the exponent is refused and the 1 joins on, giving ".5e21". In "2E+5e-" the second e is refused,
// and the minus then follows a digit instead of an exponent letter, so it goes too.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldContent,
    ::testing::Values(
        ContentCase{"standard", InputContentType::Standard, 0, "a b-1.", "a b-1."},
        ContentCase{"control_chars_dropped", InputContentType::Standard, 0, "a\tb\n", "ab"},
        ContentCase{"integer", InputContentType::IntegerNumber, 0, "-12a.5-", "-125"},
        ContentCase{"decimal", InputContentType::DecimalNumber, 0, "-1.2.3x", "-1.23"},
        ContentCase{"decimal_comma", InputContentType::DecimalNumber, 0, "0,25", "0.25"},
        ContentCase{"decimal_exponent", InputContentType::DecimalNumber, 0, "1e-3", "1e-3"},
        ContentCase{"decimal_exponent_once", InputContentType::DecimalNumber, 0, "2E+5e-", "2E+5"},
        ContentCase{"decimal_exponent_after_digits", InputContentType::DecimalNumber, 0, "e.5e2.1",
                    ".5e21"},
        ContentCase{"limit", InputContentType::Standard, 3, "abcdef", "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Field, EnterOrAPressElsewhereEndsTheEdit) {
  Tap(at);
  Type("abc");
  Press(Key::Return);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"abc"}));
  Type("d");
  EXPECT_EQ(field->GetText(), "abc");
  // Focus again, then press the button: the edit ends and the button clicks.
  Tap(at);
  EXPECT_TRUE(field->IsFocused());
  Tap(kCentre);
  EXPECT_FALSE(field->IsFocused());
  // Nothing was typed in this second edit; the end is reported all the same.
  EXPECT_EQ(ends.size(), 2u);
  EXPECT_EQ(trace.back(), "button:click");
  // A second field takes the focus from the first.
  SceneObject& o = AddRect("Other", canvasObject, {0, 200}, {300, 60});
  o.AddComponent<UiImage>();
  InputField& other = o.AddComponent<InputField>();
  Tap(at);
  Tap(kCentre + Vec2{0, 200});
  EXPECT_TRUE(other.IsFocused());
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends.size(), 3u);
  // Deactivating the focused field ends its edit.
  Tap(at);
  // The checks follow without a frame, so the edit has to end, and the UI system has to forget the
  // field, inside SetActive itself.
  field->Object().SetActive(false);
  EXPECT_EQ(ends.size(), 4u);
  EXPECT_EQ(ui->FocusedField(), nullptr);
}

// ---- Canvas group alpha and fades ---------------------------------------------------------------

TEST_F(Ui, GroupAlphaMultipliesDownTheTreeAndFadesReachGroupsAndImages) {
  SceneObject& panel = AddRect("Panel", canvasObject, {0, 0}, {600, 400});
  button->Object().SetParent(&panel, false);
  CanvasGroup& outer = canvasObject->AddComponent<CanvasGroup>();
  CanvasGroup& inner = panel.AddComponent<CanvasGroup>();
  outer.alpha = 0.5f;
  inner.alpha = 0.5f;
  // Collects a fresh draw list on each call. The -1 marks a graphic that is not in the list, which
  // differs from one listed with alpha 0.
  auto alphaOf = [&](const Graphic* g) {
    for (const UiDrawItem& item : ui->CollectDrawList())
      if (item.graphic == g) return item.alpha;
    return -1.0f;
  };
  Graphic* image = button->TargetGraphic();
  // 0.5 from the canvas times 0.5 from the panel.
  EXPECT_FLOAT_EQ(alphaOf(image), 0.25f);
  EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(button->Object()), 0.25f);
  EXPECT_FLOAT_EQ(image->DrawColor(0.25f).a, 0.25f);
  inner.ignoreParentGroups = true;
  // The panel's own 0.5 still applies; only the canvas's factor is left out.
  EXPECT_FLOAT_EQ(alphaOf(image), 0.5f);

  // What a fade drives: the opacity through AlphaTarget.
  for (AlphaTarget* target : {static_cast<AlphaTarget*>(&inner), static_cast<AlphaTarget*>(image)})
    target->SetAlpha(0.0f);
  // The graphic is still in the draw list at full transparency, or alphaOf would return -1.
  EXPECT_FLOAT_EQ(alphaOf(image), 0.0f);
  EXPECT_EQ(inner.alpha, 0.0f);
  EXPECT_EQ(image->color.a, 0.0f);
  EXPECT_FLOAT_EQ(image->color.r, 0.2f);  // the fade keeps the colour
}

}  // namespace
}  // namespace sq
