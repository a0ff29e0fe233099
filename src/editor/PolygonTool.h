#pragma once
// The polygon tool: points are added by presses, a press held on the last
// point or a press on the first point ends the polygon and stores it in the
// selected slot. A press on the point just set adds nothing, so a polygon
// never holds the same point twice in a row nor its first point again at its
// end. While drawing, the entry after the fixed points follows the pointer.

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <array>
#include <cstdint>

#include "setup/SetupData.h"

namespace quorva::editor {

// Fewer points make no area: such a polygon is not stored.
inline constexpr int kMinPolygonPoints = 3;

class PolygonTool : public QObject {
    Q_OBJECT

public:
    PolygonTool(SetupData& data, int finishMs, QObject* parent = nullptr);

    bool drawing() const { return m_drawing; }
    int drawCount() const { return m_drawCount; }
    // Entry i of drawPoints; entry drawCount is the floating end point.
    QPoint drawPoint(int i) const;
    bool finishPending() const { return m_timer.isActive(); }

    // Tool button pressed down / released by the operator: release stores nothing.
    void start();
    void stop();
    // Escape: true if a drawing was discarded.
    bool cancel();

    void press(QPoint p);
    void move(QPoint p);
    void release();

    // The held press has lasted long enough (the timer's handler; public so the
    // window and tests can drive the same path).
    void finish();

Q_SIGNALS:
    // A polygon went to `slot` of `setup`.
    void stored(int setup, int slot);
    // The tool turned itself off (finish timer or the full point list).
    void ended();
    void changed();

private:
    SetupData& m_data;
    QTimer m_timer;
    bool m_drawing = false;
    int m_drawCount = 0;
    std::array<std::int32_t, 2 * kMaxPoints> m_drawPoints{};
};

}  // namespace quorva::editor
