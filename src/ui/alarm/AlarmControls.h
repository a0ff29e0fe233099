#pragma once
// Controls the alarm dialog's pages build alike, and the setters its refresh
// uses so that a control already showing the value is left alone.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cstdint>

#include "ui/common/NamedWidgets.h"

namespace quorva::alarm {

inline QCheckBox* checkBox(const QString& name, const QString& text, QWidget* parent) {
    return widgets::named(new QCheckBox(text, parent), name);
}

// A page's title.
inline QLabel* heading(const QString& name, const QString& text, QWidget* parent) {
    QLabel* l = widgets::label(name, text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    l->setFont(f);
    return l;
}

inline void setChecked(QAbstractButton* b, bool on) {
    if (b->isChecked() != on) b->setChecked(on);
}

// The item a list shows for a value: a value outside the list (a file may
// bring one) shows the list's first item.
inline int listItem(std::int32_t value, int count) {
    return value >= 0 && value < count ? static_cast<int>(value) : 0;
}

// Sets an edit's text only when it differs, keeping the caret where it was:
// a refresh that runs while the operator types must not move it.
inline void setEditText(QLineEdit* e, const QString& text) {
    if (e->text() == text) return;
    const int caret = e->cursorPosition();
    e->setText(text);
    e->setCursorPosition(std::min(caret, static_cast<int>(e->text().size())));
}

}  // namespace quorva::alarm
