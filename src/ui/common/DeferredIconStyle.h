#pragma once
// The program's style: the platform's own, except that the icons of the menu
// bar's and the tool bar's extension buttons are fetched when first drawn.
//
// A menu bar and a tool bar each ask for their extension button's icon when
// they are built, and the style reads it from a picture file whose format Qt
// finds by loading every image format plug-in on the machine (GIF, ICO, JPEG,
// SVG and what else is installed, with the libraries they need). The button
// shows only when a bar is too short for its items, so the start pays for
// those plug-ins without ever showing the icon.

#include <QProxyStyle>

namespace quorva {

class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Wraps the application's default style.
    DeferredIconStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace quorva
