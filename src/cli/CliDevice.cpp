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

// One connection to the device for the length of one command. Every wait
// ends by a signal of the link or by one of its time-outs; a failure prints
// one line and leaves `failed` set.
class Session {
public:
    Session(const DeviceOptions& options, SetupData& setup)
        : m_options(options), m_link(setup, Timings{}) {
        QObject::connect(&m_link, &DeviceLink::connected, &m_loop, [this] { m_loop.quit(); });
        QObject::connect(&m_link, &DeviceLink::connectFailed, &m_loop,
                         [this](int, const QString& text) {
                             fail(u"cannot connect to %1:%2: %3"_s.arg(m_options.host)
                                      .arg(m_options.port)
                                      .arg(text));
                         });
        QObject::connect(&m_link, &DeviceLink::disconnected, &m_loop,
                         [this] { fail(u"connection lost"_s); });
        QObject::connect(&m_link, &DeviceLink::socketError, &m_loop, [this](const QString& text) {
            fail(u"connection error: %1"_s.arg(text));
        });
        QObject::connect(&m_link, &DeviceLink::requestFinished, &m_loop,
                         [this](LinkRequest request, LinkOutcome outcome) {
                             m_outcome = outcome;
                             m_finished = request;
                             m_loop.quit();
                         });
        QObject::connect(&m_link, &DeviceLink::loginAccepted, &m_loop,
                         [this](const LoginReply& reply) { m_login = reply; });
        QObject::connect(&m_link, &DeviceLink::setupLoaded, &m_loop,
                         [this](DecodeStatus status) { m_decode = status; });
        QObject::connect(&m_link, &DeviceLink::keepAliveResult, &m_loop, [this](bool ok) {
            m_keepAliveOk = ok;
            m_loop.quit();
        });
        if (isatty(fileno(stderr))) {
            QObject::connect(&m_link, &DeviceLink::progressRange, &m_loop,
                             [this](int max) { m_progressMax = max; });
            QObject::connect(&m_link, &DeviceLink::progressValue, &m_loop,
                             [this](int value) { showProgress(value); });
        }
    }

    ~Session() {
        // Leaving on purpose is no lost connection.
        m_link.disconnect(&m_loop);
        m_link.closeConnection();
    }

    DeviceLink& link() { return m_link; }
    const LoginReply& loginReply() const { return m_login; }
    std::optional<DecodeStatus> decodeStatus() const { return m_decode; }

    // Connects and logs in.
    bool open(QByteArrayView password) {
        m_link.connectToDevice(m_options.host, m_options.port);
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, &m_loop, [this] {
            fail(u"no connection to %1:%2 in time"_s.arg(m_options.host).arg(m_options.port));
        });
        giveUp.start(m_link.timings().replyTimeoutMs);
        m_loop.exec();
        giveUp.stop();
        if (m_failed) return false;
        if (!m_link.login(password)) return fail(u"the password must have 1 to 10 characters"_s);
        return finishedOk(u"login"_s);
    }

    // Starts the request whose flag the caller has set and waits for its end.
    bool request(const QString& what) {
        m_link.startPendingRequest();
        return finishedOk(what);
    }

    bool keepAliveExchange() {
        m_keepAliveOk.reset();
        m_link.keepAliveTick();
        if (!m_link.pending().pendingKeepAlive) return fail(u"no keep-alive could be sent"_s);
        while (!m_failed && !m_keepAliveOk) m_loop.exec();
        if (m_failed) return false;
        return *m_keepAliveOk || fail(u"no keep-alive reply from the device"_s);
    }

    bool fail(const QString& line) {
        if (!m_failed) {
            endProgress();
            printError(u"quorva-cli: "_s + line);
        }
        m_failed = true;
        m_loop.quit();
        return false;
    }

private:
    bool finishedOk(const QString& what) {
        m_outcome.reset();
        while (!m_failed && !m_outcome) m_loop.exec();
        endProgress();
        if (m_failed) return false;
        switch (*m_outcome) {
            case LinkOutcome::Done:
                return true;
            case LinkOutcome::Refused:
                return fail(
                    m_finished == LinkRequest::Login
                        ? u"login refused by the device"_s
                        : u"%1: refused by the device (no acknowledgement or a wrong echo)"_s.arg(
                              what));
            case LinkOutcome::NoReply:
                return fail(u"%1: no reply from the device in time"_s.arg(what));
            case LinkOutcome::ResultFailed:
                return fail(
                    u"%1: the device reported a programming result other than \"0\""_s.arg(what));
            case LinkOutcome::NoResult:
                return fail(u"%1: no programming result from the device in time"_s.arg(what));
        }
        return fail(what);
    }

    void showProgress(int value) {
        if (m_progressMax <= 1) return;
        std::fprintf(stderr, "\r%3d%%", value * 100 / m_progressMax);
        std::fflush(stderr);
        m_progressShown = true;
    }
    void endProgress() {
        if (!m_progressShown) return;
        std::fputs("\n", stderr);
        m_progressShown = false;
    }

    const DeviceOptions& m_options;
    QEventLoop m_loop;
    DeviceLink m_link;
    bool m_failed = false;
    std::optional<LinkOutcome> m_outcome;
    LinkRequest m_finished = LinkRequest::None;
    LoginReply m_login;
    std::optional<DecodeStatus> m_decode;
    std::optional<bool> m_keepAliveOk;
    int m_progressMax = 0;
    bool m_progressShown = false;
};

int usage(const QString& line) {
    printError(u"quorva-cli: "_s + line);
    return kExitUsage;
}

// Host and password are needed by every device command.
std::optional<int> checkConnectionOptions(const DeviceOptions& options, bool needPassword) {
    if (options.host.isEmpty()) return usage(u"device commands need --host H"_s);
    if (needPassword && !options.password)
        return usage(u"no password: give --password PW or set QUORVA_PASSWORD"_s);
    return std::nullopt;
}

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
