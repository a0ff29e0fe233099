// quorva-cli sd: the device's SD picture table and event pictures through
// the same exchanges, index and drawing as the DVR viewer.

#include <CLI/CLI.hpp>

#include <QDate>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

#include "cli/Cli.h"
#include "cli/CliSession.h"
#include "cli/CliValidators.h"
#include "core/SafeSave.h"
#include "dvr/DvrClient.h"
#include "dvr/DvrView.h"
#include "live/AnalysisData.h"
#include "live/JpegDecoder.h"
#include "setup/SetupData.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

// Empty on success, else the line to print.
QString writeFile(const QString& path, QByteArrayView bytes) {
    return saveFileSafely(path, bytes);
}

QString writePng(const QString& path, const QImage& image) {
    return saveImageSafely(path, image, "PNG");
}

// Logs in and reads the whole table; false (with the line printed) when it
// does not arrive whole.
bool readTable(Session& session, dvr::DvrClient& client) {
    bool done = false;
    QObject::connect(&client, &dvr::DvrClient::databaseComplete, &client, [&] {
        done = true;
        session.wake();
    });
    QObject::connect(
        &client, &dvr::DvrClient::databaseFailed, &client, [&](dvr::DvrClient::Failure, int bytes) {
            session.fail(u"sd: the picture table stopped after %1 of %2 bytes"_s.arg(bytes).arg(
                dvr::kDatabaseSize));
        });
    if (!client.readDatabase()) return session.fail(u"sd: not connected"_s);
    return session.waitFor([&] { return done; });
}

// The entry of `date`'s year whose calendar has that day, the newest first
// (the viewer starts on the newest year).
const dvr::DvrYear* yearHolding(const dvr::DvrIndex& index, QDate date) {
    const auto& years = index.years();
    for (auto it = years.rbegin(); it != years.rend(); ++it)
        if (dvr::yearText(it->year) == QString::number(date.year()) &&
            it->day(date.month(), date.day()).present)
            return &*it;
    return nullptr;
}

template <typename Body>
int withTable(const DeviceOptions& options, Body body) {
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    SetupData data;
    Session session(options, data);
    if (!session.open(*options.password)) return kExitFailed;
    dvr::DvrClient client(session.link(), session.link().timings().dvrSilenceMs);
    if (!readTable(session, client)) return kExitFailed;
    return body(client);
}

int index(const DeviceOptions& options) {
    return withTable(options, [](const dvr::DvrClient& client) {
        QJsonArray days;
        for (const dvr::DvrYear& y : client.index().years())
            for (int m = 1; m <= 12; ++m)
                for (int d = 1; d <= 31; ++d) {
                    const dvr::DvrGroup& day = y.day(m, d);
                    if (!day.present) continue;
                    const QString date = u"%1-%2-%3"_s.arg(dvr::yearText(y.year))
                                             .arg(m, 2, 10, QLatin1Char('0'))
                                             .arg(d, 2, 10, QLatin1Char('0'));
                    const qsizetype events = dvr::groupSlots(day).size();
                    if (jsonOutput())
                        days.append(QJsonObject{{u"date"_s, date}, {u"events"_s, events}});
                    else
                        printOut(u"%1 %2"_s.arg(date).arg(events));
                }
        if (jsonOutput()) printJson({{u"days"_s, days}});
        return kExitOk;
    });
}

int list(QDate date, const DeviceOptions& options) {
    return withTable(options, [date](const dvr::DvrClient& client) {
        const dvr::DvrYear* y = yearHolding(client.index(), date);
        if (!y) {
            printError(u"quorva-cli: sd: no records on %1"_s.arg(date.toString(Qt::ISODate)));
            return kExitFailed;
        }
        const dvr::DvrDatabase db = client.database();
        QJsonArray events;
        for (int slot : dvr::groupSlots(y->day(date.month(), date.day()))) {
            if (jsonOutput())
                events.append(
                    QJsonObject{{u"time"_s, db.record(slot).timeText()}, {u"slot"_s, slot}});
            else
                printOut(u"%1 %2"_s.arg(db.record(slot).timeText()).arg(slot));
        }
        if (jsonOutput())
            printJson({{u"date"_s, date.toString(Qt::ISODate)}, {u"events"_s, events}});
        return kExitOk;
    });
}

int database(const QString& out, const DeviceOptions& options) {
    return withTable(options, [&out](const dvr::DvrClient& client) {
        const auto bytes = client.databaseReceiver().bytes();
        const QString error = writeFile(
            out,
            QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        if (error.isEmpty()) return kExitOk;
        printError(u"quorva-cli: "_s + error);
        return kExitFailed;
    });
}

int pull(int slot, const QString& dir, bool overlay, const DeviceOptions& options) {
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    if (!QFileInfo(dir).isDir()) {
        printError(u"quorva-cli: %1: no such folder"_s.arg(dir));
        return kExitFailed;
    }
    SetupData data;
    Session session(options, data);
    if (!session.open(*options.password)) return kExitFailed;
    dvr::DvrClient client(session.link(), session.link().timings().dvrSilenceMs);

    const int first = slot * dvr::kPicturesPerSlot;
    int k = 0;
    QTimer gap;
    gap.setSingleShot(true);
    gap.setInterval(session.link().timings().dvrPictureGapMs);
    QObject::connect(&gap, &QTimer::timeout, &client, [&] { client.requestPicture(first + k); });
    auto name = [&](int pic, const char* ext) {
        return QDir(dir).filePath(u"%1-%2.%3"_s.arg(slot).arg(pic).arg(QLatin1String(ext)));
    };
    QObject::connect(
        &client, &dvr::DvrClient::pictureComplete, &client, [&](int, QByteArrayView picture) {
            QString error = writeFile(name(k, "jpg"), picture);
            if (error.isEmpty() && overlay) {
                live::JpegDecoder decoder;
                live::AnalysisData analysis;
                if (!decoder.decode(picture)) {
                    session.fail(u"sd: picture %1 (%2) does not decode: %3"_s.arg(first + k).arg(
                        name(k, "jpg"), decoder.errorText()));
                    return;
                }
                analysis.parse(dvr::headerBlock(picture));
                error = writePng(name(k, "png"),
                                 dvr::renderView(decoder.image(), &analysis, {true, true}));
            }
            if (!error.isEmpty()) {
                session.fail(error);
                return;
            }
            if (++k < dvr::kPicturesPerSlot) gap.start();
            session.wake();
        });
    QObject::connect(&client, &dvr::DvrClient::pictureFailed, &client,
                     [&](int number, dvr::DvrClient::Failure) {
                         session.fail(u"sd: picture %1 (%2) did not arrive whole"_s.arg(number).arg(
                             name(number - first, "jpg")));
                     });
    if (!client.requestPicture(first)) return kExitFailed;
    return session.waitFor([&] { return k == dvr::kPicturesPerSlot; }) ? kExitOk : kExitFailed;
}

// YYYY-MM-DD, a real date of this century (the table holds two-digit years).
const CLI::Validator kSdDate(
    [](std::string& s) -> std::string {
        static const QRegularExpression form(u"^20\\d\\d-\\d\\d-\\d\\d$"_s);
        const QString q = QString::fromStdString(s);
        if (form.match(q).hasMatch() && QDate::fromString(q, Qt::ISODate).isValid()) return {};
        return "a date must be YYYY-MM-DD from 2000-01-01 to 2099-12-31, not '" + s + "'";
    },
    "YYYY-MM-DD");

}  // namespace

void addSdCommands(CLI::App& root, Context& ctx) {
    CLI::App* sd = group(root, "sd", "The device's SD picture table and event pictures");

    CLI::App* idx = sd->add_subcommand(
        "index",
        "Reads the picture table and prints one line 'YYYY-MM-DD N' per day that holds records: "
        "years in the order they first occur, then months and days ascending; N the events the "
        "viewer lists for that day.");
    idx->fallthrough();
    addJsonFlag(idx, ctx);
    idx->callback([&ctx] { ctx.run([&ctx] { return index(ctx.device); }); });

    auto date = std::make_shared<std::string>();
    CLI::App* ls = sd->add_subcommand(
        "list",
        "Prints the events of one day as the viewer lists them, in ring order: one line "
        "'HH:MM:SS SLOT' each.");
    ls->fallthrough();
    addJsonFlag(ls, ctx);
    ls->add_option("DATE", *date, "the day")->required()->check(kSdDate)->type_name("YYYY-MM-DD");
    ls->callback([&ctx, date] {
        ctx.run(
            [&ctx, date] { return list(QDate::fromString(qs(*date), Qt::ISODate), ctx.device); });
    });

    struct PullArgs {
        int slot = 0;
        std::string dir;
        bool overlay = false;
    };
    auto p = std::make_shared<PullArgs>();
    CLI::App* pl = sd->add_subcommand(
        "pull",
        "Fetches the four pictures of SLOT and writes each as received to DIR/SLOT-K.jpg "
        "(K = 0..3). A picture that does not arrive whole is exit 1; the ones that did "
        "are kept.");
    pl->fallthrough();
    pl->add_option("SLOT", p->slot, "the event's slot, 0..7499")->required()->check(kSlot);
    pl->add_option("DIR", p->dir, "an existing folder")->required();
    pl->add_flag("--overlay", p->overlay,
                 "also writes DIR/SLOT-K.png: the picture with its recorded cells and elements "
                 "drawn as the viewer draws them (723 x 581)");
    pl->callback([&ctx, p] {
        ctx.run([&ctx, p] { return pull(p->slot, qs(p->dir), p->overlay, ctx.device); },
                p->overlay);
    });

    auto out = std::make_shared<std::string>();
    CLI::App* db = sd->add_subcommand(
        "database",
        "Writes the picture table, 240004 bytes exactly as received, to OUT.bin; "
        "nothing is written when it does not arrive whole.");
    db->fallthrough();
    db->add_option("OUT", *out, "the file to write")->required()->type_name("OUT.bin");
    db->callback([&ctx, out] { ctx.run([&ctx, out] { return database(qs(*out), ctx.device); }); });
}

}  // namespace quorva::cli
