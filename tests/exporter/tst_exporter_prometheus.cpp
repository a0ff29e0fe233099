// A real Prometheus (Debian's) scrapes quorva-exporter over three stand-in
// devices, with the project's alert rules (the down alert's 2 minutes made
// 5 seconds): its API gives kvt_up and the temperature of each device; a
// stopped device turns 0 and its alert fires. The rule file also passes
// promtool's own rule tests.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "ExporterRun.h"
#include "sim/DeviceSet.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

const QString kMonitoring = QStringLiteral(QUORVA_MONITORING_DIR);

quint16 freePort() {
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : 0;
}

}  // namespace

class TestExporterPrometheus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rulesPassTheirTests();
    void prometheusScrapesAndAlerts();

private:
    // The result vector of an instant query: device name -> value.
    QMap<QString, double> query(quint16 port, const QString& promql);
    QStringList firingAlerts(quint16 port);
};

void TestExporterPrometheus::rulesPassTheirTests() {
    const test::ToolRun check =
        test::runTool(u"promtool"_s, {u"check"_s, u"rules"_s, kMonitoring + u"/kvt-alerts.yml"_s});
    QVERIFY2(check.exitCode == 0, (check.out + check.err).constData());
    QVERIFY(check.out.contains("6 rules found"));
    const test::ToolRun run = test::runTool(
        u"promtool"_s, {u"test"_s, u"rules"_s, kMonitoring + u"/kvt-alerts.test.yml"_s});
    QVERIFY2(run.exitCode == 0, (run.out + run.err).constData());
    QVERIFY(run.out.contains("SUCCESS"));
    const test::ToolRun config =
        test::runTool(u"promtool"_s, {u"check"_s, u"config"_s, kMonitoring + u"/prometheus.yml"_s});
    QVERIFY2(config.exitCode == 0, (config.out + config.err).constData());
}

QMap<QString, double> TestExporterPrometheus::query(quint16 port, const QString& promql) {
    QUrl url(u"http://127.0.0.1:%1/api/v1/query"_s.arg(port));
    url.setQuery(u"query="_s + QString::fromLatin1(QUrl::toPercentEncoding(promql)));
    const test::HttpAnswer a = test::httpGet(url.toString());
    QMap<QString, double> out;
    const QJsonArray result =
        QJsonDocument::fromJson(a.body).object()[u"data"_s].toObject()[u"result"_s].toArray();
    for (const QJsonValue& v : result)
        out.insert(v[u"metric"_s][u"name"_s].toString(),
                   v[u"value"_s].toArray().at(1).toString().toDouble());
    return out;
}

QStringList TestExporterPrometheus::firingAlerts(quint16 port) {
    const test::HttpAnswer a = test::httpGet(u"http://127.0.0.1:%1/api/v1/alerts"_s.arg(port));
    QStringList out;
    const QJsonArray alerts =
        QJsonDocument::fromJson(a.body).object()[u"data"_s].toObject()[u"alerts"_s].toArray();
    for (const QJsonValue& v : alerts)
        if (v[u"state"_s].toString() == u"firing"_s)
            out << v[u"labels"_s][u"alertname"_s].toString() + u' ' +
                       v[u"labels"_s][u"name"_s].toString() + u": "_s +
                       v[u"annotations"_s][u"summary"_s].toString();
    return out;
}

void TestExporterPrometheus::prometheusScrapesAndAlerts() {
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.sceneEvents = false;
    kvtsim::DeviceSet set(o, 3);
    QVERIFY(set.start());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile list(dir.filePath(u"devices.txt"_s));
    QVERIFY(list.open(QIODevice::WriteOnly));
    for (int i = 0; i < 3; ++i)
        list.write(u"127.0.0.1:%1 cam%2\n"_s.arg(set.device(i).tcpPort()).arg(i + 1).toUtf8());
    list.close();
    test::ExporterProcess exporter;
    QVERIFY(exporter.start(QStringLiteral(QUORVA_EXPORTER),
                           {u"--devices"_s, list.fileName(), u"--timeout"_s, u"1"_s}));

    // The project's rules, the down alert's wait shortened for the test.
    QFile rules(kMonitoring + u"/kvt-alerts.yml"_s);
    QVERIFY(rules.open(QIODevice::ReadOnly));
    QByteArray text = rules.readAll();
    QVERIFY(text.contains("expr: kvt_up == 0\n        for: 2m"));
    text.replace("expr: kvt_up == 0\n        for: 2m", "expr: kvt_up == 0\n        for: 5s");
    QFile testRules(dir.filePath(u"rules.yml"_s));
    QVERIFY(testRules.open(QIODevice::WriteOnly));
    testRules.write(text);
    testRules.close();
    QFile config(dir.filePath(u"prometheus.yml"_s));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(
        u"global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
        u"  evaluation_interval: 1s\nrule_files:\n  - %1\nscrape_configs:\n"
        u"  - job_name: kvt\n    static_configs:\n      - targets: ['127.0.0.1:%2']\n"_s
            .arg(testRules.fileName())
            .arg(exporter.port())
            .toUtf8());
    config.close();

    const quint16 port = freePort();
    QVERIFY(port != 0);
    QProcess prometheus;
    prometheus.setProcessChannelMode(QProcess::MergedChannels);
    prometheus.start(u"prometheus"_s, {u"--config.file="_s + config.fileName(),
                                       u"--storage.tsdb.path="_s + dir.filePath(u"data"_s),
                                       u"--web.listen-address=127.0.0.1:%1"_s.arg(port)});
    QVERIFY(prometheus.waitForStarted(10000));
    auto stopPrometheus = qScopeGuard([&] {
        prometheus.terminate();
        if (!prometheus.waitForFinished(10000)) prometheus.kill();
    });

    // Every device up, with the temperature the exporter read.
    QTRY_COMPARE_WITH_TIMEOUT(query(port, u"kvt_up"_s).size(), 3, 20000);
    const QMap<QString, double> up = query(port, u"kvt_up"_s);
    qInfo().noquote() << "kvt_up:" << up;
    for (const QString& name : {u"cam1"_s, u"cam2"_s, u"cam3"_s}) QCOMPARE(up.value(name), 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(query(port, u"kvt_temperature_celsius"_s).size(), 3, 10000);
    const QMap<QString, double> temperature = query(port, u"kvt_temperature_celsius"_s);
    qInfo().noquote() << "kvt_temperature_celsius:" << temperature;
    for (double t : temperature) QVERIFY(t >= 40 && t <= 44);  // what kvtsim reports
    QVERIFY(firingAlerts(port).isEmpty());

    // cam2 stops: down at the next scrapes, and after 5 s its alert fires.
    const quint16 stoppedPort = set.device(1).tcpPort();
    set.device(1).stop();
    QTRY_COMPARE_WITH_TIMEOUT(query(port, u"kvt_up"_s).value(u"cam2"_s, -1), 0.0, 10000);
    qInfo().noquote() << "kvt_up after cam2 stopped:" << query(port, u"kvt_up"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!firingAlerts(port).isEmpty(), 20000);
    const QStringList firing = firingAlerts(port);
    qInfo().noquote() << "firing:" << firing;
    QCOMPARE(firing,
             QStringList{
                 u"KvtDeviceDown cam2: KVT device cam2 (127.0.0.1:%1) is down"_s.arg(stoppedPort)});
    QCOMPARE(query(port, u"kvt_up"_s).value(u"cam1"_s), 1.0);
}

QTEST_GUILESS_MAIN(TestExporterPrometheus)
#include "tst_exporter_prometheus.moc"
