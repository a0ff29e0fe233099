// The device link and quorva-cli against the stand-in device, in-process on
// loopback, with the device's failure modes.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "LinkTestSupport.h"
#include "core/ByteIO.h"
#include "setup/SetupData.h"
#include "setup/SetupFile.h"
#include "setup/SetupImage.h"
#include "sim/KvtDevice.h"
#include "support/CliRun.h"

using namespace quorva;
using namespace linktest;
using namespace Qt::StringLiterals;

namespace {

// Encodes with a fixed timestamp, so two images of equal setups come out byte-equal; every image
// comparison in these tests relies on that.
QByteArray imageOf(const SetupData& d) {
    return encodeSetupImage(d, QDateTime(QDate(2024, 1, 1), QTime(12, 0))).bytes;
}

// Starts from the defaults and alters one alarm-area field in each of two different setups, so a
// transfer that carried only the first setup would fail the comparisons.
SetupData changedSetup() {
    SetupData d;
    loadDefaults(d);
    d.setups[1].banks[0].alarmArea[3].maxAreaPercent = 77;
    d.setups[0].banks[0].alarmArea[2].matchPercent = 33;
    return d;
}

}  // namespace

// Drives a real DeviceLink, and the quorva-cli binary, against an in-process kvtsim::Device on
// loopback, injecting device faults by name through addFault.
class TestLinkE2e : public QObject {
    Q_OBJECT
private:
    // Members are built in declaration order: the device first, then setup, then the link over
    // setup, then the recorder over the link. The recorder must stay after the link.
    struct Rig {
        // Whatever the caller passes for ports, listen address, result delay, fps and scene events
        // is overwritten; ports of 0 let the system pick free ones. Every other option passes
        // through.
        explicit Rig(kvtsim::Options options = {}, Timings t = testTimings())
            : device([&] {
                  options.port = 0;
                  options.udpPort = 0;
                  options.listen = QHostAddress::LocalHost;
                  options.resultDelayMs = 20;
                  options.fps = 1;
                  options.sceneEvents = false;
                  return options;
              }()),
              link(quorva::setupImageReader(setup), t),
              rec(link) {
            // Runs in the body, after the link and recorder exist, so the link is built over a
            // setup that is filled only afterwards.
            loadDefaults(setup);
        }
        // Fails at once if the device cannot listen. Otherwise it connects to the port the device
        // actually got and waits up to 5 s for the connection.
        bool start() {
            if (!device.start()) return false;
            link.connectToDevice(u"127.0.0.1"_s, device.tcpPort());
            return QTest::qWaitFor([this] { return link.isConnected(); }, 5000);
        }
        // Connects and logs in with the device's password.
        bool up() {
            if (!start()) return false;
            link.login("1234");
            // Waits for any finished request, then requires that the latest one was a login that
            // succeeded; a refused password makes up() return false.
            return QTest::qWaitFor([this] { return !rec.finished.isEmpty(); }, 5000) &&
                   rec.finished.last() == std::make_pair(LinkRequest::Login, LinkOutcome::Done);
        }
        // Runs the request whose flag is set; the outcome, or nothing after `waitMs`.
        std::optional<LinkOutcome> run(int waitMs = 10000) {
            // An event loop rather than qWaitFor, which sleeps between passes
            // and would add its sleep to every block.
            QSignalSpy finished(&link, &DeviceLink::requestFinished);
            // The spy is attached before the start, so a finish emitted by the call itself is
            // still recorded.
            link.startPendingRequest();
            if (!finished.wait(waitMs)) return std::nullopt;
            // The outcome is taken from the recorder's last entry, not from the spy's arguments.
            return rec.finished.last().second;
        }
        // True only when the upload of d's encoded image ends with Done; NoReply, a refusal or a
        // timeout all give false.
        bool push(const SetupData& d) {
            link.prepareSetupUpload(bytesOf(imageOf(d)));
            link.pending().pendingSetupSend = true;
            return run() == LinkOutcome::Done;
        }

        kvtsim::Device device;
        SetupData setup;
        DeviceLink link;
        Recorder rec;
    };

private Q_SLOTS:
    void pushThenPullGivesTheSameSetup_data();
    void pushThenPullGivesTheSameSetup();
    void keepAliveHoldsThenTwoMissedClose();
    void replyTimeoutEndsRequest();
    void failures_data();
    void failures();
    void droppedConnection();
    void login_data();
    void login();
    void loginCancelled();
    void dvrButtonFlag();
    void passwordChange_data();
    void passwordChange();
    void counterDownload();
    void cli_data();
    void cli();
    void cliPushThenPull();
};

// The fault applies during the push and pullFault during the pull; an empty string means no fault
// for that phase.
void TestLinkE2e::pushThenPullGivesTheSameSetup_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("pullFault");
    // clang-format off
    QTest::newRow("whole replies")                  << QString()     << QString();
    QTest::newRow("replies in 100-byte pieces")     << u"split:100"_s << u"split:100"_s;
    // Acknowledgements of 16 bytes in three pieces; blocks of 1040 in 26.
    QTest::newRow("acks in 7-byte pieces, blocks in 40-byte pieces") << u"split:7"_s   << u"split:40"_s;
    // clang-format on
}

// Pushes a changed setup, checks the device stored exactly that image, then pulls it back into
// rig.setup. The check before the push keeps the test meaningful: if the changed setup equalled
// the defaults, the final comparison would pass even if the pull did nothing.
void TestLinkE2e::pushThenPullGivesTheSameSetup() {
    QFETCH(QString, fault);
    QFETCH(QString, pullFault);
    Rig rig;
    QVERIFY(rig.up());
    if (!fault.isEmpty()) QVERIFY(rig.device.addFault(fault));
    const SetupData sent = changedSetup();
    QVERIFY(imageOf(rig.setup) != imageOf(sent));
    QVERIFY(rig.push(sent));
    QCOMPARE(rig.device.setupImage(), imageOf(sent));
    QVERIFY(rig.rec.has(u"status M20"_s));

    // Faults from the push are cleared first, so only pullFault affects the download.
    rig.device.clearFaults();
    if (!pullFault.isEmpty()) QVERIFY(rig.device.addFault(pullFault));
    rig.link.pending().pendingSetupLoad = true;
    QCOMPARE(rig.run(), LinkOutcome::Done);
    QVERIFY(!rig.rec.has(u"warning M2"_s));
    QCOMPARE(imageOf(rig.setup), imageOf(sent));
}

// Keep-alives every 60 ms with a 30 ms reply wait. At least three answered checks must come first.
// After the device stops answering, exactly two failed checks must be recorded, and then one
// disconnect.
void TestLinkE2e::keepAliveHoldsThenTwoMissedClose() {
    Timings t = testTimings();
    t.keepAlivePeriodMs = 60;
    t.keepAliveReplyMs = 30;
    Rig rig({}, t);
    QVERIFY(rig.up());
    QTRY_VERIFY(rig.rec.keepAlive.size() >= 3);
    QVERIFY(!rig.rec.keepAlive.contains(false));
    QVERIFY(rig.link.isConnected());

    QVERIFY(rig.device.addFault(u"no-keepalive"_s));
    // The count is taken right after the fault is set, so only results from that point on are
    // compared with {false, false}.
    const auto good = rig.rec.keepAlive.size();
    QTRY_COMPARE(rig.rec.disconnects, 1);
    QCOMPARE(rig.rec.keepAlive.mid(good), QList<bool>({false, false}));
    QVERIFY(!rig.link.isConnected());
}

// With a 150 ms reply timeout, a request that gets no reply ends as NoReply. Both pending flags
// are cleared, not only the one that was running, and a push works again right after the faults
// are cleared.
void TestLinkE2e::replyTimeoutEndsRequest() {
    Timings t = testTimings();
    t.replyTimeoutMs = 150;
    Rig rig({}, t);
    QVERIFY(rig.up());
    QVERIFY(rig.device.addFault(u"no-reply:107"_s));
    rig.link.pending().pendingSetupLoad = true;
    rig.link.pending().pendingNtpRead = true;
    QCOMPARE(rig.run(), LinkOutcome::NoReply);
    QVERIFY(rig.rec.has(u"info N11"_s));
    QVERIFY(!rig.link.pending().pendingSetupLoad);
    QVERIFY(!rig.link.pending().pendingNtpRead);
    // The link is usable again at once.
    rig.device.clearFaults();
    QVERIFY(rig.push(changedSetup()));
}

void TestLinkE2e::failures_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("report");
    // clang-format off
    QTest::newRow("refused upload block") << u"refuse:83"_s     << int(LinkOutcome::Refused)      << u"warning M5"_s;
    QTest::newRow("wrong echo")           << u"wrong-echo:83"_s << int(LinkOutcome::Refused)      << u"warning M5"_s;
    QTest::newRow("programming error")    << u"result:E"_s      << int(LinkOutcome::ResultFailed) << u"status M21"_s;
    // clang-format on
}

// Under each fault, an upload must end with the given outcome and report, leave no pending flag
// set, and keep the connection open. The stored image is checked only for Refused; after a
// programming error it is not compared.
void TestLinkE2e::failures() {
    QFETCH(QString, fault);
    QFETCH(int, outcome);
    QFETCH(QString, report);
    Rig rig;
    QVERIFY(rig.up());
    QVERIFY(rig.device.addFault(fault));
    const QByteArray before = rig.device.setupImage();
    rig.link.prepareSetupUpload(bytesOf(imageOf(changedSetup())));
    rig.link.pending().pendingSetupSend = true;
    QCOMPARE(int(*rig.run()), outcome);
    QVERIFY(rig.rec.has(report));
    QCOMPARE(setFlagNames(rig.link.pending()), QStringList());
    if (outcome == int(LinkOutcome::Refused)) QCOMPARE(rig.device.setupImage(), before);
    QVERIFY(rig.link.isConnected());
}

// The counter read is started without waiting for it to finish. The device drops the connection,
// so the recorder sees one disconnect and at least one close, and the only finished request is the
// earlier login.
void TestLinkE2e::droppedConnection() {
    Rig rig;
    QVERIFY(rig.up());
    QVERIFY(rig.device.addFault(u"drop-after:3"_s));
    rig.link.pending().pendingCounterRead = true;
    rig.link.startPendingRequest();
    QTRY_COMPARE(rig.rec.disconnects, 1);
    QVERIFY(rig.rec.finished.size() == 1);  // only the login ended; the download did not finish
    QVERIFY(rig.rec.closes >= 1);
    QVERIFY(!rig.link.isConnected());
}

// Row "12345" shows a password the device refuses for login; compare the password-change rows,
// where "master" is accepted as the old password.
void TestLinkE2e::login_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("outcome");
    QTest::newRow("accepted") << QByteArray("1234") << int(LinkOutcome::Done);
    QTest::newRow("master password is no login")
        << QByteArray("12345") << int(LinkOutcome::Refused);
}

// Only connects, then logs in with the row's password. loginAccepted fires once only on Done, and
// warning M22 appears only on refusal. The connection stays open either way, and the login flag is
// cleared.
void TestLinkE2e::login() {
    QFETCH(QByteArray, password);
    QFETCH(int, outcome);
    Rig rig;
    QVERIFY(rig.start());
    QSignalSpy accepted(&rig.link, &DeviceLink::loginAccepted);
    QVERIFY(rig.link.login(password));
    QTRY_COMPARE(rig.rec.finished.size(), 1);
    QCOMPARE(int(rig.rec.finished.first().second), outcome);
    QCOMPARE(accepted.size(), outcome == int(LinkOutcome::Done) ? 1 : 0);
    QCOMPARE(rig.rec.has(u"warning M22"_s), outcome != int(LinkOutcome::Done));
    QVERIFY(rig.link.isConnected());
    QVERIFY(!rig.link.pending().pendingLogin);
}

// The fault is set before the device starts, so the login waits with no answer. cancelLogin clears
// the flag and closes the connection without recording any finished request.
void TestLinkE2e::loginCancelled() {
    Rig rig;
    QVERIFY(rig.device.addFault(u"no-reply:119"_s));
    QVERIFY(rig.start());
    QVERIFY(rig.link.login("1234"));
    rig.link.cancelLogin();
    QVERIFY(!rig.link.pending().pendingLogin);
    QVERIFY(!rig.link.isConnected());
    QCOMPARE(rig.rec.finished.size(), 0);
}

// One link and one spy last across all steps, so n counts the acceptances so far and each step
// waits for one more. Each device is destroyed at the end of its iteration, after the link has
// closed.
void TestLinkE2e::dvrButtonFlag() {
    // One link meets three devices in turn, as the operator reconnects.
    struct Step {
        kvtsim::Options::Video video;
        bool sd;
        bool dvr;
        QString suffix;
    };
    using V = kvtsim::Options::Video;
    // clang-format off
    const Step steps[] = {
        {V::Mjpeg, true,  true,  u" - MJPEG"_s},  // byte 5 = 17, byte 4 = 128
        {V::Mpeg4, false, true,  u" - MPEG4"_s},  // byte 5 = 34: left as it was
        {V::Mjpeg, false, false, u" - MJPEG"_s},
        {V::H264,  true,  false, u" - H264"_s},
    };
    // clang-format on
    SetupData setup;
    DeviceLink link(quorva::setupImageReader(setup), testTimings());
    QSignalSpy accepted(&link, &DeviceLink::loginAccepted);
    int n = 0;
    for (const Step& s : steps) {
        kvtsim::Options o;
        o.port = 0;
        o.udpPort = 0;
        o.video = s.video;
        o.sd = s.sd;
        kvtsim::Device device(o);
        QVERIFY(device.start());
        link.connectToDevice(u"127.0.0.1"_s, device.tcpPort());
        QTRY_VERIFY(link.isConnected());
        link.login("1234");
        ++n;
        QTRY_COMPARE(accepted.size(), n);
        // The first argument of the latest loginAccepted emission carries the LoginReply; its
        // video field must map to the step's suffix.
        QCOMPARE(videoSuffix(accepted.last().first().value<LoginReply>().video), s.suffix);
        QCOMPARE(link.dvrAvailable(), s.dvr);
        link.closeConnection();
    }
}

// The new password is always "neu9"; the third column is the password the device must hold
// afterwards.
void TestLinkE2e::passwordChange_data() {
    QTest::addColumn<QByteArray>("oldPassword");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QByteArray>("after");
    // clang-format off
    QTest::newRow("accepted")            << QByteArray("1234")   << int(LinkOutcome::Done)         << QByteArray("neu9");
    QTest::newRow("master password")     << QByteArray("master") << int(LinkOutcome::Done)         << QByteArray("neu9");
    QTest::newRow("wrong old password")  << QByteArray("4321")   << int(LinkOutcome::ResultFailed) << QByteArray("1234");
    // clang-format on
}

// The change is queued and run like any other request; status M15 must be reported whether the
// change succeeds or fails.
void TestLinkE2e::passwordChange() {
    QFETCH(QByteArray, oldPassword);
    QFETCH(int, outcome);
    QFETCH(QByteArray, after);
    Rig rig;
    QVERIFY(rig.up());
    QVERIFY(rig.link.preparePasswordChange(oldPassword, "neu9"));
    QCOMPARE(int(*rig.run()), outcome);
    QCOMPARE(rig.device.password(), after);
    QVERIFY(rig.rec.has(u"status M15"_s));
}

// The longer 30 s wait covers the block-by-block download. Only as many bytes of the link's upload
// area as the device's counter data holds are compared.
void TestLinkE2e::counterDownload() {
    Rig rig;
    QVERIFY(rig.up());
    QSignalSpy done(&rig.link, &DeviceLink::counterDataReceived);
    rig.link.pending().pendingCounterRead = true;
    QCOMPARE(rig.run(30000), LinkOutcome::Done);
    QCOMPARE(rig.link.blockCount(), 373);
    const QByteArray expected = rig.device.counterData();
    QCOMPARE(
        QByteArray(reinterpret_cast<const char*>(rig.link.uploadArea().data()), expected.size()),
        expected);
}

// Exit code 2 marks argument errors and 1 marks device failures in these rows. out is a prefix, so
// an empty out accepts any output.
void TestLinkE2e::cli_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");  // start of stdout (success) or stderr (failure)
    // clang-format off
    QTest::newRow("ping")             << QStringList{u"device"_s, u"ping"_s}                 << QString() << 0 << u"video stream: MJPEG\nSD card: yes\n"_s;
    QTest::newRow("clock")            << QStringList{u"device"_s, u"clock"_s}                << QString() << 0 << u"device clock set from "_s;
    QTest::newRow("reset")            << QStringList{u"device"_s, u"reset"_s}                << QString() << 0 << QString();
    QTest::newRow("wrong password")   << QStringList{u"device"_s, u"ping"_s, u"--password"_s, u"0000"_s} << QString() << 1 << u"quorva-cli: login refused by the device\n"_s;
    QTest::newRow("password change")  << QStringList{u"password"_s, u"change"_s, u"1234"_s, u"abcd"_s} << QString() << 0 << QString();
    QTest::newRow("password refused") << QStringList{u"password"_s, u"change"_s, u"1234"_s, u"abcd"_s, u"--password"_s, u"1234"_s} << u"result:1"_s << 1
                                      << u"quorva-cli: password change: the device reported a programming result other than \"0\"\n"_s;
    QTest::newRow("upload refused")   << QStringList{u"setup"_s, u"push"_s, u"@defaults"_s}  << u"refuse:83"_s << 1 << u"quorva-cli: setup upload: refused by the device"_s;
    QTest::newRow("no host")          << QStringList{u"--host"_s}                            << QString() << 2 << u"quorva-cli: --host: 1 required H missing\n"_s;
    QTest::newRow("bad port")         << QStringList{u"device"_s, u"ping"_s, u"--port"_s, u"70000"_s} << QString() << 2 << u"quorva-cli: --port: a port must be a whole number from 1 to 65535, not '70000'\n"_s;
    QTest::newRow("unknown verb")     << QStringList{u"device"_s, u"explode"_s}              << QString() << 2 << u"quorva-cli: unknown command or argument: explode\n"_s;
    // clang-format on
}

namespace {

using test::CliRun;

// Runs the quorva-cli binary found at the build-configured path, against the given port on
// loopback.
CliRun runCli(const QStringList& args, quint16 port) {
    return test::runCli(QStringLiteral(QUORVA_CLI_PATH), args, port);
}

}  // namespace

// Only the device is started; the CLI makes its own connection. A defaults setup file with an
// 800x600 picture is written to a temporary directory, and "@defaults" in the arguments is
// replaced by its path. On success, stderr must be empty.
void TestLinkE2e::cli() {
    QFETCH(QStringList, args);
    QFETCH(QString, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    Rig rig;
    QVERIFY(rig.device.start());
    if (!fault.isEmpty()) QVERIFY(rig.device.addFault(fault));
    QTemporaryDir dir;
    const QString defaults = dir.filePath(u"defaults.qrs"_s);
    {
        SetupData d;
        loadDefaults(d);
        QVERIFY(writeSetupFile(defaults, d, QImage(800, 600, QImage::Format_RGB32),
                               QDateTime::currentDateTime())
                    .ok());
    }
    args.replaceInStrings(u"@defaults"_s, defaults);
    const QByteArray passwordBefore = rig.device.password();
    const CliRun r = runCli(args, rig.device.tcpPort());
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2((exitCode == 0 ? r.out : r.err).startsWith(out), qPrintable(r.out + r.err));
    if (exitCode == 0) QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // These checks are keyed on the row names, so renaming either row silently skips its password
    // check.
    if (QTest::currentDataTag() == QByteArray("password change"))
        QCOMPARE(rig.device.password(), QByteArray("abcd"));
    if (QTest::currentDataTag() == QByteArray("password refused"))
        QCOMPARE(rig.device.password(), passwordBefore);
}

// Pushes a setup file through the CLI. A pull that loses the connection must exit 1 and leave no
// file. A pull given --base must then return the pushed setup with the picture from the base file.
void TestLinkE2e::cliPushThenPull() {
    Rig rig;
    QVERIFY(rig.device.start());
    QTemporaryDir dir;
    const QString in = dir.filePath(u"in.qrs"_s);
    const QString pulled = dir.filePath(u"pulled.qrs"_s);
    const SetupData sent = changedSetup();
    QVERIFY(writeSetupFile(in, sent, QImage(800, 600, QImage::Format_RGB32),
                           QDateTime::currentDateTime())
                .ok());
    CliRun r = runCli({u"setup"_s, u"push"_s, in}, rig.device.tcpPort());
    QCOMPARE(r.exitCode, 0);
    // Only the size is compared here; the content is checked once it has been pulled back.
    QCOMPARE(rig.device.setupImage().size(), imageOf(sent).size());

    // A pull that fails writes nothing.
    QVERIFY(rig.device.addFault(u"drop-after:2"_s));
    r = runCli({u"setup"_s, u"pull"_s, pulled}, rig.device.tcpPort());
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, u"quorva-cli: connection lost\n"_s);
    QVERIFY(!QFile::exists(pulled));

    rig.device.clearFaults();
    // Faults are cleared so that this pull runs without the dropped connection.
    r = runCli({u"setup"_s, u"pull"_s, pulled, u"--base"_s, in}, rig.device.tcpPort());
    QCOMPARE(r.exitCode, 0);
    SetupData back;
    QImage picture;
    QVERIFY(readSetupFile(pulled, back, picture).ok());
    QCOMPARE(imageOf(back), imageOf(sent));
    QCOMPARE(picture.size(), QSize(800, 600));  // BASE's picture
}

// Builds main() over a QCoreApplication, which gives the tests an event loop without a GUI.
QTEST_GUILESS_MAIN(TestLinkE2e)
#include "tst_link_e2e.moc"
