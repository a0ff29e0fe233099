// The device settings window and quorva-cli against the stand-in device on
// loopback: each tab sets, reads back and finds what it set on the device,
// also after the device restarts from its state folder; the camera scan
// lists the device's cameras.

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "NetConfFixture.h"
#include "sim/KvtDevice.h"
#include "support/CliRun.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace netconftest;

using quorva::test::CliRun;

namespace {

constexpr int kScanMs = 300;

struct Device {
    explicit Device(const QString& stateDir) {
        kvtsim::Options o;
        o.listen = QHostAddress::LocalHost;
        o.port = 0;
        o.udpPort = 0;
        o.password = "1234";
        o.resultDelayMs = 5;
        o.sceneEvents = false;
        o.stateDir = stateDir;
        o.cameraScanMs = kScanMs;
        device = std::make_unique<kvtsim::Device>(o);
        QString error;
        started = device->start(&error);
        if (!started) qWarning("kvtsim did not start: %s", qPrintable(error));
    }
    std::unique_ptr<kvtsim::Device> device;
    bool started = false;
};

Timings scanTimings() {
    Timings t = linkui::testTimings();
    t.cameraScanFirstMs = 5000;
    t.cameraScanRunMs = kScanMs + 200;  // every camera turns up within the device's scan
    t.cameraScanLastMs = 5000;
    return t;
}

// A window logged in to the device, opened on its first tab and done with
// the read of that opening.
struct Session {
    explicit Session(quint16 port) {
        if (!win.connectTo(port)) return;
        win.rig.link.login("1234");
        loggedIn = QTest::qWaitFor([this] { return !win.rig.link.pending().pendingLogin; }) &&
                   win.rig.prompts.messages().isEmpty();
        win.w.show();
        loggedIn = loggedIn && win.idle();
    }
    Window win;
    bool loggedIn = false;
};

int u8(const QByteArray& a, int i) {
    return i < a.size() ? quint8(a[i]) : -1;
}

CliRun runCli(const QStringList& args, quint16 port) {
    return quorva::test::runCli(QStringLiteral(QUORVA_CLI), args, port);
}

// The record a tab sends, as the device holds it.
QByteArray recordOf(kvtsim::Device& device, DeviceSettingsWindow::Tab tab) {
    switch (tab) {
        case DeviceSettingsWindow::Tab::Network:
            return device.networkRecord();
        case DeviceSettingsWindow::Tab::Streaming:
            return device.streamingRecord();
        case DeviceSettingsWindow::Tab::Monitoring:
            return device.monitoringRecord();
        case DeviceSettingsWindow::Tab::TimeServer:
            return device.ntpRecord();
    }
    return {};
}

QList<QByteArray> allRecords(kvtsim::Device& device) {
    return {device.networkRecord(), device.streamingRecord(), device.monitoringRecord(),
            device.ntpRecord()};
}

QList<int> changedBytes(const QByteArray& before, const QByteArray& after) {
    QList<int> out;
    for (int i = 0; i < std::max(before.size(), after.size()); ++i)
        if (u8(before, i) != u8(after, i)) out << i;
    return out;
}

}  // namespace

class TestNetConfE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTabSetsAndReadsBackAcrossARestart();
    void unreadValuesAreNotSentUnasked_data();
    void unreadValuesAreNotSentUnasked();
    void openingReadsTheShownTab_data();
    void openingReadsTheShownTab();
    void cameraScanListsTheDevicesCameras();
    void cameraScanRefused();
    void deviceTimeWithoutTimeServer();
    void cli_data();
    void cli();
    void cliSetChecksBeforeSending_data();
    void cliSetChecksBeforeSending();
    void cliRoundTrips();
};

void TestNetConfE2e::everyTabSetsAndReadsBackAcrossARestart() {
    QTemporaryDir state;
    const QString address = u"http://admin:secret@192.168.1.3/axis-cgi/mjpg/video.cgi"_s;
    {
        Device d(state.path());
        QVERIFY(d.started);
        Session s(d.device->tcpPort());
        QVERIFY(s.loggedIn);
        Window& win = s.win;

        // KVT-Netzwerk: read, change, send.
        win.click(u"LMDSpeedButton7"_s);
        QVERIFY(win.idle());
        QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit22"_s)->text(),
                 QString::number(d.device->tcpPort()));
        win.type(u"LMDMaskEdit16"_s, u"7"_s);
        win.type(u"LMDMaskEdit22"_s, u"4711"_s);
        win.tick(u"LMDCheckBox7"_s);
        win.choose(u"ComboBox3"_s, 4);  // 240 s
        win.tick(u"LMDCheckBox10"_s);   // LAN 1 has the link
        win.click(u"LMDSpeedButton6"_s);
        QVERIFY(win.idle());
        const QByteArray net = d.device->networkRecord();
        QCOMPARE(net.mid(8, 4), QByteArray::fromHex("C0A80107"));
        QCOMPARE(net.mid(18, 2), QByteArray::fromHex("1267"));
        QCOMPARE(u8(net, 30), 1);
        QCOMPARE(u8(net, 32), 240);
        QCOMPARE(u8(net, 34), 1);

        // Streaming, read on its first showing.
        QVERIFY(win.showTab(DeviceSettingsWindow::Tab::Streaming));
        QVERIFY(win.child<QCheckBox>(u"LMDCheckBox3"_s)->isChecked());  // the device streams
        win.choose(u"ComboBox1"_s, 1);
        win.tick(u"LMDCheckBox4"_s);
        win.type(u"LMDEdit2"_s, u"admin"_s);
        win.type(u"LMDEdit3"_s, u"secret"_s);
        win.type(u"LMDEdit6"_s, u"camera-1"_s);
        win.tick(u"LMDCheckBox11"_s);
        QCOMPARE(win.child<QLineEdit>(u"LMDEdit4"_s)->text(), address);
        win.click(u"LMDSpeedButton11"_s);
        QVERIFY(win.idle());
        const QByteArray stream = d.device->streamingRecord();
        QCOMPARE(u8(stream, 0), 1);
        QCOMPARE(stream.mid(7, 5), QByteArray("admin"));
        QCOMPARE(u8(stream, 240), 7);
        QCOMPARE(stream.mid(249, 8), QByteArray("camera-1"));

        // Monitoring.
        QVERIFY(win.showTab(DeviceSettingsWindow::Tab::Monitoring));
        win.click(u"LMDSpeedButton9"_s);
        QVERIFY(win.idle());
        win.type(u"LMDMaskEdit28"_s, u"33"_s);
        win.type(u"LMDMaskEdit32"_s, u"44"_s);
        win.click(u"LMDSpeedButton8"_s);
        QVERIFY(win.idle());
        QCOMPARE(d.device->monitoringRecord(), QByteArray::fromHex("C0A80121"
                                                                   "C0A8012C"
                                                                   "00"));

        // Time-Sync Server.
        QVERIFY(win.showTab(DeviceSettingsWindow::Tab::TimeServer));
        win.click(u"LMDSpeedButton4"_s);
        QVERIFY(win.idle());
        QCOMPARE(win.child<QTableWidget>(u"StringGrid1"_s)->item(0, 0)->text(),
                 u"0.pool.ntp.org"_s);
        win.choose(u"LMDComboBox2"_s, 23);  // -0.5
        win.choose(u"LMDComboBox1"_s, 2);   // 4 hours
        win.tick(u"LMDCheckBox2"_s);
        win.click(u"LMDSpeedButton3"_s);
        QVERIFY(win.idle());
        const QByteArray ntp = d.device->ntpRecord();
        QCOMPARE(ntp.mid(0, 7), QByteArray::fromHex("00000000"
                                                    "04"
                                                    "81"
                                                    "01"));
        QVERIFY(s.win.rig.prompts.messages().isEmpty());
    }
    // The device starts again from its state folder; a new window reads it all back.
    Device d(state.path());
    QVERIFY(d.started);
    Session s(d.device->tcpPort());
    QVERIFY(s.loggedIn);
    Window& win = s.win;
    const std::pair<DeviceSettingsWindow::Tab, const char*> reads[] = {
        {DeviceSettingsWindow::Tab::Network, "LMDSpeedButton7"},
        {DeviceSettingsWindow::Tab::Streaming, "LMDSpeedButton12"},
        {DeviceSettingsWindow::Tab::Monitoring, "LMDSpeedButton9"},
        {DeviceSettingsWindow::Tab::TimeServer, "LMDSpeedButton4"}};
    for (const auto& [tab, button] : reads) {
        QVERIFY(win.showTab(tab));
        win.click(QString::fromLatin1(button));
        QVERIFY2(win.idle(), button);
    }
    QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit16"_s)->text(), u"7"_s);
    QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit22"_s)->text(), u"4711"_s);
    QVERIFY(win.child<QCheckBox>(u"LMDCheckBox7"_s)->isChecked());
    QCOMPARE(win.child<QComboBox>(u"ComboBox3"_s)->currentText(), u"240"_s);
    QVERIFY(!win.child<QCheckBox>(u"LMDCheckBox10"_s)->isChecked());
    QCOMPARE(win.child<QLineEdit>(u"LMDEdit4"_s)->text(), address);
    QCOMPARE(win.child<QComboBox>(u"ComboBox1"_s)->currentText(), u"Axis"_s);
    QCOMPARE(win.child<QLineEdit>(u"LMDEdit6"_s)->text(), u"camera-1"_s);
    QVERIFY(win.child<QCheckBox>(u"LMDCheckBox11"_s)->isChecked());
    QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit28"_s)->text(), u"33"_s);
    QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit32"_s)->text(), u"44"_s);
    QCOMPARE(win.child<QComboBox>(u"LMDComboBox2"_s)->currentText(), u"-0.5"_s);
    QCOMPARE(win.child<QComboBox>(u"LMDComboBox1"_s)->currentText(), u"4"_s);
    QVERIFY(win.child<QCheckBox>(u"LMDCheckBox2"_s)->isChecked());
}

void TestNetConfE2e::unreadValuesAreNotSentUnasked_data() {
    QTest::addColumn<DeviceSettingsWindow::Tab>("tab");
    QTest::addColumn<int>("readCommand");
    QTest::addColumn<QString>("sendButton");
    QTest::addColumn<QString>("readButton");
    QTest::addColumn<QString>("field");  // a line edit typed into, or a combo box chosen in
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("bytes");  // what the change moves in the device's record
    using Tab = DeviceSettingsWindow::Tab;
    // clang-format off
    QTest::newRow("KVT-Netzwerk")     << Tab::Network    << 115 << u"LMDSpeedButton6"_s  << u"LMDSpeedButton7"_s
                                      << u"LMDMaskEdit16"_s << u"7"_s << QList<int>{11};
    QTest::newRow("Streaming")        << Tab::Streaming  << 161 << u"LMDSpeedButton11"_s << u"LMDSpeedButton12"_s
                                      << u"LMDEdit6"_s << u"cam"_s << QList<int>{248, 249, 250, 251};
    QTest::newRow("Monitoring")       << Tab::Monitoring << 117 << u"LMDSpeedButton8"_s  << u"LMDSpeedButton9"_s
                                      << u"LMDMaskEdit28"_s << u"33"_s << QList<int>{3};
    QTest::newRow("Time-Sync Server") << Tab::TimeServer << 113 << u"LMDSpeedButton3"_s  << u"LMDSpeedButton4"_s
                                      << u"LMDComboBox1"_s << u"2"_s << QList<int>{4};
    // clang-format on
}

// Per tab, on a window opened while the device refuses the tab's read: Enter
// sends nothing; a send of the unread values asks, and No leaves the device
// as it is; a read, one change and a send change exactly that on the device,
// without a question.
void TestNetConfE2e::unreadValuesAreNotSentUnasked() {
    QFETCH(DeviceSettingsWindow::Tab, tab);
    QFETCH(int, readCommand);
    QFETCH(QString, sendButton);
    QFETCH(QString, readButton);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QList<int>, bytes);
    QTemporaryDir state;
    Device d(state.path());
    QVERIFY(d.started);
    Session s(d.device->tcpPort());
    QVERIFY(s.loggedIn);
    Window& win = s.win;
    auto& prompts = win.rig.prompts;
    const QList<QByteArray> fresh = allRecords(*d.device);
    if (qEnvironmentVariableIsSet("QUORVA_NET_SHOW"))
        qInfo().noquote() << "before Enter:\n"
                          << runCli({u"net"_s, u"show"_s}, d.device->tcpPort()).out;

    // Opened on the tab as the operator opens it, its read refused, Enter pressed once.
    QVERIFY(d.device->addFault(u"refuse:%1"_s.arg(readCommand)));
    win.w.hide();
    win.w.selectTab(tab);
    win.w.show();
    // The window's own focus field: where Enter goes once the window is active.
    QWidget* focused = win.w.focusWidget();
    QVERIFY(focused);
    QVERIFY(focused->objectName() != sendButton);
    QVERIFY(win.closeFailedTransfer());
    QTest::keyClick(focused, Qt::Key_Return);
    QVERIFY(win.idle());
    QCOMPARE(allRecords(*d.device), fresh);
    QVERIFY(prompts.shown.isEmpty());
    if (qEnvironmentVariableIsSet("QUORVA_NET_SHOW"))
        qInfo().noquote() << "after Enter:\n"
                          << runCli({u"net"_s, u"show"_s}, d.device->tcpPort()).out;

    // Sent without a read that came through: asked, No is the default and the answer.
    prompts.answers << false;
    win.click(sendButton);
    QVERIFY(win.idle());
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].kind, quorva::test::ScriptedPrompts::Shown::Question);
    QVERIFY(prompts.shown[0].defaultNo);
    QCOMPARE(prompts.shown[0].text, win.table.at(12));
    QCOMPARE(allRecords(*d.device), fresh);

    // Read, one change, send: no question, and only that change arrives.
    d.device->clearFaults();
    prompts.shown.clear();
    win.click(readButton);
    QVERIFY(win.idle());
    if (win.w.findChild<QComboBox*>(field))
        win.choose(field, value.toInt());
    else
        win.type(field, value);
    win.click(sendButton);
    QVERIFY(win.idle());
    QVERIFY(prompts.shown.isEmpty());
    QCOMPARE(changedBytes(recordOf(*d.device, tab), fresh[int(tab)]), bytes);
    for (int other = 0; other < 4; ++other)
        if (other != int(tab)) QCOMPARE(allRecords(*d.device)[other], fresh[other]);

    // Sent again after that send: still no question.
    win.click(sendButton);
    QVERIFY(win.idle());
    QVERIFY(prompts.shown.isEmpty());
    QVERIFY(prompts.unexpected.isEmpty());
}

void TestNetConfE2e::openingReadsTheShownTab_data() {
    QTest::addColumn<DeviceSettingsWindow::Tab>("tab");
    QTest::addColumn<QStringList>("set");  // what quorva-cli sets on the device first
    QTest::addColumn<QString>("field");    // a line edit, or a combo box's current text
    QTest::addColumn<QString>("value");    // the device's value; empty: the device's port
    QTest::addColumn<QString>("sendButton");
    using Tab = DeviceSettingsWindow::Tab;
    // clang-format off
    QTest::newRow("KVT-Netzwerk")     << Tab::Network    << QStringList{}
                                      << u"LMDMaskEdit22"_s << QString() << u"LMDSpeedButton6"_s;
    QTest::newRow("Streaming")        << Tab::Streaming  << QStringList{u"stream"_s, u"set"_s, u"host-name=kvt-hof"_s}
                                      << u"LMDEdit6"_s << u"kvt-hof"_s << u"LMDSpeedButton11"_s;
    QTest::newRow("Monitoring")       << Tab::Monitoring << QStringList{u"monitor"_s, u"set"_s, u"recorder-ip=127.0.0.44"_s}
                                      << u"LMDMaskEdit32"_s << u"44"_s << u"LMDSpeedButton8"_s;
    QTest::newRow("Time-Sync Server") << Tab::TimeServer << QStringList{u"ntp"_s, u"set"_s, u"interval-h=4"_s}
                                      << u"LMDComboBox1"_s << u"4"_s << u"LMDSpeedButton3"_s;
    // clang-format on
}

// Opened while connected, the window shows the device's values of the tab
// shown without a button pressed and without a question; every other tab is
// read once, on its first showing, also when it is shown while another read
// runs; a send asks nothing, also after the window is opened again. Opened
// without a connection, it reads nothing.
void TestNetConfE2e::openingReadsTheShownTab() {
    QFETCH(DeviceSettingsWindow::Tab, tab);
    QFETCH(QStringList, set);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, sendButton);
    QTemporaryDir state;
    Device d(state.path());
    QVERIFY(d.started);
    const quint16 port = d.device->tcpPort();
    if (value.isEmpty()) value = QString::number(port);
    if (!set.isEmpty()) QCOMPARE(runCli(set, port).exitCode, 0);
    // The reads the device serves, per command.
    QMap<int, int> reads;
    QObject::connect(d.device.get(), &kvtsim::Device::requestServed, d.device.get(),
                     [&reads](const QString& line) {
                         for (int cmd : {115, 161, 117, 113})
                             if (line.contains(u"(%1)"_s.arg(cmd))) ++reads[cmd];
                     });
    const int readOf[] = {115, 161, 117, 113};

    Window win;
    auto& prompts = win.rig.prompts;
    auto text = [&win](const QString& name) {
        if (auto* combo = win.w.findChild<QComboBox*>(name)) return combo->currentText();
        return win.child<QLineEdit>(name)->text();
    };
    auto nothingPending = [&win] {
        const auto& p = win.rig.link.pending();
        return !p.pendingNetworkRead && !p.pendingSettingsRead && !p.pendingNtpRead;
    };

    // Not connected: opened as it always was, with nothing asked of anyone.
    win.w.selectTab(tab);
    win.w.show();
    QVERIFY(nothingPending());
    QVERIFY(!win.send.isVisible());
    QVERIFY(text(field) != value);
    win.w.hide();
    QVERIFY(prompts.shown.isEmpty());

    QVERIFY(win.connectTo(port));
    win.rig.link.login("1234");
    QTRY_VERIFY(!win.rig.link.pending().pendingLogin);
    QVERIFY(reads.isEmpty());

    // Opened, and at once on to the next tab: that one is read after the first.
    const int next = (int(tab) + 1) % 4;
    win.w.show();
    win.w.selectTab(DeviceSettingsWindow::Tab(next));
    QTRY_COMPARE(reads, (QMap<int, int>{{readOf[int(tab)], 1}, {readOf[next], 1}}));
    QVERIFY(win.idle());
    QCOMPARE(text(field), value);
    QVERIFY(prompts.shown.isEmpty());

    // Each other tab is read on its first showing, and no tab twice.
    for (int round = 0; round < 2; ++round)
        for (int t = 0; t < 4; ++t) QVERIFY(win.showTab(DeviceSettingsWindow::Tab(t)));
    QCOMPARE(reads, (QMap<int, int>{{115, 1}, {161, 1}, {117, 1}, {113, 1}}));
    QVERIFY(win.showTab(tab));
    win.click(sendButton);
    QVERIFY(win.idle());
    QVERIFY(prompts.shown.isEmpty());

    // Opened again: read again, and sent without a question.
    win.w.hide();
    win.w.show();
    QVERIFY(win.idle());
    QCOMPARE(reads.value(readOf[int(tab)]), 2);
    QCOMPARE(text(field), value);
    win.click(sendButton);
    QVERIFY(win.idle());
    QVERIFY(prompts.shown.isEmpty());
    QVERIFY(prompts.unexpected.isEmpty());
}

void TestNetConfE2e::cameraScanListsTheDevicesCameras() {
    QTemporaryDir state;
    Device d(state.path());
    QVERIFY(d.started);
    Session s(d.device->tcpPort());
    QVERIFY(s.loggedIn);
    s.win.w.cameraScan().setScanMs(scanTimings().cameraScanRunMs);
    QVERIFY(s.win.showTab(DeviceSettingsWindow::Tab::Monitoring));
    QSignalSpy status(&s.win.w.cameraScan(), &network::CameraScan::statusEntry);
    QSignalSpy ticker(&s.win.w.cameraScan(), &network::CameraScan::tickerVisible);
    s.win.click(u"LMDSpeedButton10"_s);
    auto* grid = s.win.child<QTableWidget>(u"StringGrid2"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!grid->item(0, 2)->text().isEmpty(), 10000);
    QCOMPARE(grid->item(0, 2)->text(), u"192.168.1.3"_s);
    QCOMPARE(grid->item(0, 3)->text(), u"00:40:8C:12:34:56"_s);
    QCOMPARE(grid->item(0, 5)->text(), u"HTTP"_s);
    QCOMPARE(grid->item(2, 1)->text(), u"4660"_s);
    QVERIFY(grid->item(3, 1)->text().isEmpty());
    QVERIFY(!s.win.child<QLabel>(u"LMDScrollText1"_s)->isVisible());
    QVERIFY(!s.win.rig.link.pending().pendingCameraScan);
    QCOMPARE(s.win.w.statusText(), QString());
    // Cleared at the start, text 9 while scanning, cleared when the stop goes out.
    QList<int> entries;
    for (const QList<QVariant>& e : std::as_const(status)) entries << e.at(0).toInt();
    QCOMPARE(entries, (QList<int>{-1, 9, -1}));
    QList<bool> shown;
    for (const QList<QVariant>& e : std::as_const(ticker)) shown << e.at(0).toBool();
    QCOMPARE(shown.mid(0, 2), (QList<bool>{true, false}));
}

void TestNetConfE2e::cameraScanRefused() {
    QTemporaryDir state;
    Device d(state.path());
    QVERIFY(d.started);
    QVERIFY(d.device->addFault(u"refuse:129"_s));
    Session s(d.device->tcpPort());
    QVERIFY(s.loggedIn);
    QVERIFY(s.win.showTab(DeviceSettingsWindow::Tab::Monitoring));
    s.win.click(u"LMDSpeedButton10"_s);
    QTRY_COMPARE(s.win.w.statusText(), u"C10"_s);
    QVERIFY(!s.win.rig.link.pending().pendingCameraScan);
    QCOMPARE(int(s.win.w.cameraScan().phase()), int(network::CameraScan::Phase::Idle));
}

void TestNetConfE2e::deviceTimeWithoutTimeServer() {
    QTemporaryDir state;
    Device d(state.path());
    QVERIFY(d.started);
    QVERIFY(d.device->addFault(u"no-time-sync"_s));
    Session s(d.device->tcpPort());
    QVERIFY(s.loggedIn);
    QVERIFY(s.win.showTab(DeviceSettingsWindow::Tab::TimeServer));
    s.win.click(u"LMDSpeedButton2"_s);
    QVERIFY(s.win.idle());
    QCOMPARE(s.win.child<QLabel>(u"LMDSimpleLabel7"_s)->text(), u"C0"_s);
}

// ---- quorva-cli -----------------------------------------------------------------------------

void TestNetConfE2e::cli_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");  // a regular expression for the whole of stdout
    // clang-format off
    QTest::newRow("net show") << QStringList{u"net"_s, u"show"_s} << QString() << 0
        << u"ip=127\\.0\\.0\\.1\nmask=255\\.255\\.255\\.0\ngateway=192\\.168\\.1\\.1\nremote-ip=0\\.0\\.0\\.0\n"
           "remote-port=0\nport1=\\d+\nport2=0\nport3=0\nmac=([0-9A-F]{2}:){5}[0-9A-F]{2}\ndhcp=0\n"
           "dark-mode=0\nalarm-stream-s=10\nlan-link=1\nlan-use=3\n"_s;
    QTest::newRow("stream show") << QStringList{u"stream"_s, u"show"_s} << QString() << 0
        << u"on=1\nurl=http://192\\.168\\.1\\.3/axis-cgi/mjpg/video\\.cgi\nmaker-code=0\ntype-index=0\n"
           "mac=E7-BF-66-00-00-00\nmac-locked=0\nvideo-loss-s=10\njpeg=0\ndns-search=0\nhost-name=\n"_s;
    QTest::newRow("monitor show") << QStringList{u"monitor"_s, u"show"_s} << QString() << 0
        << u"camera-ip=192\\.168\\.1\\.3\nrecorder-ip=192\\.168\\.1\\.1\nextra=0\n"_s;
    QTest::newRow("ntp show") << QStringList{u"ntp"_s, u"show"_s} << QString() << 0
        << u"own-server=0\\.0\\.0\\.0\ninterval-h=12\ngmt-offset=0\ndst=0\nserver1=0\\.pool\\.ntp\\.org\n"
           "server2=1\\.pool\\.ntp\\.org\nserver3=2\\.pool\\.ntp\\.org\n"_s;
    QTest::newRow("device time") << QStringList{u"device"_s, u"time"_s} << QString() << 0
        << u"device time: \\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d\n"_s;
    QTest::newRow("device time, no time server") << QStringList{u"device"_s, u"time"_s}
        << u"no-time-sync"_s << 0 << u"device time: none\n"_s;
    QTest::newRow("camera scan") << QStringList{u"camera"_s, u"scan"_s, u"--seconds"_s, u"1"_s}
        << QString() << 0
        << u"1 192\\.168\\.1\\.3 00:40:8C:12:34:56 192\\.168\\.1\\.1 HTTP\n"
           "2 192\\.168\\.1\\.21 00:0F:7C:0A:0B:0C 0\\.0\\.0\\.0 UDP\n"
           "4660 192\\.168\\.1\\.22 AC:CC:8E:01:02:03 192\\.168\\.1\\.1 TCP\n"_s;
    QTest::newRow("camera scan refused") << QStringList{u"camera"_s, u"scan"_s, u"--seconds"_s, u"1"_s}
        << u"refuse:129"_s << 1 << QString();
    QTest::newRow("net show refused") << QStringList{u"net"_s, u"show"_s} << u"wrong-echo:115"_s << 1 << QString();
    QTest::newRow("ntp show, no reply") << QStringList{u"ntp"_s, u"show"_s} << u"no-reply:113"_s << 1 << QString();
    QTest::newRow("monitor set refused") << QStringList{u"monitor"_s, u"set"_s, u"camera-ip=10.0.0.1"_s} << u"refuse:116"_s << 1 << QString();
    QTest::newRow("stream set, bad result") << QStringList{u"stream"_s, u"set"_s, u"jpeg=1"_s} << u"result:1"_s << 1 << QString();
    QTest::newRow("usage: net") << QStringList{u"net"_s} << QString() << 2 << QString();
    QTest::newRow("usage: set nothing") << QStringList{u"ntp"_s, u"set"_s} << QString() << 2 << QString();
    QTest::newRow("usage: scan seconds") << QStringList{u"camera"_s, u"scan"_s, u"--seconds"_s, u"x"_s} << QString() << 2 << QString();
    // clang-format on
}

void TestNetConfE2e::cli() {
    QFETCH(QStringList, args);
    QFETCH(QString, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QTemporaryDir state;
    Device d(state.path());
    QVERIFY(d.started);
    if (!fault.isEmpty()) QVERIFY(d.device->addFault(fault));
    const QByteArray before = d.device->monitoringRecord() + d.device->streamingRecord();
    const CliRun r = runCli(args, d.device->tcpPort());
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0) {
        QVERIFY2(QRegularExpression(u"\\A"_s + out + u"\\z"_s).match(r.out).hasMatch(),
                 qPrintable(r.out));
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    } else {
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
        if (exitCode == 1) QCOMPARE(r.err.count(u'\n'), 1);
        QCOMPARE(d.device->monitoringRecord() + d.device->streamingRecord(), before);
    }
}

void TestNetConfE2e::cliSetChecksBeforeSending_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString path129 = u"http://1.2.3.4/"_s + u"p"_s.repeated(129);
    // clang-format off
    QTest::newRow("unknown key")       << QStringList{u"net"_s, u"set"_s, u"dhcp=1"_s, u"mac=00:00:00:00:00:00"_s} << u"unknown key 'mac'"_s;
    QTest::newRow("lan-link is read")  << QStringList{u"net"_s, u"set"_s, u"lan-link=3"_s} << u"unknown key"_s;
    QTest::newRow("octet 256")         << QStringList{u"net"_s, u"set"_s, u"ip=10.0.0.256"_s} << u"bad value for ip"_s;
    QTest::newRow("port 65536")        << QStringList{u"net"_s, u"set"_s, u"port1=65536"_s} << u"port1"_s;
    QTest::newRow("stream time 45")    << QStringList{u"net"_s, u"set"_s, u"alarm-stream-s=45"_s} << u"alarm-stream-s"_s;
    QTest::newRow("LAN 1 without link 2") << QStringList{u"net"_s, u"set"_s, u"dhcp=1"_s, u"lan-use=2"_s} << u"lan-use 2"_s;
    QTest::newRow("no LAN")            << QStringList{u"net"_s, u"set"_s, u"lan-use=0"_s} << u"lan-use 0"_s;
    QTest::newRow("extra is kept")     << QStringList{u"monitor"_s, u"set"_s, u"extra=1"_s} << u"unknown key"_s;
    QTest::newRow("url user 21")       << QStringList{u"stream"_s, u"set"_s, u"url=http://%1@1.2.3.4/x"_s.arg(u"u"_s.repeated(21))} << u"user name"_s;
    QTest::newRow("url path 129")      << QStringList{u"stream"_s, u"set"_s, u"url="_s + path129} << u"path"_s;
    QTest::newRow("url host 19")       << QStringList{u"stream"_s, u"set"_s, u"url=http://1234.5678.9012.3456/x"_s} << u"host"_s;
    QTest::newRow("video loss 45")     << QStringList{u"stream"_s, u"set"_s, u"video-loss-s=45"_s} << u"video-loss-s"_s;
    QTest::newRow("mac form")          << QStringList{u"stream"_s, u"set"_s, u"mac=E7BF66000000"_s} << u"mac"_s;
    QTest::newRow("host name 40")      << QStringList{u"stream"_s, u"set"_s, u"host-name="_s + u"h"_s.repeated(40)} << u"host-name"_s;
    QTest::newRow("gmt-offset 13")     << QStringList{u"ntp"_s, u"set"_s, u"gmt-offset=13"_s} << u"gmt-offset"_s;
    QTest::newRow("interval 3")        << QStringList{u"ntp"_s, u"set"_s, u"interval-h=3"_s} << u"interval-h"_s;
    QTest::newRow("server 33")         << QStringList{u"ntp"_s, u"set"_s, u"server1="_s + u"s"_s.repeated(33)} << u"server1"_s;
    // clang-format on
}

void TestNetConfE2e::cliSetChecksBeforeSending() {
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir state;
    Device d(state.path());
    QVERIFY(d.started);
    QStringList served;
    QObject::connect(d.device.get(), &kvtsim::Device::requestServed, d.device.get(),
                     [&served](const QString& line) { served << line; });
    const QByteArray before = d.device->networkRecord() + d.device->streamingRecord() +
                              d.device->monitoringRecord() + d.device->ntpRecord();
    const CliRun r = runCli(args, d.device->tcpPort());
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count(u'\n'), 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(d.device->networkRecord() + d.device->streamingRecord() +
                 d.device->monitoringRecord() + d.device->ntpRecord(),
             before);
    for (const QString& line : std::as_const(served))
        QVERIFY2(!line.contains(u"acknowledged"_s), qPrintable(line));
}

void TestNetConfE2e::cliRoundTrips() {
    QTemporaryDir state;
    Device d(state.path());
    QVERIFY(d.started);
    const quint16 port = d.device->tcpPort();
    auto set = [port](QStringList args) {
        const CliRun r = runCli(args, port);
        if (r.exitCode != 0) qWarning("%s", qPrintable(r.err));
        return r.exitCode;
    };
    QCOMPARE(set({u"net"_s, u"set"_s, u"gateway=10.0.0.254"_s, u"port2=4711"_s, u"dhcp=1"_s,
                  u"alarm-stream-s=60"_s, u"lan-use=1"_s}),
             0);
    const QByteArray net = d.device->networkRecord();
    QCOMPARE(net.mid(8, 4), QByteArray::fromHex("0A0000FE"));
    QCOMPARE(net.mid(20, 2), QByteArray::fromHex("1267"));
    QCOMPARE(u8(net, 30), 1);
    QCOMPARE(u8(net, 32), 60);
    QCOMPARE(u8(net, 34), 1);

    const QString url = u"rtsp://user:pw@10.0.0.8:554/live.sdp"_s;
    QCOMPARE(set({u"stream"_s, u"set"_s, u"url="_s + url, u"maker-code=12"_s, u"jpeg=1"_s,
                  u"host-name=cam"_s, u"mac=00-11-22-33-44-55"_s}),
             0);
    const QByteArray stream = d.device->streamingRecord();
    QCOMPARE(stream.mid(0, 7), QByteArray::fromHex("01"
                                                   "0A000008"
                                                   "01"
                                                   "04"));
    QCOMPARE(stream.mid(48, 4), QByteArray::fromHex("01"
                                                    "022A"
                                                    "01"));
    QCOMPARE(stream.mid(193, 9), QByteArray("\x08"
                                            "10.0.0.8"));
    QCOMPARE(stream.mid(225, 6), QByteArray::fromHex("001122334455"));
    QCOMPARE(u8(stream, 240), 12);

    QCOMPARE(set({u"monitor"_s, u"set"_s, u"recorder-ip=10.0.0.2"_s}), 0);
    QCOMPARE(d.device->monitoringRecord(), QByteArray::fromHex("C0A80103"
                                                               "0A000002"
                                                               "00"));

    QCOMPARE(set({u"ntp"_s, u"set"_s, u"own-server=10.0.0.5"_s, u"gmt-offset=-12"_s,
                  u"interval-h=2"_s, u"server2=ptb.de"_s}),
             0);
    const QByteArray ntp = d.device->ntpRecord();
    QCOMPARE(ntp.mid(0, 7), QByteArray::fromHex("0A000005"
                                                "02"
                                                "98"
                                                "00"));
    QCOMPARE(ntp.mid(39, 7), QByteArray("ptb.de\0", 7));

    // Each show prints what was set.
    const CliRun stream2 = runCli({u"stream"_s, u"show"_s}, port);
    QVERIFY(stream2.out.contains(u"\nurl="_s + url + u'\n'));
    QVERIFY(stream2.out.contains(u"\nmac=00-11-22-33-44-55\n"_s));
    QVERIFY(stream2.out.contains(u"\nhost-name=cam\n"_s));
    const CliRun ntp2 = runCli({u"ntp"_s, u"show"_s}, port);
    QVERIFY(ntp2.out.startsWith(u"own-server=10.0.0.5\ninterval-h=2\ngmt-offset=-12\n"_s));
    QVERIFY(ntp2.out.contains(u"\nserver2=ptb.de\n"_s));
    const CliRun net2 = runCli({u"net"_s, u"show"_s}, port);
    QVERIFY(net2.out.contains(u"\ngateway=10.0.0.254\n"_s));
    QVERIFY(net2.out.endsWith(u"lan-link=1\nlan-use=1\n"_s));
}

QTEST_MAIN(TestNetConfE2e)
#include "tst_netconf_e2e.moc"
