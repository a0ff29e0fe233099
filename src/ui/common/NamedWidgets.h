#pragma once
// Widgets created under the object names the language file and the tests
// address them by.

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QString>

namespace quorva::widgets {

template <typename W>
W* named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

inline QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    return named(new QLabel(text, parent), name);
}

// Enter belongs to the window's fields: a button must not take it only
// because it had the focus last.
inline QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = named(new QPushButton(text, parent), name);
    b->setAutoDefault(false);
    return b;
}

// Gives the focus to the first field of `area` (a line edit, list, box, ...)
// that takes it by Tab, so that a window or tab never opens with a button
// focused. False when `area` has no such field.
inline bool focusFirstField(QWidget* area) {
    for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
        if (!area->isAncestorOf(w)) continue;
        if (qobject_cast<QAbstractButton*>(w)) continue;
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(area))
            continue;
        w->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

}  // namespace quorva::widgets
