// The device settings window tab by tab, driven by object name against a
// scripted peer: what each read shows, what each send puts on the wire.

#include <QTabWidget>
#include <QTest>

#include "NetConfFixture.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageSet.h"
#include "ui/i18n/Relabeler.h"
#include "ui/network/NetworkPage.h"
#include "ui/network/TimeServerPage.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace netconftest;
using linkui::Peer;
using linkui::replyFrame;

namespace {

// A data reply: ack, echo and 1024 data bytes with `data` at `at`.
QByteArray dataReply(int cmd, std::initializer_list<std::pair<int, QByteArray>> data) {
    QByteArray r = replyFrame(6, cmd, {}, 1040);
    for (const auto& [at, b] : data) r.replace(16 + at, b.size(), b);
    return r;
}

QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

// Reads answer with the scripted data; writes are acknowledged and succeed.
void serve(Peer& peer, std::function<QByteArray(int cmd)> readReply) {
    peer.setResponder([readReply](Peer& p, const QByteArray& req) {
        const int cmd = quint8(req[3]);
        if (cmd == 112 || cmd == 114 || cmd == 116 || cmd == 160) {
            p.send(replyFrame(6, cmd));
            p.send(replyFrame(6, cmd, {{6, '0'}}));
        } else {
            p.send(readReply(cmd));
        }
    });
}

// The last request the peer saw with command `cmd`.
QByteArray lastRequest(const Peer& peer, int cmd) {
    for (qsizetype i = peer.requests.size() - 1; i >= 0; --i)
        if (quint8(peer.requests[i][3]) == cmd) return peer.requests[i];
    return {};
}

int byteAt(const QByteArray& frame, int offset) {
    return offset < frame.size() ? quint8(frame[offset]) : -1;
}

}  // namespace

class TestNetConfWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void networkReadShowsTheRecordAndTheLanRule();
    void networkSendCorrectsFieldsAndPacksLanUse();
    void streamingComposesSplitsAndRebuilds();
    void streamingRefusesAnAddressThatDoesNotFit();
    void streamingReadWithUnknownMaker();
    void streamingReadThenSendKeepsWhatWasNotChanged_data();
    void streamingReadThenSendKeepsWhatWasNotChanged();
    void monitoringKeepsTheNinthByte();
    void scanWithoutConnectionSendsNothing();
    void timeServerTabReadsSendsAndKeepsItsList();
    void deviceTimeDisplays();
    void showOnTabSelectsTheTab();
    void languageFileFindsEveryControl();
};

void TestNetConfWindow::networkReadShowsTheRecordAndTheLanRule() {
    Window win;
    Peer peer;
    QByteArray record =
        hex("7F000009"
            "FFFFFF00"
            "7F000001"
            "00000000"
            "0000"
            "1F90"
            "0000"
            "0000"
            "001A2B3C4D5E"
            "01"
            "00"
            "2D"
            "02"
            "03");
    serve(peer, [&](int cmd) { return dataReply(cmd, {{0, record}}); });
    win.w.show();
    QVERIFY(win.connectTo(peer.port()));
    win.choose(u"ComboBox3"_s, 2);  // 60 s
    win.click(u"LMDSpeedButton7"_s);
    QVERIFY(win.idle());
    QCOMPARE(byteAt(lastRequest(peer, 115), 6), 29);
    QCOMPARE(win.child<QLineEdit>(u"LMDEdit1"_s)->text(), u"00:1A:2B:3C:4D:5E"_s);
    QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit22"_s)->text(), u"8080"_s);
    QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit8"_s)->text(), u"9"_s);
    QVERIFY(win.child<QCheckBox>(u"LMDCheckBox7"_s)->isChecked());
    QCOMPARE(win.child<QComboBox>(u"ComboBox3"_s)->currentText(), u"60"_s);  // 45 is no entry
    auto* page = win.child<network::ui::NetworkPage>(u"LMDTabSheet1"_s);
    QCOMPARE(page->indicatorColour(1), QColor(Qt::black));
    QCOMPARE(page->indicatorColour(2), QColor(0, 255, 0));
    auto* lan1 = win.child<QCheckBox>(u"LMDCheckBox9"_s);
    auto* lan2 = win.child<QCheckBox>(u"LMDCheckBox10"_s);
    QVERIFY(lan1->isEnabled() && lan2->isEnabled());
    QVERIFY(lan1->isChecked() && lan2->isChecked());
    // LAN 2 has the link: giving up LAN 2 is refused, giving up LAN 1 sticks.
    Window::tick(lan2);
    QVERIFY(lan2->isChecked());
    Window::tick(lan1);
    QVERIFY(!lan1->isChecked());
    Window::tick(lan2);
    QVERIFY(lan2->isChecked());
}

void TestNetConfWindow::networkSendCorrectsFieldsAndPacksLanUse() {
    Window win;
    Peer peer;
    const QByteArray record =
        hex("7F000009"
            "FFFFFF00"
            "7F000001"
            "00000000"
            "0000"
            "0051"
            "0000"
            "0000"
            "001A2B3C4D5E"
            "00"
            "00"
            "0A"
            "01"
            "03");
    serve(peer, [&](int cmd) { return dataReply(cmd, {{0, record}}); });
    win.w.show();
    QVERIFY(!win.child<QCheckBox>(u"LMDCheckBox9"_s)->isEnabled());  // until the first read
    QVERIFY(win.connectTo(peer.port()));
    win.click(u"LMDSpeedButton7"_s);
    QVERIFY(win.idle());
    win.type(u"LMDMaskEdit6"_s, u"256"_s);
    QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit6"_s)->text(), u"255"_s);
    win.type(u"LMDMaskEdit22"_s, u"70000"_s);
    QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit22"_s)->text(), u"65535"_s);
    win.choose(u"ComboBox3"_s, 3);  // 120 s
    win.tick(u"LMDCheckBox8"_s);
    // LAN 1 has the link: "LAN 2" may be unchecked.
    win.tick(u"LMDCheckBox10"_s);
    QVERIFY(!win.child<QCheckBox>(u"LMDCheckBox10"_s)->isChecked());
    win.click(u"LMDSpeedButton6"_s);
    QVERIFY(win.idle());
    const QByteArray sent = lastRequest(peer, 114);
    QCOMPARE(sent.size(), 1040);
    QCOMPARE(sent.mid(0, 8), hex("4246007200001D00"));
    QCOMPARE(sent.mid(16, 28), hex("7FFF0009"
                                   "FFFFFF00"
                                   "7F000001"
                                   "00000000"
                                   "0000"
                                   "FFFF"
                                   "0000"
                                   "0000"
                                   "00"
                                   "01"
                                   "78"
                                   "01"));
    QCOMPARE(sent.mid(44), QByteArray(1040 - 44, '\0'));
    QVERIFY(win.rig.prompts.messages().isEmpty());
}

void TestNetConfWindow::streamingComposesSplitsAndRebuilds() {
    Window win;
    Peer peer;
    QByteArray readBack;
    serve(peer, [&](int cmd) {
        QByteArray r = replyFrame(6, cmd, {}, 1040);
        r.replace(16, 1024, readBack);
        return r;
    });
    win.w.show();
    QVERIFY(win.connectTo(peer.port()));
    win.w.selectTab(DeviceSettingsWindow::Tab::Streaming);
    win.tick(u"LMDCheckBox3"_s);
    auto* type = win.child<QComboBox>(u"ComboBox2"_s);
    auto* address = win.child<QLineEdit>(u"LMDEdit4"_s);
    win.choose(u"ComboBox1"_s, 0);  // the first maker is "no maker"
    QVERIFY(!type->isEnabled());
    QCOMPARE(type->currentIndex(), -1);
    QCOMPARE(address->text(), u"http://192.168.1.3"_s);
    win.choose(u"ComboBox1"_s, 1);
    QVERIFY(type->isEnabled());
    QCOMPARE(type->currentIndex(), 0);
    QCOMPARE(address->text(), u"http://192.168.1.3/axis-cgi/mjpg/video.cgi"_s);
    win.choose(u"ComboBox2"_s, 1);
    QCOMPARE(address->text(), u"http://192.168.1.3:8080/mjpg/video.mjpg"_s);
    win.tick(u"LMDCheckBox4"_s);
    win.type(u"LMDEdit2"_s, u"admin"_s);
    win.type(u"LMDEdit3"_s, u"secret"_s);
    // The login box reloads the maker's types: the first is chosen again.
    QCOMPARE(address->text(), u"http://admin:secret@192.168.1.3/axis-cgi/mjpg/video.cgi"_s);
    win.choose(u"ComboBox2"_s, 1);
    win.choose(u"ComboBox4"_s, 1);  // the video loss time also reselects the first type
    QCOMPARE(type->currentIndex(), 0);
    win.type(u"LMDMaskEdit36"_s, u"4"_s);
    QCOMPARE(address->text(), u"http://admin:secret@192.168.1.4/axis-cgi/mjpg/video.cgi"_s);
    win.tick(u"LMDCheckBox12"_s);
    win.rig.prompts.answers << true;  // never read from this device: asked first
    win.click(u"LMDSpeedButton11"_s);
    QVERIFY(win.idle());
    QVERIFY(win.rig.prompts.answers.isEmpty());
    const QByteArray sent = lastRequest(peer, 160);
    QCOMPARE(byteAt(sent, 6), 242);
    const QByteArray d = sent.mid(16);
    QCOMPARE(d.mid(0, 7), hex("01"
                              "C0A80104"
                              "01"
                              "05"));
    QCOMPARE(d.mid(7, 5), QByteArray("admin"));
    QCOMPARE(d.mid(27, 7), QByteArray("\x06secret"));
    QCOMPARE(d.mid(48, 4), hex("00"
                               "0000"
                               "00"));
    QCOMPARE(d.mid(64, 24), QByteArray("\x17"
                                       "axis-cgi/mjpg/video.cgi"));
    QCOMPARE(d.mid(193, 12), QByteArray("\x0b"
                                        "192.168.1.4"));
    QCOMPARE(d.mid(225, 9), hex("E7BF66000000"
                                "00"
                                "1E"
                                "01"));
    QCOMPARE(d.mid(240, 2), hex("07"
                                "00"));

    // What the device keeps comes back as the read's address.
    readBack = d;
    readBack[51] = 1;    // rtsp
    readBack[240] = 12;  // Mobotix
    readBack[241] = 0;
    readBack[48] = 1;
    readBack[49] = 0x02;
    readBack[50] = 0x2A;
    win.tick(u"LMDCheckBox5"_s);  // Edit
    QVERIFY(!address->isReadOnly());
    win.click(u"LMDSpeedButton12"_s);
    QVERIFY(win.idle());
    QCOMPARE(byteAt(lastRequest(peer, 161), 3), 161);
    QCOMPARE(address->text(), u"rtsp://admin:secret@192.168.1.4:554/axis-cgi/mjpg/video.cgi"_s);
    QVERIFY(address->isReadOnly());
    QCOMPARE(win.child<QComboBox>(u"ComboBox1"_s)->currentIndex(), 2);
    QCOMPARE(type->currentText(), u"live.sdp"_s);
    QVERIFY(win.child<QCheckBox>(u"LMDCheckBox12"_s)->isChecked());
}

void TestNetConfWindow::streamingRefusesAnAddressThatDoesNotFit() {
    Window win;
    Peer peer;
    serve(peer, [](int cmd) { return replyFrame(6, cmd, {}, 1040); });
    win.w.show();
    QVERIFY(win.connectTo(peer.port()));
    win.w.selectTab(DeviceSettingsWindow::Tab::Streaming);
    win.tick(u"LMDCheckBox3"_s);
    win.tick(u"LMDCheckBox5"_s);
    const QString tooLong = u"http://%1:pw@192.168.1.3/x"_s.arg(u"u"_s.repeated(21));
    win.type(u"LMDEdit4"_s, tooLong);
    QCOMPARE(win.child<QLineEdit>(u"LMDEdit4"_s)->text(), tooLong);
    win.click(u"LMDSpeedButton11"_s);
    QCOMPARE(win.rig.prompts.messages().size(), 1);
    QVERIFY(win.rig.prompts.messages().constFirst().contains(u"user name"_s));
    // A send would have set its flag and shown the transfer dialog at once.
    QVERIFY(!win.rig.link.pending().pendingSettingsSend);
    QVERIFY(!win.send.isVisible());
    QVERIFY(lastRequest(peer, 160).isEmpty());
}

void TestNetConfWindow::streamingReadWithUnknownMaker() {
    Window win;
    Peer peer;
    serve(peer, [](int cmd) {
        return dataReply(cmd, {{0, hex("01"
                                       "7F000003")},
                               {240, hex("63"
                                         "01")}});
    });
    win.w.show();
    QVERIFY(win.connectTo(peer.port()));
    win.w.selectTab(DeviceSettingsWindow::Tab::Streaming);
    win.choose(u"ComboBox1"_s, 1);
    win.click(u"LMDSpeedButton12"_s);
    QVERIFY(win.idle());
    QCOMPARE(win.child<QComboBox>(u"ComboBox1"_s)->currentIndex(), -1);
    QVERIFY(!win.child<QComboBox>(u"ComboBox2"_s)->isEnabled());
    QCOMPARE(win.child<QLineEdit>(u"LMDEdit4"_s)->text(), u"http://127.0.0.3"_s);
    QVERIFY(win.child<QCheckBox>(u"LMDCheckBox3"_s)->isChecked());
}

// How the operator changes one thing on the streaming tab after a read.
enum class Change { Nothing, Type, Choose, Tick };

void TestNetConfWindow::streamingReadThenSendKeepsWhatWasNotChanged_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");     // typed, or the index chosen
    QTest::addColumn<QList<int>>("bytes");  // what the change moves in the record
    // clang-format off
    QTest::newRow("nothing")         << Change::Nothing << QString() << QString() << QList<int>{};
    QTest::newRow("DNS host name")   << Change::Type << u"LMDEdit6"_s << u"cam"_s
                                     << QList<int>{248, 249, 250, 251};
    QTest::newRow("video loss time") << Change::Choose << u"ComboBox4"_s << u"3"_s  // 120
                                     << QList<int>{232};
    QTest::newRow("camera address")  << Change::Type << u"LMDMaskEdit36"_s << u"4"_s
                                     << QList<int>{4, 204};
    QTest::newRow("user name")       << Change::Type << u"LMDEdit2"_s << u"root"_s
                                     << QList<int>{6, 7, 8, 9, 10, 11};
    QTest::newRow("login off")       << Change::Tick << u"LMDCheckBox4"_s << QString()
                                     << QList<int>{5, 6, 7, 8, 9, 10, 11, 27, 28, 29};
    QTest::newRow("JPEG mode")       << Change::Tick << u"LMDCheckBox12"_s << QString()
                                     << QList<int>{233};
    QTest::newRow("DNS search")      << Change::Tick << u"LMDCheckBox11"_s << QString()
                                     << QList<int>{247};
    // clang-format on
}

// A read record whose port, path and type are not what the type list would
// compose: a send after the read gives it back as read, but for the bytes of
// the one thing the operator changed.
void TestNetConfWindow::streamingReadThenSendKeepsWhatWasNotChanged() {
    QFETCH(Change, change);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QList<int>, bytes);
    QByteArray record(1024, '\0');
    const auto put = [&record](int at, const QByteArray& b) { record.replace(at, b.size(), b); };
    put(0, hex("01"
               "C0A80103"
               "01"));
    put(6,
        "\x05"
        "admin");
    put(27,
        "\x02"
        "pw");
    put(48, hex("01"
                "022A"
                "00"));  // port 554, http
    put(64,
        "\x11"
        "custom/stream.cgi");
    put(193,
        "\x0b"
        "192.168.1.3");
    put(225, hex("001122334455"
                 "01"
                 "1E"
                 "00"));
    put(240, hex("07"
                 "01"));  // Axis, its second type (":8080/mjpg/video.mjpg")

    Window win;
    Peer peer;
    serve(peer, [&](int cmd) { return dataReply(cmd, {{0, record}}); });
    win.w.show();
    QVERIFY(win.connectTo(peer.port()));
    win.w.selectTab(DeviceSettingsWindow::Tab::Streaming);
    win.click(u"LMDSpeedButton12"_s);
    QVERIFY(win.idle());
    QCOMPARE(win.child<QLineEdit>(u"LMDEdit4"_s)->text(),
             u"http://admin:pw@192.168.1.3:554/custom/stream.cgi"_s);

    switch (change) {
        case Change::Nothing:
            break;
        case Change::Type:
            win.type(field, value);
            break;
        case Change::Choose:
            win.choose(field, value.toInt());
            break;
        case Change::Tick:
            win.tick(field);
            break;
    }
    win.click(u"LMDSpeedButton11"_s);
    QVERIFY(win.idle());
    QVERIFY(win.rig.prompts.shown.isEmpty());
    const QByteArray sent = lastRequest(peer, 160).mid(16, record.size());
    QCOMPARE(sent.size(), record.size());
    QList<int> changed;
    for (int i = 0; i < record.size(); ++i)
        if (sent[i] != record[i]) changed << i;
    QCOMPARE(changed, bytes);
}

void TestNetConfWindow::monitoringKeepsTheNinthByte() {
    Window win;
    Peer peer;
    serve(peer, [](int cmd) {
        return dataReply(cmd, {{0, hex("7F000005"
                                       "7F000006"
                                       "A5")}});
    });
    win.w.show();
    QVERIFY(win.connectTo(peer.port()));
    win.w.selectTab(DeviceSettingsWindow::Tab::Monitoring);
    win.click(u"LMDSpeedButton9"_s);
    QVERIFY(win.idle());
    QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit28"_s)->text(), u"5"_s);
    QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit32"_s)->text(), u"6"_s);
    win.type(u"LMDMaskEdit29"_s, u"300"_s);
    QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit29"_s)->text(), u"255"_s);
    win.click(u"LMDSpeedButton8"_s);
    QVERIFY(win.idle());
    const QByteArray sent = lastRequest(peer, 116);
    QCOMPARE(sent.mid(0, 8), hex("4246007400000900"));
    QCOMPARE(sent.mid(16, 10), hex("7F000005"
                                   "FF000006"
                                   "A5"
                                   "00"));
}

void TestNetConfWindow::scanWithoutConnectionSendsNothing() {
    Window win;
    win.w.show();
    win.w.selectTab(DeviceSettingsWindow::Tab::Monitoring);
    win.rig.link.pending().pendingSettingsRead = true;
    win.click(u"LMDSpeedButton10"_s);
    QCOMPARE(win.rig.prompts.messages(), QStringList{u"T1"_s});
    QVERIFY(!win.rig.link.pending().pendingCameraScan);
    QVERIFY(!win.rig.link.pending().pendingSettingsRead);  // the pending requests were reset
    QCOMPARE(int(win.w.cameraScan().phase()), int(network::CameraScan::Phase::Idle));
    // The grid's titles are the window's texts 3-8, its first column the row number.
    auto* grid = win.child<QTableWidget>(u"StringGrid2"_s);
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), u"C3"_s);
    QCOMPARE(grid->horizontalHeaderItem(5)->text(), u"C8"_s);
    QCOMPARE(grid->item(9, 0)->text(), u"10"_s);
}

void TestNetConfWindow::timeServerTabReadsSendsAndKeepsItsList() {
    Window win("1\r\n3\r\nfirst.example\r\nsecond.example\r\nthird.example\r\n");
    Peer peer;
    serve(peer, [](int cmd) {
        return dataReply(cmd, {{0, hex("7F00000A"
                                       "18"
                                       "98"
                                       "01")},
                               {7, "ptb.de"}});
    });
    win.w.show();
    auto* list = win.child<QTableWidget>(u"StringGrid1"_s);
    QCOMPARE(list->item(1, 0)->text(), u"second.example"_s);
    QVERIFY(win.connectTo(peer.port()));
    win.w.selectTab(DeviceSettingsWindow::Tab::TimeServer);
    win.click(u"LMDSpeedButton4"_s);
    QVERIFY(win.idle());
    QCOMPARE(win.child<QComboBox>(u"LMDComboBox2"_s)->currentText(), u"-12"_s);
    QCOMPARE(win.child<QComboBox>(u"LMDComboBox1"_s)->currentText(), u"24"_s);
    QVERIFY(win.child<QCheckBox>(u"LMDCheckBox1"_s)->isChecked());
    QVERIFY(win.child<QLineEdit>(u"LMDMaskEdit2"_s)->isEnabled());
    QCOMPARE(win.child<QLineEdit>(u"LMDMaskEdit5"_s)->text(), u"10"_s);
    QCOMPARE(list->item(0, 0)->text(), u"ptb.de"_s);

    // Cells can be edited only while "Eintrag editieren" is down; a long name is cut.
    QVERIFY(list->editTriggers() == QAbstractItemView::NoEditTriggers);
    win.click(u"LMDSpeedButton5"_s);
    QVERIFY(list->editTriggers() != QAbstractItemView::NoEditTriggers);
    list->item(2, 0)->setText(u"abcdefghij"_s.repeated(4));
    win.click(u"LMDSpeedButton5"_s);
    QCOMPARE(list->item(2, 0)->text(), u"abcdefghij"_s.repeated(4).left(32));
    win.tick(u"LMDCheckBox1"_s);
    QVERIFY(!win.child<QLineEdit>(u"LMDMaskEdit2"_s)->isEnabled());
    win.choose(u"LMDComboBox2"_s, 27);  // 1.5
    win.click(u"LMDSpeedButton3"_s);
    QVERIFY(win.idle());
    const QByteArray sent = lastRequest(peer, 112);
    QCOMPARE(byteAt(sent, 6), 103);
    QCOMPARE(sent.mid(16, 7), hex("00000000"
                                  "18"
                                  "03"
                                  "01"));
    QCOMPARE(sent.mid(16 + 7, 32), QByteArray("ptb.de").leftJustified(32, '\0'));
    QCOMPARE(sent.mid(16 + 71, 32), QByteArray("abcdefghij").repeated(4).left(32));

    win.w.close();
    QFile ini(win.folder.dir.filePath(u"NTPServer.ini"_s));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The read replaced all three rows; the third was edited after it.
    QCOMPARE(ini.readAll(), QByteArray("1\r\n3\r\nptb.de\r\n\r\n" +
                                       QByteArray("abcdefghij").repeated(4).left(32) + "\r\n"));
}

void TestNetConfWindow::deviceTimeDisplays() {
    Window win("x\r\n");  // a bad NTPServer.ini is reported when the window is shown
    Peer peer;
    QByteArray time = hex("63");
    serve(peer, [&](int cmd) { return dataReply(cmd, {{0, time}}); });
    win.w.show();
    QCOMPARE(win.rig.prompts.messages().size(), 1);
    QVERIFY(win.connectTo(peer.port()));
    win.w.selectTab(DeviceSettingsWindow::Tab::TimeServer);
    auto* page = win.w.findChild<network::ui::TimeServerPage*>(u"LMDTabSheet3"_s);
    QVERIFY(page);
    win.click(u"LMDSpeedButton2"_s);
    QVERIFY(win.idle());
    QCOMPARE(page->timeText(), u"C0"_s);
    QCOMPARE(page->timeBackground(), QColor(255, 0, 0));
    QCOMPARE(page->timeForeground(), QColor(Qt::white));
    time =
        hex("18"
            "0C"
            "1F"
            "17"
            "3B"
            "3A");
    win.click(u"LMDSpeedButton2"_s);
    QVERIFY(win.idle());
    QCOMPARE(page->timeText(), u"31.12.24    23:59:58"_s);
    QCOMPARE(page->timeBackground(), QColor(128, 128, 128));
    QCOMPARE(page->timeForeground(), QColor(255, 255, 0));
}

void TestNetConfWindow::showOnTabSelectsTheTab() {
    Window win;
    for (DeviceSettingsWindow::Tab tab :
         {DeviceSettingsWindow::Tab::TimeServer, DeviceSettingsWindow::Tab::Network}) {
        QTimer::singleShot(0, &win.w, [&win] { win.click(u"LMDSpeedButton1"_s); });
        win.w.showOnTab(tab);
        QCOMPARE(int(win.w.currentTab()), int(tab));
        QVERIFY(!win.w.isVisible());
    }
}

void TestNetConfWindow::languageFileFindsEveryControl() {
    Window win;
    const auto file = i18n::loadLanguageFile(QStringLiteral(QUORVA_LANG_DIR "/English.txt"));
    QVERIFY(file);
    i18n::LanguageSet set;
    set.take(*file);
    i18n::Relabeler relabeler;
    win.w.attachTexts(relabeler.attach(i18n::Section::NetConF, &win.w));
    QCOMPARE(relabeler.relabel(set, {i18n::Section::NetConF}), 0);
    const QStringList lines = set.lines(i18n::Section::NetConF);
    auto* tabs = win.w.findChild<QTabWidget*>();
    QCOMPARE(tabs->tabText(0), lines.value(1));   // line 2: "KVT-Netzwerk"
    QCOMPARE(tabs->tabText(1), lines.value(54));  // line 55: "Streaming"
    QCOMPARE(win.child<QAbstractButton>(u"LMDSpeedButton10"_s)->text(), lines.value(42));
}

QTEST_MAIN(TestNetConfWindow)
#include "tst_netconf_window.moc"
