#include "ui/schedule/TimeGrid.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace quorva::schedule {
namespace {
const QColor kFixed(166, 202, 240);  // sky blue
const QColor kLines(160, 160, 160);
}  // namespace

TimeGrid::TimeGrid(int table, std::function<GlobalBlock&()> block, QWidget* parent)
    : QWidget(parent), m_table(table), m_block(std::move(block)) {
    setMouseTracking(true);
    setFixedSize(sizeHint());
}

QSize TimeGrid::sizeHint() const {
    return {gridWidth() + 1, kRows * kRowHeight + 1};
}

void TimeGrid::setDayNames(const QStringList& names) {
    m_days = names;
    update();
}

QRect TimeGrid::cellRect(int column, int row) const {
    return {columnLeft(column), row * kRowHeight, columnWidth(column), kRowHeight};
}

int TimeGrid::columnAt(int x) const {
    if (x < 0) return -1;
    for (int c = 0; c < kColumns; ++c)
        if (x < columnLeft(c + 1)) return c;
    return -1;
}

int TimeGrid::rowAt(int y) const {
    return y < 0 || y >= kRows * kRowHeight ? -1 : y / kRowHeight;
}

void TimeGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const GlobalBlock& g = m_block();
    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const QRect cell = cellRect(c, r);
            if (r == 0 || c == 0) {
                p.fillRect(cell, kFixed);
                p.setPen(Qt::black);
                if (r == 0)
                    p.drawText(cell, Qt::AlignCenter, columnHeader(c));
                else
                    p.drawText(cell.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                               m_days.value(r - 1));
            } else {
                p.fillRect(cell, QColor(shadeColour(cellShade(g, m_table, c - 1, r - 1))));
            }
            p.setPen(kLines);
            p.drawRect(cell);
        }
    }
}

void TimeGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    if (m_brush.press(m_block().timeTable[m_table], columnAt(pos.x()), rowAt(pos.y()))) update();
}

void TimeGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int c = columnAt(pos.x());
    const int r = rowAt(pos.y());
    if (c >= 1 && r >= 1) Q_EMIT cursorTextChanged(cursorText(c));
    if (m_brush.painting()) {
        // Past the grid's edge the selection stays at the last row or column.
        const int cc = c < 0 ? (pos.x() < 0 ? 1 : kColumns - 1) : c;
        const int rr = r < 0 ? (pos.y() < 0 ? 1 : kRows - 1) : r;
        m_brush.move(m_block().timeTable[m_table], cc, rr);
        update();
    }
}

void TimeGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_brush.painting()) return;
    m_brush.release();
    Q_EMIT paintingEnded();
}

void TimeGrid::leaveEvent(QEvent*) {
    Q_EMIT cursorTextChanged(u"---"_s);
}

}  // namespace quorva::schedule
