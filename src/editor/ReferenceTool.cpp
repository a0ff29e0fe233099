#include "editor/ReferenceTool.h"

#include <algorithm>
#include <cstdlib>

namespace quorva::editor {
namespace {

constexpr int kGrip = 6;           // a corner is hot within this distance
constexpr int kMinSide = 15;       // smallest width and height
constexpr int kCornerMargin = 10;  // a dragged corner keeps this far from the edge
constexpr int kMoveInset = 5;      // the move shape starts this far inside the rectangle

Qt::CursorShape cornerShape(int corner) {
    switch (corner) {
        case 0:
        case 2:
            return Qt::SizeFDiagCursor;
        case 1:
        case 3:
            return Qt::SizeBDiagCursor;
        default:
            return Qt::ArrowCursor;
    }
}

// c is the shifted work copy, s the stored corners; only the edges that
// meet at `corner` move, the others are restored.
bool cornerStep(int corner, std::int32_t* c, const std::int32_t* s) {
    int &x0 = c[0], &y0 = c[1], &x1 = c[2], &y1 = c[3], &x2 = c[4], &y2 = c[5], &x3 = c[6],
        &y3 = c[7];
    const int rightEdge = kImageWidth - kCornerMargin;
    const int bottomEdge = kImageHeight - kCornerMargin;
    switch (corner) {
        case 0:  // left and top edges
            x1 = s[2], x2 = s[4], y2 = s[5], y3 = s[7];
            return x0 <= x2 - kMinSide && x0 >= kCornerMargin && y0 <= y2 - kMinSide &&
                   y0 >= kCornerMargin;
        case 1:  // right and top edges
            x0 = s[0], x3 = s[6], y2 = s[5], y3 = s[7];
            return x1 >= x0 + kMinSide && x1 <= rightEdge && y1 <= y2 - kMinSide &&
                   y1 >= kCornerMargin;
        case 2:  // right and bottom edges
            x0 = s[0], x3 = s[6], y0 = s[1], y1 = s[3];
            return x2 >= x0 + kMinSide && x2 <= rightEdge && y2 >= y0 + kMinSide &&
                   y2 <= bottomEdge;
        case 3:  // left and bottom edges
            x1 = s[2], x2 = s[4], y0 = s[1], y1 = s[3];
            return x3 <= x2 - kMinSide && x3 >= kCornerMargin && y3 >= y0 + kMinSide &&
                   y2 <= bottomEdge;
        default:
            return false;
    }
}

}  // namespace

int ReferenceTool::objectCount(const MainArea& area) {
    return area.model == 2 ? 2 : 1;
}

void ReferenceTool::press(MainArea& area, QPoint p, bool leftDown) {
    for (int i = 0; i < objectCount(area); ++i) {
        ReferenceObject& obj = area.referenceObject[i];
        m_lastPointer = p;
        if (leftDown && obj.hotCorner >= 0) obj.grabbed = 1;
    }
}

bool ReferenceTool::move(MainArea& area, QPoint p, bool leftDown) {
    bool changed = false;
    for (int i = 0; i < objectCount(area); ++i)
        if (!visit(area.referenceObject[i], p, leftDown, changed)) break;
    return changed;
}

// One object's turn; false when the visit of further objects ends.
bool ReferenceTool::visit(ReferenceObject& obj, QPoint p, bool leftDown, bool& changed) {
    const int X = p.x();
    const int Y = p.y();
    std::int32_t work[8];
    std::copy(std::begin(obj.corners), std::end(obj.corners), work);

    if (obj.grabbed == 0 && m_shape != kMoveShape) {
        obj.hotCorner = -1;
        for (int j = 0; j < 4; ++j) {
            if (std::abs(work[2 * j] - X) <= kGrip && std::abs(work[2 * j + 1] - Y) <= kGrip) {
                obj.hotCorner = j;
                break;
            }
        }
    }

    const int dx = X - m_lastPointer.x();
    const int dy = Y - m_lastPointer.y();
    for (int j = 0; j < 4; ++j) {
        work[2 * j] += dx;
        work[2 * j + 1] += dy;
    }

    if (m_shape != kMoveShape) {
        m_shape = cornerShape(obj.hotCorner);
        if (obj.grabbed == 1 && cornerStep(obj.hotCorner, work, obj.corners)) {
            m_lastPointer = p;
            std::copy(std::begin(work), std::end(work), obj.corners);
            changed = true;
            return false;
        }
        if (obj.hotCorner >= 0) return false;
    }

    const std::int32_t* c = obj.corners;
    const bool inside = c[0] + kMoveInset < X && X < c[2] - kMoveInset && c[1] + kMoveInset < Y &&
                        Y < c[5] - kMoveInset;
    if (!inside) {
        m_shape = Qt::ArrowCursor;
        return true;
    }
    m_shape = kMoveShape;
    if (leftDown) {
        std::int32_t moved[8];
        bool ok = true;
        for (int j = 0; j < 4; ++j) {
            moved[2 * j] = c[2 * j] + dx;
            moved[2 * j + 1] = c[2 * j + 1] + dy;
            ok = ok && moved[2 * j] >= 2 && moved[2 * j] <= kImageWidth - 2 &&
                 moved[2 * j + 1] >= 2 && moved[2 * j + 1] <= kImageHeight - 2;
        }
        if (ok) {
            m_lastPointer = p;
            std::copy(std::begin(moved), std::end(moved), obj.corners);
            changed = true;
        }
    }
    return false;
}

void ReferenceTool::release(MainArea& area) {
    for (int i = 0; i < objectCount(area); ++i) area.referenceObject[i].grabbed = 0;
}

}  // namespace quorva::editor
