// quorva-cli live across a device restart: with --reconnect the pictures go
// on after the device is back and the run still ends with N pictures; a
// device that does not come back within --reconnect-timeout ends it with one
// error line; without --reconnect a dropped connection ends it as it always did.

#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "sim/KvtDevice.h"

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<kvtsim::Device> startDevice(quint16 port) {
    kvtsim::Options o;
    o.listen = QHostAddress::LocalHost;
    o.port = port;
    o.udpPort = 0;
    o.fps = 50;
    o.sceneEvents = false;
    auto d = std::make_unique<kvtsim::Device>(o);
    QString error;
    if (!d->start(&error)) qFatal("kvtsim did not start: %s", qPrintable(error));
    return d;
}

QStringList lines(const QByteArray& text) {
    QStringList out = QString::fromUtf8(text).split(u'\n');
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

}  // namespace

class TestCliLiveReconnect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deviceRestartsDuringLive_data();
    void deviceRestartsDuringLive();
};

void TestCliLiveReconnect::deviceRestartsDuringLive_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("deviceComesBack");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutStart");  // empty: nothing on stdout
    QTest::addColumn<QString>("stderrStart");  // empty: nothing on stderr, else one line

    QTest::newRow("back in time") << QStringList{u"--reconnect"_s} << true << 0
                                  << u"live: 40 frames, "_s << QString();
    QTest::newRow("not back within the time-out")
        << QStringList{u"--reconnect"_s, u"--reconnect-timeout"_s, u"1"_s} << false << 1
        << QString()
        << u"quorva-cli: live: connection lost and the device not back within 1 s"_s;
    // The device closing the socket, or the system resetting it.
    QTest::newRow("without --reconnect") << QStringList{} << true << 1 << QString()
                                         << u"quorva-cli: connection "_s;
}

void TestCliLiveReconnect::deviceRestartsDuringLive() {
    QFETCH(QStringList, options);
    QFETCH(bool, deviceComesBack);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutStart);
    QFETCH(QString, stderrStart);

    auto device = startDevice(0);
    const quint16 port = device->tcpPort();
    int served = 0;
    auto countPictures = [&served](kvtsim::Device& d) {
        QObject::connect(&d, &kvtsim::Device::requestServed, &d, [&served](const QString& line) {
            if (line.contains(u"Pic1"_s)) ++served;
        });
    };
    countPictures(*device);

    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QUORVA_PASSWORD"_s, u"1234"_s);
    cli.setProcessEnvironment(env);
    QSignalSpy finished(&cli, &QProcess::finished);
    cli.start(QStringLiteral(QUORVA_CLI),
              QStringList{u"--host"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(port),
                          u"live"_s, u"--frames"_s, u"40"_s} +
                  options);
    cli.closeWriteChannel();

    // Some pictures before the restart, and far from all of them.
    QTRY_VERIFY_WITH_TIMEOUT(served >= 5, 10000);
    QVERIFY(finished.isEmpty());
    device.reset();
    const int before = served;
    if (deviceComesBack) {
        device = startDevice(port);
        countPictures(*device);
    }

    QVERIFY(finished.wait(30000) || !finished.isEmpty());
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    const QStringList out = lines(cli.readAllStandardOutput());
    const QStringList err = lines(cli.readAllStandardError());
    QCOMPARE(cli.exitCode(), exitCode);
    if (stdoutStart.isEmpty()) {
        QCOMPARE(out, QStringList());
    } else {
        QCOMPARE(out.size(), 1);
        QVERIFY2(out.first().startsWith(stdoutStart), qPrintable(out.first()));
        // The pictures after the restart came from the device started again.
        QVERIFY(served > before);
    }
    if (stderrStart.isEmpty()) {
        QCOMPARE(err, QStringList());
    } else {
        QCOMPARE(err.size(), 1);
        QVERIFY2(err.first().startsWith(stderrStart), qPrintable(err.first()));
    }
}

QTEST_GUILESS_MAIN(TestCliLiveReconnect)
#include "tst_cli_live_reconnect.moc"
