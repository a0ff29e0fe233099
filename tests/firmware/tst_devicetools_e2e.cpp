// Discovery, firmware and information windows of the whole program against
// the stand-in device in this process: "KVT suchen" finds it on loopback, its
// address goes into the connection dialog and a connection follows; the
// firmware window reads the version and programs an image, which the device
// then reports; the information dialog shows the device's temperature; an
// address change makes the device report its new address.

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "app/AppFixture.h"
#include "firmware/FirmwareFixture.h"
#include "linkui/LinkUiSupport.h"
#include "sim/DeviceCore.h"
#include "sim/KvtDevice.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using linkui::child;
using linkui::click;
using linkui::labelText;
using test::firmwareImage;

namespace {

struct Bench {
    Bench() {
        kvtsim::Options o;
        o.listen = QHostAddress::LocalHost;
        o.port = 0;
        o.udpPort = 0;
        o.password = "1234";
        o.resultDelayMs = 10;
        o.sceneEvents = false;
        device = std::make_unique<kvtsim::Device>(o);
        started = device->start();
        fx.session.now = [this] { return clock; };
        windows().udp().client().setSettings(
            {QHostAddress(QHostAddress::LocalHost), device->udpPort()});
    }
    ProgramWindows& windows() { return *fx.windows; }

    // Runs `drive` inside the modal loop of the window that `open` starts;
    // the window is closed afterwards whatever `drive` found.
    bool whileModal(QDialog& window, const std::function<void()>& open,
                    const std::function<bool()>& drive) {
        bool ok = false;
        QTimer::singleShot(0, &window, [&] {
            ok = QTest::qWaitFor([&] { return window.isVisible(); }, 10000) && drive();
            window.close();
        });
        open();
        return ok;
    }
    bool searchEnded() {
        auto* refresh = child<QWidget>(&windows().udp(), u"LMDSpeedButton8"_s);
        return QTest::qWaitFor([&] { return refresh->isEnabled(); }, 10000);
    }
    QStringList firmwareLabels() {
        return {labelText(&windows().firm(), u"LMDLabel4"_s),
                labelText(&windows().firm(), u"LMDLabel5"_s),
                labelText(&windows().firm(), u"LMDLabel6"_s)};
    }
    bool readVersion() {
        click(&windows().firm(), u"LMDSpeedButton2"_s);
        // The transfer dialog has closed itself when the reading is done.
        return QTest::qWaitFor(
            [&] {
                return !fx.session.link.pending().pendingFirmwareVersion &&
                       !windows().send().isVisible();
            },
            10000);
    }

    test::AppFixture fx;
    std::unique_ptr<kvtsim::Device> device;
    bool started = false;
    QDateTime clock{QDate(2031, 2, 3), QTime(4, 5, 6)};
};

}  // namespace

class TestDeviceToolsE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findConnectProgramAndAsk();
    void menuEntriesOpenTheirWindows();
};

void TestDeviceToolsE2e::findConnectProgramAndAsk() {
    Bench b;
    QVERIFY(b.started);
    ProgramWindows& w = b.windows();

    // KVT suchen, pick the device, take it over.
    w.net().show();
    QVERIFY(child<QWidget>(&w.net(), u"LMDSpeedButton8"_s)->isEnabled());
    const bool taken = b.whileModal(
        w.udp(), [&] { click(&w.net(), u"LMDSpeedButton8"_s); },
        [&] {
            if (!b.searchEnded()) return false;
            auto* grid = child<QTableWidget>(&w.udp(), u"StringGrid1"_s);
            if (grid->item(0, 1)->text() != u"127.0.0.1"_s) return false;
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualItemRect(grid->item(0, 0)).center());
            click(&w.udp(), u"LMDSpeedButton2"_s);
            return !w.udp().isVisible();
        });
    QVERIFY(taken);
    QCOMPARE(child<QLineEdit>(&w.net(), u"IpField"_s)->text(), u"127.0.0.1"_s);
    QCOMPARE(child<QLineEdit>(&w.net(), u"PortField"_s)->text(),
             QString::number(b.device->tcpPort()));

    // The connection follows, and the login.
    click(&w.net(), u"LMDSpeedButton2"_s);
    QTRY_VERIFY_WITH_TIMEOUT(w.pass().isVisible(), 10000);
    QTest::keyClicks(child<QLineEdit>(&w.pass(), u"LMDEdit1"_s), u"1234"_s);
    click(&w.pass(), u"LMDSpeedButton1"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!w.pass().isVisible(), 10000);
    QVERIFY(b.fx.session.link.isConnected());

    // The firmware the device runs, then a new one programmed into it.
    w.firm().show();
    QVERIFY(b.readVersion());
    QCOMPARE(b.firmwareLabels(),
             (QStringList{u"3.1.7"_s, u"13.07.2016"_s, u"05.08.16      14:03:09"_s}));
    const QString path = b.fx.path(u"kvt-4.2.0.bin"_s);
    const QByteArray original = firmwareImage(70000);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    b.fx.prompts.fileNames << path;
    b.fx.prompts.answers << true;
    click(&w.firm(), u"LMDSpeedButton3"_s);
    QTRY_VERIFY_WITH_TIMEOUT(b.device->firmwareImage().size() == original.size(), 10000);
    QTRY_VERIFY(!w.send().isVisible());
    QByteArray stamped = original;
    stamped.replace(39, 7, QByteArray("\x01\x03\x02\x1F\x04\x05\x06", 7));
    QCOMPARE(b.device->firmwareImage(), stamped);
    QVERIFY(b.readVersion());
    QCOMPARE(b.firmwareLabels(),
             (QStringList{u"4.2.0"_s, u"30.11.2026"_s, u"03.02.31      04:05:06"_s}));
    QFile disk(path);
    QVERIFY(disk.open(QIODevice::ReadOnly));
    QCOMPARE(disk.readAll(), original);
    w.firm().close();

    // The temperature, asked once the dialog is up.
    // The device's temperature moves once a minute; the label shows one of the two.
    const int before = b.device->core().temperature();
    w.info().show();
    QTRY_VERIFY_WITH_TIMEOUT(labelText(&w.info(), u"LMDLabel6"_s) != u"-- °C"_s, 10000);
    const QString shown = labelText(&w.info(), u"LMDLabel6"_s);
    QVERIFY2(
        shown == u"%1 °C"_s.arg(before) || shown == u"%1 °C"_s.arg(b.device->core().temperature()),
        qPrintable(shown));
    w.info().close();

    // A new address for the device: the link's connection closes, and the
    // search that follows lists the device under its new address.
    const bool changed = b.whileModal(
        w.udp(), [&] { w.udp().exec(); },
        [&] {
            if (!b.searchEnded()) return false;
            auto* grid = child<QTableWidget>(&w.udp(), u"StringGrid1"_s);
            click(&w.udp(), u"LMDSpeedButton5"_s);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualItemRect(grid->item(0, 1)).center());
            grid->editItem(grid->item(0, 1));
            auto* editor = grid->findChild<QLineEdit*>();
            if (!editor) return false;
            editor->selectAll();
            QTest::keyClicks(editor, u"127.0.0.5"_s);
            click(&w.udp(), u"LMDSpeedButton5"_s);
            b.fx.prompts.answers << true;  // the re-addressing is asked first
            click(&w.udp(), u"LMDSpeedButton6"_s);
            return QTest::qWaitFor([&] { return !b.fx.session.link.isConnected(); }, 10000) &&
                   QTest::qWaitFor([&] { return grid->item(0, 1)->text() == u"127.0.0.5"_s; },
                                   10000);
        });
    QVERIFY(changed);
    QCOMPARE(b.device->core().reportedIpv4(), QHostAddress(u"127.0.0.5"_s).toIPv4Address());
    QCOMPARE(b.fx.prompts.unexpected, QStringList{});
}

void TestDeviceToolsE2e::menuEntriesOpenTheirWindows() {
    Bench b;
    QVERIFY(b.started);
    ProgramWindows& w = b.windows();
    const std::pair<const char*, QDialog*> entries[] = {
        {"E19", &w.firm()}, {"G11", &w.udp()}, {"Info1", &w.info()}};
    for (const auto& [name, window] : entries) {
        auto* action = w.form1.findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY2(action && action->isEnabled(), name);
        QVERIFY2(b.whileModal(
                     *window, [&] { action->trigger(); }, [&] { return window->isModal(); }),
                 name);
    }
    // Without a connection the information dialog asks for nothing.
    QCOMPARE(labelText(&w.info(), u"LMDLabel6"_s), u"-- °C"_s);
    QVERIFY(!b.fx.session.link.pending().pendingTemperature);
}

QTEST_MAIN(TestDeviceToolsE2e)
#include "tst_devicetools_e2e.moc"
