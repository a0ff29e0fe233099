// Counters and the event log against the stand-in device on loopback, through
// the windows and through quorva-cli: the files written match what the
// device holds, and a device that stops short leaves no file behind.

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "AppFixture.h"
#include "DeviceFixture.h"
#include "sim/DeviceCore.h"
#include "sim/KvtDevice.h"
#include "support/CliRun.h"

using namespace quorva;
using namespace quorva::test;
using namespace Qt::StringLiterals;

namespace {

// Object names of the per-month QActions on the main form, indexed by month minus one, so month 1
// finds "Januar1" and month 12 finds "Dezember1"; catalogueMonth gives 1..12, which keeps the
// index in range.
const char* const kMonthItems[] = {"Januar1",    "Februar1", "Maerz1",    "April1",
                                   "Mai1",       "Juni1",    "Juli1",     "August1",
                                   "September1", "Oktober1", "November1", "Dezember1"};

// Each test compares what the app or the CLI wrote with the device's own counters and log, read
// afterwards; the two only agree if nothing on the device changes in between.
std::unique_ptr<kvtsim::Device> startQuietDevice() {
    kvtsim::Options o;
    o.sceneEvents = false;  // nothing counts or logs while the test reads
    return test::startDevice(o);
}

// A file that cannot be opened reads as an empty array, so a missing file fails the byte
// comparison against any non-empty expectation instead of failing on its own.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The CSV file of one month as the device's own counters say it must read.
QByteArray expectedCsv(kvtsim::Counters& c, bool monthB) {
    // The header is written as raw bytes, including one non-ASCII byte, so the comparison is byte
    // for byte and any change in how the writer encodes the header fails it.
    QByteArray out(
        "\"Z\xE4hler\";\"Setup\";\"Monat\";\"Tag\";\"Stunde\";\"In 0\";\"In 15\";"
        "\"In 30\";\"In 45\";\"Out 0\";\"Out 15\";\"Out 30\";\"Out 45\"\n");
    // The month column holds the same number on every row: month B's number when monthB is set,
    // otherwise month A's.
    const int month = monthB ? c.monthB() : c.monthA();
    // Rows run with counter k outermost, then setup, day and hour, giving 4 × 2 × 31 × 24 = 5952
    // data rows after the header; for example, the row for k = 0, s = 1, d = 0, h = 0 is data row
    // 745, after the 744 rows of setup 0.
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 2; ++s)
            for (int d = 0; d < 31; ++d)
                for (int h = 0; h < 24; ++h) {
                    // Counter and day are written from 1, setup and hour from 0, so k = 0, d = 0
                    // gives the fields "1" and "1".
                    QList<QByteArray> f{QByteArray::number(k + 1), QByteArray::number(s),
                                        QByteArray::number(month), QByteArray::number(d + 1),
                                        QByteArray::number(h)};
                    // Four fields from c.in for q = 0..3, matching the header columns "In 0" to
                    // "In 45", then four from c.out in the same order.
                    for (int q = 0; q < 4; ++q)
                        f << QByteArray::number(c.in(k, d, h, q, monthB, s));
                    for (int q = 0; q < 4; ++q)
                        f << QByteArray::number(c.out(k, d, h, q, monthB, s));
                    // Each row, the last one too, ends with a single LF.
                    out += f.join(';') + '\n';
                }
    return out;
}

// In/out sums of counter k, setup s, month half b.
std::pair<quint64, quint64> deviceSums(kvtsim::Counters& c, int k, int s, bool b) {
    // Each value is widened to quint64 before it is added; every sum covers 31 × 24 × 4 = 2976
    // values.
    quint64 in = 0, out = 0;
    for (int d = 0; d < 31; ++d)
        for (int h = 0; h < 24; ++h)
            for (int q = 0; q < 4; ++q) {
                in += quint64(c.in(k, d, h, q, b, s));
                out += quint64(c.out(k, d, h, q, b, s));
            }
    // All 31 day indices are summed whatever the month's length, matching the 31 days per month
    // the CSV carries.
    return {in, out};
}

// Reads the log file back into the fields of the records it was made from:
// every valid record and every buffer-full marker of the device's month,
// in order, and nothing else.
void compareLog(const QByteArray& text, const QByteArray& records) {
    // A text that ends with LF splits into one more part than it has lines; the final empty part
    // is accounted for after the loop.
    const QList<QByteArray> lines = text.split('\n');
    QVERIFY(text.endsWith('\n'));
    // The year is matched after a literal "20", so its capture is the last two digits. Example:
    // "2016-12-10 15:34:56 -> (T = 07 )  Switch: " captures 16, 12, 10, 15, 34, 56 and 07. The
    // first six are compared with record bytes 0..5 and the last with byte 15. Being static, the
    // expression is built once for every call.
    static const QRegularExpression re(
        u"^20(\\d\\d+)-(\\d\\d+)-(\\d\\d+) (\\d\\d+):(\\d\\d+):(\\d\\d+) -> \\(T = (\\d\\d+) \\)  (.*)$"_s);
    // at counts the file lines consumed so far, valid counts the dated lines that matched.
    qsizetype at = 0;
    int valid = 0;
    // Records are read in 16-byte steps; a trailing part shorter than 16 bytes is ignored.
    for (qsizetype n = 0; n + 16 <= records.size(); n += 16) {
        // Bytes are read as unsigned, so values above 127 compare as 128..255 and not as negative
        // numbers.
        const auto r = [&](int i) { return int(static_cast<unsigned char>(records[n + i])); };
        // The marker is tested first because its bytes 6 and 14 are non-zero, and the filter on
        // the next line would otherwise drop it.
        const bool marker = r(6) == 9 && r(14) == 6;
        // Records with 255 in their first or last byte, or with non-zero bytes 6 or 14, must leave
        // no line in the file, so they consume none.
        if (!marker && (r(0) == 255 || r(15) == 255 || r(6) != 0 || r(14) != 0)) continue;
        // Checked before lines is indexed, so a file with too few lines fails with a message
        // instead of reading past the list.
        QVERIFY2(at < lines.size(), "fewer lines than records");
        const QString l = QString::fromLatin1(lines[at++]);
        if (marker) {
            // The marker line must match exactly, trailing space included.
            QCOMPARE(l, u"!!! LOG BUFFER FULL !!! "_s);
            continue;
        }
        const QRegularExpressionMatch m = re.match(l);
        QVERIFY2(m.hasMatch(), qPrintable(l));
        for (int i = 0; i < 6; ++i) QCOMPARE(m.captured(i + 1).toInt(), r(i));
        QCOMPARE(m.captured(7).toInt(), r(15));
        ++valid;
    }
    // Together with the loop, this makes every line of the file belong to exactly one record, so
    // extra lines fail.
    QCOMPARE(at, lines.size() - 1);  // the last split part is after the final LF
    // A log holding only markers or skipped records fails, so callers must pass a month with at
    // least one valid record.
    QVERIFY(valid > 0);
}

// The CLI binary's path comes from the QUORVA_CLI_PATH build macro; the port points the CLI at
// this test's device.
CliRun runCli(const QStringList& args, quint16 port) {
    return test::runCli(QStringLiteral(QUORVA_CLI_PATH), args, port);
}

// The month before the device's local date: in January, addMonths(-1) lands in December of the
// year before and gives 12.
int catalogueMonth(kvtsim::Device& d) {
    return d.core().localNow().date().addMonths(-1).month();
}
// Returns the first month from 1 to 12 whose log is empty, or 0 when every month holds a log.
int emptyMonth(kvtsim::Device& d) {
    for (int m = 1; m <= 12; ++m)
        if (d.eventLog(m).isEmpty()) return m;
    return 0;
}

}  // namespace

// Each slot starts its own device and its own AppFixture, so no device or app state carries from
// one slot to the next.
class TestRecordsDevice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countersThroughTheWindows();
    void monthZeroAndAFileThatCannotBeWritten();
    void clearThroughTheWindows();
    void logThroughTheWindows();
    void logCutShortThroughTheWindows();
    void countersThroughTheCli();
    void cliFailuresWriteNothing_data();
    void cliFailuresWriteNothing();
    void logThroughTheCli();
};

void TestRecordsDevice::countersThroughTheWindows() {
    auto device = startQuietDevice();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    // Every look at the clock sees a later second: both files must still
    // carry one time.
    QDateTime clock(QDate(2016, 12, 10), QTime(15, 34, 56));
    // Every call moves the clock on one second, so the first read gives 15:34:57; the two proposed
    // names can only agree if the export reads the clock once.
    app.session.now = [&clock] {
        clock = clock.addSecs(1);
        return clock;
    };
    // The records panel reads from the device, so the app must be connected and logged in first.
    QVERIFY(connectAndLogin(app, *device));
    AreaEditor& draw = app.windows->draw();
    QTest::mouseClick(draw.findChild<QToolButton*>(u"LMDButtonPanel2"_s), Qt::LeftButton);
    // With this box checked, the read asks for file names; clearThroughTheWindows leaves it
    // unchecked and sees no save dialog.
    draw.findChild<QCheckBox*>(u"LMDCheckBox29"_s)->setChecked(true);
    const QString fileA = app.path(u"a.csv"_s), fileB = app.path(u"b.csv"_s);
    // The names are answered in queue order: the first for month A and the second for month B, as
    // the comparisons below assume.
    app.prompts.fileNames << fileA << fileB;
    QTest::mouseClick(draw.findChild<QToolButton*>(u"LMDSpeedButton22"_s), Qt::LeftButton);
    // Waiting for B alone is enough because A's name is used first.
    QTRY_VERIFY(QFile::exists(fileB));

    kvtsim::Counters& c = device->core().counters();
    QCOMPARE(readAll(fileA), expectedCsv(c, false));
    QCOMPARE(readAll(fileB), expectedCsv(c, true));
    // The names proposed carry the same date and time and differ in the month.
    QStringList proposed;
    // For a save dialog, folder holds the proposed path; only the file name is kept.
    for (const auto& s : app.prompts.shown)
        if (s.kind == ScriptedPrompts::Shown::SaveFile) proposed << QFileInfo(s.folder).fileName();
    QCOMPARE(proposed.size(), 2);
    // A proposed name reads "<month>-- <date and time>", for example "11-- 10_12_2016 - 15_…": the
    // part after "-- " must be equal and the part before must be the month.
    QCOMPARE(proposed[0].section(u"-- "_s, 1), proposed[1].section(u"-- "_s, 1));
    QCOMPARE(proposed[0].section(u"-- "_s, 0, 0), QString::number(c.monthA()));
    QCOMPARE(proposed[1].section(u"-- "_s, 0, 0), QString::number(c.monthB()));
    QVERIFY2(proposed[0].contains(u"-- 10_12_2016 - 15_"_s), qPrintable(proposed[0]));

    // Month A is shown, with the totals of what the device counted.
    const QLocale german(QLocale::German);
    // The button shows the German standalone month name of month A.
    QCOMPARE(draw.findChild<QToolButton*>(u"MonthButtonA"_s)->text(),
             german.standaloneMonthName(c.monthA()));
    QVERIFY(draw.findChild<QToolButton*>(u"MonthButtonA"_s)->isChecked());
    quint64 all = 0;
    // CounterList1 and CounterList2 hold setups 0 and 1, with one row per counter, the in sum in
    // column 1 and the out sum in column 2, all for month A.
    for (int s = 0; s < 2; ++s) {
        auto* list = draw.findChild<QTreeWidget*>(u"CounterList%1"_s.arg(s + 1));
        for (int k = 0; k < 4; ++k) {
            const auto [in, out] = deviceSums(c, k, s, false);
            QCOMPARE(list->topLevelItem(k)->text(1), QString::number(in));
            QCOMPARE(list->topLevelItem(k)->text(2), QString::number(out));
            all += in + out;
        }
    }
    // Without a non-zero total, every comparison above could pass on all zeros.
    QVERIFY(all > 0);
    // Every prompt the app showed must have been one the test queued an answer for.
    QVERIFY(app.prompts.unexpected.isEmpty());
}

void TestRecordsDevice::monthZeroAndAFileThatCannotBeWritten() {
    auto device = startQuietDevice();
    QByteArray data = device->counterData();
    // The byte offset is the one the comment above names.
    data[380936] = 0;  // the device reports no month B
    // The changed data is loaded back into the device's counters before the app connects, so the
    // app reads it.
    QVERIFY(device->core().counters().load(data));
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device));
    AreaEditor& draw = app.windows->draw();
    QTest::mouseClick(draw.findChild<QToolButton*>(u"LMDButtonPanel2"_s), Qt::LeftButton);
    draw.findChild<QCheckBox*>(u"LMDCheckBox29"_s)->setChecked(true);
    // The folder does not exist, so writing the file fails.
    const QString unwritable = app.path(u"missing-folder/a.csv"_s);
    app.prompts.fileNames << unwritable;
    QTest::mouseClick(draw.findChild<QToolButton*>(u"LMDSpeedButton22"_s), Qt::LeftButton);
    QTRY_VERIFY(!app.prompts.messages().isEmpty());
    // The error message must name the file with the platform's separators.
    QVERIFY2(app.prompts.messages().last().contains(QDir::toNativeSeparators(unwritable)),
             qPrintable(app.prompts.messages().last()));
    // One dialog only: month B is 0 and is never written.
    int dialogs = 0;
    for (const auto& s : app.prompts.shown) dialogs += s.kind == ScriptedPrompts::Shown::SaveFile;
    QCOMPARE(dialogs, 1);
    // With month B at 0, its button keeps the plain caption and gets no month name.
    QCOMPARE(draw.findChild<QToolButton*>(u"MonthButtonB"_s)->text(), u"Monat B"_s);
    // No CSV file, partial or whole, may be left in the app's folder.
    QVERIFY(QDir(app.dir.path()).entryList({u"*.csv"_s}).isEmpty());
    QVERIFY(app.prompts.unexpected.isEmpty());
}

void TestRecordsDevice::clearThroughTheWindows() {
    auto device = startQuietDevice();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device));
    AreaEditor& draw = app.windows->draw();
    QTest::mouseClick(draw.findChild<QToolButton*>(u"LMDButtonPanel2"_s), Qt::LeftButton);
    // "csv-Datei speichern" unchecked: no dialog, the totals are still shown.
    auto* list = draw.findChild<QTreeWidget*>(u"CounterList1"_s);
    QTest::mouseClick(draw.findChild<QToolButton*>(u"LMDSpeedButton22"_s), Qt::LeftButton);
    // The sum for counter 0, setup 0, month A must be non-zero, so that the later "0" shows the
    // clear really took effect.
    const QString before =
        QString::number(deviceSums(device->core().counters(), 0, 0, false).first);
    QVERIFY(before != u"0"_s);
    // The read answers asynchronously, so the test polls until the list shows the sum.
    QTRY_COMPARE(list->topLevelItem(0)->text(1), before);
    for (const auto& s : app.prompts.shown) QVERIFY(s.kind != ScriptedPrompts::Shown::SaveFile);

    QSignalSpy finished(&app.session.link, &DeviceLink::requestFinished);
    // The queued answer says yes to the confirmation that the clear asks for.
    app.prompts.answers << true;
    QTest::mouseClick(draw.findChild<QToolButton*>(u"LMDSpeedButton23"_s), Qt::LeftButton);
    QTRY_VERIFY(!finished.isEmpty());
    // The spy's arguments are the request kind and its outcome; the last one must be a clear that
    // finished as Done.
    QCOMPARE(finished.last()[0].value<LinkRequest>(), LinkRequest::CounterClear);
    QCOMPARE(finished.last()[1].value<LinkOutcome>(), LinkOutcome::Done);
    kvtsim::Counters& c = device->core().counters();
    // Every counter, both setups and both month halves must read zero on the device.
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 2; ++s)
            for (bool b : {false, true})
                QCOMPARE(deviceSums(c, k, s, b), (std::pair<quint64, quint64>{}));
    // Read again: the lists show what the device now holds.
    QTest::mouseClick(draw.findChild<QToolButton*>(u"LMDSpeedButton22"_s), Qt::LeftButton);
    QTRY_COMPARE(list->topLevelItem(0)->text(1), u"0"_s);
    QVERIFY(app.prompts.unexpected.isEmpty());
}

void TestRecordsDevice::logThroughTheWindows() {
    auto device = startQuietDevice();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device));
    // This month's log is read both through the menu and directly from the device for the
    // comparison.
    const int month = catalogueMonth(*device);
    const QString file = app.path(u"month.log"_s);
    app.prompts.fileNames << file;
    QSignalSpy saved(&app.windows->records(), &LogAndCounters::logSaved);
    app.form().findChild<QAction*>(QString::fromLatin1(kMonthItems[month - 1]))->trigger();
    // logSaved fires once the file has been written; the wait is bounded at ten seconds.
    QVERIFY(saved.wait(10000));
    const QByteArray text = readAll(file);
    compareLog(text, device->eventLog(month));
    // The kinds of line the device writes, as they stand in the file.
    for (const char* l : {" )  Switch: \n", " )  Switch: Setup 0\n", " )  Streaming: failed\n",
                          " )  Setup programmed \n", " )  Input #2: closed\n", " )  \n",
                          " )  NTP Server: unreachable\n", " )  Alarm Event Area 6: off\n"})
        QVERIFY2(text.contains(l), l);
    // After a completed read, no log request may stay pending on the link.
    QVERIFY(!app.session.link.pending().pendingLogRead);
    QVERIFY(app.prompts.unexpected.isEmpty());
}

void TestRecordsDevice::logCutShortThroughTheWindows() {
    auto device = startQuietDevice();
    // addFault returns true when the device accepts the fault name.
    QVERIFY(device->addFault(u"short-log"_s));
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device));
    QSignalSpy ended(&app.windows->records(), &LogAndCounters::logEnded);
    app.form()
        .findChild<QAction*>(QString::fromLatin1(kMonthItems[catalogueMonth(*device) - 1]))
        ->trigger();
    // The read is asynchronous: triggering the action only leaves a log read pending.
    QVERIFY(app.session.link.pending().pendingLogRead);
    QVERIFY(ended.wait(10000));
    QVERIFY(!app.session.link.pending().pendingLogRead);
    // The status field with index 1 must name the log and turn pure red.
    QVERIFY2(app.form().statusText(1).contains(u"Log"_s), qPrintable(app.form().statusText(1)));
    QCOMPARE(app.form().statusColour(1), QColor(0xFF, 0, 0));
    // No dialog, no file; and the link answers again: a keep-alive exchange.
    for (const auto& shown : app.prompts.shown)
        QVERIFY(shown.kind != ScriptedPrompts::Shown::SaveFile);
    // A successful keep-alive after the failed read shows the link still exchanges data.
    QSignalSpy alive(&app.session.link, &DeviceLink::keepAliveResult);
    app.session.link.keepAliveTick();
    QVERIFY(alive.wait(5000));
    QCOMPARE(alive.last()[0].toBool(), true);
    // Not connected: the live view's message, nothing sent.
    app.form().disconnectDevice();
    QTRY_VERIFY(!app.session.link.isConnected());
    const qsizetype before = app.prompts.messages().size();
    // While disconnected, a log request sends nothing and shows exactly one message.
    app.windows->records().requestLog(3);
    QVERIFY(!app.session.link.pending().pendingLogRead);
    QCOMPARE(app.prompts.messages().size(), before + 1);
    QCOMPARE(app.prompts.messages().last(),
             app.session.language.messages(i18n::Section::VidF).at(0));
    // The comparison above would also pass with an empty language entry; this makes sure a text
    // was shown.
    QVERIFY(!app.prompts.messages().last().isEmpty());
    QVERIFY(app.prompts.unexpected.isEmpty());
}

void TestRecordsDevice::countersThroughTheCli() {
    auto device = startQuietDevice();
    QTemporaryDir dir;
    const CliRun run =
        runCli({u"counters"_s, u"pull"_s, u"--csv"_s, dir.path()}, device->tcpPort());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    kvtsim::Counters& c = device->core().counters();
    QStringList expected;
    // Eight lines are expected, month A's four counters first, then month B's, for example "month
    // 11 counter 1: setup 1 in 5 out 3, setup 2 in 0 out 2".
    for (bool b : {false, true})
        for (int k = 0; k < 4; ++k) {
            const auto [in1, out1] = deviceSums(c, k, 0, b);
            const auto [in2, out2] = deviceSums(c, k, 1, b);
            expected << u"month %1 counter %2: setup 1 in %3 out %4, setup 2 in %5 out %6"_s
                            .arg(b ? c.monthB() : c.monthA())
                            .arg(k + 1)
                            .arg(in1)
                            .arg(out1)
                            .arg(in2)
                            .arg(out2);
        }
    QCOMPARE(run.out, expected.join(u'\n') + u'\n');
    // Sorted by name, so files[0] and files[1] are in a fixed order.
    const QStringList files = QDir(dir.path()).entryList({u"*.csv"_s}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    for (const QString& f : files) {
        // Each file is matched to its month by its name's prefix and must equal the expected CSV
        // for that month.
        const bool b = f.startsWith(QString::number(c.monthB()) + u"-- "_s);
        QVERIFY(b || f.startsWith(QString::number(c.monthA()) + u"-- "_s));
        QCOMPARE(readAll(dir.filePath(f)), expectedCsv(c, b));
    }
    // Both names must carry the same date and time.
    QCOMPARE(files[0].section(u"-- "_s, 1), files[1].section(u"-- "_s, 1));
    QVERIFY(QRegularExpression(u"^\\d+-- \\d\\d_\\d\\d_20\\d\\d - \\d\\d_\\d\\d_\\d\\d\\.csv$"_s)
                .match(files[0])
                .hasMatch());

    const CliRun clear = runCli({u"counters"_s, u"clear"_s}, device->tcpPort());
    QVERIFY2(clear.exitCode == 0, qPrintable(clear.err));
    // A successful clear prints nothing.
    QVERIFY(clear.out.isEmpty());
    // Only setup 0 of month A is checked after the clear.
    for (int k = 0; k < 4; ++k)
        QCOMPARE(deviceSums(c, k, 0, false), (std::pair<quint64, quint64>{}));
}

void TestRecordsDevice::cliFailuresWriteNothing_data() {
    // @empty stands for the first month with an empty log.
    QTest::addColumn<QStringList>("args");  // @dir: an empty folder, @month: the catalogue month
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("counters cut short")  << QStringList{u"counters"_s, u"pull"_s, u"--csv"_s, u"@dir"_s} << u"drop-after:100"_s << 1 << u"connection"_s;
    QTest::newRow("csv folder missing")  << QStringList{u"counters"_s, u"pull"_s, u"--csv"_s, u"@dir/none"_s} << QString() << 1 << u"not a folder"_s;
    QTest::newRow("clear refused")       << QStringList{u"counters"_s, u"clear"_s} << u"refuse:172"_s << 1 << u"refused"_s;
    QTest::newRow("log cut short")       << QStringList{u"log"_s, u"pull"_s, u"@month"_s, u"@dir/m.log"_s, u"--silence-ms"_s, u"300"_s} << u"short-log"_s << 1 << u"stopped sending"_s;
    QTest::newRow("log empty")           << QStringList{u"log"_s, u"pull"_s, u"@empty"_s, u"@dir/m.log"_s} << QString() << 1 << u"holds no log for month"_s;
    // Only an out-of-range month is expected to exit with 2; every other failure row expects 1.
    QTest::newRow("month 13")            << QStringList{u"log"_s, u"pull"_s, u"13"_s, u"@dir/m.log"_s} << QString() << 2 << u"a month must be"_s;
    QTest::newRow("unwritable log file") << QStringList{u"log"_s, u"pull"_s, u"@month"_s, u"@dir/none/m.log"_s} << QString() << 1 << u"m.log"_s;
    // clang-format on
}

void TestRecordsDevice::cliFailuresWriteNothing() {
    QFETCH(QStringList, args);
    QFETCH(QString, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    auto device = startQuietDevice();
    if (!fault.isEmpty()) QVERIFY(device->addFault(fault));
    // A snapshot taken before the run, so that no failing run, the refused clear included, may
    // change the counters.
    const QByteArray before = device->counterData();
    QTemporaryDir dir;
    // replaceInStrings replaces substrings, so "@dir/none/m.log" becomes a path under the
    // temporary folder whose "none" folder does not exist.
    args.replaceInStrings(u"@dir"_s, dir.path());
    args.replaceInStrings(u"@month"_s, QString::number(catalogueMonth(*device)));
    args.replaceInStrings(u"@empty"_s, QString::number(emptyMonth(*device)));
    const CliRun run = runCli(args, device->tcpPort());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(run.out.isEmpty());
    // Exactly one line of error output, with nothing on stdout.
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // The folder must stay empty: no file and no folder may be created on failure.
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    QCOMPARE(device->counterData(), before);
}

void TestRecordsDevice::logThroughTheCli() {
    auto device = startQuietDevice();
    QTemporaryDir dir;
    for (int month = 1; month <= 12; ++month) {
        // compareLog needs at least one valid record, so months with an empty log are skipped.
        if (device->eventLog(month).isEmpty()) continue;
        const QString out = dir.filePath(u"%1.log"_s.arg(month));
        const CliRun run =
            runCli({u"log"_s, u"pull"_s, QString::number(month), out}, device->tcpPort());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
        compareLog(readAll(out), device->eventLog(month));
        // Stops at the first month that fails, so one fault is not reported twelve times.
        if (QTest::currentTestFailed()) return;
    }
    // The file is the one the program writes for the same month.
    const int month = catalogueMonth(*device);
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    QVERIFY(connectAndLogin(app, *device));
    const QString file = app.path(u"gui.log"_s);
    app.prompts.fileNames << file;
    QSignalSpy saved(&app.windows->records(), &LogAndCounters::logSaved);
    // Calling requestLog directly takes the same path as the month menu and saves through the
    // queued file name.
    app.windows->records().requestLog(month);
    QVERIFY(saved.wait(10000));
    // The app's file and the CLI's file for the same month must be byte for byte equal.
    QCOMPARE(readAll(file), readAll(dir.filePath(u"%1.log"_s.arg(month))));
}

QTEST_MAIN(TestRecordsDevice)
#include "tst_records_device.moc"
