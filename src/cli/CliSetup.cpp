// Offline setup work: defaults, setup image encoding and decoding, summary.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <CLI/CLI.hpp>

#include <memory>

#include "cli/Cli.h"
#include "core/ByteIO.h"
#include "core/SafeSave.h"
#include "setup/Bitmap.h"
#include "setup/SetupFile.h"
#include "setup/SetupImage.h"
#include "setup/SetupSummary.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

// Writes the data and picture, passing the current local date and time to writeSetupFile. A failed
// result prints its own message and gives kExitFailed; success prints nothing and gives kExitOk.
int writeSetup(const QString& path, const SetupData& data, const QImage& picture) {
    const SetupFileResult r = writeSetupFile(path, data, picture, QDateTime::currentDateTime());
    if (!r.ok()) {
        printError(r.message);
        return kExitFailed;
    }
    return kExitOk;
}

// Reads a setup file into fresh defaults, reporting a failure on stderr.
bool loadSetup(const QString& path, SetupData& data, QImage& picture) {
    // Loading the defaults first means the data never carries over what the caller's object held
    // before. readSetupFile then reads onto that known starting state.
    loadDefaults(data);
    const SetupFileResult r = readSetupFile(path, data, picture);
    if (!r.ok()) printError(r.message);
    return r.ok();
}

// Builds the default setup with a blank picture and writes it, so no input file is needed.
int cmdDefaults(const QString& out) {
    SetupData data;
    loadDefaults(data);
    return writeSetup(out, data, blankPicture());
}

int cmdEncode(const QString& in, const QString& out) {
    SetupData data;
    QImage picture;
    if (!loadSetup(in, data, picture)) return kExitFailed;
    // The image is built from the loaded setup and the current time; the file's picture is read
    // but not used here. saveFileSafely returns an empty string on success, which is the only case
    // that gives kExitOk.
    const EncodedImage image = encodeSetupImage(data, QDateTime::currentDateTime());
    const QString error = saveFileSafely(out, image.bytes);
    if (!error.isEmpty()) {
        printError(u"setup image: "_s + error);
        return kExitFailed;
    }
    return kExitOk;
}

// The image is decoded onto a base setup. With --base, that base is the file's data and its
// picture; without it, the defaults and a blank picture. That same picture is written out with the
// decoded data.
int cmdDecode(const QString& inPath, const QString& out, const QString& base) {
    SetupData data;
    QImage picture = blankPicture();
    if (!base.isEmpty()) {
        if (!loadSetup(base, data, picture)) return kExitFailed;
    } else {
        loadDefaults(data);
    }

    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly)) {
        printError(u"setup image: cannot open %1: %2"_s.arg(QDir::toNativeSeparators(inPath),
                                                            in.errorString()));
        return kExitFailed;
    }
    // The size is checked before readAll, so an image larger than kImageBufferSize is refused
    // without being read into memory.
    if (in.size() > qint64(kImageBufferSize)) {
        printError(
            u"setup image: %1 bytes exceeds the %2 bytes a setup image can have"_s.arg(in.size())
                .arg(kImageBufferSize));
        return kExitFailed;
    }
    const QByteArray bytes = in.readAll();
    // The header check needs the bytes themselves, so it runs after reading; an empty file, for
    // example, stops here with "0 bytes".
    if (bytes.size() < qsizetype(kImageHeaderSize)) {
        printError(u"setup image: %1 bytes is shorter than its %2-byte header"_s.arg(bytes.size())
                       .arg(kImageHeaderSize));
        return kExitFailed;
    }
    // Any status other than Ok is reported with this one line, and no output file is written.
    if (decodeSetupImage(bytesOf(bytes), data) != DecodeStatus::Ok) {
        printError(
            u"setup image: the global segment has no \"G\" tag or lies outside the image; "
            u"nothing was decoded"_s);
        return kExitFailed;
    }
    return writeSetup(out, data, picture);
}

// The summary's main facts as numbers and flags, with the summary's own lines
// for everything else it says.
QJsonObject setupDocument(const SetupData& data, const QImage& picture, const QString& text) {
    // Only bank 0 of each of the two setups is described.
    QJsonArray setups;
    for (int i = 0; i < 2; ++i) {
        const Bank& b = data.setups[i].banks[0];
        QJsonArray mains;
        for (int c = 0; c < 2; ++c) {
            const MainArea& m = b.mainArea[c];
            // Main areas sit in slots 0 and 1 and are named M1 and M2. "active" is true only when
            // the stored value is exactly 1.
            mains.append(QJsonObject{{u"area"_s, u"M%1"_s.arg(c + 1)},
                                     {u"active"_s, m.active == 1},
                                     {u"model"_s, int(m.model)},
                                     {u"points"_s, int(m.pointCount)}});
        }
        QJsonArray alarms;
        // Alarm areas start at slot 2 and are numbered from 1: slot 2 gives area 1, slot 3 gives
        // area 2, up to slot kSlots-1.
        for (int c = 2; c < kSlots; ++c) {
            const AlarmArea& a = b.alarmArea[c];
            alarms.append(QJsonObject{{u"area"_s, c - 1},
                                      {u"active"_s, a.active == 1},
                                      {u"mode"_s, int(a.mode)},
                                      {u"points"_s, int(a.pointCount)}});
        }
        setups.append(
            QJsonObject{{u"setup"_s, i + 1}, {u"main-areas"_s, mains}, {u"alarm-areas"_s, alarms}});
    }
    const GlobalBlock& g = data.global;
    const QJsonObject global{
        {u"alarm-over-tcp"_s, g.alarmOverTcp == 1},
        {u"vds"_s, g.vdsActive == 1},
        {u"cgi-command"_s, g.cgiCommandOn == 1},
        {u"management-system"_s, int(g.managementSystem)},
        {u"receiver-ip"_s, u"%1.%2.%3.%4"_s.arg(g.alarmReceiverIp[0])
                               .arg(g.alarmReceiverIp[1])
                               .arg(g.alarmReceiverIp[2])
                               .arg(g.alarmReceiverIp[3])},
        {u"receiver-port"_s, int(g.alarmReceiverPort)},
        {u"counter-dead-time"_s, int(g.counterDeadTime)},
    };
    // The summary text is split at line breaks with empty lines dropped, so each JSON array
    // element is one non-empty summary line.
    return {
        {u"setups"_s, setups},
        {u"global"_s, global},
        {u"picture"_s, QJsonObject{{u"width"_s, picture.width()}, {u"height"_s, picture.height()}}},
        {u"summary"_s, QJsonArray::fromStringList(text.split(u'\n', Qt::SkipEmptyParts))}};
}

int cmdShow(const QString& in) {
    SetupData data;
    QImage picture;
    if (!loadSetup(in, data, picture)) return kExitFailed;
    // jsonOutput() reflects --json, which main passes to setJsonOutput before the command runs.
    if (jsonOutput()) {
        printJson(setupDocument(data, picture, describeSetup(data)));
        return kExitOk;
    }
    QString text = describeSetup(data);
    // The text form adds the picture size that the JSON form gives as numbers.
    text += u"Picture: %1 x %2\n"_s.arg(picture.width()).arg(picture.height());
    QFile out;
    // If stdout cannot be opened for writing, the command fails without a message.
    if (!out.open(stdout, QIODevice::WriteOnly)) return kExitFailed;
    out.write(text.toUtf8());
    return kExitOk;
}

}  // namespace

// One Args object serves all four subcommands, each reading only the fields it declared. The
// shared_ptr keeps it alive in the callbacks after this function returns, while ctx is captured by
// reference.
void addSetupCommands(CLI::App& root, Context& ctx) {
    CLI::App* setup = group(root, "setup", "Setup files (.qrs) and device setup images.");
    struct Args {
        std::string in, out, base;
    };
    auto a = std::make_shared<Args>();

    CLI::App* defaults = setup->add_subcommand(
        "defaults", "Writes the default setup as a setup file. Prints nothing.");
    defaults->add_option("OUT.qrs", a->out, "the setup file to write")->required();
    defaults->callback([&ctx, a] { ctx.run([a] { return cmdDefaults(qs(a->out)); }); });

    CLI::App* encode = setup->add_subcommand(
        "encode", "Writes the device setup image of a setup file. Prints nothing.");
    encode->add_option("IN.qrs", a->in, "the setup file")->required();
    encode->add_option("OUT.img", a->out, "the setup image to write")->required();
    encode->callback([&ctx, a] { ctx.run([a] { return cmdEncode(qs(a->in), qs(a->out)); }); });

    CLI::App* decode = setup->add_subcommand(
        "decode",
        "Decodes a device setup image onto a base setup and writes it as a setup file. "
        "Prints nothing.");
    decode->add_option("IN.img", a->in, "the setup image")->required();
    decode->add_option("OUT.qrs", a->out, "the setup file to write")->required();
    // Without --base the string stays empty, which cmdDecode takes as "decode onto the defaults".
    decode
        ->add_option("--base", a->base,
                     "the setup the image is decoded onto (default: the defaults)")
        ->type_name("BASE.qrs");
    decode->callback(
        [&ctx, a] { ctx.run([a] { return cmdDecode(qs(a->in), qs(a->out), qs(a->base)); }); });

    CLI::App* show = setup->add_subcommand(
        "show",
        "Prints a readable summary of a setup file: every area with its mode and points, "
        "the global settings and the picture's size.");
    show->add_option("IN.qrs", a->in, "the setup file")->required();
    addJsonFlag(show, ctx);
    show->callback([&ctx, a] { ctx.run([a] { return cmdShow(qs(a->in)); }); });
}

}  // namespace quorva::cli
