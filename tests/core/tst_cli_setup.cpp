/*
 * Runs the quorva-cli setup commands on files built in a fresh temporary folder. The folder holds
 * a good setup file and one with a bad length, a setup image with one changed byte, one too short
 * to hold a header, and a file whose content must survive. Failing commands must exit 2 for usage
 * errors and 1 for file errors, and must leave their output as it was. The other slots check
 * defaults, encode and show in sequence, and decode with and without a base file. init runs before
 * each test function and each data row, so every run starts from the same files.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/ByteIO.h"
#include "setup/Bitmap.h"
#include "setup/SetupFile.h"
#include "setup/SetupImage.h"
#include "support/CliRun.h"

using namespace quorva;
using namespace Qt::StringLiterals;

namespace {

using test::CliRun;

CliRun cli(const QStringList& args, const QString& cwd) {
    // The run uses the temporary folder as its working folder and leaves QUORVA_PASSWORD unset, so
    // relative names in the arguments resolve inside the folder.
    return test::runProgram(QStringLiteral(QUORVA_CLI), args, {}, cwd);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty. Its content before and after a run can then be
    // compared even when the file does not exist.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // QVERIFY in this void helper returns only from the helper when the open fails. The test
    // records the failure and goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

class TestCliSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void failuresWriteNothing_data();
    void failuresWriteNothing();
    void defaultsEncodeShow();
    void decodeOntoBase();

private:
    // init replaces the folder for each run. The old QTemporaryDir is destroyed then, and it
    // removes its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void TestCliSetup::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    SetupData d;
    loadDefaults(d);
    // One fixed time is passed to every writer, so the files come out the same on each run.
    const QDateTime when(QDate(2020, 1, 1), QTime(0, 0));
    QVERIFY(writeSetupFile(path(u"good.qrs"_s), d, blankPicture(), when).ok());
    QByteArray bad = buildSetupFile(d, blankPicture(), when);
    // The two bytes at g are stored low byte first and set a length of 9000. The reader rejects it
    // as more than 8020, as the "bad file" rows expect.
    const int g = 4 + 39 + 4 + 2 * 26816;
    bad[g] = char(0x28);  // 9000 = 0x2328
    bad[g + 1] = char(0x23);
    writeAll(path(u"bad.qrs"_s), bad);
    QByteArray img = encodeSetupImage(d, when).bytes;
    // With this one byte changed, decode reports a problem with the global segment, as the "decode
    // no G" row expects.
    img[5252] = 'X';
    writeAll(path(u"noglobal.img"_s), img);
    // 100 bytes is shorter than the 1024-byte header named in the "decode tiny" row.
    writeAll(path(u"tiny.img"_s), QByteArray(100, 'K'));
    // The failure rows that name existing.out check that this content is still there afterwards.
    writeAll(path(u"existing.out"_s), QByteArray("keep me"));
}

void TestCliSetup::failuresWriteNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Empty when a row has no output file to watch.
    QTest::addColumn<QString>("output");  // a file that must not appear or change
    // clang-format off
    QTest::newRow("no words")        << QStringList{} << 2 << u"Usage: quorva-cli"_s << QString();
    QTest::newRow("unknown group")   << QStringList{u"frob"_s} << 2 << u"unknown command"_s << QString();
    QTest::newRow("unknown setup")   << QStringList{u"setup"_s, u"frob"_s} << 2 << u"unknown command"_s << QString();
    QTest::newRow("defaults no OUT") << QStringList{u"setup"_s, u"defaults"_s} << 2 << u"OUT.qrs is required"_s << QString();
    QTest::newRow("defaults two")    << QStringList{u"setup"_s, u"defaults"_s, u"a.qrs"_s, u"b.qrs"_s} << 2 << u"unknown command or argument: b.qrs"_s << u"a.qrs"_s;
    QTest::newRow("encode one word") << QStringList{u"setup"_s, u"encode"_s, u"good.qrs"_s} << 2 << u"OUT.img is required"_s << QString();
    QTest::newRow("base no value")   << QStringList{u"setup"_s, u"decode"_s, u"x.img"_s, u"o.qrs"_s, u"--base"_s} << 2 << u"--base: 1 required BASE.qrs missing"_s << u"o.qrs"_s;
    QTest::newRow("unknown option")  << QStringList{u"setup"_s, u"show"_s, u"good.qrs"_s, u"--all"_s} << 2 << u"unknown command or argument: --all"_s << QString();
    QTest::newRow("encode missing")  << QStringList{u"setup"_s, u"encode"_s, u"none.qrs"_s, u"o.img"_s} << 1 << u"setup file: cannot open"_s << u"o.img"_s;
    QTest::newRow("encode bad file") << QStringList{u"setup"_s, u"encode"_s, u"bad.qrs"_s, u"existing.out"_s} << 1 << u"setup file: global block length 9000 exceeds 8020"_s << u"existing.out"_s;
    QTest::newRow("show bad file")   << QStringList{u"setup"_s, u"show"_s, u"bad.qrs"_s} << 1 << u"global block length 9000 exceeds 8020"_s << QString();
    QTest::newRow("decode no G")     << QStringList{u"setup"_s, u"decode"_s, u"noglobal.img"_s, u"existing.out"_s} << 1 << u"setup image: the global segment"_s << u"existing.out"_s;
    QTest::newRow("decode tiny")     << QStringList{u"setup"_s, u"decode"_s, u"tiny.img"_s, u"o.qrs"_s} << 1 << u"shorter than its 1024-byte header"_s << u"o.qrs"_s;
    QTest::newRow("decode bad base") << QStringList{u"setup"_s, u"decode"_s, u"noglobal.img"_s, u"existing.out"_s, u"--base"_s, u"bad.qrs"_s} << 1 << u"9000"_s << u"existing.out"_s;
    QTest::newRow("write into no folder") << QStringList{u"setup"_s, u"defaults"_s, u"nofolder/d.qrs"_s} << 1 << u"cannot write"_s << u"nofolder/d.qrs"_s;
    // clang-format on
}

void TestCliSetup::failuresWriteNothing() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, output);
    // The content and existence are taken before the run, so a file created or changed by a
    // failing command is caught.
    const QByteArray before = output.isEmpty() ? QByteArray() : readAll(path(output));
    const bool existed = !output.isEmpty() && QFile::exists(path(output));
    const CliRun r = cli(args, m_dir->path());
    QCOMPARE(r.exitCode, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Only the exit-1 errors must be exactly one line. Usage errors may add help after their first
    // line.
    if (code == 1) QCOMPARE(r.err.count(u'\n'), 1);  // exactly one line
    if (!output.isEmpty()) {
        // For "defaults two", a.qrs did not exist before the run and must still not exist.
        QCOMPARE(QFile::exists(path(output)), existed);
        QCOMPARE(readAll(path(output)), before);
    }
}

void TestCliSetup::defaultsEncodeShow() {
    QCOMPARE(cli({u"setup"_s, u"defaults"_s, u"d.qrs"_s}, m_dir->path()).exitCode, 0);
    SetupData d;
    QImage pic;
    // defaults writes an 800 by 600 picture. In the first setup, alarm area 2 of bank 0 has four
    // points.
    QVERIFY(readSetupFile(path(u"d.qrs"_s), d, pic).ok());
    QCOMPARE(pic.size(), QSize(800, 600));
    QCOMPARE(d.setups[0].banks[0].alarmArea[2].pointCount, 4);

    QCOMPARE(cli({u"setup"_s, u"encode"_s, u"d.qrs"_s, u"d.img"_s}, m_dir->path()).exitCode, 0);
    const QByteArray img = readAll(path(u"d.img"_s));
    // The encoded image must be 9144 bytes. From offset 256 it holds seven 16-bit values, high
    // byte first, that must equal these in order.
    QCOMPARE(img.size(), 9144);
    ByteReader r(img);
    r.seek(256);
    for (int v : {8120, 2114, 2114, 3892, 1024, 3138, 5252}) QCOMPARE(int(r.be16()), v);

    const CliRun show = cli({u"setup"_s, u"show"_s, u"d.qrs"_s}, m_dir->path());
    QCOMPARE(show.exitCode, 0);
    QVERIFY(show.err.isEmpty());
    // Each expected line is matched as a piece of stdout, so the spacing inside it matters and the
    // lines around it do not.
    for (const QString& line :
         {u"Setup 1"_s, u"Setup 2"_s, u"M1  active    model 2 (perspective)  points 4"_s,
          u"1   active    mode 3 (object detection)  points 4"_s, u"reporting: TCP/IP"_s,
          u"receiver: 192.168.1.254 port 81"_s, u"sync mode: 1 (twilight switch"_s,
          u"tracking: off"_s, u"thermal: off"_s, u"counters: flags 0x00"_s})
        QVERIFY2(show.out.contains(line), qPrintable(line));
}

void TestCliSetup::decodeOntoBase() {
    // The base carries a picture and values the image does not carry.
    SetupData base;
    loadDefaults(base);
    base.setups[0].banks[2].mainArea[0].track = 2;
    base.setups[1].banks[0].alarmArea[4].minAreaPercent = 11;  // mode 3 in the image
    base.global.relayResetTime = 4;
    QImage pic(64, 48, QImage::Format_RGB32);
    pic.fill(qRgb(10, 200, 30));
    const QDateTime when(QDate(2020, 1, 1), QTime(0, 0));
    QVERIFY(writeSetupFile(path(u"base.qrs"_s), base, pic, when).ok());

    SetupData device;
    loadDefaults(device);
    // The device image carries alarm area 7 switched on and a relayResetTime of 11, which must win
    // over the base's 4.
    device.setups[1].banks[0].alarmArea[7].active = 1;
    device.global.relayResetTime = 11;
    writeAll(path(u"dev.img"_s), encodeSetupImage(device, when).bytes);

    QCOMPARE(cli({u"setup"_s, u"decode"_s, u"dev.img"_s, u"out.qrs"_s, u"--base"_s, u"base.qrs"_s},
                 m_dir->path())
                 .exitCode,
             0);
    SetupData out;
    QImage outPic;
    QVERIFY(readSetupFile(path(u"out.qrs"_s), out, outPic).ok());
    // Merged onto the base, the picture and the values the image does not carry come from
    // base.qrs, while the values the image does carry come from dev.img.
    QCOMPARE(outPic, pic);
    QCOMPARE(out.setups[1].banks[0].alarmArea[7].active, 1);
    QCOMPARE(out.global.relayResetTime, 11);
    QCOMPARE(out.setups[0].banks[2].mainArea[0].track, 2);
    QCOMPARE(out.setups[1].banks[0].alarmArea[4].minAreaPercent, 11);

    // Without --base the output starts from defaults. The picture is 800 by 600 and black, and
    // minAreaPercent is 20 instead of the base's 11.
    QCOMPARE(cli({u"setup"_s, u"decode"_s, u"dev.img"_s, u"plain.qrs"_s}, m_dir->path()).exitCode,
             0);
    QVERIFY(readSetupFile(path(u"plain.qrs"_s), out, outPic).ok());
    QCOMPARE(outPic.size(), QSize(800, 600));
    QCOMPARE(outPic.pixel(400, 300), qRgb(0, 0, 0));
    QCOMPARE(out.setups[1].banks[0].alarmArea[4].minAreaPercent, 20);
}

// The setup commands run as child processes, so the test has a QCoreApplication but no GUI.
QTEST_GUILESS_MAIN(TestCliSetup)
#include "tst_cli_setup.moc"
