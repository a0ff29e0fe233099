// quorva-cli --json: every command that prints facts, against the stand-in
// device and files. Each row parses the document, checks its keys and one
// value (by path), and the exit code; errors stay one line on stderr.

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "setup/SetupData.h"
#include "setup/SetupFile.h"
#include "sim/KvtDevice.h"
#include "support/CliRun.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

// The value at `path` ("days/0/date"), or undefined.
QJsonValue at(const QJsonValue& root, const QString& path) {
    // Walks the path one part at a time: a part that parses as an integer indexes an array, and
    // any other part is an object key. So "days/0/date" takes key days, then its first element,
    // then key date. A missing step yields undefined and every later step stays undefined, so a
    // wrong path fails in matches() instead of crashing.
    QJsonValue v = root;
    for (const QString& part : path.split(u'/')) {
        bool isIndex = false;
        const int i = part.toInt(&isIndex);
        v = isIndex ? v.toArray().at(i) : v.toObject().value(part);
    }
    return v;
}

// "#number", "#string", "#bool", "#array": the type only; else the value's
// compact JSON text.
bool matches(const QJsonValue& v, const QString& expected) {
    // The four markers check only the kind of value; "#number" uses isDouble because QJsonValue
    // holds every JSON number as a double.
    if (expected == u"#number") return v.isDouble();
    if (expected == u"#string") return v.isString();
    if (expected == u"#bool") return v.isBool();
    if (expected == u"#array") return v.isArray();
    // QJsonDocument serialises only an object or an array, so the value is wrapped in a
    // one-element array and the brackets are stripped. 800 gives [800] and then 800; the string
    // fw.bin gives "fw.bin" with its quotes, which is why the expected strings in the rows carry
    // their own quotes.
    const QJsonArray wrapped{v};
    const QByteArray text = QJsonDocument(wrapped).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2) == expected.toUtf8();
}

}  // namespace

class TestCliJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void document_data();
    void document();
    void errorsStayLines();

private:
    QString expand(QString word) const;
    // Started in initTestCase and shared by every row and by errorsStayLines, so any fault added
    // to it must be cleared before the next run.
    std::unique_ptr<kvtsim::Device> m_device;
    QTemporaryDir m_dir;
    // The date of the first day in the device's SD table, read once through sd index and
    // substituted for "@sdday".
    QString m_sdDay;
};

void TestCliJson::initTestCase() {
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.resultDelayMs = 20;
    o.cameraScanMs = 300;
    m_device = std::make_unique<kvtsim::Device>(o);
    QVERIFY(m_device->start());
    QVERIFY(m_dir.isValid());

    SetupData d;
    loadDefaults(d);
    QImage grey(800, 600, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    QVERIFY(writeSetupFile(m_dir.filePath(u"a.qrs"_s), d, grey, QDateTime::currentDateTime()).ok());
    // b.qrs differs from a.qrs only in this value, which the setup diff rows expect as the first
    // difference, with after = "8".
    d.setups[1].banks[0].alarmArea[4].areaSensitivity = 8;
    QVERIFY(writeSetupFile(m_dir.filePath(u"b.qrs"_s), d, grey, QDateTime::currentDateTime()).ok());
    // What a fresh device holds but for one value its image carries.
    loadDefaults(d);
    d.setups[0].banks[0].alarmArea[2].matchPercent = 33;
    QVERIFY(writeSetupFile(m_dir.filePath(u"c.qrs"_s), d, grey, QDateTime::currentDateTime()).ok());
    // The device's own header is an image of 64 bytes that firmware info reads.
    QFile fw(m_dir.filePath(u"fw.bin"_s));
    QVERIFY(fw.open(QIODevice::WriteOnly));
    // fw.bin holds exactly the header the device reports, and the firmware info row checks its
    // file name.
    fw.write(m_device->firmwareHeader());
    fw.close();

    // A day the SD table holds, for sd list.
    const auto r = test::runCli(QStringLiteral(QUORVA_CLI), {u"sd"_s, u"index"_s, u"--json"_s},
                                m_device->tcpPort());
    QCOMPARE(r.exitCode, 0);
    m_sdDay = at(QJsonDocument::fromJson(r.out.toUtf8()).object(), u"days/0/date"_s).toString();
    QVERIFY(!m_sdDay.isEmpty());
}

// Fills the placeholders in both the words and the expected values. "@lastmonth" is a month
// number, e.g. 12 when the current month is January, and the log pull row expects the same number
// back as "month".
QString TestCliJson::expand(QString word) const {
    word.replace(u"@dir/"_s, m_dir.path() + u'/');
    word.replace(u"@udp"_s, QString::number(m_device->udpPort()));
    word.replace(u"@port"_s, QString::number(m_device->tcpPort()));
    word.replace(u"@sdday"_s, m_sdDay);
    word.replace(u"@today"_s, QDate::currentDate().toString(Qt::ISODate));
    word.replace(u"@lastmonth"_s, QString::number(QDate::currentDate().addMonths(-1).month()));
    return word;
}

void TestCliJson::document_data() {
    // These are the words that follow the device options; document() appends --json, and runCli
    // supplies the port.
    QTest::addColumn<QStringList>("words");  // after the device options
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("keys");  // at the top
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");
    const QStringList net{u"ip"_s,          u"mask"_s,   u"gateway"_s,   u"remote-ip"_s,
                          u"remote-port"_s, u"port1"_s,  u"port2"_s,     u"port3"_s,
                          u"mac"_s,         u"dhcp"_s,   u"dark-mode"_s, u"alarm-stream-s"_s,
                          u"lan-link"_s,    u"lan-use"_s};
    const QStringList stream{u"on"_s,         u"url"_s,        u"maker-code"_s,   u"type-index"_s,
                             u"mac"_s,        u"mac-locked"_s, u"video-loss-s"_s, u"jpeg"_s,
                             u"dns-search"_s, u"host-name"_s};
    const QStringList ntp{u"own-server"_s, u"interval-h"_s, u"gmt-offset"_s, u"dst"_s,
                          u"server1"_s,    u"server2"_s,    u"server3"_s};
    // clang-format off
    QTest::newRow("net show mac")     << QStringList{u"net"_s, u"show"_s}       << 0 << net    << u"mac"_s           << u"\"02:4B:56:54:00:01\""_s;
    QTest::newRow("net show flag")    << QStringList{u"net"_s, u"show"_s}       << 0 << net    << u"dhcp"_s          << u"false"_s;
    // "@port" is expanded in the expected value too, so port1 must equal the device's TCP port as
    // a bare number.
    QTest::newRow("net show port")    << QStringList{u"net"_s, u"show"_s}       << 0 << net    << u"port1"_s         << u"@port"_s;
    QTest::newRow("stream show")      << QStringList{u"stream"_s, u"show"_s}    << 0 << stream << u"mac"_s           << u"\"E7-BF-66-00-00-00\""_s;
    QTest::newRow("monitor show")     << QStringList{u"monitor"_s, u"show"_s}   << 0 << QStringList{u"camera-ip"_s, u"recorder-ip"_s, u"extra"_s} << u"extra"_s << u"0"_s;
    QTest::newRow("ntp show")         << QStringList{u"ntp"_s, u"show"_s}       << 0 << ntp    << u"interval-h"_s    << u"12"_s;
    QTest::newRow("ntp show offset")  << QStringList{u"ntp"_s, u"show"_s}       << 0 << ntp    << u"gmt-offset"_s    << u"#number"_s;
    QTest::newRow("device ping")      << QStringList{u"device"_s, u"ping"_s}    << 0 << QStringList{u"video-stream"_s, u"sd-card"_s} << u"sd-card"_s << u"true"_s;
    QTest::newRow("device clock")     << QStringList{u"device"_s, u"clock"_s}   << 0 << QStringList{u"date"_s, u"time"_s, u"bias-min"_s} << u"date"_s << u"\"@today\""_s;
    QTest::newRow("device time")      << QStringList{u"device"_s, u"time"_s}    << 0 << QStringList{u"synced"_s, u"time"_s} << u"synced"_s << u"true"_s;
    QTest::newRow("device temp")      << QStringList{u"device"_s, u"temperature"_s} << 0 << QStringList{u"temperature-c"_s} << u"temperature-c"_s << u"#number"_s;
    QTest::newRow("firmware version") << QStringList{u"firmware"_s, u"version"_s} << 0 << QStringList{u"release"_s, u"created"_s, u"programmed"_s} << u"release"_s << u"\"3.1.7\""_s;
    QTest::newRow("firmware info")    << QStringList{u"firmware"_s, u"info"_s, u"@dir/fw.bin"_s} << 0 << QStringList{u"file"_s, u"release"_s, u"created"_s} << u"file"_s << u"\"fw.bin\""_s;
    // Both counters rows write CSV files into the temporary directory; "csv-files/1" needs at
    // least two file names.
    QTest::newRow("counters pull")    << QStringList{u"counters"_s, u"pull"_s, u"--csv"_s, u"@dir/"_s} << 0 << QStringList{u"counters"_s, u"csv-files"_s} << u"counters/7/counter"_s << u"4"_s;
    QTest::newRow("counters files")   << QStringList{u"counters"_s, u"pull"_s, u"--csv"_s, u"@dir/"_s} << 0 << QStringList{u"counters"_s, u"csv-files"_s} << u"csv-files/1"_s << u"#string"_s;
    QTest::newRow("log pull")         << QStringList{u"log"_s, u"pull"_s, u"@lastmonth"_s, u"@dir/m.log"_s} << 0 << QStringList{u"month"_s, u"file"_s, u"bytes"_s, u"lines"_s} << u"month"_s << u"@lastmonth"_s;
    QTest::newRow("sd index")         << QStringList{u"sd"_s, u"index"_s}       << 0 << QStringList{u"days"_s} << u"days/0/events"_s << u"#number"_s;
    QTest::newRow("sd list")          << QStringList{u"sd"_s, u"list"_s, u"@sdday"_s} << 0 << QStringList{u"date"_s, u"events"_s} << u"date"_s << u"\"@sdday\""_s;
    QTest::newRow("camera scan")      << QStringList{u"camera"_s, u"scan"_s, u"--seconds"_s, u"1"_s} << 0 << QStringList{u"cameras"_s} << u"cameras/0/number"_s << u"1"_s;
    QTest::newRow("discover")         << QStringList{u"discover"_s, u"--broadcast"_s, u"127.0.0.1"_s, u"--udp-port"_s, u"@udp"_s, u"--wait-ms"_s, u"500"_s} << 0 << QStringList{u"devices"_s} << u"devices/0/port"_s << u"@port"_s;
    QTest::newRow("live")             << QStringList{u"live"_s, u"--frames"_s, u"2"_s} << 0 << QStringList{u"frames"_s, u"frames-per-s"_s, u"wait-ms"_s, u"decode-ms"_s, u"parse-ms"_s} << u"frames"_s << u"2"_s;
    QTest::newRow("setup show")       << QStringList{u"setup"_s, u"show"_s, u"@dir/a.qrs"_s} << 0 << QStringList{u"setups"_s, u"global"_s, u"picture"_s, u"summary"_s} << u"picture/width"_s << u"800"_s;
    QTest::newRow("setup show area")  << QStringList{u"setup"_s, u"show"_s, u"@dir/b.qrs"_s} << 0 << QStringList{u"setups"_s} << u"setups/1/alarm-areas/0/area"_s << u"1"_s;
    QTest::newRow("setup diff equal") << QStringList{u"setup"_s, u"diff"_s, u"@dir/a.qrs"_s, u"@dir/a.qrs"_s} << 0 << QStringList{u"equal"_s, u"differences"_s} << u"equal"_s << u"true"_s;
    QTest::newRow("setup diff")       << QStringList{u"setup"_s, u"diff"_s, u"@dir/a.qrs"_s, u"@dir/b.qrs"_s} << 1 << QStringList{u"equal"_s, u"differences"_s} << u"differences/0/after"_s << u"\"8\""_s;
    QTest::newRow("setup diff path")  << QStringList{u"setup"_s, u"diff"_s, u"@dir/a.qrs"_s, u"@dir/b.qrs"_s} << 1 << QStringList{u"equal"_s, u"differences"_s} << u"differences/0/path"_s << u"\"setup 2 / alarm area 3 / sensitivity\""_s;
    QTest::newRow("setup diff device")<< QStringList{u"setup"_s, u"diff"_s, u"@dir/c.qrs"_s, u"--device"_s} << 1 << QStringList{u"equal"_s, u"differences"_s} << u"differences/0/before"_s << u"\"40\""_s;
    // clang-format on
}

// Expands the words, appends --json and runs against the shared device. A row passes only with the
// expected exit code, an empty stderr, exactly one newline on stdout, every listed top-level key,
// and a matching value at the path.
void TestCliJson::document() {
    QFETCH(QStringList, words);
    QFETCH(int, exitCode);
    QFETCH(QStringList, keys);
    QFETCH(QString, path);
    QFETCH(QString, value);
    for (QString& w : words) w = expand(w);
    const test::CliRun r = test::runCli(QStringLiteral(QUORVA_CLI),
                                        words + QStringList{u"--json"_s}, m_device->tcpPort());
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // One document, one line.
    QCOMPARE(r.out.count(u'\n'), 1);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QVERIFY(doc.isObject());
    for (const QString& key : keys) QVERIFY2(doc.object().contains(key), qPrintable(key));
    const QJsonValue v = at(doc.object(), path);
    // The failure message shows the actual value wrapped in an array, because a bare value cannot
    // form a document.
    QVERIFY2(
        matches(v, expand(value)),
        qPrintable(path + u" = "_s + QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson())));
}

// With --json a failure is still one line on stderr, nothing on stdout, and
// the exit code of the lines.
void TestCliJson::errorsStayLines() {
    // Runs with no device port because setup show reads only the file; a missing file here must
    // give exit 1.
    const test::CliRun noFile =
        test::runProgram(QStringLiteral(QUORVA_CLI),
                         {u"setup"_s, u"show"_s, m_dir.filePath(u"none.qrs"_s), u"--json"_s});
    QCOMPARE(noFile.exitCode, 1);
    QVERIFY(noFile.out.isEmpty());
    QCOMPARE(noFile.err.count(u'\n'), 1);

    // The refusal fault is cleared right after the run and before any check, so a failing
    // comparison cannot leave the shared device refusing logins.
    QVERIFY(m_device->addFault(u"refuse:119"_s));
    const test::CliRun refused = test::runCli(
        QStringLiteral(QUORVA_CLI), {u"net"_s, u"show"_s, u"--json"_s}, m_device->tcpPort());
    m_device->clearFaults();
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(refused.out.isEmpty());
    QVERIFY2(refused.err.startsWith(u"quorva-cli: login refused by the device"_s),
             qPrintable(refused.err));
    // Exactly one newline: the error stays a single line even with --json.
    QCOMPARE(refused.err.count(u'\n'), 1);
}

// Builds a main without a GUI application that runs the slots in declared order: initTestCase,
// each document row, then errorsStayLines.
QTEST_GUILESS_MAIN(TestCliJson)
#include "tst_cli_json.moc"
