// The link's windows against the stand-in device on loopback: connect through
// the connection dialog, log in through the password dialog, change the
// device password through the change dialog and the transfer dialog.

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "LinkUiSupport.h"
#include "sim/KvtDevice.h"
#include "ui/link/ChangePasswordDialog.h"
#include "ui/link/PasswordDialog.h"
#include "ui/link/TransferDialog.h"
#include "ui/network/ConnectionDialog.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace linkui;

namespace {

struct Bench {
    explicit Bench(kvtsim::Options::Video video = kvtsim::Options::Video::Mjpeg, bool sd = true) {
        kvtsim::Options o;
        // Port 0 lets the system pick free ports, so the real TCP port is read back through
        // tcpPort() when connecting.
        o.listen = QHostAddress::LocalHost;
        o.port = 0;
        o.udpPort = 0;
        // This is the password that the tests treat as correct.
        o.password = "1234";
        o.video = video;
        o.sd = sd;
        o.resultDelayMs = 10;
        o.sceneEvents = false;
        device = std::make_unique<kvtsim::Device>(o);
        QString error;
        started = device->start(&error);
        // A failed start is recorded and not thrown, so each test checks started first.
        if (!started) qWarning("kvtsim did not start: %s", qPrintable(error));
        // With pass set as the login dialog, a successful connect brings it up, and
        // connectAndShowLogin waits for exactly that.
        net.setLoginDialog(&pass);
        // Every connection line text is kept and its colour ignored, so tests can compare the last
        // line after login.
        QObject::connect(&net, &ConnectionDialog::connectionLineChanged, &net,
                         [this](const QString& text, StatusColour) { lines.append(text); });
    }

    // Through the dialog's fields and button, then the login dialog.
    bool connectAndShowLogin() {
        net.show();
        auto* ip = child<QLineEdit>(&net, u"IpField"_s);
        auto* port = child<QLineEdit>(&net, u"PortField"_s);
        // Selecting all first makes the typed text replace whatever the field already holds.
        ip->selectAll();
        QTest::keyClicks(ip, u"127.0.0.1"_s);
        port->selectAll();
        QTest::keyClicks(port, QString::number(device->tcpPort()));
        click(&net, u"LMDSpeedButton2"_s);
        // Returns false if the login dialog does not appear within qWaitFor's default timeout.
        return QTest::qWaitFor([this] { return pass.isVisible(); });
    }

    // Returns once the link has no login pending, whether the device accepted or refused the
    // password, so callers check the outcome themselves.
    bool login(const QString& password) {
        auto* field = child<QLineEdit>(&pass, u"LMDEdit1"_s);
        field->selectAll();
        QTest::keyClicks(field, password);
        click(&pass, u"LMDSpeedButton1"_s);
        return QTest::qWaitFor([this] { return !rig.link.pending().pendingLogin; });
    }

    QTemporaryDir dir;
    // The Rig gets the usual test timings but with an hour's dialog close time.
    Rig rig{[] {
        Timings t = testTimings();
        t.dialogCloseMs = 3600 * 1000;  // the transfer dialog's status stays to be read
        return t;
    }()};
    std::unique_ptr<kvtsim::Device> device;
    bool started = false;
    TransferDialog send{rig.link, rig.sendTable, rig.mainTable};
    PasswordDialog pass{rig.link};
    // cpass is given send, and changePassword reads its result there.
    ChangePasswordDialog cpass{rig.link, send};
    ConnectionDialog net{rig.link, rig.netTable, rig.prompts, dir.path()};
    QStringList lines;
};

}  // namespace

class TestLinkWindowsE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectAndLogin();
    void mpeg4LeavesDvr();
    void changePassword();
};

void TestLinkWindowsE2e::connectAndLogin() {
    // Uses the defaults: MJPEG video with sd on.
    Bench b;
    QVERIFY(b.started);
    QVERIFY(b.connectAndShowLogin());
    QCOMPARE(labelText(&b.net, u"StatusPanel0"_s), u"N9 127.0.0.1"_s);
    // After connecting, the connect button is disabled and LMDSpeedButton3 is enabled.
    QVERIFY(!child<QWidget>(&b.net, u"LMDSpeedButton2"_s)->isEnabled());
    QVERIFY(child<QWidget>(&b.net, u"LMDSpeedButton3"_s)->isEnabled());

    // A wrong password is refused and the dialog stays for another try.
    QVERIFY(b.login(u"0000"_s));
    // The refusal produces exactly one prompt, M22.
    QCOMPARE(b.rig.prompts.messages(), QStringList{u"M22"_s});
    QVERIFY(b.pass.isVisible());
    QVERIFY(b.net.isVisible());
    // A refused password keeps the connection and both dialogs open.
    QVERIFY(b.rig.link.isConnected());

    QVERIFY(b.login(u"1234"_s));
    QTRY_VERIFY(!b.pass.isVisible());
    QVERIFY(!b.net.isVisible());
    // MJPEG video leaves DVR available, and the last line carries the video name.
    QVERIFY(b.rig.link.dvrAvailable());
    QCOMPARE(b.lines.last(), u"N9 127.0.0.1 - MJPEG"_s);
    // The successful login adds no prompt beyond the earlier refusal.
    QCOMPARE(b.rig.prompts.messages().size(), 1);
}

void TestLinkWindowsE2e::mpeg4LeavesDvr() {
    // Same flow with MPEG4 video, which must turn DVR off.
    Bench b(kvtsim::Options::Video::Mpeg4, true);
    QVERIFY(b.started);
    QVERIFY(b.connectAndShowLogin());
    QVERIFY(b.login(u"1234"_s));
    QTRY_VERIFY(!b.pass.isVisible());
    QVERIFY(!b.rig.link.dvrAvailable());
    QCOMPARE(b.lines.last(), u"N9 127.0.0.1 - MPEG4"_s);
}

void TestLinkWindowsE2e::changePassword() {
    Bench b;
    QVERIFY(b.started);
    QVERIFY(b.connectAndShowLogin());
    QVERIFY(b.login(u"1234"_s));
    QTRY_VERIFY(!b.pass.isVisible());

    // Types the old password and the new one twice into the change dialog, then clicks
    // LMDSpeedButton8.
    auto change = [&b](const QString& oldPassword, const QString& newPassword) {
        b.cpass.show();
        QTest::keyClicks(child<QLineEdit>(&b.cpass, u"LMDEdit1"_s), oldPassword);
        QTest::keyClicks(child<QLineEdit>(&b.cpass, u"LMDEdit2"_s), newPassword);
        QTest::keyClicks(child<QLineEdit>(&b.cpass, u"LMDEdit3"_s), newPassword);
        click(&b.cpass, u"LMDSpeedButton8"_s);
    };

    change(u"1234"_s, u"Neu5"_s);
    // The result shows in the transfer dialog, which stays open because of the long dialogCloseMs.
    QTRY_COMPARE(b.send.statusText(), u"M20"_s);
    QCOMPARE(b.send.captionText(), u"T5"_s);
    QCOMPARE(b.send.statusColour(), StatusColour::Green);
    // The device itself now holds the new password.
    QCOMPARE(b.device->password(), QByteArray("Neu5"));
    // Closed so the second attempt's status is read from a fresh showing.
    b.send.close();

    // The old password no longer counts: the device reports an error.
    change(u"1234"_s, u"other"_s);
    // The refused change leaves the transfer dialog open in red and the device password untouched,
    // with no prompt raised.
    QTRY_COMPARE(b.send.statusText(), u"M21"_s);
    QCOMPARE(b.send.statusColour(), StatusColour::Red);
    QVERIFY(b.send.isVisible());
    QCOMPARE(b.device->password(), QByteArray("Neu5"));
    QCOMPARE(b.rig.prompts.messages(), QStringList{});
}

// QTEST_MAIN because the test shows widgets.
QTEST_MAIN(TestLinkWindowsE2e)
#include "tst_linkwindows_e2e.moc"
