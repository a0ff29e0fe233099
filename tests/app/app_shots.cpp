// Renders the main window and its dialogs, connected to an in-process
// stand-in device, into PNG files for a look by eye: app_shots OUTDIR
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "AppFixture.h"
#include "sim/KvtDevice.h"
#include "ui/common/DeferredIconStyle.h"

using namespace quorva;
using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(new DeferredIconStyle);  // the program's style
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"/tmp/shots"_s;
    QDir().mkpath(out);
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    kvtsim::Device device(o);
    if (!device.start()) return 1;
    test::AppFixture fx({u"Deutsch.txt"_s, u"Language.ini"_s});
    fx.windows->applyLanguage();
    MainWindow& form = fx.form();
    form.resize(1400, 860);
    form.show();
    QTest::qWait(200);
    form.grab().save(out + u"/main_start.png"_s);
    // Too narrow for the tool bar: its extension button shows, with the icon
    // the style hands out when first drawn.
    form.resize(560, 420);
    QTest::qWait(100);
    form.grab().save(out + u"/main_narrow.png"_s);
    form.resize(1400, 860);
    QTest::qWait(100);

    QSignalSpy accepted(&fx.session.link, &DeviceLink::loginAccepted);
    fx.windows->net().show();
    fx.session.link.connectToDevice(u"127.0.0.1"_s, device.tcpPort());
    if (!QTest::qWaitFor([&] { return fx.windows->pass().isVisible(); }, 5000)) return 1;
    fx.windows->net().grab().save(out + u"/net_connected.png"_s);
    QTest::keyClicks(fx.windows->pass().findChild<QLineEdit*>(u"LMDEdit1"_s), u"1234"_s);
    fx.windows->pass().grab().save(out + u"/pass.png"_s);
    QTest::mouseClick(fx.windows->pass().findChild<QPushButton*>(u"LMDSpeedButton1"_s),
                      Qt::LeftButton);
    accepted.wait(5000);
    fx.windows->vid().show();
    fx.windows->vid().startLive();
    for (const char* b : {"LMDSpeedButton5", "LMDSpeedButton6", "LMDSpeedButton8"})
        QTest::mouseClick(fx.windows->vid().findChild<QAbstractButton*>(QString::fromLatin1(b)),
                          Qt::LeftButton);
    QTest::qWait(2500);
    fx.windows->vid().grab().save(out + u"/live.png"_s);
    fx.windows->vid().findChild<QCheckBox*>(u"LMDCheckBox1"_s)->setChecked(true);
    fx.windows->vid().close();
    fx.windows->draw().selectSlot(2);
    QTest::qWait(200);
    form.grab().save(out + u"/main_connected.png"_s);
    return 0;
}
