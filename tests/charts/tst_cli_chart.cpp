// quorva-cli counters chart against the stand-in device on 127.0.0.1: the
// chart of the device's counts, drawn without a display, and the usage
// errors that write nothing.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "charts/CounterChart.h"
#include "charts/CounterFixture.h"
#include "records/CounterSeries.h"
#include "sim/DeviceCore.h"
#include "sim/KvtDevice.h"
#include "support/CliRun.h"

using namespace quorva;
using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<kvtsim::Device> startDevice() {
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.sceneEvents = false;  // nothing counts while the test reads
    auto d = std::make_unique<kvtsim::Device>(o);
    QString error;
    if (!d->start(&error)) qFatal("kvtsim did not start: %s", qPrintable(error));
    return d;
}

test::CliRun cli(const QStringList& args, quint16 port) {
    return test::runCli(QStringLiteral(QUORVA_CLI), args, port);
}

}  // namespace

class TestCliChart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void drawsTheDevicesCounts_data();
    void drawsTheDevicesCounts();
    void usageErrorsWriteNothing_data();
    void usageErrorsWriteNothing();
    void dayTheMonthLacksWritesNothing();

private:
    std::unique_ptr<kvtsim::Device> m_device;
    test::CounterBytes m_bytes = test::chartFixture();
};

void TestCliChart::initTestCase() {
    m_device = startDevice();
    QVERIFY(m_device->core().counters().load(m_bytes.data));
}

void TestCliChart::drawsTheDevicesCounts_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("byHour");
    QTest::addColumn<int>("day");  // 0-based, for the hours
    // clang-format off
    QTest::newRow("hours of the first day with counts")
        << QStringList{u"--month"_s, u"A"_s, u"--by"_s, u"hour"_s} << u"c.png"_s
        << u"chart month 12 (A), setup 1, hours of day 5: c.png"_s << true << 4;
    QTest::newRow("hours of day 7")
        << QStringList{u"--month"_s, u"A"_s, u"--by"_s, u"hour"_s, u"--day"_s, u"7"_s} << u"c.png"_s
        << u"chart month 12 (A), setup 1, hours of day 7: c.png"_s << true << 6;
    QTest::newRow("days")
        << QStringList{u"--month"_s, u"A"_s, u"--by"_s, u"day"_s} << u"c.png"_s
        << u"chart month 12 (A), setup 1, days: c.png"_s << false << 0;
    QTest::newRow("svg, month B, setup 2")
        << QStringList{u"--month"_s, u"B"_s, u"--by"_s, u"day"_s, u"--setup"_s, u"2"_s} << u"c.svg"_s
        << u"chart month 11 (B), setup 2, days: c.svg"_s << false << 0;
    // clang-format on
}

void TestCliChart::drawsTheDevicesCounts() {
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(QString, line);
    QFETCH(bool, byHour);
    QFETCH(int, day);
    QTemporaryDir dir;
    const QString path = dir.filePath(out);
    const test::CliRun r =
        cli(QStringList{u"counters"_s, u"chart"_s} + args + QStringList{path}, m_device->tcpPort());
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, line.replace(out, path) + u'\n');
    QVERIFY(QFile::exists(path));
    if (out.endsWith(u".svg"_s)) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("<svg"));
        return;
    }
    // The same picture drawn here tells where the bars of counter 1 stand:
    // in the file, the tallest In bar of counter 1 is coloured just below its
    // top and not just above.
    charts::CounterChartPicture here;
    const CounterChartData data = counterChartData(
        m_bytes.view(), CounterMonth::A, 0, byHour ? CounterGrouping::Hour : CounterGrouping::Day,
        day, QDate::currentDate());
    here.setData(data);
    const QImage image(path);
    QCOMPARE(image.size(), charts::CounterChartPicture::size());
    const int counter = byHour && day == 6 ? 2 : 0;
    const auto& in = data.counters[std::size_t(counter)].in;
    const int group = int(std::max_element(in.begin(), in.end()) - in.begin());
    QVERIFY(in[std::size_t(group)] > 0);
    const QPoint top = here.barTop(counter, group, false).toPoint();
    const QColor below = image.pixelColor(top + QPoint(0, 3));
    const QColor above = image.pixelColor(top - QPoint(0, 3));
    QCOMPARE(below.rgb() & 0xFFFFFF, charts::CounterChartPicture::inColour().rgb() & 0xFFFFFF);
    QVERIFY(above.rgb() != below.rgb());
}

void TestCliChart::usageErrorsWriteNothing_data() {
    QTest::addColumn<QStringList>("args");
    // clang-format off
    QTest::newRow("month C")     << QStringList{u"--month"_s, u"C"_s, u"--by"_s, u"hour"_s, u"c.png"_s};
    QTest::newRow("month a")     << QStringList{u"--month"_s, u"a"_s, u"--by"_s, u"hour"_s, u"c.png"_s};
    QTest::newRow("by week")     << QStringList{u"--month"_s, u"A"_s, u"--by"_s, u"week"_s, u"c.png"_s};
    QTest::newRow("no --by")     << QStringList{u"--month"_s, u"A"_s, u"c.png"_s};
    QTest::newRow("no --month")  << QStringList{u"--by"_s, u"day"_s, u"c.png"_s};
    QTest::newRow("jpg")         << QStringList{u"--month"_s, u"A"_s, u"--by"_s, u"day"_s, u"c.jpg"_s};
    QTest::newRow("day 32")      << QStringList{u"--month"_s, u"A"_s, u"--by"_s, u"hour"_s, u"--day"_s, u"32"_s, u"c.png"_s};
    QTest::newRow("day by day")  << QStringList{u"--month"_s, u"A"_s, u"--by"_s, u"day"_s, u"--day"_s, u"3"_s, u"c.png"_s};
    QTest::newRow("setup 3")     << QStringList{u"--month"_s, u"A"_s, u"--by"_s, u"day"_s, u"--setup"_s, u"3"_s, u"c.png"_s};
    // clang-format on
}

void TestCliChart::usageErrorsWriteNothing() {
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const test::CliRun r = test::runProgram(
        QStringLiteral(QUORVA_CLI),
        QStringList{u"--host"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(m_device->tcpPort()),
                    u"counters"_s, u"chart"_s} +
            args,
        u"1234"_s, dir.path());
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY(r.err.startsWith(u"quorva-cli: "_s));
    QVERIFY(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// Month B of the fixture is a November: its hours of day 31 are refused once
// the counters tell the month, and nothing is written.
void TestCliChart::dayTheMonthLacksWritesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"c.png"_s);
    const test::CliRun r = cli({u"counters"_s, u"chart"_s, u"--month"_s, u"B"_s, u"--by"_s,
                                u"hour"_s, u"--day"_s, u"31"_s, path},
                               m_device->tcpPort());
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    // One line of ours (Qt may say something about its runtime folder first).
    QVERIFY2(r.err.endsWith(u"\nquorva-cli: counters chart: month 11 has 30 days, not 31\n"_s) ||
                 r.err == u"quorva-cli: counters chart: month 11 has 30 days, not 31\n"_s,
             qPrintable(r.err));
    QCOMPARE(r.err.count(u"quorva-cli:"_s), 1);
    QVERIFY(!QFile::exists(path));
    // Day 30 is there.
    const test::CliRun ok = cli({u"counters"_s, u"chart"_s, u"--month"_s, u"B"_s, u"--by"_s,
                                 u"hour"_s, u"--day"_s, u"30"_s, path},
                                m_device->tcpPort());
    QVERIFY2(ok.exitCode == 0, qPrintable(ok.err));
}

QTEST_MAIN(TestCliChart)
#include "tst_cli_chart.moc"
