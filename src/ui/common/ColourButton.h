#pragma once
// A push button with a face colour of its own, for buttons whose colour says
// something (the chosen month, a day with pictures) and changes as it does.
//
// Setting a palette gives a widget a new palette every time, even one of the
// same colours, and the style keeps a picture of a button's face per palette
// in its picture cache: a button recoloured at every read added a picture to
// the cache each time, until the cache was full. This button keeps its
// palette and paints with one palette per face colour, made once, so the
// style finds the picture it drew before.

#include <QColor>
#include <QHash>
#include <QPushButton>
#include <QStyleOptionButton>

namespace quorva {

class ColourButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    // The face colour; an invalid colour paints the palette's own.
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }

    // What the button paints with.
    QStyleOptionButton paintOption() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor m_colour;
    mutable QHash<QRgb, QPalette> m_faces;  // face colour -> the palette painted with
};

}  // namespace quorva
