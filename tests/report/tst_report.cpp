// quorva-cli report against a stand-in device in this process and against
// setup files. The PDF is read back as a person or an auditor would read it:
// its text (pdftotext), its pages as pictures (pdftoppm) and its bytes with
// every stream decompressed (qpdf --qdf).

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

#include "editor/CounterZones.h"
#include "i18n/DiffTexts.h"
#include "report/ReportTexts.h"
#include "setup/SetupData.h"
#include "setup/SetupDiff.h"
#include "setup/SetupFile.h"
#include "sim/DeviceSet.h"
#include "sim/KvtDevice.h"
#include "support/CliRun.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

const QString kDevicePassword = u"Dv7secret"_s;
const QString kCgiPassword = u"CgiPw4711"_s;
const QString kDomePassword[2] = {u"DomeOnePw1"_s, u"DomeTwoPw2"_s};
const QString kStreamPassword = u"StreamPw5"_s;

test::CliRun cli(const QStringList& args, const QString& password = kDevicePassword) {
    return test::runProgram(QStringLiteral(QUORVA_CLI), args, password);
}

// Runs a tool of poppler-utils or qpdf; its standard output.
QByteArray tool(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000)) return {};
    if (exitCode) *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

QString pdfText(const QString& path) {
    return QString::fromUtf8(tool(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s}));
}

void setCounted(std::uint8_t* field, const QString& text) {
    const QByteArray bytes = text.toLatin1();
    field[0] = std::uint8_t(bytes.size());
    std::memcpy(field + 1, bytes.constData(), std::size_t(bytes.size()));
}

// A setup whose values the tests look for: main area 1 a rectangle, alarm
// area 1 with a match of 37 % and a code, alarm area 3 a sabotage area,
// counter zone 1 on, a receiver, CGI and dome logins with passwords.
SetupData knownSetup() {
    SetupData d;
    loadDefaults(d);
    for (int s = 0; s < 2; ++s)
        for (int m = 2; m < kSlots; ++m) d.setups[s].banks[0].alarmArea[m].active = 0;
    MainArea& main = d.setups[0].banks[0].mainArea[0];
    main.active = 1;
    main.pointCount = 4;
    const int rect[8] = {100, 100, 700, 100, 700, 500, 100, 500};
    std::copy(rect, rect + 8, main.points);
    main.referenceObject[0].sensitivity = 9;
    AlarmArea& a1 = d.setups[0].banks[0].alarmArea[2];
    a1.active = 1;
    a1.mode = 3;
    a1.pointCount = 3;
    const int tri[6] = {150, 150, 250, 150, 200, 220};
    std::copy(tri, tri + 6, a1.points);
    a1.matchPercent = 37;
    a1.alarmCodeCount = 3;
    a1.alarmCode[0] = 0x51;
    a1.alarmCode[1] = 0x52;
    a1.alarmCode[2] = 0x5A;
    AlarmArea& a3 = d.setups[0].banks[0].alarmArea[4];
    a3.active = 1;
    a3.mode = 5;
    a3.pointCount = 3;
    const int tri3[6] = {500, 150, 600, 150, 550, 220};
    std::copy(tri3, tri3 + 6, a3.points);
    a3.sabotageThreshold = 63;
    editor::storeZone(d, 0, 0, editor::kDefaultZone);
    editor::setCounterEnabled(d, 0, 0, true);
    GlobalBlock& g = d.global;
    g.alarmReceiverIp[0] = 127;
    g.alarmReceiverIp[1] = 0;
    g.alarmReceiverIp[2] = 0;
    g.alarmReceiverIp[3] = 1;
    g.alarmReceiverPort = 4711;
    g.cgiLoginOn = 1;
    setCounted(g.cgiUser, u"cgiuser"_s);
    setCounted(g.cgiPassword, kCgiPassword);
    for (int dome = 0; dome < 2; ++dome) {
        std::uint8_t* r = g.dome[dome];
        r[4] = 1;
        setCounted(r + 5, u"domeuser%1"_s.arg(dome + 1));
        setCounted(r + 26, kDomePassword[dome]);
    }
    return d;
}

QImage bluePicture() {
    QImage picture(kImageWidth, kImageHeight, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 200));
    return picture;
}

bool isBlue(QRgb c) {
    return qBlue(c) > 150 && qRed(c) < 60 && qGreen(c) < 60;
}

}  // namespace

class TestReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void deviceReportHasFactsAreasCodesSettings();
    void pagesRenderAndAreasLieWhereTheSetupPutsThem();
    void noPasswordReachesThePdf();
    void cameraPictureIsEmbeddedOnce();
    void againstAPlan_data();
    void againstAPlan();
    void badInputs_data();
    void badInputs();
    void fleetWritesOneReportPerDevice();

private:
    QString writeSetup(const QString& name, const SetupData& data);
    QStringList device() const {
        return {u"--host"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(m_device->tcpPort())};
    }
    void pushKnownSetup();

    std::unique_ptr<kvtsim::Device> m_device;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReport::init() {
    // Qt warns on stderr without a runtime folder; the commands' stderr is
    // what the tests read.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.password = kDevicePassword.toLatin1();
    o.resultDelayMs = 10;
    o.sceneEvents = false;
    o.discovery = false;
    m_device = std::make_unique<kvtsim::Device>(o);
    QVERIFY(m_device->start());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestReport::cleanup() {
    m_device.reset();
    m_dir.reset();
}

QString TestReport::writeSetup(const QString& name, const SetupData& data) {
    const QString path = m_dir->filePath(name);
    const SetupFileResult r =
        writeSetupFile(path, data, bluePicture(), QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
    return r.ok() ? path : QString();
}

void TestReport::pushKnownSetup() {
    const QString file = writeSetup(u"known.qrs"_s, knownSetup());
    QVERIFY(!file.isEmpty());
    const test::CliRun push = cli(device() + QStringList{u"setup"_s, u"push"_s, file});
    QVERIFY2(push.exitCode == 0, qPrintable(push.err));
    const test::CliRun stream = cli(
        device() + QStringList{u"stream"_s, u"set"_s, u"on=1"_s,
                               u"url=rtsp://camuser:%1@127.0.0.1:554/live"_s.arg(kStreamPassword)});
    QVERIFY2(stream.exitCode == 0, qPrintable(stream.err));
}

void TestReport::deviceReportHasFactsAreasCodesSettings() {
    pushKnownSetup();
    const QString out = m_dir->filePath(u"site.pdf"_s);
    const test::CliRun r =
        cli(device() + QStringList{u"report"_s, u"--name"_s, u"Gate-North"_s, out});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    const QString text = pdfText(out);

    // The facts, as the device's own commands state them.
    const test::CliRun firmware = cli(device() + QStringList{u"firmware"_s, u"version"_s});
    const test::CliRun net = cli(device() + QStringList{u"net"_s, u"show"_s});
    auto value = [](const QString& lines, const QString& key) {
        for (const QString& line : lines.split(u'\n'))
            if (line.startsWith(key + u'=')) return line.mid(key.size() + 1);
        return QString();
    };
    const QString release = value(firmware.out, u"release"_s);
    const QString mac = value(net.out, u"mac"_s);
    const QString ip = value(net.out, u"ip"_s);
    QVERIFY(!release.isEmpty() && !mac.isEmpty() && !ip.isEmpty());
    for (const QString& fact :
         {u"Gate-North"_s, u"127.0.0.1"_s, QString::number(m_device->tcpPort()), mac, release, ip})
        QVERIFY2(text.contains(fact), qPrintable(fact));
    QVERIFY(text.contains(u"\u00B0C"_s));

    // Each area by name with one of its values, the code, the receiver.
    for (const QString& expected :
         {u"Hauptfläche 1"_s, u"Alarmfläche 1"_s, u"Alarmfläche 3"_s, u"Übereinstimmung"_s,
          u"37%"_s, u"Alarmschwelle"_s, u"63%"_s, u"51 52 5A"_s, u"Zählzone 1"_s, u"127.0.0.1"_s,
          u"4711"_s, u"cgiuser"_s, u"domeuser2"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected));
    // Alarm area 2 is not active and gets no table.
    QVERIFY(!text.contains(u"Alarmfläche 2"_s));
    // The device's settings pages.
    for (const QString& heading : {u"Geräteeinstellungen"_s, u"Netzwerk"_s, u"Streaming-Kamera"_s,
                                   u"Zeitserver"_s, u"rtsp://camuser:"_s})
        QVERIFY2(text.contains(heading), qPrintable(heading));

    // The camera picture is the device's live picture, there once.
    const QString qdf = m_dir->filePath(u"site-qdf.pdf"_s);
    int rc = -1;
    tool(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, out, qdf}, &rc);
    QCOMPARE(rc, 0);
    QFile qdfFile(qdf);
    QVERIFY(qdfFile.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLatin1(qdfFile.readAll()).count(u"/Subtype /Image"_s), 1);
    QVERIFY(!text.contains(u"kein Bild"_s));

    // The same report in English.
    const QString english = m_dir->filePath(u"site-en.pdf"_s);
    QCOMPARE(cli(device() + QStringList{u"report"_s, u"--lang"_s, u"en"_s, english}).exitCode, 0);
    const QString en = pdfText(english);
    QVERIFY(en.contains(u"Commissioning report"_s));
    QVERIFY(en.contains(u"Main area 1"_s));
    QVERIFY(!en.contains(u"Inbetriebnahmeprotokoll"_s));
}

void TestReport::pagesRenderAndAreasLieWhereTheSetupPutsThem() {
    const QString file = writeSetup(u"known.qrs"_s, knownSetup());
    const QString out = m_dir->filePath(u"file.pdf"_s);
    const test::CliRun r = cli({u"report"_s, u"--setup"_s, file, out});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(pdfText(out).contains(u"known.qrs"_s));

    const QString prefix = m_dir->filePath(u"page"_s);
    int rc = -1;
    tool(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"100"_s, out, prefix}, &rc);
    QCOMPARE(rc, 0);
    const QStringList pages =
        QDir(m_dir->path()).entryList({u"page-*.png"_s}, QDir::Files, QDir::Name);
    QVERIFY(pages.size() >= 4);
    for (const QString& name : pages) {
        const QImage page(m_dir->filePath(name));
        QVERIFY(!page.isNull());
        // Above the footer, something is drawn on every page.
        int inked = 0;
        for (int y = 0; y < page.height() * 9 / 10; y += 2)
            for (int x = 0; x < page.width(); x += 2)
                inked += qGray(page.pixel(x, y)) < 200 ? 1 : 0;
        QVERIFY2(inked > 200, qPrintable(name));
    }

    // Page 2 is setup 1: the blue picture, found by its colour.
    const QImage page(m_dir->filePath(pages.at(1)));
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (isBlue(page.pixel(x, y))) box |= QRect(x, y, 1, 1);
    QVERIFY(box.width() > 300);
    QVERIFY(qAbs(box.width() * 600.0 / 800.0 - box.height()) < 4);
    auto at = [&](int x, int y) {
        return QPoint(box.left() + int(x * box.width() / 800.0),
                      box.top() + int(y * box.height() / 600.0));
    };
    // Inside counter zone 1 (300..400, 200..300), off its arrow and handles:
    // the zone's body colour.
    const QColor inside = page.pixelColor(at(385, 215));
    QVERIFY2(inside.red() > 230 && inside.green() > 230 && inside.blue() > 200,
             qPrintable(inside.name()));
    // Outside every area: the picture.
    QVERIFY(isBlue(page.pixel(at(760, 560))));
    // On main area 1's lower edge (y 500): its red line, within a pixel or two.
    bool red = false;
    for (int dy = -3; dy <= 3 && !red; ++dy) {
        const QColor c = page.pixelColor(at(400, 500) + QPoint(0, dy));
        red = c.red() > 150 && c.green() < 100 && c.blue() < 100;
    }
    QVERIFY(red);
}

void TestReport::noPasswordReachesThePdf() {
    pushKnownSetup();
    const QString out = m_dir->filePath(u"secret.pdf"_s);
    const test::CliRun r = cli(device() + QStringList{u"report"_s, out});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString text = pdfText(out);
    // The logins are there, so the text is readable; the passwords are masked.
    QVERIFY(text.contains(u"cgiuser"_s));
    QVERIFY(text.contains(u"camuser"_s));
    QVERIFY(text.count(u"\u2022\u2022\u2022\u2022"_s) >= 4);

    const QString qdf = m_dir->filePath(u"secret-qdf.pdf"_s);
    int rc = -1;
    tool(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, out, qdf}, &rc);
    QCOMPARE(rc, 0);
    QFile f(qdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.size() > 1000);
    const QStringList secrets = {kDevicePassword, kCgiPassword, kDomePassword[0], kDomePassword[1],
                                 kStreamPassword};
    for (const QString& secret : secrets) {
        QVERIFY2(!text.contains(secret), qPrintable(secret));
        QVERIFY2(!bytes.contains(secret.toLatin1()), qPrintable(secret));
        // Text strings of a PDF (title, outlines) may be UTF-16.
        QByteArray utf16;
        for (QChar c : secret) utf16.append('\0').append(char(c.unicode()));
        QVERIFY2(!bytes.contains(utf16), qPrintable(secret));
    }
}

void TestReport::cameraPictureIsEmbeddedOnce() {
    // Both setups are drawn over the same camera picture; the PDF carries
    // its pixels once and both pages refer to them.
    const QString file = writeSetup(u"known.qrs"_s, knownSetup());
    const QString out = m_dir->filePath(u"picture.pdf"_s);
    const test::CliRun r = cli({u"report"_s, u"--setup"_s, file, out});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    // Two pages show the picture: setup 1's and setup 2's.
    const QString prefix = m_dir->filePath(u"page"_s);
    int rc = -1;
    tool(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"30"_s, out, prefix}, &rc);
    QCOMPARE(rc, 0);
    int withPicture = 0;
    for (const QString& name :
         QDir(m_dir->path()).entryList({u"page-*.png"_s}, QDir::Files, QDir::Name)) {
        const QImage page(m_dir->filePath(name));
        int blue = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) blue += isBlue(page.pixel(x, y)) ? 1 : 0;
        withPicture += blue > 1000 ? 1 : 0;
    }
    QCOMPARE(withPicture, 2);

    const QString qdf = m_dir->filePath(u"picture-qdf.pdf"_s);
    tool(u"qpdf"_s, {u"--qdf"_s, u"--object-streams=disable"_s, out, qdf}, &rc);
    QCOMPARE(rc, 0);
    QFile f(qdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QRegularExpression image(u"/Subtype\\s*/Image"_s);
    QCOMPARE(QString::fromLatin1(bytes).count(image), 1);
    const qsizetype at = bytes.indexOf("/Subtype /Image");
    QVERIFY(at >= 0);
    const QByteArray dictionary = bytes.mid(bytes.lastIndexOf("<<", at), 400);
    QVERIFY2(dictionary.contains("/Width 800") && dictionary.contains("/Height 600"),
             dictionary.constData());
}

void TestReport::againstAPlan_data() {
    QTest::addColumn<int>("changes");
    QTest::newRow("equal plan") << 0;
    QTest::newRow("two values differ") << 2;
}

void TestReport::againstAPlan() {
    QFETCH(int, changes);
    const SetupData reported = knownSetup();
    SetupData plan = reported;
    if (changes) {
        plan.setups[0].banks[0].alarmArea[2].matchPercent = 50;
        plan.global.alarmReceiverPort = 4712;
    }
    const QString file = writeSetup(u"device.qrs"_s, reported);
    const QString planFile = writeSetup(u"plan.qrs"_s, plan);
    const QString out = m_dir->filePath(u"plan.pdf"_s);
    const test::CliRun r = cli({u"report"_s, u"--setup"_s, file, u"--against"_s, planFile, out});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString text = pdfText(out);
    const qsizetype from = text.indexOf(u"Abweichungen vom Plan"_s);
    QVERIFY(from >= 0);
    QVERIFY(text.indexOf(u"Plan: plan.qrs"_s, from) > from);
    const QString page = text.mid(from).section(u"Inbetriebnahmeprotokoll \u00B7"_s, 0, 0);

    const auto german = report::builtInLanguage(u"de"_s);
    QVERIFY(german);
    const QStringList expected =
        diffSetups(plan, reported, i18n::diffWording(german->messages(i18n::Section::DiffF)));
    QCOMPARE(expected.size(), changes);
    const QStringList arrows = page.split(u'\n').filter(u" -> "_s);
    QCOMPARE(arrows.size(), changes);
    for (const QString& line : expected) QVERIFY2(page.contains(line), qPrintable(line));
    if (!changes) QVERIFY(page.split(u'\n').contains(u"keine"_s));
}

void TestReport::badInputs_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("unwritable output")  << u"unwritable"_s << QString()            << u"cannot write"_s;
    QTest::newRow("missing setup file") << u"missing"_s    << QString()            << u"missing.qrs"_s;
    QTest::newRow("damaged setup file") << u"damaged"_s    << QString()            << u"damaged.qrs"_s;
    QTest::newRow("damaged plan")       << u"plan"_s       << QString()            << u"damaged.qrs"_s;
    QTest::newRow("device refuses")     << u"device"_s     << u"refuse:119"_s      << u"login refused"_s;
    QTest::newRow("device drops")       << u"device"_s     << u"drop-after:3"_s    << u"connection"_s;
    QTest::newRow("device silent")      << u"device"_s     << u"no-reply:107"_s    << u"no reply"_s;
    // clang-format on
}

void TestReport::badInputs() {
    QFETCH(QString, kind);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    const QString good = writeSetup(u"good.qrs"_s, knownSetup());
    const QString damaged = m_dir->filePath(u"damaged.qrs"_s);
    {
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QFile outFile(damaged);
        QVERIFY(outFile.open(QIODevice::WriteOnly));
        outFile.write(in.read(in.size() / 2));
    }
    QString out = m_dir->filePath(u"old.pdf"_s);
    const QByteArray older = "an older report\n";
    {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(older);
    }
    QStringList args;
    if (kind == u"unwritable") {
        out = m_dir->filePath(u"no-such-folder/out.pdf"_s);
        args = {u"report"_s, u"--setup"_s, good, out};
    } else if (kind == u"missing") {
        args = {u"report"_s, u"--setup"_s, m_dir->filePath(u"missing.qrs"_s), out};
    } else if (kind == u"damaged") {
        args = {u"report"_s, u"--setup"_s, damaged, out};
    } else if (kind == u"plan") {
        args = {u"report"_s, u"--setup"_s, good, u"--against"_s, damaged, out};
    } else {
        QVERIFY(m_device->addFault(fault));
        args = device() + QStringList{u"report"_s, out};
    }
    const test::CliRun r = cli(args);
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = r.err.trimmed().split(u'\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(message), qPrintable(lines.first()));
    QVERIFY(r.out.isEmpty());
    if (kind == u"unwritable") {
        QVERIFY(!QFile::exists(out));
    } else {
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), older);
    }
    // No temporary left behind either.
    QCOMPARE(QDir(m_dir->path()).entryList({u"*.pdf*"_s}, QDir::Files).size(), 1);
}

void TestReport::fleetWritesOneReportPerDevice() {
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.password = kDevicePassword.toLatin1();
    o.sceneEvents = false;
    kvtsim::DeviceSet set(o, 3);
    QVERIFY(set.start());
    QVERIFY(set.device(1).addFault(u"refuse:119"_s));
    QString list;
    for (int i = 0; i < 3; ++i)
        list += u"127.0.0.1:%1 cam%2\n"_s.arg(set.device(i).tcpPort()).arg(i + 1);
    const QString devices = m_dir->filePath(u"devices.txt"_s);
    {
        QFile f(devices);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(list.toUtf8());
    }
    const QString pattern = m_dir->filePath(u"{name}.pdf"_s);
    const test::CliRun r =
        cli({u"fleet"_s, u"--devices"_s, devices, u"--"_s, u"report"_s, pattern});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.contains(u"fleet: 2 ok, 1 failed"_s), qPrintable(r.out));
    for (int i : {0, 2}) {
        const QString path = m_dir->filePath(u"cam%1.pdf"_s.arg(i + 1));
        // Each report names its own device, as the list does.
        QVERIFY(pdfText(path).contains(u"cam%1"_s.arg(i + 1)));
        QVERIFY(pdfText(path).contains(QString::number(set.device(i).tcpPort())));
    }
    QVERIFY(!QFile::exists(m_dir->filePath(u"cam2.pdf"_s)));
}

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
