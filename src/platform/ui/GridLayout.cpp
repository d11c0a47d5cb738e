/*
 * Computes the grid's cells on demand from the container's rectangle and the current children, and
 * keeps no layout state. RectTransform asks indexOf for a child's place and cellRect for its
 * rectangle. takesCell decides for both indexOf and cellCount, so the index and the count agree on
 * which children matter.
 */
#include "platform/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace ds {

bool GridLayout::takesCell(const SceneObject& child) {
  return child.activeSelf() && child.get<RectTransform>() != nullptr;
}

int GridLayout::columnCount(float width) const {
  if (columns > 0) return columns;
  const float step = cellSize.x + spacing.x;
  // n columns have only n - 1 gaps, so one extra spacing makes the division exact: 320 wide with
  // 100 cells and 10 spacing gives 330 / 110 = 3.
  const float room = width - padding.left - padding.right + spacing.x;
  // Written as negations so that NaN also ends in one column; a zero step would otherwise divide
  // by zero.
  if (!(step > 0) || !(room > 0)) return 1;
  return std::max(1, static_cast<int>(std::floor(room / step)));
}

float GridLayout::cellWidth(float width, int cols) const {
  if (!fitWidth) return cellSize.x;
  const float room = width - padding.left - padding.right - spacing.x * static_cast<float>(cols - 1);
  return std::max(0.0f, room / static_cast<float>(cols));
}

Rect GridLayout::cellRect(int index, const Rect& container) const {
  const int cols = columnCount(container.width);
  const float w = cellWidth(container.width, cols);
  const float h = cellSize.y;
  // columnCount returns at least 1, so dividing by it is fine; a negative index lands in the first
  // cell.
  const int row = std::max(index, 0) / cols;
  const int col = std::max(index, 0) % cols;
  const float left = container.x + padding.left + static_cast<float>(col) * (w + spacing.x);
  // y grows upwards here, so rows are counted down from the container's top edge.
  const float top = container.y + container.height - padding.top - static_cast<float>(row) * (h + spacing.y);
  return {left, top - h, w, h};
}

int GridLayout::indexOf(const SceneObject& child) const {
  if (child.parent() != &object() || !takesCell(child)) return -1;
  int index = 0;
  for (size_t i = 0; i < object().childCount(); ++i) {
    const SceneObject* c = object().child(i);
    if (c == &child) return index;
    if (takesCell(*c)) ++index;
  }
  return -1;
}

int GridLayout::cellCount() const {
  int count = 0;
  for (size_t i = 0; i < object().childCount(); ++i)
    if (takesCell(*object().child(i))) ++count;
  return count;
}

float GridLayout::contentHeight(int count, float width) const {
  const int cols = columnCount(width);
  // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows.
  const int rows = count > 0 ? (count + cols - 1) / cols : 0;
  const float cells = static_cast<float>(rows) * cellSize.y + static_cast<float>(std::max(rows - 1, 0)) * spacing.y;
  return padding.top + cells + padding.bottom;
}

void GridLayout::visit(FieldVisitor& v) {
  v.field("cellSize", cellSize);
  v.field("spacing", spacing);
  v.field("columns", columns);
  v.field("fitWidth", fitWidth);
  v.readOnly("cellCount", [this] { return cellCount(); });
}

}  // namespace ds
