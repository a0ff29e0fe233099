// quorva-cli live: the live picture stream of the device through the same
// receive, decode and parse path as the live view, with figures per picture
// and optionally the last picture with its analysis data as a PNG.

#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>

#include <CLI/CLI.hpp>

#include <memory>

#include "cli/Cli.h"
#include "cli/CliSession.h"
#include "cli/CliValidators.h"
#include "core/LinkReconnect.h"
#include "core/SafeSave.h"
#include "live/AnalysisPainter.h"
#include "live/LiveFeed.h"
#include "setup/SetupData.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

// No picture for this long while pictures are wanted: the device is not
// serving. The receiver itself keeps asking for ever, as the window does.
constexpr int kNoPictureMs = 10000;

// Three decimals, so 12.3456 prints as 12.346; the JSON figures are parsed back from these strings
// and carry the same rounding.
QString figure(double value) {
    return QString::number(value, 'f', 3);
}

// The picture in its own size with cells, outlines, texts and sabotage
// levels drawn over it as the device placed them.
bool writeSnapshot(const QString& path, const live::LivePicture& picture, QString* error) {
    // The copy in RGB32 gives QPainter a format it can draw on, whatever format the decoded
    // picture has, and leaves the feed's picture untouched.
    QImage out = picture.image().convertToFormat(QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is saved, so every overlay is in the
        // pixels written.
        QPainter p(&out);
        live::AnalysisPainter painter;
        painter.paint(p, picture.analysis(), {true, true, true});
    }
    *error = saveImageSafely(path, out, "PNG");
    return error->isEmpty();
}

// --reconnect: a lost connection is made again (waits of 1, 2, 4 ... s)
// and the pictures go on; a device not back within `timeoutS` ends the run.
struct Reconnect {
    bool on = false;
    int timeoutS = 60;
};

// Opens the session, starts the feed and waits until `frames` pictures were shown or the session
// fails; two single-shot timers end a stalled run, and figures are printed only for a complete
// run.
int live(int frames, const QString& snapshot, const DeviceOptions& options,
         const Reconnect& reconnect) {
    // A value here is the exit code for a bad set of connection options; nothing is opened then.
    if (auto bad = checkConnectionOptions(options, true)) return *bad;

    SetupData data;
    Session session(options, data);
    // Made before the login, so that it knows the connection was logged in.
    std::unique_ptr<LinkReconnector> reconnector;
    if (reconnect.on) {
        reconnector = std::make_unique<LinkReconnector>(session.link());
        reconnector->setTarget(options.host, options.port);
        reconnector->setEnabled(true);
    }
    if (!session.open(*options.password)) return kExitFailed;

    live::LiveFeed feed(session.link());
    // Restarted after every picture below the target, so it times the gap between pictures rather
    // than the whole run.
    QTimer noPicture;
    noPicture.setSingleShot(true);
    QObject::connect(&noPicture, &QTimer::timeout, &feed,
                     [&] { session.fail(u"live: no picture from the device in time"_s); });
    QObject::connect(&feed, &live::LiveFeed::pictureShown, &feed, [&] {
        // Reaching the count stops the feed and wakes the wait; waitFor below checks the same
        // condition.
        if (feed.stats().frames >= frames) {
            feed.stop();
            session.wake();
        } else {
            noPicture.start(kNoPictureMs);
        }
    });
    QObject::connect(&feed, &live::LiveFeed::notConnected, &feed,
                     [&] { session.fail(u"live: connection lost"_s); });
    // Bounds the time from a dropped connection to its return; it is only started under
    // --reconnect.
    QTimer comeBack;
    comeBack.setSingleShot(true);
    if (reconnector) {
        session.setReconnecting(true);
        feed.followReconnects(*reconnector);
        QObject::connect(&comeBack, &QTimer::timeout, &feed, [&] {
            reconnector->stop();
            session.fail(u"live: connection lost and the device not back within %1 s"_s.arg(
                reconnect.timeoutS));
        });
        QObject::connect(reconnector.get(), &LinkReconnector::connectionDropped, &feed, [&] {
            // While the link is down only the reconnect time-out counts: with the default 60 s,
            // comeBack fires after 60000 ms.
            noPicture.stop();
            comeBack.start(reconnect.timeoutS * 1000);
        });
        QObject::connect(reconnector.get(), &LinkReconnector::reconnected, &feed, [&] {
            comeBack.stop();
            // A fresh 10 s picture wait starts once the link is back.
            noPicture.start(kNoPictureMs);
        });
        QObject::connect(reconnector.get(), &LinkReconnector::loginRefused, &feed, [&] {
            session.fail(u"live: login refused by the device after reconnecting"_s);
        });
    }

    if (!feed.start()) return kExitFailed;
    noPicture.start(kNoPictureMs);
    const bool ok = session.waitFor([&] { return feed.stats().frames >= frames; });
    // Both timers and the feed stop before the figures are read, so no late time-out can fail the
    // session afterwards.
    noPicture.stop();
    comeBack.stop();
    feed.stop();
    if (!ok) return kExitFailed;

    const live::LiveFeedStats& s = feed.stats();
    // A complete run has at least one frame, as --frames is 1 or more, so the divisions by n below
    // are by a positive number.
    const double n = s.frames;
    const double seconds = double(s.elapsedNs) / 1e9;
    // Example: 50 frames in an elapsedNs of 2000000000 give 25.000 frames/s; a zero elapsed time
    // prints 0.000.
    const QString rate = figure(seconds > 0 ? n / seconds : 0.0);
    // Totals in ns become ms per picture: a waitNs of 500000000 over 50 frames gives 500000000 /
    // 50 / 1e6 = 10.000 ms.
    const QString wait = figure(double(s.waitNs) / n / 1e6);
    const QString decode = figure(double(s.decodeNs) / n / 1e6);
    const QString parse = figure(double(s.parseNs) / n / 1e6);
    if (jsonOutput())
        printJson({{u"frames"_s, s.frames},
                   {u"frames-per-s"_s, rate.toDouble()},
                   {u"wait-ms"_s, wait.toDouble()},
                   {u"decode-ms"_s, decode.toDouble()},
                   {u"parse-ms"_s, parse.toDouble()}});
    else
        printOut(u"live: %1 frames, %2 frames/s, wait %3 ms, decode %4 ms, parse %5 ms per frame"_s
                     .arg(s.frames)
                     .arg(rate, wait, decode, parse));
    if (!snapshot.isEmpty()) {
        QString error;
        // The snapshot is the feed's last picture, written after the figures are printed; a failed
        // save still makes the run kExitFailed.
        if (!writeSnapshot(snapshot, feed.picture(), &error)) {
            printError(u"quorva-cli: "_s + error);
            return kExitFailed;
        }
    }
    return kExitOk;
}

}  // namespace

// Args lives in a shared_ptr because CLI11 fills it while parsing, after this function has
// returned, and the callback keeps it alive.
void addLiveCommands(CLI::App& root, Context& ctx) {
    struct Args {
        int frames = 0;
        std::string snapshot;
        Reconnect reconnect;
    };
    auto a = std::make_shared<Args>();
    CLI::App* cmd = root.add_subcommand("live",
                                        "Receives N live pictures, decodes and parses each (device "
                                        "options needed), then prints one "
                                        "line 'live: N frames, F frames/s, wait W ms, decode D ms, "
                                        "parse P ms per frame' (W: request "
                                        "to complete picture; D, P: mean per picture).");
    // fallthrough lets options this subcommand does not know, such as the device options, be
    // matched by the parent app.
    cmd->fallthrough();
    cmd->add_option("--frames", a->frames, "how many pictures to receive")
        ->type_name("N")
        ->required()
        ->check(detail::numberIn(1, 1000000, "the number of frames"));
    cmd->add_option("--snapshot", a->snapshot,
                    "writes the last picture as a PNG in the picture's own size (not stretched to "
                    "800 x 600), with cells, outlines, texts and sabotage levels drawn over it")
        ->type_name("FILE.png");
    // The option handle is kept so that --reconnect-timeout can require it.
    CLI::Option* reconnect = cmd->add_flag(
        "--reconnect", a->reconnect.on,
        "a lost connection is made again (after 1, 2, 4 ... at most 30 s) with the same "
        "login, and the pictures go on until N have come");
    cmd->add_option(
           "--reconnect-timeout", a->reconnect.timeoutS,
           "with --reconnect: a device not back within S seconds ends the run (default 60)")
        ->type_name("S")
        ->check(detail::numberIn(1, 86400, "the reconnect time-out"))
        ->needs(reconnect);
    addJsonFlag(cmd, ctx);
    cmd->callback([&ctx, a] {
        ctx.run([&ctx, a] { return live(a->frames, qs(a->snapshot), ctx.device, a->reconnect); },
                !a->snapshot.empty());
    });
}

}  // namespace quorva::cli
