// The counter and event log commands of quorva-cli: the counter download with
// its totals and CSV files, its chart, the counter clear, and a month's event
// log, over the same core code the main window uses.

#include <CLI/CLI.hpp>

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>

#include <QJsonArray>
#include <QJsonObject>

#include "charts/CounterChart.h"
#include "cli/Cli.h"
#include "cli/CliSession.h"
#include "cli/CliValidators.h"
#include "core/ByteIO.h"
#include "core/PictureFile.h"
#include "records/CounterExport.h"
#include "records/CounterSeries.h"
#include "records/EventLog.h"
#include "setup/SetupData.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {

namespace {

// Logs in and downloads the counter table; nullopt, with the error line
// printed, when that fails.
std::optional<QByteArray> downloadCounterBytes(const DeviceOptions& options) {
    // Session needs a SetupData; this one is local and dropped after the download.
    SetupData data;
    Session session(options, data);
    if (!session.open(*options.password)) return std::nullopt;
    DeviceLink& link = session.link();
    // The read frame is prepared and its pending flag raised before request(), which carries out
    // the exchange named "counter download".
    link.prepareFrame(buildCounterReadFrame());
    link.pending().pendingCounterRead = true;
    if (!session.request(u"counter download"_s)) return std::nullopt;
    // Only the first kCounterDataSize bytes of the upload area are copied, into a QByteArray that
    // owns them and so outlives the session.
    const auto area = link.uploadArea().first(kCounterDataSize);
    return QByteArray(reinterpret_cast<const char*>(area.data()), qsizetype(area.size()));
}

}  // namespace

// The connection options and the folder are checked before the download, so a missing folder costs
// no exchange with the device.
int runCountersPull(const DeviceOptions& options, const QString& csvDir) {
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    if (!csvDir.isEmpty() && !QFileInfo(csvDir).isDir()) {
        printError(u"quorva-cli: %1 is not a folder"_s.arg(csvDir));
        return kExitFailed;
    }
    const std::optional<QByteArray> bytes = downloadCounterBytes(options);
    if (!bytes) return kExitFailed;
    const CounterData counters(bytesOf(*bytes));
    // Month A comes first in both the CSV files and the printed lines.
    const CounterMonth halves[2] = {CounterMonth::A, CounterMonth::B};
    QJsonArray files;
    if (!csvDir.isEmpty()) {
        // One time for both files, as the program names them.
        const CounterStamp stamp = counterStamp(QDateTime::currentDateTime());
        for (CounterMonth m : halves) {
            const int month = counters.month(m);
            // A month number of 0 means that half holds no month, so no file is written for it.
            if (month == 0) continue;
            const QString path = QDir(csvDir).filePath(counterFileName(month, stamp));
            QString error;
            // The first failed write ends the command with exit 1; a file already written for
            // month A stays.
            if (!writeWholeFile(path, counters.csv(m), &error)) {
                printError(u"quorva-cli: "_s + error);
                return kExitFailed;
            }
            files.append(path);
        }
    }
    QJsonArray rows;
    const CounterTotals totals = counters.totals();
    // Two halves times four counters give the eight lines; totalsIndex maps half, counter, setup
    // (0 or 1) and direction onto the flat totals.
    for (CounterMonth m : halves)
        for (int c = 0; c < 4; ++c) {
            auto t = [&](int setup, bool out) {
                return totals[std::size_t(totalsIndex(m, c, setup, out))];
            };
            // With --json each row goes into the array and nothing is printed until the whole
            // document at the end.
            if (jsonOutput()) {
                rows.append(QJsonObject{{u"month"_s, counters.month(m)},
                                        {u"counter"_s, c + 1},
                                        {u"setup1-in"_s, qint64(t(0, false))},
                                        {u"setup1-out"_s, qint64(t(0, true))},
                                        {u"setup2-in"_s, qint64(t(1, false))},
                                        {u"setup2-out"_s, qint64(t(1, true))}});
                continue;
            }
            printOut(u"month %1 counter %2: setup 1 in %3 out %4, setup 2 in %5 out %6"_s
                         .arg(counters.month(m))
                         .arg(c + 1)
                         .arg(t(0, false))
                         .arg(t(0, true))
                         .arg(t(1, false))
                         .arg(t(1, true)));
        }
    // csv-files lists the paths written; it is empty without --csv or when both months are 0.
    if (jsonOutput()) printJson({{u"counters"_s, rows}, {u"csv-files"_s, files}});
    return kExitOk;
}

// The chart of one month and setup, per hour of a day (`day` 1..31, 0 = the
// first day with counts) or per day. Wrong usage is refused while the words
// are read; the checks here keep the function sound on its own and come
// before the device is asked, so wrong usage never costs a download.
int runCountersChart(const DeviceOptions& options, const QString& monthLetter, const QString& by,
                     int setup, int day, const QString& out) {
    // Every check here comes before the connection check and the download.
    const bool hours = by == u"hour"_s;
    if (monthLetter != u"A"_s && monthLetter != u"B"_s)
        return usage(u"counters chart: --month must be A or B"_s);
    if (!hours && by != u"day"_s) return usage(u"counters chart: --by must be hour or day"_s);
    // For example --by day --day 5 is wrong usage, since a day-by-day chart covers the whole
    // month.
    if (!hours && day != 0) return usage(u"counters chart: a day goes with --by hour only"_s);
    // The suffix picks the format; any other ending is wrong usage, found before the device is
    // asked.
    if (pictureFormatFor(out) == PictureFormat::None)
        return usage(u"counters chart: OUT must end in .png or .svg: %1"_s.arg(out));
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    const std::optional<QByteArray> bytes = downloadCounterBytes(options);
    if (!bytes) return kExitFailed;
    const CounterData counters(bytesOf(*bytes));
    const CounterMonth month = monthLetter == u"A"_s ? CounterMonth::A : CounterMonth::B;
    // The month's length is computed from the month number the device sent, with today's date
    // passed along.
    const int days = daysOfCounterMonth(counters.month(month), QDate::currentDate());
    // A day beyond the month is known only after the download, so it is exit 1, not usage: --day
    // 31 for a month of 30 days fails here. Day 0 always passes.
    if (day > days) {
        printError(
            u"quorva-cli: counters chart: month %1 has %2 days, not %3"_s.arg(counters.month(month))
                .arg(days)
                .arg(day));
        return kExitFailed;
    }
    // day0 counts from 0: --day 5 gives 4. With no --day, the first day with counts for the
    // zero-based setup (setup 1 is 0) is taken.
    const int day0 = day > 0 ? day - 1 : firstDayWithCounts(counters, month, setup - 1);
    charts::CounterChartPicture chart;
    chart.setData(counterChartData(counters, month, setup - 1,
                                   hours ? CounterGrouping::Hour : CounterGrouping::Day, day0,
                                   QDate::currentDate()));
    // save returns an error text, empty on success.
    if (const QString error = chart.save(out); !error.isEmpty()) {
        printError(u"quorva-cli: "_s + error);
        return kExitFailed;
    }
    // The line prints day0 + 1, so it names the day drawn even when that day was chosen
    // automatically.
    printOut(
        hours ? u"chart month %1 (%2), setup %3, hours of day %4: %5"_s.arg(counters.month(month))
                    .arg(monthLetter)
                    .arg(setup)
                    .arg(day0 + 1)
                    .arg(out)
              : u"chart month %1 (%2), setup %3, days: %4"_s.arg(counters.month(month))
                    .arg(monthLetter)
                    .arg(setup)
                    .arg(out));
    return kExitOk;
}

// Uses the same pattern as the download: log in, prepare the frame, raise its pending flag, then
// one request, whose success gives exit 0.
int runCountersClear(const DeviceOptions& options) {
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    SetupData data;
    Session session(options, data);
    if (!session.open(*options.password)) return kExitFailed;
    session.link().prepareFrame(buildCounterClearFrame());
    session.link().pending().pendingCounterClear = true;
    return session.request(u"counter clear"_s) ? kExitOk : kExitFailed;
}

// Month and OUT are checked as usage before the connection options, so neither a bad month nor an
// empty OUT contacts the device.
int runLogPull(const DeviceOptions& options, int month, const QString& out, int silenceMs) {
    if (month < 1 || month > 12) return usage(u"log pull: MONTH must be 1 to 12"_s);
    if (out.isEmpty()) return usage(u"usage: log pull MONTH OUT.log"_s);
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    SetupData data;
    Timings timings;
    // Only a positive value replaces the default silence; 0, the value when --silence-ms is left
    // out, keeps it.
    if (silenceMs > 0) timings.logSilenceMs = silenceMs;
    Session session(options, data, timings);
    if (!session.open(*options.password)) return kExitFailed;
    DeviceLink& link = session.link();

    LogReceiver receiver;
    receiver.start();
    bool ended = false;
    // Each chunk goes to the receiver; while it still waits nothing else happens, and any other
    // state ends the read, clears the pending flag and wakes the session.
    link.setStreamHandler(StreamKind::EventLog, [&](std::span<const std::uint8_t> bytes) {
        if (receiver.add(bytes) == LogReceiver::State::Waiting) return;
        link.pending().pendingLogRead = false;
        ended = true;
        session.wake();
    });
    // Once the stream handler has ended the read, this is ignored. Otherwise the session fails
    // with the bytes received against the announced length plus 3 (announced 1000 gives 1003), or
    // against 0 when fewer than 3 bytes arrived.
    QObject::connect(&link, &DeviceLink::logReadAbandoned, &link, [&] {
        if (ended) return;
        ended = true;
        session.fail(
            u"the device stopped sending the log of month %1 after %2 of %3 bytes"_s.arg(month)
                .arg(receiver.received())
                .arg(receiver.received() >= 3 ? qulonglong(receiver.announced()) + 3
                                              : qulonglong(0)));
    });
    // The read starts only after the handler and the connection are in place, so no chunk arrives
    // unhandled.
    link.startLogRead(logRequest(month));
    const bool ok = session.waitFor([&] { return ended; });
    // The handler is removed before the locals it captures by reference go out of scope.
    link.setStreamHandler(StreamKind::EventLog, {});
    if (!ok) return kExitFailed;
    // Only Complete goes on to the write; Empty and Overflow print a line, and Waiting returns
    // exit 1 silently. OUT is never created or changed in these cases.
    switch (receiver.state()) {
        case LogReceiver::State::Complete:
            break;
        case LogReceiver::State::Empty:
            printError(u"quorva-cli: the device holds no log for month %1"_s.arg(month));
            return kExitFailed;
        case LogReceiver::State::Overflow:
            printError(u"quorva-cli: the log of month %1 is larger than %2 bytes; nothing written"_s
                           .arg(month)
                           .arg(kLogBufferSize));
            return kExitFailed;
        case LogReceiver::State::Waiting:
            return kExitFailed;
    }
    QString error;
    const QByteArray text = logText(receiver.stream());
    if (!writeWholeFile(out, text, &error)) {
        printError(u"quorva-cli: "_s + error);
        return kExitFailed;
    }
    // The lines print nothing here; the document says what was written.
    if (jsonOutput())
        printJson({{u"month"_s, month},
                   {u"file"_s, out},
                   {u"bytes"_s, qint64(text.size())},
                   {u"lines"_s, qint64(text.count('\n'))}});
    return kExitOk;
}

}  // namespace quorva::cli

namespace quorva::cli {

// Builds the counters group (pull, chart, clear) and, through group(), adds pull to a log group.
void addCountersCommands(CLI::App& root, Context& ctx) {
    CLI::App* counters = group(root, "counters", "The device's object counters.");
    // The folder string is shared with the callback, which outlives this function while CLI11
    // writes into it by reference.
    auto csv = std::make_shared<std::string>();
    CLI::App* pull = counters->add_subcommand(
        "pull",
        "Downloads the counter data (device options needed) and prints eight lines, month A "
        "first, then month B: 'month M counter C: setup 1 in I out O, setup 2 in I out O' (M as "
        "the device sent it, 0 for none).");
    // fallthrough lets options the subcommand does not know, such as the device options, go to the
    // parent app.
    pull->fallthrough();
    pull->add_option("--csv", *csv,
                     "also writes the CSV file of each month that is not 0 into DIR, named and "
                     "filled as the program writes it")
        ->type_name("DIR");
    addJsonFlag(pull, ctx);
    pull->callback(
        [&ctx, csv] { ctx.run([&ctx, csv] { return runCountersPull(ctx.device, qs(*csv)); }); });
    struct ChartArgs {
        std::string month, by, out;
        int setup = 1;
        int day = 0;
    };
    auto ch = std::make_shared<ChartArgs>();
    CLI::App* chart = counters->add_subcommand(
        "chart",
        "Downloads the counter data as 'counters pull' does (device options needed) and draws "
        "per counter In and Out per hour of one day or per day of the month as a PNG or SVG "
        "picture, chosen by OUT's suffix. Prints one line: 'chart month M (A|B), setup S, hours "
        "of day D: OUT' or 'chart month M (A|B), setup S, days: OUT'.");
    chart->fallthrough();
    chart->add_option("--month", ch->month, "the month half of the data")
        ->required()
        ->type_name("A|B")
        ->check(CLI::IsMember({"A", "B"}));
    chart->add_option("--by", ch->by, "bars per hour of a day or per day of the month")
        ->required()
        ->type_name("hour|day")
        ->check(CLI::IsMember({"hour", "day"}));
    chart->add_option("--setup", ch->setup, "the setup whose counts are drawn (default 1)")
        ->type_name("1|2")
        ->check(detail::numberIn(1, 2, "--setup"));
    chart
        ->add_option("--day", ch->day,
                     "with --by hour: the day of the month drawn (default: the first day on "
                     "which the month and setup counted anything, else day 1)")
        ->type_name("D")
        ->check(detail::numberIn(1, 31, "--day"));
    chart->add_option("OUT", ch->out, "the picture to write, ending in .png or .svg")
        ->required()
        ->type_name("OUT.png|OUT.svg")
        ->check(kPictureFile);
    // Throwing a ValidationError here makes the clash a usage error while parsing;
    // runCountersChart repeats the check for other callers.
    chart->callback([&ctx, ch] {
        // Wrong usage is found while the words are read, before anything starts.
        if (ch->by == "day" && ch->day != 0)
            throw CLI::ValidationError("--day", "a day goes with --by hour only");
        ctx.run(
            [&ctx, ch] {
                return runCountersChart(ctx.device, qs(ch->month), qs(ch->by), ch->setup, ch->day,
                                        qs(ch->out));
            },
            true);
    });
    CLI::App* clear = counters->add_subcommand(
        "clear",
        "Clears the device's counters (device options needed); exit 0 when the device "
        "acknowledges it.");
    clear->fallthrough();
    // clear takes no arguments of its own and only stores its action.
    clear->callback([&ctx] { ctx.run([&ctx] { return runCountersClear(ctx.device); }); });

    struct LogArgs {
        int month = 0;
        std::string out;
        int silenceMs = 0;
    };
    auto a = std::make_shared<LogArgs>();
    CLI::App* log = group(root, "log", "The device's event log.");
    CLI::App* logPull = log->add_subcommand(
        "pull",
        "Reads the event log of MONTH from the device (device options needed) and writes it to "
        "OUT.log as the program does. A device with no log for the month, or one that stops "
        "sending before the announced length, is exit 1 and OUT is neither created nor changed.");
    logPull->fallthrough();
    // kMonth limits MONTH as parsing goes; runLogPull checks 1..12 again.
    logPull->add_option("MONTH", a->month, "the month, 1..12")->required()->check(kMonth);
    logPull->add_option("OUT", a->out, "the log file to write")->type_name("OUT.log")->required();
    logPull
        ->add_option("--silence-ms", a->silenceMs,
                     "how long the device may stay silent in the middle of the log (default 5000)")
        ->type_name("MS")
        ->check(detail::numberIn(1, 600000, "the silence"));
    addJsonFlag(logPull, ctx);
    logPull->callback([&ctx, a] {
        ctx.run([&ctx, a] { return runLogPull(ctx.device, a->month, qs(a->out), a->silenceMs); });
    });
}

}  // namespace quorva::cli
