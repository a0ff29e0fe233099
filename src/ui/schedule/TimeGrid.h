#pragma once
// One weekly grid of the time zone editor: 97 x 8 cells, the day names in
// column 0 and the hours in row 0, each data cell filled by the shade of its
// quarter hour; the mouse paints rectangles of cells.

#include <QStringList>
#include <QWidget>

#include <functional>

#include "schedule/TimeTable.h"
#include "setup/SetupData.h"

namespace quorva::schedule {

class TimeGrid : public QWidget {
    Q_OBJECT
public:
    // `block` gives the block the grid shows (the editor's edit copy);
    // `table` is 0 for setup 1, 1 for setup 2.
    TimeGrid(int table, std::function<GlobalBlock&()> block, QWidget* parent = nullptr);

    void setDayNames(const QStringList& names);
    // Pixel rectangle of cell (column, row), for drawing and for tests.
    QRect cellRect(int column, int row) const;
    // Column and row under `pos`, or -1.
    int columnAt(int x) const;
    int rowAt(int y) const;
    bool painting() const { return m_brush.painting(); }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The start time of the quarter hour under the pointer, or "---" when the
    // pointer has left the grid.
    void cursorTextChanged(const QString& text);
    // Painting ended: the overlap colours of the other grid may have changed.
    void paintingEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_table;
    std::function<GlobalBlock&()> m_block;
    QStringList m_days;
    TableBrush m_brush;
};

}  // namespace quorva::schedule
