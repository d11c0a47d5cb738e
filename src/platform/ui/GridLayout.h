// Lays out the children of its object in a grid of equal cells, rows from the top, left to
// right, in sibling order; inactive children and children without a RectTransform take no cell.
// A child's own anchors and size are ignored while it sits in the grid. Used for the lists of
// game buttons, whose length is only known once the list arrives.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Rect.h"

namespace ds {

class GridLayout : public Component {
  DS_COMPONENT(GridLayout)
 public:
  struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
  };

  Vec2 cellSize{100.0f, 100.0f};
  Vec2 spacing{0.0f, 0.0f};
  Padding padding;
  int columns = 0;        // 0: as many as fit in the width (at least one)
  bool fitWidth = false;  // widen (or narrow) the cells so that the columns fill the width

  // How many columns a container `width` wide holds.
  int columnCount(float width) const;
  // The cell of the child laid out `index`-th, in the space of `container` (canvas units).
  Rect cellRect(int index, const Rect& container) const;
  // The index `child` is laid out at, or -1 when it takes no cell (inactive, no RectTransform,
  // not a child of this object).
  int indexOf(const SceneObject& child) const;
  // Whether a child of a grid takes a cell: it is active and has a RectTransform.
  static bool takesCell(const SceneObject& child);
  // How many children take a cell.
  int cellCount() const;
  // The height that `count` cells need in a container `width` wide, padding included.
  float contentHeight(int count, float width) const;

  void visit(FieldVisitor& v) override;

 private:
  float cellWidth(float width, int cols) const;
};

}  // namespace ds
