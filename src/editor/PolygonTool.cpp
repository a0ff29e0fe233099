#include "editor/PolygonTool.h"

#include <algorithm>
#include <cstdlib>

#include "editor/EditorLog.h"

namespace quorva::editor {
namespace {

// A press this close to a point is that point: a held press or a click on a
// point a moment ago seldom lands on its very pixel.
constexpr int kSamePointPixels = 2;

bool samePoint(QPoint a, QPoint b) {
    return std::abs(a.x() - b.x()) <= kSamePointPixels &&
           std::abs(a.y() - b.y()) <= kSamePointPixels;
}

}  // namespace

PolygonTool::PolygonTool(SetupData& data, int finishMs, QObject* parent)
    : QObject(parent), m_data(data) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(finishMs);
    connect(&m_timer, &QTimer::timeout, this, &PolygonTool::finish);
}

QPoint PolygonTool::drawPoint(int i) const {
    if (i < 0 || i >= kMaxPoints) return {};
    return {m_drawPoints[2 * i], m_drawPoints[2 * i + 1]};
}

void PolygonTool::start() {
    m_drawing = true;
    m_drawCount = 0;
    m_timer.stop();
    Q_EMIT changed();
}

void PolygonTool::stop() {
    m_drawCount = 0;
    m_drawing = false;
    m_timer.stop();
    Q_EMIT changed();
}

bool PolygonTool::cancel() {
    if (!m_drawing) return false;
    stop();
    return true;
}

void PolygonTool::press(QPoint p) {
    m_timer.stop();
    if (!m_drawing) return;
    if (m_drawCount > 0) {
        // A press on the last point adds nothing; held, it ends the polygon.
        if (samePoint(p, drawPoint(m_drawCount - 1))) {
            if (m_drawCount >= 2) m_timer.start();
            return;
        }
        // A press on the first point closes the polygon, which joins its last
        // point to its first anyway: that point is not added a second time.
        if (m_drawCount >= 2 && samePoint(p, drawPoint(0))) {
            finish();
            return;
        }
    }
    m_drawPoints[2 * m_drawCount] = p.x();
    m_drawPoints[2 * m_drawCount + 1] = p.y();
    ++m_drawCount;
    Q_EMIT changed();
    // The list has room for 50 points and no floating end point after the
    // 50th, so that press ends the polygon at once, as a held press would.
    if (m_drawCount >= kMaxPoints) {
        qCDebug(lcEditor) << "point list full, polygon finished";
        finish();
        return;
    }
    if (m_drawCount >= 2) m_timer.start();
}

void PolygonTool::move(QPoint p) {
    if (m_drawing && m_drawCount > 0 && m_drawCount < kMaxPoints) {
        m_drawPoints[2 * m_drawCount] = p.x();
        m_drawPoints[2 * m_drawCount + 1] = p.y();
    }
    Q_EMIT changed();
}

void PolygonTool::release() {
    if (m_drawing) m_timer.stop();
}

void PolygonTool::finish() {
    m_timer.stop();
    // An area needs three points: with fewer, a held press or a click on the
    // first point does nothing and the drawing goes on.
    if (!m_drawing || m_drawCount < kMinPolygonPoints) return;
    m_drawing = false;
    const int setup = m_data.currentSetup;
    const int slot = m_data.currentSlot;
    const SlotRecord rec = currentRecord(m_data);
    std::copy(m_drawPoints.begin(), m_drawPoints.end(), rec.points());
    rec.pointCount() = m_drawCount;
    rec.active() = 1;
    if (rec.alarm) {
        switch (rec.alarm->mode) {
            case 3:
                rec.alarm->objectModeActive = 1;
                break;
            case 4:
                rec.alarm->areaModeActive = 1;
                break;
            case 5:
                rec.alarm->sabotageActive = 1;
                break;
            default:
                break;
        }
    }
    qCDebug(lcEditor) << "polygon of" << m_drawCount << "points stored in setup" << setup << "slot"
                      << slot;
    m_drawCount = 0;
    Q_EMIT stored(setup, slot);
    Q_EMIT ended();
    Q_EMIT changed();
}

}  // namespace quorva::editor
