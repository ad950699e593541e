/*
 * Places the active children of an object in equal cells by overwriting their RectTransforms.
 * Apply and PreferredSize share the same child filter and column count, so they agree on which
 * children take a cell. Enabled grids also enter themselves in a shared list, from which they are
 * removed when disabled or destroyed.
 */
#include "engine/ui/grid_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/detail/common.h"
#include "engine/ui/rect_transform.h"

namespace sq {

namespace {

std::vector<SceneObject*> LaidOutChildren(const SceneObject& o) {
  std::vector<SceneObject*> out;
  for (SceneObject* c : o.Children())
    if (c->ActiveSelf() && !c->IsDestroyPending()) out.push_back(c);
  return out;
}

}  // namespace

namespace detail {

std::vector<GridLayoutGroup*>& LiveGrids() {
  static std::vector<GridLayoutGroup*> grids;
  return grids;
}

}  // namespace detail

GridLayoutGroup::~GridLayoutGroup() {
  // Leaves the list even if the grid was never disabled, so no dangling pointer stays there.
  OnDisable();
}
void GridLayoutGroup::OnEnable() {
  auto& live = detail::LiveGrids();
  if (std::find(live.begin(), live.end(), this) == live.end()) live.push_back(this);
}
void GridLayoutGroup::OnDisable() {
  std::erase(detail::LiveGrids(), this);
}

int GridLayoutGroup::ColumnCount() const {
  if (columns > 0) return columns;
  const float inner = FrameOf(Object()).local.Width() - padding.left - padding.right;
  const float step = cellSize.x + spacing.x;
  if (step <= 0) return 1;
  // n columns need n cells and n - 1 gaps, so one extra spacing is added before dividing. Inner
  // width 320, cell 100 and spacing 10 give 330 / 110 = 3. The small addition stops rounding from
  // losing a column that fits exactly.
  return std::max(1, static_cast<int>(std::floor((inner + spacing.x + 1e-3f) / step)));
}

Vec2 GridLayoutGroup::PreferredSize() const {
  const int n = static_cast<int>(LaidOutChildren(Object()).size());
  // At least 1 even without children, which keeps the division below valid.
  const int cols = std::max(1, std::min(ColumnCount(), n));
  const int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  const float w = n == 0 ? 0 : cols * cellSize.x + (cols - 1) * spacing.x;
  const float h = rows == 0 ? 0 : rows * cellSize.y + (rows - 1) * spacing.y;
  return {padding.left + padding.right + w, padding.top + padding.bottom + h};
}

void GridLayoutGroup::Apply() {
  const std::vector<SceneObject*> children = LaidOutChildren(Object());
  const int n = static_cast<int>(children.size());
  if (n == 0) return;
  const UiRect rect = FrameOf(Object()).local;
  const int perRow = std::max(1, ColumnCount());
  // Alignment uses the columns really filled: two children in a five-column grid are centred as a
  // block of two.
  const int cols = std::min(perRow, n);
  const int rows = (n + perRow - 1) / perRow;
  const float blockW = cols * cellSize.x + (cols - 1) * spacing.x;
  const float blockH = rows * cellSize.y + (rows - 1) * spacing.y;
  const float innerW = rect.Width() - padding.left - padding.right;
  const float innerH = rect.Height() - padding.top - padding.bottom;
  // The alignment value is split into row and column, each 0 to 2, which become factors 0, 0.5 and
  // 1 of the free space. With 80 units free, column 1 shifts the block by 40.
  const int row = static_cast<int>(childAlignment) / 3, col = static_cast<int>(childAlignment) % 3;
  const float x0 = padding.left + (innerW - blockW) * (col * 0.5f);
  const float y0 = padding.top + (innerH - blockH) * (row * 0.5f);
  for (int i = 0; i < n; ++i) {
    RectTransform* rt = detail::FindFinal<RectTransform>(*children[i]);
    if (!rt) rt = &children[i]->AddComponent<RectTransform>();
    const int r = i / perRow, c = i % perRow;
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->sizeDelta = cellSize;
    // The offset is negated because y points up and the anchor is the top edge.
    rt->anchoredPosition = {x0 + c * (cellSize.x + spacing.x),
                            -(y0 + r * (cellSize.y + spacing.y))};
  }
}

}  // namespace sq
