// The exporter's model code without a device: today's and this month's
// counts out of a counter table written byte by byte, the exposition's
// families and label escaping, what the status page counts as a problem, and
// the /probe target and scrape time-out rules.

#include <QTest>

#include "ExporterRun.h"
#include "exporter/CounterSummary.h"
#include "exporter/ExporterServer.h"
#include "exporter/Exposition.h"
#include "exporter/StatusPage.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::exporter;

namespace {

// A counter table as the device sends it: four blocks of 31 x 24 x 4 quarter
// hours, each quarter 32 bytes (month A setup 1, A setup 2, B setup 1, B
// setup 2; 8 bytes each: in LE16, byte 3 = 240 + month, out LE16 at 4), then
// the month numbers of A and B at 380928 and 380936.
class Table {
public:
    Table(int monthA, int monthB) : m_bytes(380944, 0) {
        m_bytes[380928] = std::uint8_t(monthA);
        m_bytes[380936] = std::uint8_t(monthB);
    }
    void put(bool b, int counter, int setup, int day, int hour, int quarter, int in, int out,
             int marker) {
        const std::size_t o = std::size_t(counter) * 95232 +
                              std::size_t((day * 24 + hour) * 4 + quarter) * 32 + (b ? 16 : 0) +
                              std::size_t(setup) * 8;
        m_bytes[o] = std::uint8_t(in & 0xff);
        m_bytes[o + 1] = std::uint8_t(in >> 8);
        m_bytes[o + 3] = std::uint8_t(marker);
        m_bytes[o + 4] = std::uint8_t(out & 0xff);
        m_bytes[o + 5] = std::uint8_t(out >> 8);
    }
    CounterData data() const { return CounterData(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

DeviceState upDevice() {
    DeviceState d;
    d.name = u"cam1"_s;
    d.host = u"127.0.0.1"_s;
    d.port = 8181;
    DeviceReading r;
    r.up = true;
    r.temperatureCelsius = 40;
    r.timeSynced = true;
    r.clockOffsetSeconds = 0;
    r.videoOk = true;
    r.sdReported = true;
    r.firmwareRelease = u"3.1.7"_s;
    d.last = r;
    d.sdSeen = true;
    return d;
}

}  // namespace

class TestExporterModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsOfTodayAndMonth();
    void monthNotInTable();
    void exposition();
    void labelEscaping_data();
    void labelEscaping();
    void problems_data();
    void problems();
    void probeTargets_data();
    void probeTargets();
    void scrapeTimeout_data();
    void scrapeTimeout();
};

void TestExporterModel::countsOfTodayAndMonth() {
    // Today is 13 December; December is month B of this table.
    Table t(11, 12);
    const int dec = 240 + 12, nov = 240 + 11;
    t.put(true, 0, 0, 12, 9, 1, 5, 3, dec);        // today, counter 1 setup 1
    t.put(true, 0, 0, 12, 23, 3, 300, 200, dec);   // today's last quarter hour
    t.put(true, 0, 0, 11, 23, 3, 7, 7, dec);       // yesterday
    t.put(true, 0, 0, 13, 0, 0, 11, 13, dec);      // tomorrow's slot (left from last year)
    t.put(true, 3, 1, 12, 0, 0, 1000, 2000, dec);  // today, counter 4 setup 2
    t.put(true, 1, 0, 12, 5, 0, 50, 50, nov);      // a marker of another month: not counted
    t.put(false, 0, 0, 12, 9, 1, 40, 40, nov);     // November's half, same day
    const CounterSummary s = summariseCounters(t.data(), QDate(2026, 12, 13));
    QCOMPARE(s.month, 12);
    QCOMPARE(s.todayIn[0], 305u);
    QCOMPARE(s.todayOut[0], 203u);
    QCOMPARE(s.monthIn[0], 323u);
    QCOMPARE(s.monthOut[0], 223u);
    QCOMPARE(s.todayIn[7], 1000u);
    QCOMPARE(s.todayOut[7], 2000u);
    QCOMPARE(s.monthIn[2], 0u);
    // The sums are the ones the CLI's totals give for the month.
    const CounterTotals totals = t.data().totals();
    QCOMPARE(s.monthIn[0],
             std::uint64_t(totals[std::size_t(totalsIndex(CounterMonth::B, 0, 0, false))]));
    QCOMPARE(s.monthOut[7],
             std::uint64_t(totals[std::size_t(totalsIndex(CounterMonth::B, 3, 1, true))]));
}

void TestExporterModel::monthNotInTable() {
    Table t(10, 11);
    t.put(false, 0, 0, 12, 9, 1, 5, 3, 250);
    const CounterSummary s = summariseCounters(t.data(), QDate(2026, 12, 13));
    QCOMPARE(s.month, 0);
    QCOMPARE(s.monthIn[0], 0u);
}

void TestExporterModel::exposition() {
    DeviceState up = upDevice();
    DeviceState down;
    down.name = u"cam2"_s;
    down.host = u"::1"_s;
    down.port = 81;
    down.last = DeviceReading{};
    down.last->error = u"login refused by the device"_s;
    down.sdSeen = true;
    DeviceState noSd = upDevice();
    noSd.name = u"cam3"_s;
    noSd.sdSeen = false;
    noSd.last->sdReported = false;
    const QByteArray text = deviceExposition({&up, &down, &noSd}, QDateTime::currentDateTimeUtc());
    const auto m = test::parseExposition(text);
    QCOMPARE(m.value(u"kvt_up{name=\"cam1\",target=\"127.0.0.1:8181\"}"_s, -1), 1.0);
    QCOMPARE(m.value(u"kvt_up{name=\"cam2\",target=\"[::1]:81\"}"_s, -1), 0.0);
    // A down device has kvt_up and its time, nothing else.
    int cam2 = 0;
    for (auto it = m.begin(); it != m.end(); ++it) cam2 += it.key().contains(u"cam2"_s) ? 1 : 0;
    QCOMPARE(cam2, 2);
    QVERIFY(!m.contains(u"kvt_sd_card_ok{name=\"cam3\",target=\"127.0.0.1:8181\"}"_s));
    QCOMPARE(
        m.value(u"kvt_firmware_info{name=\"cam1\",target=\"127.0.0.1:8181\",release=\"3.1.7\"}"_s),
        1.0);
    // No counter table yet: no counter series, but each family once.
    QVERIFY(!text.contains("kvt_count_today_in{"));
    QCOMPARE(text.count("# TYPE kvt_count_today_in gauge\n"), 1);
    QCOMPARE(text.count("# TYPE kvt_up gauge\n"), 1);
}

void TestExporterModel::labelEscaping_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // clang-format off
    QTest::newRow("plain")     << u"cam1"_s        << u"cam1"_s;
    QTest::newRow("quote")     << u"a\"b"_s        << u"a\\\"b"_s;
    QTest::newRow("backslash") << u"a\\b"_s        << u"a\\\\b"_s;
    QTest::newRow("newline")   << u"a\nb"_s        << u"a\\nb"_s;
    QTest::newRow("umlaut")    << u"Einfahrt_Süd"_s << u"Einfahrt_Süd"_s;
    // clang-format on
}

void TestExporterModel::labelEscaping() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(escapeLabelValue(in), out);
}

void TestExporterModel::problems_data() {
    QTest::addColumn<double>("offset");
    QTest::addColumn<int>("temperature");
    QTest::addColumn<bool>("sdReported");
    QTest::addColumn<QStringList>("expected");
    // clang-format off
    QTest::newRow("well")          << 60.0  << 70 << true  << QStringList{};
    QTest::newRow("clock ahead")   << 61.0  << 70 << true  << QStringList{u"clock off"_s};
    QTest::newRow("clock behind")  << -61.0 << 70 << true  << QStringList{u"clock off"_s};
    QTest::newRow("hot")           << 0.0   << 71 << true  << QStringList{u"hot"_s};
    QTest::newRow("SD gone")       << 0.0   << 40 << false << QStringList{u"SD card failed"_s};
    // clang-format on
}

void TestExporterModel::problems() {
    QFETCH(double, offset);
    QFETCH(int, temperature);
    QFETCH(bool, sdReported);
    QFETCH(QStringList, expected);
    DeviceState d = upDevice();
    d.last->clockOffsetSeconds = offset;
    d.last->temperatureCelsius = temperature;
    d.last->sdReported = sdReported;
    QCOMPARE(deviceProblems(d), expected);
}

void TestExporterModel::probeTargets_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // clang-format off
    QTest::newRow("host and port") << u"127.0.0.1:8181"_s    << true  << u"127.0.0.1"_s   << 8181;
    QTest::newRow("default port")  << u"kvt-3.example"_s     << true  << u"kvt-3.example"_s << 81;
    QTest::newRow("v6 with port")  << u"[::1]:8181"_s        << true  << u"::1"_s         << 8181;
    QTest::newRow("empty")         << QString()              << false << QString()        << 0;
    QTest::newRow("port 0")        << u"127.0.0.1:0"_s       << false << QString()        << 0;
    QTest::newRow("port text")     << u"127.0.0.1:http"_s    << false << QString()        << 0;
    QTest::newRow("slash")         << u"host/path"_s         << false << QString()        << 0;
    QTest::newRow("at sign")       << u"user@host:81"_s      << false << QString()        << 0;
    QTest::newRow("no host")       << u":8181"_s             << false << QString()        << 0;
    // clang-format on
}

void TestExporterModel::probeTargets() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, host);
    QFETCH(int, port);
    QString gotHost, error;
    quint16 gotPort = 0;
    QCOMPARE(parseProbeTarget(text, gotHost, gotPort, &error), ok);
    QCOMPARE(error.isEmpty(), ok);
    if (!ok) return;
    QCOMPARE(gotHost, host);
    QCOMPARE(int(gotPort), port);
}

void TestExporterModel::scrapeTimeout_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("expected");
    // clang-format off
    QTest::newRow("none")         << QByteArray()  << 10000;
    QTest::newRow("longer")       << QByteArray("30") << 10000;
    QTest::newRow("shorter")      << QByteArray("5")  << 4500;
    QTest::newRow("fraction")     << QByteArray("2.5") << 2000;
    QTest::newRow("tiny")         << QByteArray("0.2") << 500;
    QTest::newRow("garbage")      << QByteArray("soon") << 10000;
    // clang-format on
}

void TestExporterModel::scrapeTimeout() {
    QFETCH(QByteArray, header);
    QFETCH(int, expected);
    QCOMPARE(scrapeTimeoutMs(header, 10000), expected);
}

QTEST_GUILESS_MAIN(TestExporterModel)
#include "tst_exporter_model.moc"
