// quorva-cli's time zone copy and the summary lines of the time zone,
// thermal camera and tracking settings, run as a separate process.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "schedule/WeekPicture.h"
#include "setup/Bitmap.h"
#include "setup/SetupFile.h"
#include "setup/TrackingRules.h"
#include "support/CliRun.h"

using namespace quorva;
using namespace Qt::StringLiterals;

namespace {

using test::CliRun;

CliRun cli(const QStringList& args, const QString& cwd) {
    return test::runProgram(QStringLiteral(QUORVA_CLI), args, {}, cwd);
}

QImage testPicture() {
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(QColor(10, 120, 200));
    return pic;
}

}  // namespace

class TestCliSchedule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void copyZone_data();
    void copyZone();
    void copyZoneRefuses_data();
    void copyZoneRefuses();
    void showSummarises();
    void editsKeepThePictureBytes_data();
    void editsKeepThePictureBytes();
    void week_data();
    void week();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SetupData> m_data;
};

void TestCliSchedule::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_data = std::make_unique<SetupData>();
    loadDefaults(*m_data);
    m_data->setups[0].banks[0].alarmArea[2].matchPercent = 11;
    m_data->setups[1].banks[0].alarmArea[2].matchPercent = 22;
    m_data->global.counterZones[3] = 7;
    m_data->global.counterZones[64 + 3] = 9;
    QVERIFY(writeSetupFile(path(u"in.qrs"_s), *m_data, testPicture(), QDateTime::currentDateTime())
                .ok());
}

void TestCliSchedule::copyZone_data() {
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("expectedFlags");
    QTest::addColumn<int>("match");  // matchPercent of both setups afterwards
    QTest::addColumn<int>("zoneByte");
    QTest::newRow("1 -> 2") << 0x05 << u"1"_s << 0x55 << 11 << 7;
    QTest::newRow("2 -> 1") << 0x30 << u"2"_s << 0x33 << 22 << 9;
}

void TestCliSchedule::copyZone() {
    QFETCH(int, flags);
    QFETCH(QString, from);
    QFETCH(int, expectedFlags);
    QFETCH(int, match);
    QFETCH(int, zoneByte);
    m_data->global.counterFlags = flags;
    QVERIFY(writeSetupFile(path(u"in.qrs"_s), *m_data, testPicture(), QDateTime::currentDateTime())
                .ok());
    const CliRun r = cli({u"setup"_s, u"copy-zone"_s, u"in.qrs"_s, u"out.qrs"_s, u"--from"_s, from},
                         m_dir->path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.isEmpty());
    auto out = std::make_unique<SetupData>();
    QImage pic;
    QVERIFY(readSetupFile(path(u"out.qrs"_s), *out, pic).ok());
    QCOMPARE(out->global.counterFlags, expectedFlags);
    QCOMPARE(out->setups[0].banks[0].alarmArea[2].matchPercent, match);
    QCOMPARE(out->setups[1].banks[0].alarmArea[2].matchPercent, match);
    QCOMPARE(int(out->global.counterZones[3]), zoneByte);
    QCOMPARE(int(out->global.counterZones[64 + 3]), zoneByte);
    QCOMPARE(std::memcmp(out->global.timeTable, m_data->global.timeTable,
                         sizeof m_data->global.timeTable),
             0);
    QCOMPARE(pic, testPicture());
}

void TestCliSchedule::copyZoneRefuses_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    const QString c = u"copy-zone"_s;
    // clang-format off
    QTest::newRow("from 3")        << QStringList{c, u"in.qrs"_s, u"out.qrs"_s, u"--from"_s, u"3"_s} << 2;
    QTest::newRow("from x")        << QStringList{c, u"in.qrs"_s, u"out.qrs"_s, u"--from"_s, u"x"_s} << 2;
    QTest::newRow("missing input") << QStringList{c, u"no.qrs"_s, u"out.qrs"_s, u"--from"_s, u"1"_s} << 1;
    QTest::newRow("no --from")     << QStringList{c, u"in.qrs"_s, u"out.qrs"_s}                      << 2;
    QTest::newRow("unknown flag")  << QStringList{c, u"in.qrs"_s, u"out.qrs"_s, u"--to"_s, u"1"_s}   << 2;
    // clang-format on
}

void TestCliSchedule::copyZoneRefuses() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const CliRun r = cli(QStringList{u"setup"_s} + args, m_dir->path());
    QCOMPARE(r.exitCode, code);
    QVERIFY(r.out.isEmpty());
    QVERIFY(!r.err.isEmpty());
    QVERIFY(!QFile::exists(path(u"out.qrs"_s)));
}

void TestCliSchedule::showSummarises() {
    GlobalBlock& g = m_data->global;
    g.syncMode = 0;
    for (int q = 32; q < 48; ++q) g.timeTable[1][q * 7 + 2] = 1;
    for (int q = 0; q < 96; ++q) g.timeTable[0][q * 7 + 6] = 0;
    g.thermalActive = 1;
    g.thermalMaker = 1;
    g.thermalAlarmSuppression = 5;
    g.ffcControlOn = 1;
    g.ffcInterval = 2;
    g.trackingActive = 1;
    g.trackingMode = tracking::ZoomOut;
    g.domeType = 7;
    tracking::assignZone(g, 33, 12, 1);
    tracking::DomeAccess a;
    a.ip = {127, 0, 0, 1};
    a.user = "op";
    tracking::writeDome(g, 0, a);
    tracking::setDomePort(g, 0, 8080);
    g.homePosition[0] = 4;
    g.homePosition[1] = 30;
    QVERIFY(writeSetupFile(path(u"in.qrs"_s), *m_data, testPicture(), QDateTime::currentDateTime())
                .ok());
    const CliRun r = cli({u"setup"_s, u"show"_s, u"in.qrs"_s}, m_dir->path());
    QCOMPARE(r.exitCode, 0);
    for (
        const QString& line :
        {u"  sync mode: 0 (time server"_s,
         u"  setup 1 active quarter hours, days 0-6: 96 96 96 96 96 96 0\n"_s,
         u"  setup 2 active quarter hours, days 0-6: 0 0 16 0 0 0 0\n"_s,
         u"  thermal: on, maker Flir, alarm suppression 7 sec, FFC control on, FFC interval 2 min\n"_s,
         u"  tracking: on, mode zoom out, zoom distance 5, alarm dependent off, dome type 7 (Santec)\n"_s,
         u"  dome 1: 127.0.0.1 port 8080, login off, user \"op\", password none, home preset 4 after 30s\n"_s,
         u"  zones with a preset: 1\n    zone 33 (row 2, column 1): preset 12, dome 2\n"_s})
        QVERIFY2(r.out.contains(line), qPrintable(line + u"\n---\n"_s + r.out));
}

// An edit of the setup writes the picture back as the file brought it: an
// 8-bit palette bitmap at 72 dpi (2835 pixels per metre) is not re-encoded as
// the 24-bit, 96-dpi bitmap the program itself writes.
void TestCliSchedule::editsKeepThePictureBytes_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("copy-zone") << QStringList{u"setup"_s,   u"copy-zone"_s, u"in.qrs"_s,
                                              u"out.qrs"_s, u"--from"_s,    u"2"_s};
    QTest::newRow("alarm-codes") << QStringList{
        u"setup"_s,    u"alarm-codes"_s, u"in.qrs"_s,  u"out.qrs"_s,
        u"--system"_s, u"1"_s,           u"--index"_s, u"5"_s};
}

void TestCliSchedule::editsKeepThePictureBytes() {
    QFETCH(QStringList, args);
    QImage palette(6, 4, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(0, 0, 0), qRgb(200, 10, 10), qRgb(10, 200, 10)});
    for (int y = 0; y < palette.height(); ++y)
        for (int x = 0; x < palette.width(); ++x) palette.setPixel(x, y, uint((x + y) % 3));
    // A hand-made palette bitmap: file header, info header at 2835 ppm,
    // three colours, 4-byte aligned rows bottom-up.
    QByteArray bmp;
    auto le = [&bmp](quint32 v, int n) {
        for (int i = 0; i < n; ++i) bmp.append(char((v >> (8 * i)) & 0xFF));
    };
    const int rowBytes = 8, colours = 3, offset = 14 + 40 + 4 * colours;
    bmp.append("BM");
    le(quint32(offset + rowBytes * 4), 4);
    le(0, 4);
    le(quint32(offset), 4);
    le(40, 4);
    le(6, 4);
    le(4, 4);
    le(1, 2);
    le(8, 2);
    le(0, 4);
    le(quint32(rowBytes * 4), 4);
    le(2835, 4);
    le(2835, 4);
    le(quint32(colours), 4);
    le(0, 4);
    for (QRgb c : palette.colorTable()) le(quint32(c & 0xFFFFFF), 4);
    for (int y = 3; y >= 0; --y) {
        for (int x = 0; x < 6; ++x) bmp.append(char(palette.pixelIndex(x, y)));
        bmp.append(2, '\0');
    }
    QCOMPARE(decodeBitmap(bmp).convertToFormat(QImage::Format_RGB32),
             palette.convertToFormat(QImage::Format_RGB32));
    QVERIFY(encodeBitmap(palette) != bmp);  // what re-encoding would write

    QVERIFY(writeSetupFileWithBitmap(path(u"in.qrs"_s), *m_data, bmp, QDateTime::currentDateTime())
                .ok());
    const CliRun r = cli(args, m_dir->path());
    QCOMPARE(r.exitCode, 0);
    auto out = std::make_unique<SetupData>();
    QImage pic;
    QByteArray written;
    QVERIFY(readSetupFile(path(u"out.qrs"_s), *out, pic, &written).ok());
    QCOMPARE(written, bmp);
}

// setup week: the suffix chooses PNG or SVG; any other suffix is wrong usage
// and, like a setup file that does not read, writes nothing.
void TestCliSchedule::week_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("code");
    // clang-format off
    QTest::newRow("png")           << u"in.qrs"_s << u"week.png"_s << 0;
    QTest::newRow("svg")           << u"in.qrs"_s << u"week.svg"_s << 0;
    QTest::newRow("jpg")           << u"in.qrs"_s << u"week.jpg"_s << 2;
    QTest::newRow("no suffix")     << u"in.qrs"_s << u"week"_s     << 2;
    QTest::newRow("missing input") << u"no.qrs"_s << u"week.png"_s << 1;
    // clang-format on
}

void TestCliSchedule::week() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(int, code);
    // Setup 1 all week by the time server; alarm area 1 in use in setup 1
    // only; Wednesday 08:00-12:00 setup 2 as well.
    m_data->global.syncMode = 0;
    for (int q = 32; q < 48; ++q) m_data->global.timeTable[1][q * 7 + 2] = 1;
    QVERIFY(writeSetupFile(path(u"in.qrs"_s), *m_data, testPicture(), QDateTime::currentDateTime())
                .ok());
    const CliRun r = cli({u"setup"_s, u"week"_s, in, out}, m_dir->path());
    QCOMPARE(r.exitCode, code);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.contains(u"quorva-cli"_s) || r.err.contains(u"no.qrs"_s), code != 0);
    if (code != 0) {
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"in.qrs"_s});
        return;
    }
    if (out.endsWith(u".svg"_s)) {
        QFile f(path(out));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("<svg"));
        return;
    }
    // QImage reads the PNG without a GUI application.
    const QImage image(path(out));
    QCOMPARE(image.size(), schedule::weekPictureSize());
    const auto colour = [&](int day, int row, int quarter) {
        return image.pixel(schedule::weekCellRect(day, row, quarter).center()) & 0xFFFFFF;
    };
    const QRgb setup1 = schedule::setupColour(schedule::kSetup1).rgb() & 0xFFFFFF;
    const QRgb both =
        schedule::setupColour(schedule::kSetup1 | schedule::kSetup2).rgb() & 0xFFFFFF;
    QCOMPARE(colour(0, 0, 0), setup1);     // Monday 00:00: setup 1
    QCOMPARE(colour(0, 1, 0), setup1);     // alarm area 1 armed by it
    QCOMPARE(colour(0, 2, 0), 0xFFFFFFu);  // alarm area 2 not in use
    QCOMPARE(colour(2, 0, 40), both);      // Wednesday 10:00: both setups
    QCOMPARE(colour(2, 1, 40), setup1);    // area 1 still armed by setup 1 only
}

QTEST_GUILESS_MAIN(TestCliSchedule)
#include "tst_cli_schedule.moc"
