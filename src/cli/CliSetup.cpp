// Offline setup work: defaults, setup image encoding and decoding, summary.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "cli/Cli.h"
#include "core/Bitmap.h"
#include "core/ByteIO.h"
#include "core/SetupFile.h"
#include "core/SetupImage.h"
#include "core/SetupSummary.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

// Positional words and the value of --base, or an error for anything else.
struct SetupArgs {
    QStringList positional;
    QString base;
    bool hasBase = false;
};

bool splitArgs(const QStringList& args, SetupArgs& out, bool allowBase) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (allowBase && a == u"--base"_s) {
            if (i + 1 >= args.size() || out.hasBase) return false;
            out.base = args[++i];
            out.hasBase = true;
        } else if (a.startsWith(u"--"_s)) {
            return false;
        } else {
            out.positional << a;
        }
    }
    return true;
}

int usage(const QString& what) {
    printError(u"usage: quorva-cli setup %1"_s.arg(what));
    return kExitUsage;
}

bool writeFileSafely(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = u"cannot write %1: %2"_s.arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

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
    loadDefaults(data);
    const SetupFileResult r = readSetupFile(path, data, picture);
    if (!r.ok()) printError(r.message);
    return r.ok();
}

int cmdDefaults(const QStringList& args) {
    SetupArgs a;
    if (!splitArgs(args, a, false) || a.positional.size() != 1) return usage(u"defaults OUT.qrs"_s);
    SetupData data;
    loadDefaults(data);
    return writeSetup(a.positional[0], data, blankPicture());
}

int cmdEncode(const QStringList& args) {
    SetupArgs a;
    if (!splitArgs(args, a, false) || a.positional.size() != 2)
        return usage(u"encode IN.qrs OUT.img"_s);
    SetupData data;
    QImage picture;
    if (!loadSetup(a.positional[0], data, picture)) return kExitFailed;
    const EncodedImage image = encodeSetupImage(data, QDateTime::currentDateTime());
    QString error;
    if (!writeFileSafely(a.positional[1], image.bytes, &error)) {
        printError(u"setup image: "_s + error);
        return kExitFailed;
    }
    return kExitOk;
}

int cmdDecode(const QStringList& args) {
    SetupArgs a;
    if (!splitArgs(args, a, true) || a.positional.size() != 2)
        return usage(u"decode IN.img OUT.qrs [--base BASE.qrs]"_s);
    SetupData data;
    QImage picture = blankPicture();
    if (a.hasBase) {
        if (!loadSetup(a.base, data, picture)) return kExitFailed;
    } else {
        loadDefaults(data);
    }

    QFile in(a.positional[0]);
    if (!in.open(QIODevice::ReadOnly)) {
        printError(u"setup image: cannot open %1: %2"_s.arg(
            QDir::toNativeSeparators(a.positional[0]), in.errorString()));
        return kExitFailed;
    }
    if (in.size() > qint64(kImageBufferSize)) {
        printError(
            u"setup image: %1 bytes exceeds the %2 bytes a setup image can have"_s.arg(in.size())
                .arg(kImageBufferSize));
        return kExitFailed;
    }
    const QByteArray bytes = in.readAll();
    if (bytes.size() < qsizetype(kImageHeaderSize)) {
        printError(u"setup image: %1 bytes is shorter than its %2-byte header"_s.arg(bytes.size())
                       .arg(kImageHeaderSize));
        return kExitFailed;
    }
    if (decodeSetupImage(bytesOf(bytes), data) != DecodeStatus::Ok) {
        printError(
            u"setup image: the global segment has no \"G\" tag or lies outside the image; "
            u"nothing was decoded"_s);
        return kExitFailed;
    }
    return writeSetup(a.positional[1], data, picture);
}

int cmdShow(const QStringList& args) {
    SetupArgs a;
    if (!splitArgs(args, a, false) || a.positional.size() != 1) return usage(u"show IN.qrs"_s);
    SetupData data;
    QImage picture;
    if (!loadSetup(a.positional[0], data, picture)) return kExitFailed;
    QString text = describeSetup(data);
    text += u"Picture: %1 x %2\n"_s.arg(picture.width()).arg(picture.height());
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return kExitFailed;
    out.write(text.toUtf8());
    return kExitOk;
}

int cmdCopyZone(const QStringList& args) {
    QStringList positional;
    QString from;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--from"_s && i + 1 < args.size() && from.isEmpty())
            from = args[++i];
        else if (args[i].startsWith(u"--"_s))
            return usage(u"copy-zone IN.qrs OUT.qrs --from 1|2"_s);
        else
            positional << args[i];
    }
    if (positional.size() != 2 || from.isEmpty())
        return usage(u"copy-zone IN.qrs OUT.qrs --from 1|2"_s);
    bool ok = false;
    const int n = from.toInt(&ok);
    return runSetupCopyZone(positional[0], positional[1], ok ? n : 0);
}

}  // namespace

int runSetupCommand(const QStringList& args) {
    const QString sub = args.value(0);
    const QStringList rest = args.mid(1);
    if (sub == u"defaults"_s) return cmdDefaults(rest);
    if (sub == u"encode"_s) return cmdEncode(rest);
    if (sub == u"decode"_s) return cmdDecode(rest);
    if (sub == u"show"_s) return cmdShow(rest);
    if (sub == u"copy-zone"_s) return cmdCopyZone(rest);
    printError(
        u"quorva-cli setup: unknown command '%1' (defaults, encode, decode, show, copy-zone)"_s.arg(sub));
    return kExitUsage;
}

}  // namespace quorva::cli
