// The live view, the toolbox and quorva-cli live against the stand-in device
// on loopback.

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "VidSupport.h"
#include "sim/DeviceCore.h"
#include "sim/KvtDevice.h"
#include "support/CliRun.h"
#include "ui/live/LiveWindow.h"
#include "ui/live/ToolboxWindow.h"

using namespace Qt::StringLiterals;
using quorva::DeviceLink;
using quorva::LiveWindow;
using quorva::ToolboxWindow;
using quorva::live::LiveFeed;

namespace {

// Compares the panel's Window colour with pure red. Alpha is masked off, so only the RGB bits
// count.
bool isRed(const QLabel* panel) {
    return (panel->palette().color(QPalette::Window).rgb() & 0xFFFFFF) == 0xFF0000;
}

}  // namespace

// Each test runs against a kvtsim::Device listening on loopback. init() builds a new device and
// rig, and cleanup() destroys them.
class TestVidE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void panelsFollowObjectsCrossingAlarmArea();
    void toolboxEventReachesDeviceAndLiveView();
    void cliLive_data();
    void cliLive();

private:
    bool login();
    std::unique_ptr<kvtsim::Device> m_device;
    std::unique_ptr<vidtest::Rig> m_rig;
};

void TestVidE2e::init() {
    kvtsim::Options o;
    o.listen = QHostAddress::LocalHost;
    // Port 0 lets the system choose free TCP and UDP ports; tcpPort() reports the one in use.
    o.port = 0;
    o.udpPort = 0;
    o.fps = 50;
    m_device = std::make_unique<kvtsim::Device>(o);
    QString error;
    QVERIFY2(m_device->start(&error), qPrintable(error));
    m_rig = std::make_unique<vidtest::Rig>();
    // Default live timings replace the rig's short ones, because here pictures come from the
    // device at its own pace.
    m_rig->timings = {};
}

void TestVidE2e::cleanup() {
    // A prompt the script did not expect fails the test, and its text is printed.
    QVERIFY2(m_rig->prompts.unexpected.isEmpty(),
             qPrintable(m_rig->prompts.unexpected.join(u'\n')));
    // The rig, which holds the link, is destroyed before the device it is connected to.
    m_rig.reset();
    m_device.reset();
}

bool TestVidE2e::login() {
    QSignalSpy connected(&m_rig->link, &DeviceLink::connected);
    QSignalSpy accepted(&m_rig->link, &DeviceLink::loginAccepted);
    m_rig->link.connectToDevice(u"127.0.0.1"_s, m_device->tcpPort());
    // The spy exists before connectToDevice, so a connect signal that comes early is still
    // counted.
    if (!connected.wait(5000)) return false;
    m_rig->link.login("1234");
    // The accept signal may already have fired inside login(), so the count is checked before
    // waiting.
    return accepted.count() > 0 || accepted.wait(5000);
}

void TestVidE2e::panelsFollowObjectsCrossingAlarmArea() {
    // Alarm area 2 of setup 1 over the left half of the plane, in the
    // device's setup image: people and cars walk in and out of it.
    QByteArray image = m_device->setupImage();
    const int at = 1024 + 774;
    image[at + 1] = 1;
    image[at + 3] = 4;
    const int points[] = {0, 0, 400, 0, 400, 599, 0, 599};
    // Each coordinate is written as a big-endian 16-bit value, high byte first: 400 gives 0x01,
    // 0x90 and 599 gives 0x02, 0x57.
    for (int i = 0; i < 8; ++i) {
        image[at + 4 + 2 * i] = static_cast<char>(points[i] >> 8);
        image[at + 5 + 2 * i] = static_cast<char>(points[i] & 0xFF);
    }
    QString error;
    // The device takes the changed image before login, so every live picture is analysed with this
    // area.
    QVERIFY2(m_device->core().acceptSetupImage(image, &error), qPrintable(error));

    QVERIFY(login());
    LiveWindow w(m_rig->link, m_rig->messages, m_rig->prompts, m_rig->timings);
    auto* area2 = w.findChild<QLabel*>(u"EventPanel2"_s);
    bool sawOn = false, sawOff = false, followsDevice = true;
    connect(&w.feed(), &LiveFeed::pictureShown, this, [&] {
        (isRed(area2) ? sawOn : sawOff) = true;
        followsDevice &= isRed(area2) == ((w.feed().picture().status().eventBits & 2) != 0);
    });
    w.show();
    // The test waits up to 60 s for objects to enter and also leave the area.
    QTRY_VERIFY_WITH_TIMEOUT(sawOn && sawOff, 60000);
    QVERIFY(followsDevice);
    QCOMPARE(w.findChild<QLabel*>(u"SetupPanel"_s)->text(), u"1"_s);
    QVERIFY(w.feed().picture().analysis().present());
    QCOMPARE(w.feed().picture().image().size(), QSize(720, 576));
    w.close();
    // Closing the live window leaves no live request pending on the shared link.
    QVERIFY(!m_rig->link.pending().pendingLiveImage);
}

void TestVidE2e::toolboxEventReachesDeviceAndLiveView() {
    QVERIFY(login());
    LiveWindow vid(m_rig->link, m_rig->messages, m_rig->prompts, m_rig->timings);
    vid.show();
    QSignalSpy shown(&vid.feed(), &LiveFeed::pictureShown);
    QVERIFY(shown.wait(5000));
    auto* panel4 = vid.findChild<QLabel*>(u"EventPanel4"_s);
    QVERIFY(!isRed(panel4));  // the default setup has no alarm area 4

    // The toolbox shares the connection while live runs.
    ToolboxWindow box(m_rig->link);
    box.show();
    auto* button = box.findChild<QPushButton*>(u"Button4"_s);
    QTest::mousePress(button, Qt::LeftButton);
    // Button 4 shows up on the device as manual event value 8, which is bit 3.
    QTRY_COMPARE(m_device->manualEvents(), 8);
    // The live panel turns red only once pictures carrying the new event arrive, so it is polled.
    QTRY_VERIFY(isRed(panel4));
    QTest::mouseRelease(button, Qt::LeftButton);
    QTRY_COMPARE(m_device->manualEvents(), 0);
    QTRY_VERIFY(!isRed(panel4));
    // The toolbox frames did not stop the live cycle.
    QVERIFY(vid.feed().isRunning());
}

void TestVidE2e::cliLive_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutPattern");
    QTest::addColumn<QString>("stderrPattern");
    // Timing figures vary from run to run, so only their format is matched.
    const QString line =
        u"^live: 5 frames, \\d+\\.\\d+ frames/s, wait \\d+\\.\\d+ ms, decode \\d+\\.\\d+ ms, "
        u"parse \\d+\\.\\d+ ms per frame\\n$"_s;
    // clang-format off
    QTest::newRow("five pictures")     << QStringList{u"--password"_s, u"1234"_s, u"live"_s, u"--frames"_s, u"5"_s} << 0 << line << u"^$"_s;
    // An empty pattern matches any stderr, so a snapshot run may print there.
    QTest::newRow("with a snapshot")   << QStringList{u"--password"_s, u"1234"_s, u"live"_s, u"--frames"_s, u"5"_s, u"--snapshot"_s, u"SNAP"_s} << 0 << line << u""_s;
    // As the rows show, a refused login exits with 1 and argument errors exit with 2.
    QTest::newRow("wrong password")    << QStringList{u"--password"_s, u"9999"_s, u"live"_s, u"--frames"_s, u"5"_s} << 1 << u"^$"_s << u"login refused"_s;
    QTest::newRow("no --frames")       << QStringList{u"--password"_s, u"1234"_s, u"live"_s} << 2 << u"^$"_s << u"--frames is required"_s;
    QTest::newRow("--frames 0")        << QStringList{u"--password"_s, u"1234"_s, u"live"_s, u"--frames"_s, u"0"_s} << 2 << u"^$"_s << u"--frames: the number of frames must be a whole number from 1 to"_s;
    // Live frames are still counted and printed before writing the snapshot fails with 1.
    QTest::newRow("snapshot unwritable") << QStringList{u"--password"_s, u"1234"_s, u"live"_s, u"--frames"_s, u"2"_s, u"--snapshot"_s, u"/nonexistent-dir/x.png"_s} << 1 << u"^live: 2 frames"_s << u"x.png"_s;
    // clang-format on
}

void TestVidE2e::cliLive() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutPattern);
    QFETCH(QString, stderrPattern);
    QTemporaryDir dir;
    const QString snapshot = dir.filePath(u"snap.png"_s);
    // The SNAP placeholder becomes a path in the temporary directory, so the file is removed along
    // with it.
    args.replaceInStrings(u"SNAP"_s, snapshot);
    const auto [code, out, err] =
        quorva::test::runCli(QStringLiteral(QUORVA_CLI), args, m_device->tcpPort());
    QVERIFY2(code == exitCode, qPrintable(out + err));
    QVERIFY2(QRegularExpression(stdoutPattern).match(out).hasMatch(), qPrintable(out));
    QVERIFY2(QRegularExpression(stderrPattern).match(err).hasMatch(), qPrintable(err));
    // Only rows that asked for a snapshot have a file to check.
    if (args.contains(snapshot)) {
        // The picture's own size, with the device's texts and outlines on it.
        const QImage img(snapshot);
        QCOMPARE(img.size(), QSize(720, 576));
        int white = 0;
        // Sampling every second pixel in both directions is enough to find the drawn white texts
        // and outlines.
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                white += (img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        QVERIFY(white > 0);
    }
}

QTEST_MAIN(TestVidE2e)
#include "tst_vid_e2e.moc"
