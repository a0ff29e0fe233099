#pragma once
// One row of 40 cells with their editors always shown: the ASCII and the HEX
// row of the alarm code page. The grid moves texts and the caret only; what a
// key does to the code is decided by the window (alarm/AlarmCodes.h).

#include <QList>
#include <QWidget>

class QLineEdit;

namespace quorva::alarm {

class CodeGrid : public QWidget {
    Q_OBJECT
public:
    // `cellWidth`: pixels per cell.
    CodeGrid(const QString& objectName, int cellWidth, QWidget* parent = nullptr);

    int columns() const { return static_cast<int>(m_cells.size()); }
    QLineEdit* cell(int column) const;
    // The cell that has (or last had) the caret.
    int currentColumn() const { return m_current; }
    // Puts the caret at the end of `column`'s text; the cell takes the focus
    // when the grid has it.
    void setCurrentColumn(int column);
    // Refilling: sets the text and forgets that the operator edited the cell.
    void setCellText(int column, const QString& text);
    // True when the operator changed the cell's text since it was last set.
    bool edited(int column) const;

Q_SIGNALS:
    void cellTextEdited(int column, const QString& text);
    void keyReleased(int column, int key);
    // The focus came into the grid from outside, or went out of it.
    void focusEntered();
    void focusLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int columnOf(QObject* cell) const;

    QList<QLineEdit*> m_cells;
    QList<bool> m_edited;
    int m_current = 0;
    bool m_inside = false;  // a cell has the focus
};

}  // namespace quorva::alarm
