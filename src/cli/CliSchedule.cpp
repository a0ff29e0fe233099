// Offline time zone work: copying one setup's areas over the other in a
// setup file, as the copy dialog does, and the week picture of a setup file.

#include <QDateTime>
#include <QImage>

#include <memory>

#include "cli/Cli.h"
#include "cli/CliValidators.h"
#include "core/PictureFile.h"
#include "schedule/CopyZone.h"
#include "schedule/WeekPicture.h"
#include "setup/SetupFile.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {

namespace {

// A --from outside 1..2 is refused as wrong usage before this runs; the
// check here keeps the function sound on its own.
int runSetupCopyZone(const QString& in, const QString& out, int from) {
    if (from != 1 && from != 2) {
        printError(u"setup copy-zone: --from must be 1 or 2, not %1"_s.arg(from));
        return kExitFailed;
    }
    SetupData data;
    loadDefaults(data);
    QImage picture;
    QByteArray bitmap;  // the picture is written back as it was read
    if (const SetupFileResult r = readSetupFile(in, data, picture, &bitmap); !r.ok()) {
        printError(r.message);
        return kExitFailed;
    }
    schedule::copyTimeZone(data, from - 1);
    if (const SetupFileResult r =
            writeSetupFileWithBitmap(out, data, bitmap, QDateTime::currentDateTime());
        !r.ok()) {
        printError(r.message);
        return kExitFailed;
    }
    return kExitOk;
}

// The suffix of OUT chooses the format; another suffix is refused as wrong
// usage before this runs, and the check here keeps the function sound on its own.
int runSetupWeek(const QString& in, const QString& out) {
    if (pictureFormatFor(out) == PictureFormat::None)
        return usage(u"setup week: OUT must end in .png or .svg: %1"_s.arg(out));
    SetupData data;
    loadDefaults(data);
    QImage picture;
    if (const SetupFileResult r = readSetupFile(in, data, picture); !r.ok()) {
        printError(r.message);
        return kExitFailed;
    }
    const QString error = schedule::saveWeekPicture(out, schedule::buildWeekModel(data),
                                                    schedule::defaultWeekTexts());
    if (!error.isEmpty()) {
        printError(u"setup week: "_s + error);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

void addScheduleCommands(CLI::App& root, Context& ctx) {
    CLI::App* setup = group(root, "setup", "Setup files (.qrs) and device setup images.");
    struct Args {
        std::string in, out;
        int from = 1;
    };
    auto a = std::make_shared<Args>();
    CLI::App* copy = setup->add_subcommand(
        "copy-zone",
        "Copies one setup's areas, counter zones and counter switches over the other setup, "
        "as the copy dialog does; time tables and picture are kept. Prints nothing.");
    copy->add_option("IN.qrs", a->in, "the setup file")->required();
    copy->add_option("OUT.qrs", a->out, "the setup file to write")->required();
    copy->add_option("--from", a->from, "the setup copied over the other one")
        ->required()
        ->type_name("1|2")
        ->check(detail::numberIn(1, 2, "--from"));
    copy->callback(
        [&ctx, a] { ctx.run([a] { return runSetupCopyZone(qs(a->in), qs(a->out), a->from); }); });

    CLI::App* week = setup->add_subcommand(
        "week",
        "Draws both setups' time tables as one week (rows Monday to Sunday, one column per "
        "quarter hour; per alarm area the setup that arms it) as a PNG or SVG picture, chosen "
        "by OUT's suffix. Prints nothing.");
    week->add_option("IN.qrs", a->in, "the setup file")->required();
    week->add_option("OUT", a->out, "the picture to write, ending in .png or .svg")
        ->required()
        ->type_name("OUT.png|OUT.svg")
        ->check(kPictureFile);
    week->callback(
        [&ctx, a] { ctx.run([a] { return runSetupWeek(qs(a->in), qs(a->out)); }, true); });
}

}  // namespace quorva::cli
