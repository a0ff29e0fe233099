#include "ui/common/ColourButton.h"

#include <QEvent>
#include <QStylePainter>

namespace quorva {

void ColourButton::setColour(const QColor& colour) {
    if (colour == m_colour) return;
    m_colour = colour;
    update();
}

QStyleOptionButton ColourButton::paintOption() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    if (m_colour.isValid()) {
        auto face = m_faces.find(m_colour.rgba());
        if (face == m_faces.end()) {
            QPalette p = palette();
            p.setColor(QPalette::Button, m_colour);
            face = m_faces.insert(m_colour.rgba(), p);
        }
        option.palette = *face;
    }
    return option;
}

void ColourButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, paintOption());
}

void ColourButton::changeEvent(QEvent* event) {
    // The faces are made from the palette and drawn by the style in force.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_faces.clear();
    QPushButton::changeEvent(event);
}

}  // namespace quorva
