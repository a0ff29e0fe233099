// Device commands of quorva-cli: one connection, one login, one request,
// driven through the same DeviceLink the windows use.

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QImage>
#include <QTextStream>
#include <QTimeZone>
#include <QTimer>

#include <unistd.h>
#include <cstdio>
#include <optional>

#include "cli/Cli.h"
#include "cli/CliSession.h"
#include "core/Bitmap.h"
#include "core/ByteIO.h"
#include "core/DeviceFrames.h"
#include "core/DeviceLink.h"
#include "core/SetupData.h"
#include "core/SetupFile.h"
#include "core/SetupImage.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {

namespace {

int pull(const QStringList& args, const DeviceOptions& options) {
    QString out;
    QString base;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--base"_s && i + 1 < args.size())
            base = args[++i];
        else if (args[i].startsWith(u"--"_s) || !out.isEmpty())
            return usage(u"usage: setup pull OUT.qrs [--base BASE.qrs]"_s);
        else
            out = args[i];
    }
    if (out.isEmpty()) return usage(u"usage: setup pull OUT.qrs [--base BASE.qrs]"_s);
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
    session.link().pending().pendingSetupLoad = true;
    if (!session.request(u"setup download"_s)) return kExitFailed;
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

int push(const QStringList& args, const DeviceOptions& options) {
    if (args.size() != 1 || args[0].startsWith(u"--"_s))
        return usage(u"usage: setup push IN.qrs"_s);
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    SetupData data;
    QImage picture;
    const SetupFileResult r = readSetupFile(args[0], data, picture);
    if (!r.ok()) {
        printError(u"quorva-cli: %1: %2"_s.arg(args[0], r.message));
        return kExitFailed;
    }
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

}  // namespace

bool takeGlobalOptions(QStringList& args, DeviceOptions& options, QString* error) {
    if (const QByteArray env = qgetenv("QUORVA_PASSWORD"); !env.isNull())
        options.password = toWin1252(QString::fromLocal8Bit(env));
    for (qsizetype i = 0; i < args.size();) {
        const QString& a = args[i];
        if (a != u"--host"_s && a != u"--port"_s && a != u"--password"_s) {
            ++i;
            continue;
        }
        if (i + 1 >= args.size()) {
            *error = u"%1 needs a value"_s.arg(a);
            return false;
        }
        const QString value = args[i + 1];
        if (a == u"--host"_s) {
            options.host = value;
        } else if (a == u"--port"_s) {
            bool ok = false;
            const uint port = value.toUInt(&ok);
            if (!ok || port == 0 || port > 65535) {
                *error = u"--port needs a number from 1 to 65535"_s;
                return false;
            }
            options.port = quint16(port);
        } else {
            options.password = toWin1252(value);
        }
        args.remove(i, 2);
    }
    return true;
}

int runSetupTransfer(const QStringList& args, const DeviceOptions& options) {
    const QString verb = args.value(0);
    if (verb == u"pull"_s) return pull(args.mid(1), options);
    if (verb == u"push"_s) return push(args.mid(1), options);
    return usage(u"unknown setup command '%1'"_s.arg(verb));
}

int runDeviceCommand(const QStringList& args, const DeviceOptions& options) {
    const QString verb = args.value(0);
    if (args.size() != 1 || (verb != u"ping"_s && verb != u"clock"_s && verb != u"reset"_s))
        return usage(u"usage: device ping|clock|reset"_s);
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    SetupData data;
    Session session(options, data);
    if (!session.open(*options.password)) return kExitFailed;
    DeviceLink& link = session.link();
    if (verb == u"ping"_s) {
        if (!session.keepAliveExchange()) return kExitFailed;
        const LoginReply& r = session.loginReply();
        printOut(u"video stream: %1"_s.arg(videoName(r)));
        printOut(u"SD card: %1"_s.arg(r.sdByte == 128 ? u"yes"_s : u"no"_s));
        return kExitOk;
    }
    if (verb == u"clock"_s) {
        // The clock is read once, as the main window reads it before asking.
        const ClockReading reading =
            readClock(QDateTime::currentDateTime(), QTimeZone::systemTimeZone());
        link.prepareFrame(buildClockFrame(reading));
        link.pending().pendingClockSet = true;
        if (!session.request(u"clock"_s)) return kExitFailed;
        printOut(u"device clock set from %1 %2 (bias %3 min)"_s
                     .arg(reading.localDate.toString(Qt::ISODate),
                          reading.localTime.toString(Qt::ISODate))
                     .arg(reading.biasMinutes));
        return kExitOk;
    }
    link.prepareFrame(buildResetFrame());
    link.pending().pendingReset = true;
    return session.request(u"reset"_s) ? kExitOk : kExitFailed;
}

int runPasswordCommand(const QStringList& args, const DeviceOptions& options) {
    if (args.size() != 3 || args[0] != u"change"_s)
        return usage(u"usage: password change OLD NEW"_s);
    const QByteArray oldPassword = toWin1252(args[1]);
    const QByteArray newPassword = toWin1252(args[2]);
    if (oldPassword.isEmpty() || oldPassword.size() > kMaxPasswordLength || newPassword.isEmpty() ||
        newPassword.size() > kMaxPasswordLength)
        return usage(u"passwords have 1 to 10 characters"_s);
    // The login uses --password if given, else the old password.
    DeviceOptions withLogin = options;
    if (!withLogin.password) withLogin.password = oldPassword;
    if (auto bad = checkConnectionOptions(withLogin, true)) return *bad;
    SetupData data;
    Session session(withLogin, data);
    if (!session.open(*withLogin.password)) return kExitFailed;
    session.link().preparePasswordChange(oldPassword, newPassword);
    return session.request(u"password change"_s) ? kExitOk : kExitFailed;
}

}  // namespace quorva::cli
