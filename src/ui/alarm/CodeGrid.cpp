/*
 * Lays out a row of kCodeColumns line edits that act as one grid, and records for each cell
 * whether the operator has typed in it since the program last set its text. All cell events pass
 * through one event filter. It adds grid-style caret moves and turns focus moving between cells
 * into a single focusEntered and a single focusLeft for the whole grid. Typed text and key
 * releases are passed on with their column.
 */
#include "ui/alarm/CodeGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

#include "alarm/AlarmCodes.h"

using namespace Qt::StringLiterals;

namespace quorva::alarm {

CodeGrid::CodeGrid(const QString& objectName, int cellWidth, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    for (int c = 0; c < kCodeColumns; ++c) {
        auto* e = new QLineEdit(this);
        e->setObjectName(u"Cell%1"_s.arg(c));
        e->setFixedWidth(cellWidth);
        e->setAlignment(Qt::AlignCenter);
        e->setFont(small);
        e->setTextMargins(0, 0, 0, 0);
        e->setStyleSheet(u"QLineEdit { padding: 0px; }"_s);
        e->installEventFilter(this);
        // textEdited fires only for the operator's typing, so a cell is marked edited by hand and
        // cleared again by setCellText.
        connect(e, &QLineEdit::textEdited, this, [this, c](const QString& text) {
            m_edited[c] = true;
            Q_EMIT cellTextEdited(c, text);
        });
        row->addWidget(e);
        m_cells << e;
        m_edited << false;
    }
    row->addStretch(1);
    // Tab moves from cell to cell in column order.
    for (int c = 1; c < kCodeColumns; ++c) setTabOrder(m_cells[c - 1], m_cells[c]);
}

QLineEdit* CodeGrid::cell(int column) const {
    return column >= 0 && column < columns() ? m_cells[column] : nullptr;
}

void CodeGrid::setCurrentColumn(int column) {
    QLineEdit* e = cell(column);
    if (!e) return;
    m_current = column;
    const bool hadFocus =
        std::any_of(m_cells.begin(), m_cells.end(), [](QLineEdit* c) { return c->hasFocus(); });
    if (hadFocus) e->setFocus(Qt::OtherFocusReason);
    e->setCursorPosition(static_cast<int>(e->text().size()));
}

void CodeGrid::setCellText(int column, const QString& text) {
    QLineEdit* e = cell(column);
    if (!e) return;
    if (e->text() != text) e->setText(text);
    // The cell counts as unedited afterwards even when its text was already equal.
    m_edited[column] = false;
}

bool CodeGrid::edited(int column) const {
    return column >= 0 && column < columns() && m_edited[column];
}

int CodeGrid::columnOf(QObject* cell) const {
    for (int c = 0; c < columns(); ++c)
        if (m_cells[c] == cell) return c;
    return -1;
}

bool CodeGrid::eventFilter(QObject* watched, QEvent* event) {
    const int c = columnOf(watched);
    if (c < 0) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::KeyPress: {
            // Left and right arrows leave a cell at its edges, as in a grid.
            auto* k = static_cast<QKeyEvent*>(event);
            QLineEdit* e = m_cells[c];
            // Left at caret 0 moves to the previous cell and Right at the end moves to the next;
            // the event is consumed so the cell does not act on it too. The first and last cells
            // keep their normal behaviour at the outer edge.
            if (k->key() == Qt::Key_Left && e->cursorPosition() == 0 && c > 0) {
                m_cells[c - 1]->setFocus(Qt::OtherFocusReason);
                return true;
            }
            if (k->key() == Qt::Key_Right && e->cursorPosition() == e->text().size() &&
                c + 1 < columns()) {
                m_cells[c + 1]->setFocus(Qt::OtherFocusReason);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // A click chooses the cell; the caret goes behind its text, where
            // typing continues the way the key rules expect.
            QLineEdit* e = m_cells[c];
            e->setFocus(Qt::MouseFocusReason);
            e->setCursorPosition(static_cast<int>(e->text().size()));
            // Consuming the press keeps the line edit from placing the caret at the click point or
            // selecting a word on a double click.
            return true;
        }
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(event);
            // Auto-repeated releases are dropped, so holding a key down reports a single release.
            if (!k->isAutoRepeat()) Q_EMIT keyReleased(c, k->key());
            break;
        }
        case QEvent::FocusIn: {
            m_current = c;
            // m_inside keeps focusEntered to one emission while focus moves from cell to cell.
            if (!m_inside) {
                m_inside = true;
                Q_EMIT focusEntered();
            }
            break;
        }
        case QEvent::FocusOut: {
            QWidget* now = QApplication::focusWidget();
            // Focus going to another cell of this grid is no leave; only a widget outside the
            // cells, or no widget at all, ends the stay and emits focusLeft.
            if (columnOf(now) < 0) {
                m_inside = false;
                Q_EMIT focusLeft();
            }
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quorva::alarm
