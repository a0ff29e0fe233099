// quorva-exporter against three stand-in devices of one kvtsim set in this
// process (one healthy, one refusing the login, one that never answers it)
// and a port with nothing listening: the exposition passes promtool, every
// value equals what quorva-cli --json reports for the same device, the bad
// devices are down within the time-out while the healthy one is unaffected,
// /probe gives the same series, faults of the healthy device show up, a
// second scrape shares the collection in flight, and bad inputs fail with
// one line and the exit code.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "ExporterRun.h"
#include "sim/DeviceSet.h"
#include "support/CliRun.h"
#include "support/ClosedPort.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

const QString kExporter = QStringLiteral(QUORVA_EXPORTER);

QJsonObject cliJson(quint16 port, const QStringList& args) {
    const test::CliRun r =
        test::runCli(QStringLiteral(QUORVA_CLI), args + QStringList{u"--json"_s}, port);
    if (r.exitCode != 0) qWarning() << args << r.err;
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

}  // namespace

class TestExporterE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void valuesEqualTheCli();
    void probeGivesTheSameSeries();
    void faultsOfTheHealthyDevice_data();
    void faultsOfTheHealthyDevice();
    void scrapesShareTheCollection();
    void badProbeTargets_data();
    void badProbeTargets();
    void badInputs_data();
    void badInputs();

private:
    QString target(int i) const { return u"127.0.0.1:%1"_s.arg(m_set->device(i).tcpPort()); }
    QString writeList(const QString& text);
    bool startExporter(const QStringList& extra = {});

    std::unique_ptr<kvtsim::DeviceSet> m_set;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::ExporterProcess> m_exporter;
    quint16 m_deadPort = 0;
    QString m_list;
};

void TestExporterE2e::init() {
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.sceneEvents = false;
    m_set = std::make_unique<kvtsim::DeviceSet>(o, 3);
    QVERIFY(m_set->start());
    QVERIFY(m_set->device(1).addFault(u"refuse:119"_s));
    QVERIFY(m_set->device(2).addFault(u"no-reply:119"_s));
    m_deadPort = test::closedLoopbackPort();
    QVERIFY(m_deadPort != 0);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_list = writeList(u"# the site\n%1 cam1\n%2 cam2\n\n%3 cam3\n127.0.0.1:%4 ghost\n"_s
                           .arg(target(0), target(1), target(2))
                           .arg(m_deadPort));
}

void TestExporterE2e::cleanup() {
    m_exporter.reset();
    m_set.reset();
    m_dir.reset();
}

QString TestExporterE2e::writeList(const QString& text) {
    const QString path = m_dir->filePath(u"devices.txt"_s);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(text.toUtf8());
    return path;
}

bool TestExporterE2e::startExporter(const QStringList& extra) {
    m_exporter = std::make_unique<test::ExporterProcess>();
    return m_exporter->start(kExporter,
                             QStringList{u"--devices"_s, m_list, u"--timeout"_s, u"2"_s} + extra);
}

void TestExporterE2e::valuesEqualTheCli() {
    // The stand-in device's temperature moves with the clock's minute: the
    // scrape must give what the CLI read just before or just after it.
    const quint16 port = m_set->device(0).tcpPort();
    const double temperatureBefore =
        cliJson(port, {u"device"_s, u"temperature"_s})[u"temperature-c"_s].toDouble();
    QVERIFY(startExporter());
    const test::HttpAnswer a = test::httpGet(m_exporter->url(u"/metrics"_s));
    QCOMPARE(a.status, 200);
    QVERIFY(a.contentType.startsWith("text/plain; version=0.0.4"));
    const test::ToolRun lint = test::runTool(u"promtool"_s, {u"check"_s, u"metrics"_s}, a.body);
    QVERIFY2(lint.exitCode == 0, (lint.out + lint.err).constData());

    const QMap<QString, double> m = test::parseExposition(a.body);
    auto labels = [](const QString& name, const QString& where) {
        return u"{name=\"%1\",target=\"%2\"}"_s.arg(name, where);
    };
    const QString cam1 = labels(u"cam1"_s, target(0));
    // The refusing, the silent and the dead device are down, and only the
    // silent one took the time-out (2 s) to say so.
    QCOMPARE(m.value(u"kvt_up"_s + cam1, -1), 1.0);
    for (const auto& [name, where] :
         {std::pair{u"cam2"_s, target(1)}, std::pair{u"cam3"_s, target(2)},
          std::pair{u"ghost"_s, u"127.0.0.1:%1"_s.arg(m_deadPort)}}) {
        QCOMPARE(m.value(u"kvt_up"_s + labels(name, where), -1), 0.0);
        QVERIFY(m.value(u"kvt_probe_duration_seconds"_s + labels(name, where)) < 2.5);
        QVERIFY(!m.contains(u"kvt_temperature_celsius"_s + labels(name, where)));
    }
    // The healthy device did not wait for the silent one.
    QVERIFY(m.value(u"kvt_probe_duration_seconds"_s + cam1) < 2.0);
    QCOMPARE(m.value(u"kvt_exporter_devices"_s), 4.0);
    QCOMPARE(m.value(u"kvt_exporter_devices_up"_s), 1.0);

    // The healthy device, against the CLI's answers to the same requests.
    const double temperatureAfter =
        cliJson(port, {u"device"_s, u"temperature"_s})[u"temperature-c"_s].toDouble();
    const double scraped = m.value(u"kvt_temperature_celsius"_s + cam1, -1);
    QVERIFY2(scraped == temperatureBefore || scraped == temperatureAfter,
             qPrintable(u"%1 scraped, %2 and %3 read"_s.arg(scraped)
                            .arg(temperatureBefore)
                            .arg(temperatureAfter)));
    const QJsonObject time = cliJson(port, {u"device"_s, u"time"_s});
    QCOMPARE(m.value(u"kvt_time_synced"_s + cam1, -1), time[u"synced"_s].toBool() ? 1.0 : 0.0);
    const QDateTime deviceTime =
        QDateTime::fromString(time[u"time"_s].toString(), u"dd.MM.yy HH:mm:ss"_s).addYears(100);
    QVERIFY(deviceTime.isValid());
    // The device counts whole seconds; the two readings are a moment apart.
    const double cliOffset = double(QDateTime::currentDateTime().secsTo(deviceTime));
    QVERIFY(std::abs(m.value(u"kvt_clock_offset_seconds"_s + cam1, 1e9) - cliOffset) < 3);
    const QJsonObject ping = cliJson(port, {u"device"_s, u"ping"_s});
    QCOMPARE(m.value(u"kvt_video_ok"_s + cam1, -1),
             ping[u"video-stream"_s].toString().startsWith(u"unknown"_s) ? 0.0 : 1.0);
    QCOMPARE(m.value(u"kvt_sd_card_ok"_s + cam1, -1), ping[u"sd-card"_s].toBool() ? 1.0 : 0.0);
    const QJsonObject firmware = cliJson(port, {u"firmware"_s, u"version"_s});
    const QString release = firmware[u"release"_s].toString();
    QVERIFY(!release.isEmpty());
    QCOMPARE(m.value(u"kvt_firmware_info{name=\"cam1\",target=\"%1\",release=\"%2\"}"_s.arg(
                         target(0), release),
                     -1),
             1.0);

    // This month's counts are the CLI's month totals of the month that is
    // today's; today's are at most those.
    const QJsonArray rows = cliJson(port, {u"counters"_s, u"pull"_s})[u"counters"_s].toArray();
    int compared = 0;
    for (const QJsonValue& v : rows) {
        const QJsonObject row = v.toObject();
        if (row[u"month"_s].toInt() != QDate::currentDate().month()) continue;
        for (int setup = 1; setup <= 2; ++setup)
            for (const QString& dir : {u"in"_s, u"out"_s}) {
                const QString key =
                    u"{name=\"cam1\",target=\"%1\",counter=\"%2\",setup=\"%3\"}"_s.arg(target(0))
                        .arg(row[u"counter"_s].toInt())
                        .arg(setup);
                const double month = m.value(u"kvt_count_month_"_s + dir + key, -1);
                QCOMPARE(month, row[u"setup%1-%2"_s.arg(setup).arg(dir)].toDouble());
                QVERIFY(m.value(u"kvt_count_today_"_s + dir + key, -1) <= month);
                ++compared;
            }
    }
    QCOMPARE(compared, 16);
    QVERIFY(m.value(u"kvt_count_age_seconds"_s + cam1, -1) >= 0);
}

void TestExporterE2e::probeGivesTheSameSeries() {
    QVERIFY(startExporter());
    const auto all = test::parseExposition(test::httpGet(m_exporter->url(u"/metrics"_s)).body);
    const test::HttpAnswer one = test::httpGet(m_exporter->url(u"/probe?target="_s + target(0)));
    QCOMPARE(one.status, 200);
    const auto probed = test::parseExposition(one.body);
    QStringList expected;
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it.key().contains(u"name=\"cam1\""_s)) expected << it.key();
    QCOMPARE(QStringList(probed.keys()), expected);
    for (const QString& key : expected)
        if (!key.contains(u"duration"_s) && !key.contains(u"offset"_s) && !key.contains(u"age"_s) &&
            !key.contains(u"temperature"_s))
            QCOMPARE(probed.value(key), all.value(key));
    // A refusing device through /probe: down, and nothing else but its time.
    const auto refused =
        test::parseExposition(test::httpGet(m_exporter->url(u"/probe?target="_s + target(1))).body);
    QCOMPARE(refused.value(u"kvt_up{name=\"cam2\",target=\"%1\"}"_s.arg(target(1)), -1), 0.0);
    QCOMPARE(refused.size(), 2);
}

void TestExporterE2e::faultsOfTheHealthyDevice_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("value");  // -1: the series is absent
    // clang-format off
    QTest::newRow("video lost")   << u"video-lost"_s   << u"kvt_video_ok"_s             << 0.0;
    QTest::newRow("SD failed")    << u"sd-failed"_s    << u"kvt_sd_card_ok"_s           << 0.0;
    QTest::newRow("not synced")   << u"no-time-sync"_s << u"kvt_time_synced"_s          << 0.0;
    QTest::newRow("no time")      << u"no-time-sync"_s << u"kvt_clock_offset_seconds"_s << -1.0;
    QTest::newRow("no firmware")  << u"refuse:121"_s   << u"kvt_firmware_info"_s        << -1.0;
    // clang-format on
}

void TestExporterE2e::faultsOfTheHealthyDevice() {
    QFETCH(QString, fault);
    QFETCH(QString, family);
    QFETCH(double, value);
    QVERIFY(startExporter());
    auto series = [&](const QByteArray& body) -> std::optional<double> {
        const auto m = test::parseExposition(body);
        for (auto it = m.begin(); it != m.end(); ++it)
            if (it.key().startsWith(family + u'{') && it.key().contains(u"name=\"cam1\""_s))
                return it.value();
        return std::nullopt;
    };
    // Before: the device is well (and has been seen with its SD card).
    const auto before = series(test::httpGet(m_exporter->url(u"/metrics"_s)).body);
    QVERIFY(before.has_value());
    if (value >= 0) QVERIFY(*before != value);
    QVERIFY(m_set->device(0).addFault(fault));
    const QByteArray after = test::httpGet(m_exporter->url(u"/metrics"_s)).body;
    QCOMPARE(series(after).value_or(-1), value);
    const auto m = test::parseExposition(after);
    QCOMPARE(m.value(u"kvt_up{name=\"cam1\",target=\"%1\"}"_s.arg(target(0)), -1), 1.0);
}

void TestExporterE2e::scrapesShareTheCollection() {
    // Every reply late, so that the collection is still running when the
    // second scrape and the page arrive.
    for (int i = 0; i < 3; ++i) m_set->device(i).clearFaults();
    for (int i = 0; i < 3; ++i) QVERIFY(m_set->device(i).addFault(u"delay:150"_s));
    int logins = 0;
    QObject::connect(
        &m_set->device(0), &kvtsim::Device::requestServed, this,
        [&](const QString& line) { logins += line.contains(u"login (119)"_s) ? 1 : 0; });
    QVERIFY(startExporter({u"--counter-interval"_s, u"0"_s}));
    QNetworkAccessManager manager;
    std::vector<std::unique_ptr<QNetworkReply>> replies;
    for (const QString& path : {u"/metrics"_s, u"/metrics"_s, u"/"_s})
        replies.emplace_back(manager.get(QNetworkRequest(QUrl(m_exporter->url(path)))));
    for (auto& r : replies) {
        QSignalSpy done(r.get(), &QNetworkReply::finished);
        QVERIFY(r->isFinished() || done.wait(20000));
        QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }
    QCOMPARE(logins, 1);
    // The next scrape is a collection of its own.
    QCOMPARE(test::httpGet(m_exporter->url(u"/metrics"_s)).status, 200);
    QCOMPARE(logins, 2);
}

void TestExporterE2e::badProbeTargets_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    // clang-format off
    QTest::newRow("no target")    << u"/probe"_s                          << 400 << u"target is missing"_s;
    QTest::newRow("empty target") << u"/probe?target="_s                  << 400 << u"target is missing"_s;
    QTest::newRow("bad port")     << u"/probe?target=127.0.0.1:99999"_s   << 400 << u"no port from 1 to 65535"_s;
    QTest::newRow("blank")        << u"/probe?target=a%20b"_s             << 400 << u"is not HOST[:PORT]"_s;
    QTest::newRow("url")          << u"/probe?target=http://x/"_s         << 400 << u"target http://x/: '//x/' is no port"_s;
    QTest::newRow("open bracket") << u"/probe?target=%5B::1"_s            << 400 << u"no closing ]"_s;
    QTest::newRow("elsewhere")    << u"/nothing"_s                        << 404 << u"Not found"_s;
    // clang-format on
}

void TestExporterE2e::badProbeTargets() {
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, says);
    QVERIFY(startExporter());
    const test::HttpAnswer a = test::httpGet(m_exporter->url(query));
    QCOMPARE(a.status, status);
    QVERIFY2(QString::fromUtf8(a.body).contains(says), a.body.constData());
}

void TestExporterE2e::badInputs_data() {
    QTest::addColumn<QString>("list");  // the list's text; "-" for a file that is not there
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    const QString good = u"127.0.0.1:8181 cam1\n"_s;
    // clang-format off
    QTest::newRow("no file")       << u"-"_s << QStringList{} << true << 1 << u"missing.txt: "_s;
    QTest::newRow("bad port")      << u"127.0.0.1:70000 cam1\n"_s << QStringList{} << true << 1 << u":1: '70000' is no port from 1 to 65535"_s;
    QTest::newRow("third word")    << u"127.0.0.1:8181 cam1 extra\n"_s << QStringList{} << true << 1 << u":1: 'extra' is neither"_s;
    QTest::newRow("empty list")    << u"# nothing\n"_s << QStringList{} << true << 1 << u"no device in the list"_s;
    QTest::newRow("bad listen")    << good << QStringList{u"--listen"_s, u"localhost"_s} << true << 2 << u"--listen: 'localhost' is not ADDR:PORT"_s;
    QTest::newRow("bad address")   << good << QStringList{u"--listen"_s, u"300.1.1.1:80"_s} << true << 2 << u"--listen"_s;
    QTest::newRow("no password")   << good << QStringList{} << false << 2 << u"no password for cam1"_s;
    QTest::newRow("password word") << good << QStringList{u"--password"_s, u"1234"_s} << true << 2 << u"no --password"_s;
    QTest::newRow("bad parallel")  << good << QStringList{u"--parallel"_s, u"0"_s} << true << 2 << u"--parallel"_s;
    QTest::newRow("port taken")    << good << QStringList{u"--listen"_s, u"TAKEN"_s} << true << 1 << u"cannot listen on 127.0.0.1:"_s;
    // clang-format on
}

void TestExporterE2e::badInputs() {
    QFETCH(QString, list);
    QFETCH(QStringList, args);
    QFETCH(bool, password);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const QString path = list == u"-"_s ? m_dir->filePath(u"missing.txt"_s) : writeList(list);
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    for (QString& a : args)
        if (a == u"TAKEN"_s) a = u"127.0.0.1:%1"_s.arg(taken.serverPort());
    const test::CliRun r = test::runProgram(kExporter, QStringList{u"--devices"_s, path} + args,
                                            password ? u"1234"_s : QString());
    QCOMPARE(r.exitCode, exitCode);
    const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(u"quorva-exporter: "_s), qPrintable(lines[0]));
    QVERIFY2(lines[0].contains(says), qPrintable(lines[0]));
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestExporterE2e)
#include "tst_exporter_e2e.moc"
