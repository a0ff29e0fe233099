// setup diff: what differs between two setup files, or between a setup file
// and the setup on a device. One line per difference on stdout; exit 0 when
// the two are equal, 1 when they differ, 2 on bad input or a failed exchange
// (the convention of diff(1), so that scripts can tell "differs" from
// "could not compare").

#include <QImage>

#include "cli/Cli.h"
#include "cli/CliSession.h"
#include "core/SetupData.h"
#include "core/SetupDiff.h"
#include "core/SetupFile.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

constexpr int kDiffEqual = 0;
constexpr int kDiffDiffers = 1;
constexpr int kDiffTrouble = 2;

bool readSetup(const QString& path, SetupData& data, QImage& picture) {
    loadDefaults(data);
    const SetupFileResult r = readSetupFile(path, data, picture);
    if (!r.ok()) printError(u"quorva-cli: %1: %2"_s.arg(path, r.message));
    return r.ok();
}

QString pictureText(const QImage& picture) {
    return picture.isNull() ? u"none"_s : u"%1 x %2"_s.arg(picture.width()).arg(picture.height());
}

int report(const QStringList& lines) {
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
    if (options.host.isEmpty()) {
        printError(u"quorva-cli: setup diff --device needs --host H"_s);
        return kExitUsage;
    }
    if (!options.password) {
        printError(u"quorva-cli: no password: give --password PW or set QUORVA_PASSWORD"_s);
        return kExitUsage;
    }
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

int runSetupDiffCommand(const QStringList& args, const DeviceOptions& options) {
    QStringList files;
    bool device = false;
    for (const QString& a : args) {
        if (a == u"--device"_s)
            device = true;
        else if (a.startsWith(u"--"_s))
            files << QString();  // unknown option: usage below
        else
            files << a;
    }
    if (files.contains(QString()) || files.size() != (device ? 1 : 2)) {
        printError(u"usage: quorva-cli setup diff A.qrs B.qrs | [device options] setup diff A.qrs --device"_s);
        return kExitUsage;
    }
    return device ? runSetupDiffDevice(options, files[0]) : runSetupDiff(files[0], files[1]);
}

}  // namespace quorva::cli
