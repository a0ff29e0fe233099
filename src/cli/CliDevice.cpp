// Device commands of quorva-cli: one connection, one login, one request,
// driven through the same DeviceLink the windows use.

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QImage>
#include <QJsonObject>
#include <QTextStream>
#include <QTimeZone>
#include <QTimer>

#include <unistd.h>
#include <cstdio>
#include <optional>
#include <string_view>

#include <CLI/CLI.hpp>

#include <memory>

#include "cli/Cli.h"
#include "cli/CliInputs.h"
#include "cli/CliSession.h"
#include "core/ByteIO.h"
#include "core/DeviceFrames.h"
#include "core/DeviceLink.h"
#include "core/Text.h"
#include "setup/Bitmap.h"
#include "setup/SetupData.h"
#include "setup/SetupFile.h"
#include "setup/SetupImage.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {

namespace {

// Data starts from BASE, or from the defaults and a blank picture. The download fills data, and
// the file is written only after a successful exchange and an Ok decode status.
int pull(const QString& out, const QString& base, const DeviceOptions& options) {
    if (auto bad = checkConnectionOptions(options, true)) return *bad;

    SetupData data;
    QImage picture;
    if (!base.isEmpty()) {
        const SetupFileResult r = readSetupFile(base, data, picture);
        if (!r.ok()) {
            printError(u"quorva-cli: %1: %2"_s.arg(base, r.message));
            return kExitFailed;
        }
    } else {
        loadDefaults(data);
        picture = blankPicture();
    }
    Session session(options, data);
    if (!session.open(*options.password)) return kExitFailed;
    // The flag is raised before request(), which carries out the exchange named "setup download".
    session.link().pending().pendingSetupLoad = true;
    if (!session.request(u"setup download"_s)) return kExitFailed;
    // Any status other than Ok writes nothing and exits 1.
    if (session.decodeStatus() != DecodeStatus::Ok) {
        printError(
            u"quorva-cli: the device's setup image has no global segment; nothing written"_s);
        return kExitFailed;
    }
    const SetupFileResult w = writeSetupFile(out, data, picture, QDateTime::currentDateTime());
    if (!w.ok()) {
        printError(u"quorva-cli: %1: %2"_s.arg(out, w.message));
        return kExitFailed;
    }
    return kExitOk;
}

// The file is read and encoded, and the upload prepared, all before the login, so an unreadable
// file or an oversized image fails without contacting the device.
int push(const QString& in, const DeviceOptions& options) {
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    SetupData data;
    QImage picture;
    const SetupFileResult r = readSetupInput(in, data, picture);
    if (!r.ok()) {
        printError(u"quorva-cli: %1: %2"_s.arg(in, r.message));
        return kExitFailed;
    }
    // The current time is passed to the encoder with the setup data.
    const EncodedImage image = encodeSetupImage(data, QDateTime::currentDateTime());
    Session session(options, data);
    if (!session.link().prepareSetupUpload(bytesOf(image.bytes))) {
        printError(u"quorva-cli: the setup image is too large"_s);
        return kExitFailed;
    }
    if (!session.open(*options.password)) return kExitFailed;
    session.link().pending().pendingSetupSend = true;
    return session.request(u"setup upload"_s) ? kExitOk : kExitFailed;
}

// Known kinds map to fixed names; Unknown leaves the switch, and the raw byte is shown in
// parentheses.
QString videoName(const LoginReply& r) {
    switch (r.video) {
        case VideoKind::Mjpeg:
            return u"MJPEG"_s;
        case VideoKind::Mpeg4:
            return u"MPEG4"_s;
        case VideoKind::H264:
            return u"H264"_s;
        case VideoKind::Unknown:
            break;
    }
    return u"unknown (%1)"_s.arg(r.videoByte);
}

// The verb is compared against ping and clock; every other verb sends the reset frame.
// addDeviceCommands passes only ping, clock and reset.
int deviceCommand(const QString& verb, const DeviceOptions& options) {
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    SetupData data;
    Session session(options, data);
    if (!session.open(*options.password)) return kExitFailed;
    DeviceLink& link = session.link();
    if (verb == u"ping"_s) {
        // ping reports facts from the login reply, and only after one keep-alive exchange has
        // succeeded.
        if (!session.keepAliveExchange()) return kExitFailed;
        const LoginReply& r = session.loginReply();
        if (jsonOutput()) {
            // The SD card counts as present only when the byte equals 128 exactly.
            printJson({{u"video-stream"_s, videoName(r)}, {u"sd-card"_s, r.sdByte == 128}});
            return kExitOk;
        }
        printOut(u"video stream: %1"_s.arg(videoName(r)));
        printOut(u"SD card: %1"_s.arg(r.sdByte == 128 ? u"yes"_s : u"no"_s));
        return kExitOk;
    }
    if (verb == u"clock"_s) {
        // The clock is read once, as the main window reads it before asking.
        const ClockReading reading =
            readClock(QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
        // The same reading is sent and printed, so the printed date, time and bias are the ones
        // the device was given.
        link.prepareFrame(buildClockFrame(reading));
        link.pending().pendingClockSet = true;
        if (!session.request(u"clock"_s)) return kExitFailed;
        if (jsonOutput()) {
            printJson({{u"date"_s, reading.localDate.toString(Qt::ISODate)},
                       {u"time"_s, reading.localTime.toString(Qt::ISODate)},
                       {u"bias-min"_s, reading.biasMinutes}});
            return kExitOk;
        }
        printOut(u"device clock set from %1 %2 (bias %3 min)"_s
                     .arg(reading.localDate.toString(Qt::ISODate),
                          reading.localTime.toString(Qt::ISODate))
                     .arg(reading.biasMinutes));
        return kExitOk;
    }
    // Only "reset" arrives here, and it prints nothing on either outcome.
    link.prepareFrame(buildResetFrame());
    link.pending().pendingReset = true;
    return session.request(u"reset"_s) ? kExitOk : kExitFailed;
}

// Lengths are counted in Windows-1252 bytes, as the passwords travel. An empty password, or one
// longer than kMaxPasswordLength, is wrong usage before any connection.
int passwordChange(const QString& oldText, const QString& newText, const DeviceOptions& options) {
    const QByteArray oldPassword = toWin1252(oldText);
    const QByteArray newPassword = toWin1252(newText);
    if (oldPassword.isEmpty() || oldPassword.size() > kMaxPasswordLength || newPassword.isEmpty() ||
        newPassword.size() > kMaxPasswordLength)
        return usage(u"passwords have 1 to 10 characters"_s);
    // The login uses --password if given, else the old password.
    DeviceOptions withLogin = options;
    if (!withLogin.password) withLogin.password = oldPassword;
    // Checked after the fallback, so OLD alone satisfies the password requirement.
    if (auto bad = checkConnectionOptions(withLogin, true)) return *bad;
    SetupData data;
    Session session(withLogin, data);
    if (!session.open(*withLogin.password)) return kExitFailed;
    // The change is prepared on the link and sent by the single request that follows.
    session.link().preparePasswordChange(oldPassword, newPassword);
    return session.request(u"password change"_s) ? kExitOk : kExitFailed;
}

}  // namespace

// pull and push bind their file argument to the same Args field.
void addTransferCommands(CLI::App& root, Context& ctx) {
    CLI::App* setup = group(root, "setup", "Setup files (.qrs) and device setup images.");
    struct Args {
        std::string file, base;
    };
    auto a = std::make_shared<Args>();

    CLI::App* pullCmd = setup->add_subcommand(
        "pull",
        "Loads the device's setup and writes it as a setup file (device options needed). "
        "Prints nothing.");
    pullCmd->add_option("OUT.qrs", a->file, "the setup file to write")->required();
    pullCmd
        ->add_option("--base", a->base,
                     "the setup whose picture and unsent fields are kept (default: the "
                     "defaults and a blank picture)")
        ->type_name("BASE.qrs");
    pullCmd->callback(
        [&ctx, a] { ctx.run([&ctx, a] { return pull(qs(a->file), qs(a->base), ctx.device); }); });

    CLI::App* pushCmd = setup->add_subcommand(
        "push",
        "Sends a setup file to the device (device options needed). Prints nothing; exit 0 "
        "when the device reports it programmed.");
    pushCmd->add_option("IN.qrs", a->file, "the setup file to send")->required();
    pushCmd->callback([&ctx, a] { ctx.run([&ctx, a] { return push(qs(a->file), ctx.device); }); });
}

// Builds one subcommand per verb from the table, each storing deviceCommand with its verb, plus
// the password change group.
void addDeviceCommands(CLI::App& root, Context& ctx) {
    CLI::App* device =
        group(root, "device", "Operations on the device itself (device options needed).");
    struct Verb {
        const char* name;
        const char* help;
    };
    // clang-format off
    static const Verb verbs[] = {
        {"ping",  "Logs in and exchanges one keep-alive. Prints 'video stream: MJPEG|MPEG4|H264' and "
                  "'SD card: yes|no'."},
        {"clock", "Sets the device clock from this PC's clock. Prints 'device clock set from DATE "
                  "TIME (bias N min)'."},
        {"reset", "Resets the device. Prints nothing."},
    };
    // clang-format on
    for (const Verb& v : verbs) {
        CLI::App* cmd = device->add_subcommand(v.name, v.help);
        // A reset states no facts.
        if (std::string_view(v.name) != "reset") addJsonFlag(cmd, ctx);
        // The verb is copied into a QString that each callback captures by value.
        const QString name = QString::fromLatin1(v.name);
        cmd->callback(
            [&ctx, name] { ctx.run([&ctx, name] { return deviceCommand(name, ctx.device); }); });
    }

    CLI::App* password = group(root, "password", "The device password.");
    struct Change {
        std::string oldPassword, newPassword;
    };
    // The two passwords live in shared storage that CLI11 fills and the callbacks keep alive.
    auto c = std::make_shared<Change>();
    CLI::App* change = password->add_subcommand(
        "change",
        "Changes the device password (1 to 10 characters each); logs in with --password, "
        "or with OLD when none is given. Prints nothing.");
    change->add_option("OLD", c->oldPassword, "the password now")->required();
    change->add_option("NEW", c->newPassword, "the new password")->required();
    // The passwords are converted only when the action runs, so a length error surfaces as exit 2
    // from passwordChange.
    change->callback([&ctx, c] {
        ctx.run([&ctx, c] {
            return passwordChange(qs(c->oldPassword), qs(c->newPassword), ctx.device);
        });
    });
}

}  // namespace quorva::cli
