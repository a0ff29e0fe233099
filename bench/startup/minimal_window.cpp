// The smallest Qt Widgets program worth comparing a start with: one main
// window, shown as quorva shows its own (maximized), ended right after its
// first paint, as `quorva --check-first-paint` ends.
//
// With --text the window has what any main window with words has: a menu bar
// of eight menus, a tool bar of fifteen buttons with captions and a status
// bar of three panels. Without it the window paints no text at all, so it
// never lays out or draws a glyph (fontconfig is read only when it ends).

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "core/FirstPaintStamp.h"

namespace {

class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // As quorva --check-first-paint: when the first paint ended.
            QTimer::singleShot(0, qApp, [] {
                quorva::printFirstPaintStamp();
                QCoreApplication::quit();
            });
        }
        return false;
    }
};

void addText(QMainWindow& window) {
    for (int m = 1; m <= 8; ++m) {
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Menu %1").arg(m));
        for (int i = 1; i <= 6; ++i) menu->addAction(QStringLiteral("Item %1.%2").arg(m).arg(i));
    }
    QToolBar* tools = window.addToolBar(QStringLiteral("tools"));
    for (int b = 1; b <= 15; ++b) tools->addAction(QStringLiteral("Tool %1").arg(b));
    for (int p = 1; p <= 3; ++p)
        window.statusBar()->addWidget(new QLabel(QStringLiteral("Panel %1").arg(p)), 1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("minimal"));
    if (QApplication::arguments().contains(QStringLiteral("--text"))) addText(window);
    window.installEventFilter(new QuitAfterFirstPaint(&app));
    window.showMaximized();
    return QApplication::exec();
}
