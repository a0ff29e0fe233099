// quorva-cli setup diff: exit codes and lines for files and for a device.

#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "setup/SetupData.h"
#include "setup/SetupFile.h"
#include "sim/KvtDevice.h"
#include "support/CliRun.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

using test::CliRun;

// Runs the CLI with no device options; the device rows put --host and --port in the words
// themselves.
CliRun runCli(const QStringList& args) {
    return test::runProgram(QStringLiteral(QUORVA_CLI), args);
}

// Stamps each file with the current time. a.qrs and b.qrs get different stamps, yet the differ row
// expects only the sensitivity line, so the diff must not report the stamp.
bool writeSetup(const QString& path, const SetupData& d, const QImage& picture) {
    return writeSetupFile(path, d, picture, QDateTime::currentDateTime()).ok();
}

// Fills every pixel with one grey level. The default 800×600 at level 128 is the picture in a and
// b, while p uses level 60, so p differs from a in its picture alone.
QImage grey(int w = 800, int h = 600, int level = 128) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(level, level, level));
    return img;
}

}  // namespace

class TestCliDiff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void files_data();
    void files();
    void againstDevice_data();
    void againstDevice();
};

// Each row gives the words after "setup diff", the exit code, the exact stdout and a prefix that
// stderr must start with; an empty prefix means stderr must be empty. Exit 0 means equal, 1 means
// different, and 2 means any error.
void TestCliDiff::files_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errStart");
    // @a: defaults, @b: defaults with alarm area 3 of setup 2 at sensitivity 8,
    // @p: defaults with another picture, @x: not a setup file.
    // clang-format off
    QTest::newRow("equal") << QStringList{u"@a"_s, u"@a"_s} << 0 << QString() << QString();
    QTest::newRow("differ") << QStringList{u"@a"_s, u"@b"_s} << 1
        << u"setup 2 / alarm area 3 / sensitivity: 6 -> 8\n"_s << QString();
    QTest::newRow("picture noted") << QStringList{u"@a"_s, u"@p"_s} << 1
        << u"picture: changed\n"_s << QString();
    // "@missing" maps to missing.qrs, which files() never creates.
    QTest::newRow("missing file") << QStringList{u"@a"_s, u"@missing"_s} << 2 << QString()
        << u"quorva-cli: "_s;
    QTest::newRow("not a setup file") << QStringList{u"@x"_s, u"@a"_s} << 2 << QString()
        << u"quorva-cli: "_s;
    QTest::newRow("one file") << QStringList{u"@a"_s} << 2 << QString() << u"quorva-cli: "_s;
    QTest::newRow("unknown option") << QStringList{u"@a"_s, u"@b"_s, u"--fast"_s} << 2 << QString()
        << u"quorva-cli: "_s;
    QTest::newRow("two files and --device") << QStringList{u"@a"_s, u"@b"_s, u"--device"_s} << 2
        << QString() << u"quorva-cli: "_s;
    QTest::newRow("device without host") << QStringList{u"@a"_s, u"--device"_s} << 2 << QString()
        << u"quorva-cli: device commands need --host"_s;
    // clang-format on
}

void TestCliDiff::files() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, errStart);
    QTemporaryDir dir;
    SetupData d;
    loadDefaults(d);
    QVERIFY(writeSetup(dir.filePath(u"a.qrs"_s), d, grey()));
    // Written before the change below, so p holds the same values as a.
    QVERIFY(writeSetup(dir.filePath(u"p.qrs"_s), d, grey(800, 600, 60)));
    // This is the only value that b changes; files_data expects it printed as "setup 2 / alarm
    // area 3", going from the default 6 to 8.
    d.setups[1].banks[0].alarmArea[4].areaSensitivity = 8;
    QVERIFY(writeSetup(dir.filePath(u"b.qrs"_s), d, grey()));
    QFile junk(dir.filePath(u"x.qrs"_s));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a setup");
    junk.close();
    // Turns each "@name" into name.qrs in the temporary directory, so "@b" becomes <dir>/b.qrs;
    // "--fast" and "--device" pass through unchanged.
    for (QString& a : args)
        if (a.startsWith(u'@')) a = dir.filePath(a.mid(1) + u".qrs"_s);

    const CliRun r = runCli(QStringList{u"setup"_s, u"diff"_s} + args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    // An error must be exactly one line: the prefix, then a single newline.
    if (errStart.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.startsWith(errStart) && r.err.count(u'\n') == 1, qPrintable(r.err));
}

// "changed" makes the file differ from a fresh device by one match percentage; "fault" is handed
// to the device before the run.
void TestCliDiff::againstDevice_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::newRow("same as the device") << false << QString() << 0 << QString();
    QTest::newRow("file differs") << true << QString() << 1
                                  << u"setup 1 / alarm area 1 / match %: 40 -> 33\n"_s;
    QTest::newRow("connection drops") << true << u"drop-after:2"_s << 2 << QString();
}

void TestCliDiff::againstDevice() {
    QFETCH(bool, changed);
    QFETCH(QString, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    kvtsim::Options o;
    // The TCP port the device ends up on is read back through tcpPort() and passed as --port.
    o.port = 0;
    o.udpPort = 0;
    o.listen = QHostAddress::LocalHost;
    o.resultDelayMs = 20;
    o.sceneEvents = false;
    kvtsim::Device device(o);
    QVERIFY(device.start());
    if (!fault.isEmpty()) QVERIFY(device.addFault(fault));
    QTemporaryDir dir;
    SetupData d;
    loadDefaults(d);
    // The defaults hold 40 here, so the "file differs" row expects "40 -> 33".
    if (changed) d.setups[0].banks[0].alarmArea[2].matchPercent = 33;
    const QString file = dir.filePath(u"f.qrs"_s);
    QVERIFY(writeSetup(file, d, grey()));

    // A fresh device holds the defaults.
    const CliRun r =
        runCli({u"--host"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(device.tcpPort()),
                u"setup"_s, u"diff"_s, file, u"--device"_s});
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    // stderr carries text exactly when the run ends with exit 2; exits 0 and 1 print nothing
    // there.
    QCOMPARE(r.err.isEmpty(), exitCode != 2);
}

QTEST_GUILESS_MAIN(TestCliDiff)
#include "tst_cli_diff.moc"
