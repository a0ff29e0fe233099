#pragma once
// Paints the editor's surfaces from SetupData and the editor state onto any
// paint device, in image-plane coordinates. Nothing is cached: every call
// draws from the records as they are.

#include <QPoint>
#include <QString>

#include <array>

#include "setup/SetupData.h"

class QPainter;

namespace quorva::editor {

class PolygonTool;

struct AreaView {
    bool drawing = false;
    bool showAll = false;
    bool hatched = false;
};

// The polygon being drawn: an open white line through the fixed points and
// the floating end point.
void paintDrawing(QPainter& p, const PolygonTool& tool);

// The stored polygons of the selected setup: in showAll mode the other areas
// (alarm areas silver with their numbers, main areas in their colours), then
// the selected slot on top in its colour.
void paintStored(QPainter& p, const SetupData& data, const AreaView& view);

// The reference rectangles of the selected main area with their grips; with
// two objects, the lines joining them and their labels.
void paintReferences(QPainter& p, const SetupData& data, const AreaView& view,
                     const QString& label0, const QString& label1);

// The vertices of the selected slot's polygon as small squares; the selected
// one (-1 none) filled in the slot's colour.
void paintVertexHandles(QPainter& p, const SetupData& data, int selected);

// With a main area selected, the object sizes its reference objects give at
// the pointer's row, standing on the pointer: the expected size solid, the
// largest dashed and the smallest dotted, with the expected size written
// above them.
void paintRowSizes(QPainter& p, const SetupData& data, QPoint pointer);

// The size previews of the held size bars (1..4 at index 0..3).
void paintSizePreview(QPainter& p, const SetupData& data, const std::array<bool, 4>& held);

// The area number in white bold on black with its top-left corner at `at`.
void paintAreaNumber(QPainter& p, QPoint at, int number);

}  // namespace quorva::editor
