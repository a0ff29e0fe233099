#pragma once
// Widgets created under the object names the language file and the tests
// address them by.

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

}  // namespace quorva::widgets
