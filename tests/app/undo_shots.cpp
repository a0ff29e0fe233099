// Renders the main window with the area editor and the history list after a
// few edits, the "Bearbeiten" menu, the size preview on hover, a parameter
// step in the history and a polygon being drawn, into PNG files for a look by
// eye:
// undo_shots OUTDIR
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <cstring>

#include "AppFixture.h"

using namespace quorva;
using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"/tmp/shots"_s;
    QDir().mkpath(out);
    test::AppFixture fx({u"Deutsch.txt"_s, u"Language.ini"_s});
    fx.windows->applyLanguage();
    MainWindow& form = fx.form();
    form.resize(1600, 860);
    QImage picture(800, 600, QImage::Format_RGB32);
    {
        QPainter p(&picture);
        QLinearGradient g(0, 0, 0, 600);
        g.setColorAt(0, QColor(0x70, 0x88, 0x98));
        g.setColorAt(1, QColor(0x40, 0x48, 0x40));
        p.fillRect(picture.rect(), g);
    }
    fx.windows->draw().setPicture(picture);
    AlarmArea& a = fx.session.setup.setups[0].banks[0].alarmArea[2];
    const int square[] = {200, 150, 500, 150, 500, 420, 200, 420};
    std::memcpy(a.points, square, sizeof square);
    a.pointCount = 4;
    a.active = 1;
    fx.session.history.reset();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 1;
    fx.windows->draw().selectSlot(2);
    form.findChild<QAction*>(u"History1"_s)->trigger();

    QWidget* s = fx.windows->draw().findChild<QWidget*>(u"PaintBox3"_s);
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(500, 150));
    QTest::mouseMove(s, QPoint(540, 120));
    QTest::mouseMove(s, QPoint(580, 100));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(580, 100));
    QTest::mouseDClick(s, Qt::LeftButton, {}, QPoint(350, 420));
    QTest::keyClick(s, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(s, Qt::Key_Down, Qt::ShiftModifier);
    QTest::mouseDClick(s, Qt::LeftButton, {}, QPoint(200, 300));
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::keyClick(s, Qt::Key_Delete);
    form.findChild<QAction*>(u"Undo1"_s)->trigger();
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(350, 440));
    QTest::qWait(100);
    form.grab().save(out + u"/undo_history.png"_s);

    auto* edit = form.findChild<QMenu*>(u"B1"_s);
    edit->popup(form.mapToGlobal(QPoint(60, 20)));
    QTest::qWait(100);
    edit->grab().save(out + u"/undo_menu.png"_s);
    edit->hide();

    // M1 selected: the sizes of the row follow the pointer.
    fx.windows->draw().selectSlot(0);
    QWidget* refs = fx.windows->draw().findChild<QWidget*>(u"PaintBox3"_s);
    QTest::mouseMove(refs, QPoint(620, 470));
    QTest::qWait(100);
    fx.windows->draw().grab().save(out + u"/size_hover.png"_s);

    // A parameter step names its control and its area in the history.
    auto* sensitivity = fx.windows->draw().findChild<QWidget*>(u"LMDSpinEdit1"_s);
    sensitivity->setFocus();
    QTest::keyClick(sensitivity, Qt::Key_Up);
    QTest::keyClick(sensitivity, Qt::Key_Up);
    QTest::qWait(100);
    form.grab().save(out + u"/undo_parameter.png"_s);

    // While a polygon is drawn, the editor's status line says how it ends.
    fx.windows->draw().selectSlot(3);
    fx.windows->draw().findChild<QAbstractButton*>(u"LMDSpeedButton1"_s)->click();
    QWidget* drawing = fx.windows->draw().findChild<QWidget*>(u"PaintBox1"_s);
    for (QPoint p : {QPoint(300, 200), QPoint(620, 230), QPoint(560, 480)}) {
        QTest::mouseMove(drawing, p);
        QTest::mouseClick(drawing, Qt::LeftButton, {}, p);
    }
    QTest::mouseMove(drawing, QPoint(330, 450));
    QTest::qWait(100);
    fx.windows->draw().grab().save(out + u"/polygon_drawing.png"_s);
    return 0;
}
