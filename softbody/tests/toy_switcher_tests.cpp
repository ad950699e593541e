// The play scene's toy switcher: one toy at a time, arrow keys and buttons step through them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "softbody/toy_switcher.h"

namespace {

// Steps a switcher through three toys whose templates build empty objects, since only the names
// and the number of live toys are looked at. SetUp ends with a frame, after which toy A is up.
class Switcher : public ::testing::Test {
 protected:
  void SetUp() override {
    input_.Install(world_);
    ui_ = std::make_unique<sq::UiSystem>(world_);
    std::vector<std::shared_ptr<sq::Template>> toys;
    for (const char* name : {"A", "B", "C"})
      toys.push_back(std::make_shared<sq::CodeTemplate>(name, [](sq::SceneObject&) {}));
    sq::SceneObject& host = world_.CurrentScene().CreateObject("Toys");
    switcher_ = &host.AddComponent<ToySwitcher>();
    switcher_->SetToys(std::move(toys));
    Frame();
  }
  void Frame() { world_.Step(1.0 / 60.0); }
  // The switcher sees the key during the frame that follows, so Shown() can be read straight after
  // this.
  void Press(sq::Key key) {
    input_.KeyPress(key);
    Frame();
  }
  // "none" stands for no current toy, which keeps a failed comparison readable.
  std::string Shown() const {
    return switcher_->Current() ? switcher_->Current()->Name() : std::string("none");
  }
  // Live toys under the switcher (a replaced one is gone at the end of its frame).
  std::size_t Live() const { return switcher_->Object().Children().size(); }

  sq::World world_;
  sq::Input input_;
  std::unique_ptr<sq::UiSystem> ui_;
  ToySwitcher* switcher_ = nullptr;
};

// The path is A, B, C, A with the right key, then C with the left key and B through Previous().
TEST_F(Switcher, ArrowKeysAndButtonsStepThroughTheToysOneAtATimeAndWrap) {
  EXPECT_EQ(Shown(), "A");
  Press(sq::Key::Right);
  EXPECT_EQ(Shown(), "B");
  EXPECT_EQ(Live(), 1u) << "the toy it replaced is destroyed";
  Press(sq::Key::Right);
  Press(sq::Key::Right);
  EXPECT_EQ(Shown(), "A") << "past the last: the first";
  Press(sq::Key::Left);
  EXPECT_EQ(Shown(), "C") << "before the first: the last";
  switcher_->Previous();
  Frame();
  EXPECT_EQ(Shown(), "B");
  // 7 is beyond the three toys, whose indexes are 0 to 2; B at index 1 stays up, still as the
  // single live toy.
  switcher_->Show(7);
  Frame();
  EXPECT_EQ(switcher_->Index(), 1);
  EXPECT_EQ(Live(), 1u);
}

// The same key is pressed with and without the focus, so the focus alone explains the different
// results.
TEST_F(Switcher, ArrowKeysBelongToATextFieldWithTheFocus) {
  sq::SceneObject& box = world_.CurrentScene().CreateObject("Field");
  box.AddComponent<sq::RectTransform>();
  auto& field = box.AddComponent<sq::InputField>();
  Frame();
  field.Focus();
  ASSERT_TRUE(field.IsFocused());
  Press(sq::Key::Right);
  EXPECT_EQ(Shown(), "A");
  field.Unfocus();
  Press(sq::Key::Right);
  EXPECT_EQ(Shown(), "B");
}

}  // namespace
