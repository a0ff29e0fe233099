// quorva-cli discover, firmware and device temperature against the stand-in
// device in this process (discovery on loopback only).

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "firmware/FirmwareFixture.h"
#include "network/DiscoverySupport.h"
#include "sim/DeviceCore.h"
#include "sim/KvtDevice.h"
#include "support/CliRun.h"

using namespace Qt::StringLiterals;

namespace {

using quorva::test::CliRun;
using quorva::test::firmwareImage;

// Runs the built quorva-cli binary, whose path comes from the QUORVA_CLI_PATH build definition,
// and returns its exit code and its stdout and stderr as text, which the tests compare literally.
CliRun runCli(const QStringList& args) {
    return quorva::test::runProgram(QStringLiteral(QUORVA_CLI_PATH), args);
}

// Starts one in-process device on loopback for a single test; each test builds its own, so no
// state carries over between tests.
struct Rig {
    // An empty stateDir is passed on as is; versionWithoutMagic passes a directory so it can plant
    // a stored firmware header first.
    explicit Rig(const QString& stateDir = {}) {
        kvtsim::Options o;
        o.listen = QHostAddress::LocalHost;
        // Both ports are 0, and the tests read the bound ones back through tcpPort() and
        // udpPort(), so nothing depends on fixed port numbers.
        o.port = 0;
        o.udpPort = 0;
        o.resultDelayMs = 10;
        o.sceneEvents = false;
        o.stateDir = stateDir;
        device = std::make_unique<kvtsim::Device>(o);
        started = device->start();
    }
    QStringList device_(const QStringList& args) const {
        return QStringList{u"--host"_s, u"127.0.0.1"_s, u"--port"_s,
                           QString::number(device->tcpPort())} +
               args;
    }
    // Aims the discovery datagram at loopback on the given UDP port instead of a real broadcast,
    // so only a device or peer in this process can answer.
    QStringList udp(quint16 port) const {
        return {u"--broadcast"_s, u"127.0.0.1"_s, u"--udp-port"_s, QString::number(port)};
    }
    std::unique_ptr<kvtsim::Device> device;
    bool started = false;
};

// Formats the MAC the way the program prints it: two uppercase hex digits per byte, joined by
// colons, so a byte 10 gives "0A".
QString mac(kvtsim::Device& d) {
    QStringList parts;
    for (auto b : d.core().mac()) parts << u"%1"_s.arg(int(b), 2, 16, QChar(u'0')).toUpper();
    return parts.join(u':');
}

}  // namespace

class TestCliDeviceTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void discover();
    void setIp_data();
    void setIp();
    void firmwareVersionAndPush();
    void pushRefused_data();
    void pushRefused();
    void versionWithoutMagic();
    void temperature();
};

void TestCliDeviceTools::discover() {
    Rig rig;
    QVERIFY(rig.started);
    CliRun r = runCli(QStringList{u"discover"_s} + rig.udp(rig.device->udpPort()) +
                      QStringList{u"--wait-ms"_s, u"800"_s});
    QCOMPARE(r.exitCode, 0);
    // One line per answering device: an index starting at 1, then its address, its TCP port and
    // its MAC.
    QCOMPARE(r.out, u"1 127.0.0.1 %1 %2\n"_s.arg(rig.device->tcpPort()).arg(mac(*rig.device)));
    QCOMPARE(r.err, QString());

    // This peer receives datagrams but never answers, so the program must give up after its 100 ms
    // wait.
    discovery_test::UdpPeer silent;
    r = runCli(QStringList{u"discover"_s} + rig.udp(silent.port()) +
               QStringList{u"--wait-ms"_s, u"100"_s});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, u"quorva-cli: no device answered\n"_s);
    // Proves that exactly one discovery request went out, so the failure comes from the missing
    // answer and not from nothing being sent.
    QTRY_COMPARE(silent.received, QList<QByteArray>{"Call_KVT"});

    // An address that does not parse ends with exit code 2, unlike the 1 of a search that found
    // nothing.
    r = runCli({u"discover"_s, u"--broadcast"_s, u"nowhere"_s});
    QCOMPARE(r.exitCode, 2);
}

// Rows give the device number and address passed to "discover set-ip", the exit code, the address
// the device reports afterwards, and whether a Set_IP request reached the device.
void TestCliDeviceTools::setIp_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("sent");
    // clang-format off
    QTest::newRow("accepted")      << u"1"_s << u"127.0.0.5"_s     << 0 << u"127.0.0.5"_s << true;
    QTest::newRow("other device")  << u"2"_s << u"127.0.0.5"_s     << 1 << u"127.0.0.1"_s << true;
    // Malformed addresses (an octet over 255, three parts, trailing letters) and a non-numeric
    // device number are refused before anything is sent.
    QTest::newRow("300")           << u"1"_s << u"192.168.1.300"_s << 1 << u"127.0.0.1"_s << false;
    QTest::newRow("three numbers") << u"1"_s << u"192.168.1"_s     << 1 << u"127.0.0.1"_s << false;
    QTest::newRow("5x")            << u"1"_s << u"192.168.1.5x"_s  << 1 << u"127.0.0.1"_s << false;
    QTest::newRow("bad number")    << u"x"_s << u"127.0.0.5"_s     << 1 << u"127.0.0.1"_s << false;
    // clang-format on
}

void TestCliDeviceTools::setIp() {
    QFETCH(QString, number);
    QFETCH(QString, ip);
    QFETCH(int, exitCode);
    QFETCH(QString, reported);
    QFETCH(bool, sent);
    Rig rig;
    QVERIFY(rig.started);
    QStringList served;
    QObject::connect(rig.device.get(), &kvtsim::Device::requestServed, rig.device.get(),
                     [&](const QString& line) { served << line; });
    const CliRun r = runCli(QStringList{u"discover"_s, u"set-ip"_s, number, ip} +
                            rig.udp(rig.device->udpPort()));
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, QString());
    // stderr is empty exactly when the run succeeds; each refusal writes to it.
    QCOMPARE(r.err.isEmpty(), exitCode == 0);
    // Checks the device's own record of its address, because the program's stdout is empty in
    // every row.
    QCOMPARE(QHostAddress(rig.device->core().reportedIpv4()).toString(), reported);
    if (sent) QTRY_VERIFY(served.join(u'\n').contains(u"Set_IP"_s));
    // A datagram the program sent before it ended waits in the device's
    // socket on loopback; one pass of the event loop takes it in.
    QCoreApplication::processEvents();
    // This check runs after the event-loop pass, so a sent Set_IP is counted, and for rows with
    // sent false its absence means something.
    QCOMPARE(served.join(u'\n').contains(u"Set_IP"_s), sent);
}

void TestCliDeviceTools::firmwareVersionAndPush() {
    Rig rig;
    QVERIFY(rig.started);
    CliRun r = runCli(rig.device_({u"firmware"_s, u"version"_s}));
    QCOMPARE(r.exitCode, 0);
    // The device's default firmware, printed as one key=value line per field.
    QCOMPARE(r.out, u"release=3.1.7\ncreated=13.07.2016\nprogrammed=05.08.16 14:03:09\n"_s);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"kvt.bin"_s);
    const QByteArray original = firmwareImage(3000);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    // --yes supplies the confirmation that the program would otherwise ask for.
    r = runCli(rig.device_({u"firmware"_s, u"push"_s, path, u"--yes"_s}));
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, u"file=kvt.bin\nrelease=4.2.0\ncreated=30.11.2026\n"_s);
    const QByteArray programmed = rig.device->firmwareImage();
    QCOMPARE(programmed.size(), original.size());
    // Bytes 0 to 38 and from 46 on arrive unchanged. Byte 39 becomes the programmed flag 1, and
    // bytes 40 to 45 carry the program's real programming time, which is not compared.
    QCOMPARE(programmed.left(39), original.left(39));
    QCOMPARE(int(programmed.at(39)), 1);
    QCOMPARE(programmed.mid(46), original.mid(46));
    QFile disk(path);
    QVERIFY(disk.open(QIODevice::ReadOnly));
    // The stamp goes only into the bytes sent; the file on disk keeps its original content.
    QCOMPARE(disk.readAll(), original);

    r = runCli(rig.device_({u"firmware"_s, u"version"_s}));
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n');
    QCOMPARE(lines.mid(0, 2), (QStringList{u"release=4.2.0"_s, u"created=30.11.2026"_s}));
    // The programmed line now holds the real time of the push, so only its form dd.dd.dd hh:mm:ss
    // is checked.
    QVERIFY2(QRegularExpression(u"^programmed=\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d$"_s)
                 .match(lines.value(2))
                 .hasMatch(),
             qPrintable(r.out));
}

// Each row writes bytes to a file and expects push to give up with the given exit code.
void TestCliDeviceTools::pushRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("exitCode");
    // clang-format off
    QTest::newRow("no terminal, no --yes") << firmwareImage(3000)   << false << 2;
    QTest::newRow("no magic")              << QByteArray(3000, 'x') << true  << 1;
    // 63 and 500001 bytes lie one step outside each end of the accepted size range.
    QTest::newRow("63 bytes")              << firmwareImage(63)     << true  << 1;
    QTest::newRow("500001 bytes")          << firmwareImage(500001) << true  << 1;
    // clang-format on
}

void TestCliDeviceTools::pushRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, yes);
    QFETCH(int, exitCode);
    Rig rig;
    QVERIFY(rig.started);
    QStringList served;
    QObject::connect(rig.device.get(), &kvtsim::Device::requestServed, rig.device.get(),
                     [&](const QString& line) { served << line; });
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kvt.bin"_s);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList args{u"firmware"_s, u"push"_s, path};
    if (yes) args << u"--yes"_s;
    const CliRun r = runCli(rig.device_(args));
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, QString());
    // Each refusal is reported in exactly one stderr line.
    QCOMPARE(r.err.count(u'\n'), 1);
    // No request reaches the device, so every check happens before the program sends anything.
    QCOMPARE(served, QStringList{});
}

// Plants a 64-byte header of 'x' bytes in the device's state directory, so the device answers the
// version request with bytes that lack the "KVT" magic.
void TestCliDeviceTools::versionWithoutMagic() {
    QTemporaryDir state;
    {
        QFile f(QDir(state.path()).filePath(u"firmware-header.bin"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64, 'x'));
    }
    Rig rig(state.path());
    QVERIFY(rig.started);
    const CliRun r = runCli(rig.device_({u"firmware"_s, u"version"_s}));
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, u"quorva-cli: the device's answer is no firmware header (no \"KVT\")\n"_s);
}

void TestCliDeviceTools::temperature() {
    Rig rig;
    QVERIFY(rig.started);
    // The device's temperature moves once a minute; the answer is one of the two.
    const int before = rig.device->core().temperature();
    const CliRun r = runCli(rig.device_({u"device"_s, u"temperature"_s}));
    // The temperature is read before and after the run, so a change during the run still matches
    // one of the two values.
    const int after = rig.device->core().temperature();
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out == u"temperature: %1 °C\n"_s.arg(before) ||
                 r.out == u"temperature: %1 °C\n"_s.arg(after),
             qPrintable(r.out));
}

QTEST_GUILESS_MAIN(TestCliDeviceTools)
#include "tst_cli_devicetools.moc"
