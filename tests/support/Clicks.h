#pragma once
// A mouse click on a button where its indicator or text is: the middle of a
// check or radio box stretched by a layout may be empty space that a real
// click would not toggle.

#include <QAbstractButton>
#include <QTest>

namespace quorva::test {

inline void clickButton(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

}  // namespace quorva::test
