// setup diff: what differs between two setup files, or between a setup file
// and the setup on a device. One line per difference on stdout; exit 0 when
// the two are equal, 1 when they differ, 2 on bad input or a failed exchange
// (the convention of diff(1), so that scripts can tell "differs" from
// "could not compare").

#include <CLI/CLI.hpp>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <string>

#include "cli/Cli.h"
#include "cli/CliInputs.h"
#include "cli/CliSession.h"
#include "setup/SetupData.h"
#include "setup/SetupDiff.h"
#include "setup/SetupFile.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

constexpr int kDiffEqual = 0;
constexpr int kDiffDiffers = 1;
constexpr int kDiffTrouble = 2;

bool readSetup(const QString& path, SetupData& data, QImage& picture) {
    loadDefaults(data);
    const SetupFileResult r = readSetupInput(path, data, picture);
    if (!r.ok()) printError(u"quorva-cli: %1: %2"_s.arg(path, r.message));
    return r.ok();
}

QString pictureText(const QImage& picture) {
    return picture.isNull() ? u"none"_s : u"%1 x %2"_s.arg(picture.width()).arg(picture.height());
}

int report(const QStringList& lines) {
    if (jsonOutput()) {
        // "PATH: BEFORE -> AFTER" split into its parts; a line without an
        // arrow ("picture: changed") keeps its text as `after`.
        QJsonArray differences;
        for (const QString& line : lines) {
            const qsizetype colon = line.lastIndexOf(u": "_s, line.indexOf(u" -> "_s));
            const QString path = colon < 0 ? line : line.left(colon);
            const QString change = colon < 0 ? QString() : line.mid(colon + 2);
            const qsizetype arrow = change.indexOf(u" -> "_s);
            QJsonObject d{{u"line"_s, line}, {u"path"_s, path}};
            if (arrow >= 0) {
                d.insert(u"before"_s, change.left(arrow));
                d.insert(u"after"_s, change.mid(arrow + 4));
            } else {
                d.insert(u"before"_s, QJsonValue::Null);
                d.insert(u"after"_s, change);
            }
            differences.append(d);
        }
        printJson({{u"equal"_s, lines.isEmpty()}, {u"differences"_s, differences}});
        return lines.isEmpty() ? kDiffEqual : kDiffDiffers;
    }
    for (const QString& line : lines) printOut(line);
    return lines.isEmpty() ? kDiffEqual : kDiffDiffers;
}

}  // namespace

int runSetupDiff(const QString& pathA, const QString& pathB) {
    SetupData a;
    SetupData b;
    QImage pictureA;
    QImage pictureB;
    if (!readSetup(pathA, a, pictureA) || !readSetup(pathB, b, pictureB)) return kDiffTrouble;
    QStringList lines = diffSetups(a, b);
    // The picture travels in the file only; it is noted, by size or as changed.
    if (pictureA.size() != pictureB.size())
        lines << u"picture: %1 -> %2"_s.arg(pictureText(pictureA), pictureText(pictureB));
    else if (pictureA.convertToFormat(QImage::Format_RGB32) !=
             pictureB.convertToFormat(QImage::Format_RGB32))
        lines << u"picture: changed"_s;
    return report(lines);
}

int runSetupDiffDevice(const DeviceOptions& options, const QString& path) {
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    SetupData file;
    QImage picture;
    if (!readSetup(path, file, picture)) return kDiffTrouble;
    // The device's image is decoded onto the file's setup, so what an image
    // does not carry cannot show up as a difference.
    SetupData device = file;
    {
        Session session(options, device);
        if (!session.open(*options.password)) return kDiffTrouble;
        session.link().pending().pendingSetupLoad = true;
        if (!session.request(u"setup download"_s)) return kDiffTrouble;
        if (session.decodeStatus() != DecodeStatus::Ok) {
            printError(u"quorva-cli: the device's setup image has no global segment"_s);
            return kDiffTrouble;
        }
    }
    // Read as: what sending the file would change on the device.
    return report(diffSetups(device, file));
}

void addDiffCommands(CLI::App& root, Context& ctx) {
    CLI::App* setup = group(root, "setup", "Setup files (.qrs) and device setup images.");
    struct Args {
        std::string first, second;
        bool device = false;
    };
    auto a = std::make_shared<Args>();
    CLI::App* diff = setup->add_subcommand(
        "diff",
        "Compares two setup files, or with --device a setup file with the device's setup. "
        "Prints one line 'PATH: BEFORE -> AFTER' per difference, grouped by setup and area "
        "(e.g. 'setup 2 / alarm area 3 / sensitivity: 6 -> 8'); a different picture is "
        "noted. Exit 0 equal, 1 differ, 2 bad input or a failed exchange.");
    diff->add_option("A.qrs", a->first, "the setup before (with --device: the setup file)")
        ->required();
    diff->add_option("B.qrs", a->second, "the setup after (not with --device)");
    diff->add_flag("--device", a->device,
                   "compare A.qrs with the device's setup (device options needed); the "
                   "lines read device -> file: what sending A.qrs would change");
    addJsonFlag(diff, ctx);
    diff->callback([&ctx, a] {
        if (a->device && !a->second.empty())
            throw CLI::ValidationError("setup diff", "--device takes one setup file, not two");
        if (!a->device && a->second.empty())
            throw CLI::ValidationError("setup diff", "needs two setup files, or one and --device");
        ctx.run([&ctx, a] {
            return a->device ? runSetupDiffDevice(ctx.device, qs(a->first))
                             : runSetupDiff(qs(a->first), qs(a->second));
        });
    });
}

}  // namespace quorva::cli
