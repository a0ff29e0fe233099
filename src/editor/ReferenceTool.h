#pragma once
// Pointer handling of the reference rectangles of a main area: a corner held
// within 6 pixels resizes the rectangle, a press inside it moves it. A step
// that would break the rules (15 pixels minimum size, 10 pixels from the edge
// for a corner, 2 pixels for a move) is refused; the pointer position of the
// last accepted step is kept, so the rectangle catches up once the pointer
// is back in a place where a step is allowed.

#include <QPoint>
#include <Qt>

#include "setup/SetupData.h"

namespace quorva::editor {

class ReferenceTool {
public:
    // Number of reference objects handled for a main area: its model, 1 or 2.
    static int objectCount(const MainArea& area);

    void press(MainArea& area, QPoint p, bool leftDown);
    // True when a rectangle changed (the surface is repainted).
    bool move(MainArea& area, QPoint p, bool leftDown);
    void release(MainArea& area);

    Qt::CursorShape shape() const { return m_shape; }
    QPoint lastPointer() const { return m_lastPointer; }

    static constexpr Qt::CursorShape kMoveShape = Qt::SizeAllCursor;

private:
    bool visit(ReferenceObject& obj, QPoint p, bool leftDown, bool& changed);

    QPoint m_lastPointer;
    Qt::CursorShape m_shape = Qt::ArrowCursor;
};

}  // namespace quorva::editor
