#pragma once
// The rectangle shown while a size bar is held: the proportions of the
// reference rectangle, with p percent of its area. The foreground object's
// preview keeps its bottom-left corner, the background object's its top-left.

#include <QPolygon>

#include "setup/SetupData.h"

namespace quorva::editor {

// Corners of the preview for reference object `objectIndex` (0, 1) at
// `percent`; the stored corners unchanged when the rectangle has no area.
QPolygon sizePreview(const ReferenceObject& obj, int objectIndex, int percent);

}  // namespace quorva::editor
