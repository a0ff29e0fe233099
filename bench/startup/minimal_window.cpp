// The smallest Qt Widgets program worth comparing a start with: one main
// window, shown as quorva shows its own (maximized), ended right after its
// first paint, as `quorva --check-first-paint` ends.

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

namespace {

class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.installEventFilter(new QuitAfterFirstPaint(&app));
    window.showMaximized();
    return QApplication::exec();
}
