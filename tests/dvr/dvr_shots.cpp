// Not a test: renders the DVR viewer against the stand-in device to PNG
// files for a look by eye. Usage: dvr_shots OUTDIR
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/AppFixture.h"
#include "sim/KvtDevice.h"

using namespace quorva;
using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    // The platform must be set before the QApplication is built, so the viewer can be shown and
    // grabbed without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    kvtsim::Options o;
    // Port 0 on both lets the system pick free ports; tcpPort() then reads back the TCP one for
    // the connect below.
    o.port = 0;
    o.udpPort = 0;
    kvtsim::Device device(o);
    if (!device.start()) return 1;
    test::AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    // The spy is made before login() is called, so an acceptance that arrives at once is still
    // counted.
    QSignalSpy accepted(&app.session.link, &DeviceLink::loginAccepted);
    app.session.link.connectToDevice(u"127.0.0.1"_s, device.tcpPort());
    if (!QTest::qWaitFor([&] { return app.session.link.isConnected(); }, 5000)) return 1;
    app.windows->pass().hide();
    app.session.link.login("1234");
    if (!accepted.wait(5000)) return 1;
    DvrViewer& dvr = app.windows->dvr();
    // The spy is attached before show(), so a database completion that showing the viewer sets off
    // is still caught.
    QSignalSpy done(&dvr.client(), &dvr::DvrClient::databaseComplete);
    dvr.show();
    if (!done.wait(5000)) return 1;
    dvr.grab().save(out + u"/dvr-newest-day.png"_s);
    auto* list = dvr.findChild<QTreeWidget*>(u"ListView1"_s);
    // Selects the last top-level row of ListView1, then polls for up to 10 s until Image5 holds a
    // pixmap.
    list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
    if (!QTest::qWaitFor([&] { return !dvr.findChild<QLabel*>(u"Image5"_s)->pixmap().isNull(); },
                         10000))
        return 1;
    dvr.grab().save(out + u"/dvr-event.png"_s);
    dvr.findChild<QPushButton*>(u"LMDSpeedButton5"_s)->click();
    dvr.findChild<QPushButton*>(u"LMDSpeedButton6"_s)->click();
    dvr.grab().save(out + u"/dvr-event-overlays.png"_s);
    // The name is queued before the click, so it is waiting in the prompts fixture before the
    // button is pressed.
    app.prompts.fileNames.enqueue(out + u"/dvr-saved.jpg"_s);
    dvr.findChild<QPushButton*>(u"LMDSpeedButton2"_s)->click();
    // Returns as soon as the click is made; nothing after it is waited for.
    return 0;
}
