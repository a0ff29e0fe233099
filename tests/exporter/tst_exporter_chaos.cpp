// quorva-exporter over ten stand-in devices in this process, every fifth a
// hostile one (chaos: replies cut, doubled, held back, replaced by noise, or
// the connection closed): each scrape finds every healthy device up, and
// takes no longer than the same scrape without the hostile devices plus one
// deadline, the --timeout the exporter gives each device.

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ExporterRun.h"
#include "sim/DeviceSet.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

const QString kExporter = QStringLiteral(QUORVA_EXPORTER);
constexpr int kDevices = 10;
constexpr int kTimeoutS = 1;
// What a loaded machine may add to a scrape beyond the devices' own time:
// starting the collection, the HTTP exchange, closing the connections.
constexpr double kSlackS = 0.5;

// Devices 4 and 9 (counted from 1) are the hostile ones.
bool hostile(int i) {
    return (i + 1) % 5 == 4;
}

QString name(int i) {
    return u"kvt%1"_s.arg(i + 1);
}

}  // namespace

class TestExporterChaos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void healthyDevicesUpWithinOneDeadline_data();
    void healthyDevicesUpWithinOneDeadline();

private:
    QString writeList(const QString& file, bool withHostile);
    // Scrapes `scrapes` times: each scrape's wall time and body.
    bool scrape(const QString& list, int scrapes, QList<double>& walls, QList<QByteArray>& bodies);

    std::unique_ptr<kvtsim::DeviceSet> m_set;
    QTemporaryDir m_dir;
};

QString TestExporterChaos::writeList(const QString& file, bool withHostile) {
    QString text;
    for (int i = 0; i < kDevices; ++i)
        if (withHostile || !hostile(i))
            text += u"127.0.0.1:%1 %2\n"_s.arg(m_set->device(i).tcpPort()).arg(name(i));
    const QString path = m_dir.filePath(file);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(text.toUtf8());
    return path;
}

bool TestExporterChaos::scrape(const QString& list, int scrapes, QList<double>& walls,
                               QList<QByteArray>& bodies) {
    test::ExporterProcess exporter;
    if (!exporter.start(kExporter,
                        {u"--devices"_s, list, u"--timeout"_s, QString::number(kTimeoutS)}))
        return false;
    for (int k = 0; k < scrapes; ++k) {
        QElapsedTimer clock;
        clock.start();
        const test::HttpAnswer a = test::httpGet(exporter.url(u"/metrics"_s));
        if (a.status != 200) return false;
        walls << double(clock.nsecsElapsed()) / 1e9;
        bodies << a.body;
    }
    return true;
}

void TestExporterChaos::healthyDevicesUpWithinOneDeadline_data() {
    QTest::addColumn<int>("seed");
    for (int seed : {1, 2, 3, 4}) QTest::newRow(qPrintable(u"seed %1"_s.arg(seed))) << seed;
}

void TestExporterChaos::healthyDevicesUpWithinOneDeadline() {
    QFETCH(int, seed);
    QVERIFY(m_dir.isValid());
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.sceneEvents = false;
    m_set = std::make_unique<kvtsim::DeviceSet>(o, kDevices);
    QVERIFY(m_set->start());
    // Each hostile device a seed of its own, so that the two differ.
    QStringList mischief;
    for (int i = 0; i < kDevices; ++i) {
        if (!hostile(i)) continue;
        QVERIFY(m_set->device(i).addFault(u"chaos:%1"_s.arg(seed * 1000 + i + 1)));
        QObject::connect(&m_set->device(i), &kvtsim::Device::requestServed, this,
                         [&mischief, i](const QString& line) {
                             if (line.contains(u"] chaos "_s)) mischief << name(i) + u' ' + line;
                         });
    }

    constexpr int kScrapes = 2;
    QList<double> without, with;
    QList<QByteArray> healthyBodies, bodies;
    QVERIFY(scrape(writeList(u"healthy.txt"_s, false), kScrapes, without, healthyBodies));
    QVERIFY(scrape(writeList(u"all.txt"_s, true), kScrapes, with, bodies));

    // A seed that spoilt nothing would prove nothing.
    QVERIFY(!mischief.isEmpty());
    qInfo().noquote() << mischief.join(u"; "_s);
    for (int k = 0; k < kScrapes; ++k) {
        const QMap<QString, double> series = test::parseExposition(bodies[k]);
        for (int i = 0; i < kDevices; ++i) {
            if (hostile(i)) continue;
            const QString up = u"kvt_up{name=\"%1\",target=\"127.0.0.1:%2\"}"_s.arg(name(i)).arg(
                m_set->device(i).tcpPort());
            QVERIFY2(series.value(up, -1) == 1.0,
                     qPrintable(u"scrape %1: %2 not up"_s.arg(k + 1).arg(name(i))));
        }
        QVERIFY2(with[k] <= without[k] + kTimeoutS + kSlackS,
                 qPrintable(u"scrape %1: %2 s with the hostile devices, %3 s without"_s.arg(k + 1)
                                .arg(with[k])
                                .arg(without[k])));
    }
    m_set.reset();
}

QTEST_GUILESS_MAIN(TestExporterChaos)
#include "tst_exporter_chaos.moc"
