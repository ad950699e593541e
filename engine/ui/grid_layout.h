#pragma once
// GridLayoutGroup: lays out the active children of its object as a grid of equal cells.
//
// Cells are filled row by row from the upper-left corner, in sibling order; inactive children
// take no cell. With `columns` > 0 each row holds that many cells, otherwise as many as fit the
// width (at least one). The block of cells is placed inside the padded rectangle by
// `childAlignment`. Each child gets a RectTransform anchored at the upper-left corner with
// pivot (0, 1), size cellSize and its cell's offset; whatever layout it had is overwritten.
//
// The UI system lays grids out every frame before pointer dispatch and again before drawing, so
// children added during a frame are in place when it is drawn; Apply does it at once.

#include "engine/render/painter.h"
#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class GridLayoutGroup final : public Component {
 public:
  Vec2 cellSize{100, 100};  // canvas units
  Vec2 spacing{0, 0};       // between cells, canvas units
  Padding padding;
  int columns = 0;  // 0: as many as fit
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Columns used for the current width and child count.
  int ColumnCount() const;
  // The width and height the cells of the active children take, padding included.
  Vec2 PreferredSize() const;
  void Apply();

  ~GridLayoutGroup() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace sq
