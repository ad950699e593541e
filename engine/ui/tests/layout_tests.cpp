/*
 * Checks the arithmetic that turns anchors, pivots, scales and grid settings into rectangles, with
 * no renderer and no world step. An Input installed in the world supplies the screen size, the
 * canvas derives its own size and scale from it, and rectangles are worked out down the hierarchy
 * when a test asks for them. Screen rectangles are in pixels with y up, so a top edge is the
 * larger y. Grid cells are the exception to working on demand: the tests call Apply before they
 * read where the tiles are.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/rect_transform.h"

namespace sq {
namespace {

// A thousandth of a pixel leaves room for float rounding; what names the failing case.
void ExpectRect(const UiRect& r, UiRect want, const std::string& what) {
  EXPECT_NEAR(r.min.x, want.min.x, 1e-3f) << what;
  EXPECT_NEAR(r.min.y, want.min.y, 1e-3f) << what;
  EXPECT_NEAR(r.max.x, want.max.x, 1e-3f) << what;
  EXPECT_NEAR(r.max.y, want.max.y, 1e-3f) << what;
}

// A 1000 x 500 pixel screen with one overlay canvas.
class Layout : public ::testing::Test {
 protected:
  Layout() {
    input.Install(world);
    // With no renderer here, this is where the canvas gets its 1000 x 500 size.
    input.SetScreenSize(1000, 500);
    canvasObject = &CreateCanvas(world.CurrentScene());
    canvas = canvasObject->GetComponent<Canvas>();
  }
  // A null parent means the canvas. The transform comes back with its defaults for the test to
  // change.
  RectTransform& Add(const std::string& name, SceneObject* parent = nullptr) {
    SceneObject& o = world.CurrentScene().CreateObject(name, parent ? parent : canvasObject);
    return o.AddComponent<RectTransform>();
  }

  World world;
  Input input;
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

// Anchors are fractions of the parent and sizeDelta is added to the box between them. The pivot, a
// fraction of the resulting size, lands at the same fraction of the anchor box plus
// anchoredPosition. For right_half_column the box is x 500 to 1000, the width 500 - 10 = 490, and
// the left pivot sits at 500 + 5, giving 505 to 995.
struct RectCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  UiRect screen;  // expected, pixels y up, in the 1000 x 500 canvas
};

// Layout is not a parameterised fixture itself, so the parameter interface is added beside it.
class AnchoredRect : public Layout, public ::testing::WithParamInterface<RectCase> {};

TEST_P(AnchoredRect, IsPlacedInTheParentByAnchorsPivotSizeAndPosition) {
  const RectCase c = GetParam();
  RectTransform& rt = Add(c.name);
  rt.anchorMin = c.anchorMin;
  rt.anchorMax = c.anchorMax;
  rt.pivot = c.pivot;
  rt.sizeDelta = c.sizeDelta;
  rt.anchoredPosition = c.anchoredPosition;
  ExpectRect(rt.ScreenRect(), c.screen, c.name);
  // The local rectangle is the same size, around the pivot.
  EXPECT_NEAR(rt.Rect().min.x, -c.pivot.x * c.screen.Width(), 1e-3f);
  EXPECT_NEAR(rt.Size().y, c.screen.Height(), 1e-3f);
}

// The last argument turns the case's name into the test's name, so names must be unique and
// consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchoredRect,
    ::testing::Values(
        RectCase{"centred",
                 {.5f, .5f},
                 {.5f, .5f},
                 {.5f, .5f},
                 {200, 100},
                 {0, 0},
                 {{400, 200}, {600, 300}}},
        RectCase{"centred_offset",
                 {.5f, .5f},
                 {.5f, .5f},
                 {.5f, .5f},
                 {200, 100},
                 {50, -20},
                 {{450, 180}, {650, 280}}},
        RectCase{"top_left_corner",
                 {0, 1},
                 {0, 1},
                 {0, 1},
                 {120, 40},
                 {10, -10},
                 {{10, 450}, {130, 490}}},
        RectCase{
            "bottom_right_pivot", {1, 0}, {1, 0}, {1, 0}, {80, 30}, {0, 0}, {{920, 0}, {1000, 30}}},
        RectCase{"stretch_all", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {{0, 0}, {1000, 500}}},
        RectCase{"stretch_inset",
                 {0, 0},
                 {1, 1},
                 {.5f, .5f},
                 {-40, -20},
                 {0, 0},
                 {{20, 10}, {980, 490}}},
        RectCase{
            "bottom_banner", {0, 0}, {1, 0}, {.5f, 0}, {0, 100}, {0, 0}, {{0, 0}, {1000, 100}}},
        RectCase{"right_half_column",
                 {.5f, 0},
                 {1, 1},
                 {0, .5f},
                 {-10, 0},
                 {5, 0},
                 {{505, 0}, {995, 500}}},
        RectCase{"pivot_shifts_with_position",
                 {.5f, .5f},
                 {.5f, .5f},
                 {0, 0},
                 {100, 100},
                 {-100, -100},
                 {{400, 150}, {500, 250}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Layout, ChildrenAreLaidOutInTheirParentsRectangle) {
  RectTransform& panel = Add("Panel");
  panel.SetAnchored({0, 0}, {100, 50}, {400, 200}, {0, 0});  // (100, 50) .. (500, 250)
  RectTransform& child = Add("Child", &panel.Object());
  child.anchorMin = {0.5f, 0};
  child.anchorMax = {1, 1};
  child.sizeDelta = {-20, -20};
  child.pivot = {0.5f, 0.5f};
  // Anchor box (300, 50) .. (500, 250), shrunk by 10 on each side.
  ExpectRect(child.ScreenRect(), {{310, 60}, {490, 240}}, "child");
  // An object without a RectTransform fills its parent.
  SceneObject& plain = world.CurrentScene().CreateObject("Plain", &child.Object());
  ExpectRect(FrameOf(plain).ScreenRect(), {{310, 60}, {490, 240}}, "plain");
}

TEST_F(Layout, TransformScaleShrinksTheSubtreeAboutThePivot) {
  RectTransform& panel = Add("Panel");
  panel.SetAnchored({0.5f, 0.5f}, {0, 0}, {400, 200});  // (300, 150) .. (700, 350)
  RectTransform& corner = Add("Corner", &panel.Object());
  corner.SetAnchored({1, 1}, {0, 0}, {40, 20}, {1, 1});  // (660, 330) .. (700, 350)
  // The pivot is the panel's centre, (500, 250), and distances from it halve for the child too:
  // its left edge goes from 660 to 500 + 160 * 0.5 = 580, its bottom from 330 to 250 + 80 * 0.5 =
  // 290.
  panel.Object().GetTransform().SetLocalScale({0.5f, 0.5f, 1});
  ExpectRect(panel.ScreenRect(), {{400, 200}, {600, 300}}, "panel");
  ExpectRect(corner.ScreenRect(), {{580, 290}, {600, 300}}, "corner");
  panel.Object().GetTransform().SetLocalScale({0, 0, 1});
  // A zero scale must collapse the child to a width of exactly 0, hence no tolerance.
  EXPECT_EQ(corner.ScreenRect().Width(), 0);
}

// A match of 0 follows the width ratio and 1 the height ratio. Between them the blend is
// geometric: for square_blend the ratios are 1 and 0.5625, and halfway is the square root of
// 0.5625, 0.75, not the mean 0.78.
struct ScaleCase {
  const char* name;
  int width, height;
  float match;
  float scale;
  CanvasScreenMatch mode = CanvasScreenMatch::MatchWidthOrHeight;
};

class CanvasScaling : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScaling, FitsTheReferenceResolutionToTheScreen) {
  const ScaleCase c = GetParam();
  World world;
  Input input;
  input.Install(world);
  input.SetScreenSize(c.width, c.height);
  Canvas& canvas = *CreateCanvas(world.CurrentScene()).GetComponent<Canvas>();
  canvas.scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  canvas.referenceResolution = {1080, 1920};
  canvas.matchWidthOrHeight = c.match;
  canvas.screenMatchMode = c.mode;
  EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f);
  EXPECT_NEAR(canvas.Size().x, c.width / c.scale, 1e-2f);
  // A full-height element of the design is the screen's height when matching the height.
  if (c.match == 1) {
    EXPECT_NEAR(canvas.Size().y, 1920, 1e-2f);
  }
}

// In expand_landscape the ratios are 1200 / 1080 = 1.11 and 1000 / 1920 = 0.5208, and the smaller
// wins although match 0 would pick the width. The canvas is then 2304 x 1920, so the whole
// reference area fits.
INSTANTIATE_TEST_SUITE_P(Cases, CanvasScaling,
                         ::testing::Values(ScaleCase{"half_size_by_width", 540, 960, 0, 0.5f},
                                           ScaleCase{"half_size_by_height", 540, 960, 1, 0.5f},
                                           ScaleCase{"square_by_width", 1080, 1080, 0, 1.0f},
                                           ScaleCase{"square_by_height", 1080, 1080, 1, 0.5625f},
                                           ScaleCase{"square_blend", 1080, 1080, 0.5f, 0.75f},
                                           ScaleCase{"landscape_by_height", 1280, 720, 1, 0.375f},
                                           // The smaller ratio, whatever the match.
                                           ScaleCase{"expand_landscape", 1200, 1000, 0, 0.5208333f,
                                                     CanvasScreenMatch::Expand},
                                           ScaleCase{"expand_narrow", 540, 1920, 0.5f, 0.5f,
                                                     CanvasScreenMatch::Expand}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasScale, ConstantPixelSizeUsesTheFactorAndLaysOutInCanvasUnits) {
  World world;
  Input input;
  input.Install(world);
  input.SetScreenSize(800, 600);
  SceneObject& root = CreateCanvas(world.CurrentScene());
  Canvas& canvas = *root.GetComponent<Canvas>();
  // Two pixels per canvas unit: the 800 x 600 screen is 400 x 300 units, and the box at (10, 10)
  // with size (50, 25) doubles to (20, 20) .. (120, 70) on screen.
  canvas.scaleFactor = 2;
  EXPECT_EQ(canvas.Size(), (Vec2{400, 300}));
  SceneObject& o = world.CurrentScene().CreateObject("Box", &root);
  o.AddComponent<RectTransform>().SetAnchored({0, 0}, {10, 10}, {50, 25}, {0, 0});
  ExpectRect(o.GetComponent<RectTransform>()->ScreenRect(), {{20, 20}, {120, 70}}, "box");
}

// ---- Grid layout ------------------------------------------------------------------------------

class Grid : public Layout {
 protected:
  Grid() {
    RectTransform& rt = Add("Grid");
    rt.SetAnchored({0, 1}, {0, 0}, {400, 300}, {0, 1});  // (0, 200) .. (400, 500)
    grid = &rt.Object().AddComponent<GridLayoutGroup>();
    grid->cellSize = {100, 50};
    grid->spacing = {10, 5};
    // Leaves an inner rectangle of 360 x 290, from x = 20 to 380 and from y = 490 down to 200.
    grid->padding = {.left = 20, .right = 20, .top = 10, .bottom = 0};
  }
  // The tiles get no RectTransform here; the tests read their places through FrameOf after Apply.
  std::vector<SceneObject*> Tiles(int n) {
    std::vector<SceneObject*> out;
    for (int i = 0; i < n; ++i)
      out.push_back(
          &world.CurrentScene().CreateObject("Tile" + std::to_string(i), &grid->Object()));
    return out;
  }
  static Vec2 TopLeft(SceneObject* o) {
    const UiRect r = FrameOf(*o).ScreenRect();
    return {r.min.x, r.max.y};
  }
  GridLayoutGroup* grid = nullptr;
};

TEST_F(Grid, FillsRowsFromTheTopLeftInSiblingOrderSkippingInactiveChildren) {
  grid->columns = 3;
  std::vector<SceneObject*> tiles = Tiles(6);
  tiles[1]->SetActive(false);
  grid->Apply();
  // Active tiles 0, 2, 3, 4, 5 take cells 0..4; the grid's top is at y = 500.
  const std::vector<std::pair<int, Vec2>> want = {
      {0, {20, 490}}, {2, {130, 490}}, {3, {240, 490}}, {4, {20, 435}}, {5, {130, 435}}};
  for (const auto& [i, pos] : want) {
    EXPECT_EQ(TopLeft(tiles[i]), pos) << "tile " << i << " at " << TopLeft(tiles[i]);
    EXPECT_EQ(FrameOf(*tiles[i]).ScreenRect().Size(), (Vec2{100, 50}));
  }
  // Padding plus cells plus the gaps between them: 3 * 100 + 2 * 10 = 320 wide and 2 * 50 + 5 =
  // 105 high. The five active tiles need two rows.
  EXPECT_EQ(grid->PreferredSize(), (Vec2{40 + 320, 10 + 105}));
  // Moving a tile to the front moves it to the first cell.
  tiles[5]->SetAsFirstSibling();
  // Applied again after the reordering, before the new places are read.
  grid->Apply();
  EXPECT_EQ(TopLeft(tiles[5]), (Vec2{20, 490}));
  EXPECT_EQ(TopLeft(tiles[0]), (Vec2{130, 490}));
}

TEST_F(Grid, WithoutAColumnCountFitsAsManyCellsAsTheWidthHolds) {
  std::vector<SceneObject*> tiles = Tiles(4);
  // Inner width 360: three cells of 100 with spacing 10 take 320, a fourth would need 430.
  EXPECT_EQ(grid->ColumnCount(), 3);
  grid->Apply();
  // The fourth tile starts the second row, one cell and one gap lower: 490 - 55 = 435.
  EXPECT_EQ(TopLeft(tiles[3]), (Vec2{20, 435}));
}

TEST_F(Grid, AlignmentPlacesTheBlockOfCellsInThePaddedRectangle) {
  grid->columns = 2;
  grid->childAlignment = TextAnchor::MiddleCenter;
  std::vector<SceneObject*> tiles = Tiles(3);
  grid->Apply();
  // Block 210 x 105 in the inner 360 x 290 rectangle starting at (20, top - 10).
  EXPECT_EQ(TopLeft(tiles[0]), (Vec2{20 + 75, 490 - 92.5f}));
  // The offsets are (360 - 210) / 2 = 75 and (290 - 105) / 2 = 92.5. The block is centred as a
  // whole, so a tile alone in the last row keeps the left column instead of moving to the middle.
  EXPECT_EQ(TopLeft(tiles[2]), (Vec2{20 + 75, 490 - 92.5f - 55}));
}

}  // namespace
}  // namespace sq
