// The status page in a real browser: headless Chromium loads it from
// quorva-exporter over a healthy, a refusing and an unreachable device, and
// the page it built shows each as it is, problems first; a screenshot is
// written for a person to look at (exporter-page.png beside the test).

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "ExporterRun.h"
#include "sim/DeviceSet.h"
#include "support/ClosedPort.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

// Chromium as this machine allows it: no sandbox, no GPU, nothing fetched
// from the network on its own, a profile of its own.
QStringList chromiumArgs(const QString& profile) {
    return {u"--headless"_s,
            u"--no-sandbox"_s,
            u"--disable-gpu"_s,
            u"--disable-quic"_s,
            u"--no-first-run"_s,
            u"--disable-background-networking"_s,
            u"--disable-component-update"_s,
            u"--disable-sync"_s,
            u"--user-data-dir="_s + profile};
}

struct Row {
    QString rowClass;
    QMap<QString, QString> cells;  // column -> text
};

// The table's rows from the DOM Chromium built.
QList<Row> rowsOf(const QString& dom) {
    QList<Row> rows;
    static const QRegularExpression row(u"<tr class=\"(\\w+)\" data-name=\"[^\"]*\">(.*?)</tr>"_s,
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(u"<td class=\"c-(\\w+)[^\"]*\"[^>]*>(.*?)</td>"_s);
    for (auto it = row.globalMatch(dom); it.hasNext();) {
        const auto m = it.next();
        Row r;
        r.rowClass = m.captured(1);
        for (auto c = cell.globalMatch(m.captured(2)); c.hasNext();) {
            const auto cm = c.next();
            r.cells.insert(cm.captured(1), cm.captured(2));
        }
        rows << r;
    }
    return rows;
}

}  // namespace

class TestExporterPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageInChromium();
};

void TestExporterPage::pageInChromium() {
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.sceneEvents = false;
    kvtsim::DeviceSet set(o, 2);
    QVERIFY(set.start());
    QVERIFY(set.device(1).addFault(u"refuse:119"_s));
    const quint16 dead = test::closedLoopbackPort();
    QVERIFY(dead != 0);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile list(dir.filePath(u"devices.txt"_s));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(u"127.0.0.1:%1 entrance\n127.0.0.1:%2 garage\n127.0.0.1:%3 yard\n"_s
                   .arg(set.device(0).tcpPort())
                   .arg(set.device(1).tcpPort())
                   .arg(dead)
                   .toUtf8());
    list.close();
    test::ExporterProcess exporter;
    QVERIFY(exporter.start(QStringLiteral(QUORVA_EXPORTER),
                           {u"--devices"_s, list.fileName(), u"--timeout"_s, u"2"_s}));

    const test::ToolRun dom =
        test::runTool(u"chromium"_s, chromiumArgs(dir.filePath(u"profile-dom"_s)) +
                                         QStringList{u"--dump-dom"_s, exporter.url(u"/"_s)});
    QCOMPARE(dom.exitCode, 0);
    const QString page = QString::fromUtf8(dom.out);
    QVERIFY2(page.contains(u"<h1>KVT fleet</h1>"_s), dom.err.constData());
    QVERIFY(page.contains(u"3 devices, 1 up, 2 with problems"_s));
    const QList<Row> rows = rowsOf(page);
    QCOMPARE(rows.size(), 3);
    // Problems first, in the list's order; the healthy device last.
    QCOMPARE(rows[0].cells.value(u"name"_s), u"garage"_s);
    QCOMPARE(rows[0].rowClass, u"down"_s);
    QCOMPARE(rows[0].cells.value(u"up"_s), u"down"_s);
    QCOMPARE(rows[0].cells.value(u"error"_s), u"login refused by the device"_s);
    QCOMPARE(rows[1].cells.value(u"name"_s), u"yard"_s);
    QCOMPARE(rows[1].cells.value(u"up"_s), u"down"_s);
    QVERIFY2(rows[1].cells.value(u"error"_s).startsWith(u"cannot connect"_s),
             qPrintable(rows[1].cells.value(u"error"_s)));
    QCOMPARE(rows[2].cells.value(u"name"_s), u"entrance"_s);
    QCOMPARE(rows[2].rowClass, u"ok"_s);
    QCOMPARE(rows[2].cells.value(u"up"_s), u"up"_s);
    QCOMPARE(rows[2].cells.value(u"address"_s), u"127.0.0.1:%1"_s.arg(set.device(0).tcpPort()));
    QCOMPARE(rows[2].cells.value(u"firmware"_s), u"3.1.7"_s);
    QVERIFY(QRegularExpression(u"^4[0-4] °C$"_s)
                .match(rows[2].cells.value(u"temperature"_s))
                .hasMatch());
    QCOMPARE(rows[2].cells.value(u"synced"_s), u"yes"_s);
    QCOMPARE(rows[2].cells.value(u"video"_s), u"ok"_s);
    QCOMPARE(rows[2].cells.value(u"sd"_s), u"ok"_s);
    QCOMPARE(rows[2].cells.value(u"error"_s), QString());

    // The picture, at a phone's width and at a desk's.
    for (const auto& [name, size] : {std::pair{u"exporter-page.png"_s, u"1200,420"_s},
                                     std::pair{u"exporter-page-phone.png"_s, u"390,1100"_s}}) {
        const QString shot = QStringLiteral(QT_TESTCASE_BUILDDIR) + u'/' + name;
        QFile::remove(shot);
        const test::ToolRun r = test::runTool(
            u"chromium"_s, chromiumArgs(dir.filePath(u"profile-"_s + name)) +
                               QStringList{u"--screenshot="_s + shot, u"--window-size="_s + size,
                                           u"--hide-scrollbars"_s, exporter.url(u"/"_s)});
        QCOMPARE(r.exitCode, 0);
        const QImage image(shot);
        QVERIFY2(!image.isNull(), qPrintable(shot));
        // Not a blank picture: the red of the down rows is there.
        bool red = false;
        for (int y = 0; y < image.height() && !red; y += 2)
            for (int x = 0; x < image.width() && !red; x += 2)
                red = image.pixelColor(x, y) == QColor(0xff, 0xe0, 0xe0);
        QVERIFY2(red, qPrintable(shot));
    }
}

QTEST_GUILESS_MAIN(TestExporterPage)
#include "tst_exporter_page.moc"
