#pragma once
// The rectangle shown while a size bar is held: the proportions of the
// reference rectangle, with p percent of its area. The foreground object's
// preview keeps its bottom-left corner, the background object's its top-left.

#include <QPolygon>
#include <QRect>
#include <QSize>

#include <optional>

#include "setup/SetupData.h"

namespace quorva::editor {

// Corners of the preview for reference object `objectIndex` (0, 1) at
// `percent`; the stored corners unchanged when the rectangle has no area.
QPolygon sizePreview(const ReferenceObject& obj, int objectIndex, int percent);

// The size of a rectangle w x h scaled to `percent` of its area with its
// proportions kept, as the size bar preview computes it (truncated).
QSize scaledSize(int w, int h, int percent);

// The object sizes a main area's reference objects give for an object whose
// foot stands on picture row `row`. With one reference object (object mode)
// the size is the same on every row. In perspective mode an object's size
// in the picture grows in proportion to the distance of its foot row from
// the horizon, so width, height and the two size limits are taken on the
// straight line through the two reference objects, each at the row of its
// bottom edge (reference objects on one row: the foreground one counts).
// Rows beyond the horizon, where the line gives no size, give nothing.
struct RowSizes {
    QSize expected;  // the reference object at this row
    QSize largest;   // maxSizePercent of it
    QSize smallest;  // minSizePercent of it
};
std::optional<RowSizes> sizesAtRow(const MainArea& area, int row);

// The outline of an object of `size` standing on `foot` (bottom centre).
QRect standingAt(QPoint foot, QSize size);

}  // namespace quorva::editor
