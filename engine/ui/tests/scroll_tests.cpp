#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/pointer.h"
#include "engine/render/font.h"
#include "engine/render/painter.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_system.h"

namespace sq {
namespace {

// A 1000 x 500 pixel screen, a canvas of 2 pixels a unit, and in its middle a 200 x 100 unit
// viewport (pixels 300..700 by 150..350, y up) over a 300 unit high content: 200 units to scroll.
// A button behind the viewport covers the whole screen; another sits 120 to 160 units below the
// content's top, out of view until the content is moved up.
class Scroll : public ::testing::Test {
 protected:
  Scroll() {
    input.Install(world);
    input.SetScreenSize(1000, 500);
    dispatcher.Install(world);
    ui = std::make_unique<UiSystem>(world);
    SceneObject& canvas = CreateCanvas(scene());
    canvas.GetComponent<Canvas>()->scaleFactor = 2;

    behind = &AddButton("Behind", canvas);
    behind->Object().GetComponent<RectTransform>()->SetStretch();
    behind->onClick.AddListener([this] { clicks.push_back("behind"); });

    SceneObject& view = scene().CreateObject("View", &canvas);
    view.AddComponent<RectTransform>().SetAnchored({0.5f, 0.5f}, {0, 0}, {200, 100});
    view.AddComponent<UiImage>();
    scroll = &view.AddComponent<ScrollRect>();

    SceneObject& body = scene().CreateObject("Content", &view);
    content = &body.AddComponent<RectTransform>();
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 300};
    body.AddComponent<UiImage>().raycastTarget = false;
    scroll->content = content;

    deep = &AddButton("Deep", body);
    deep->Object().GetComponent<RectTransform>()->SetAnchored({0.5f, 1}, {0, -120}, {100, 40},
                                                              {0.5f, 1});
    deep->onClick.AddListener([this] { clicks.push_back("deep"); });

    SceneObject& bar = scene().CreateObject("Indicator", &view);
    scroll->indicator = &bar.AddComponent<RectTransform>();
    scroll->indicator->anchorMin = {1, 0};
    scroll->indicator->anchorMax = {1, 1};
    bar.AddComponent<UiImage>().raycastTarget = false;
    Frame();
  }

  Scene& scene() { return world.CurrentScene(); }
  void Frame() { world.Step(1.0 / 60.0); }
  Button& AddButton(const std::string& name, SceneObject& parent) {
    SceneObject& o = scene().CreateObject(name, &parent);
    o.AddComponent<RectTransform>();
    o.AddComponent<UiImage>();
    return o.AddComponent<Button>();
  }
  void Tap(Vec2 p) {
    input.TouchDown(0, p);
    Frame();
    input.TouchUp(0, p);
    Frame();
  }
  void Drag(Vec2 from, float dy) {
    input.TouchDown(0, from);
    Frame();
    for (int i = 1; i <= 4; ++i) {
      input.TouchMove(0, {from.x, from.y + dy * static_cast<float>(i) / 4});
      Frame();
    }
    input.TouchUp(0, {from.x, from.y + dy});
    Frame();
  }

  World world;
  Input input;
  PointerDispatcher dispatcher;
  std::unique_ptr<UiSystem> ui;
  Button* behind = nullptr;
  Button* deep = nullptr;
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  std::vector<std::string> clicks;
};

struct DragCase {
  const char* name;
  float startOffset;
  float fingerPixels;  // upwards
  float offset;        // canvas units after the drag
};

class ScrollDrag : public Scroll, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ScrollDrag, TheContentFollowsTheFingerInCanvasUnitsWithinItsRange) {
  const DragCase c = GetParam();
  scroll->SetVerticalOffset(c.startOffset);
  Drag({500, 250}, c.fingerPixels);
  EXPECT_FLOAT_EQ(scroll->VerticalOffset(), c.offset);
  EXPECT_FALSE(scroll->IsDragging());
  // A drag is no tap: nothing behind or inside was clicked.
  EXPECT_TRUE(clicks.empty());
  // The indicator spans the part on view: 100 of 300 units, from the offset down.
  EXPECT_FLOAT_EQ(scroll->indicator->anchorMax.y, 1 - c.offset / 300);
  EXPECT_FLOAT_EQ(scroll->indicator->anchorMin.y, 1 - (c.offset + 100) / 300);
  // Once the finger is up, another finger moving elsewhere leaves the content alone.
  input.TouchDown(1, {100, 100});
  Frame();
  input.TouchMove(1, {100, 400});
  Frame();
  EXPECT_FLOAT_EQ(scroll->VerticalOffset(), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollDrag,
                         ::testing::Values(DragCase{"UpByHalfAHundredUnits", 0, 100, 50},
                                           DragCase{"PastTheEndStopsAtTheEnd", 0, 1000, 200},
                                           DragCase{"DownFromTheTopStaysAtTheTop", 0, -80, 0},
                                           DragCase{"DownFromTheMiddle", 120, -40, 100},
                                           DragCase{"DownFromTheEndPastTheTop", 200, -1000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scroll, ContentOutsideTheViewportIsNeitherDrawnNorCaught) {
  // The deep button lies at pixels 30..110 (y up), below the viewport: the tap goes behind.
  Tap({500, 70});
  Tap({500, 270});
  EXPECT_EQ(clicks, (std::vector<std::string>{"behind"}));
  Painter2D p(1000, 500);
  ui->PaintOverlay(p);
  // Behind, the viewport, the content cut to the viewport (painter y down: 150..350), the
  // indicator; the deep button has nothing inside and is left out.
  ASSERT_EQ(p.Vertices().size(), 16u);
  EXPECT_EQ(p.Vertices()[8].position, (Vec2{300, 150}));
  EXPECT_EQ(p.Vertices()[10].position, (Vec2{700, 350}));

  // Moved up by 100 units the button is at pixels 230..310, on view and caught.
  scroll->SetVerticalOffset(100);
  clicks.clear();
  Tap({500, 270});
  EXPECT_EQ(clicks, (std::vector<std::string>{"deep"}));
}

TEST_F(Scroll, ATextOnTheContentScrollsByItsWrappedHeightAndTheIndicatorHidesWhenItFits) {
  auto& text = content->Object().AddComponent<Text>();
  if (!text.ResolvedFont()) GTEST_SKIP() << "DejaVu Sans is not installed";
  content->sizeDelta.y = 10;
  text.fontSize = 20;
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "squeeze ";
  text.SetText(longText);
  const float height = text.Measure(200).y;
  ASSERT_GT(height, 100);
  EXPECT_FLOAT_EQ(scroll->ContentHeight(), height);
  scroll->SetVerticalOffset(1e6f);
  EXPECT_FLOAT_EQ(scroll->VerticalOffset(), height - 100);
  Frame();
  EXPECT_TRUE(scroll->indicator->Object().ActiveSelf());

  // A short text fits: the next frame brings the content back to its rest and hides the bar.
  text.SetText("squeeze");
  Frame();
  EXPECT_FLOAT_EQ(scroll->VerticalOffset(), 0);
  EXPECT_FALSE(scroll->indicator->Object().ActiveSelf());
}

}  // namespace
}  // namespace sq
