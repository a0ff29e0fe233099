#pragma once
// What the device commands of quorva-cli share: one connection with its login
// for the length of one command, and the checks of the device options.

#include <QEventLoop>
#include <QTimer>

#include <unistd.h>
#include <cstdio>
#include <functional>
#include <optional>

#include "cli/Cli.h"
#include "core/DeviceLink.h"
#include "setup/SetupImage.h"

namespace quorva::cli {

using namespace Qt::StringLiterals;

// One connection to the device for the length of one command. Every wait
// ends by a signal of the link or by one of its time-outs; a failure prints
// one line and leaves `failed` set.
class Session {
public:
    Session(const DeviceOptions& options, SetupData& setup, const Timings& timings = {})
        : m_options(options), m_link(setupImageReader(setup), timings) {
        QObject::connect(&m_link, &DeviceLink::connected, &m_loop, [this] { m_loop.quit(); });
        QObject::connect(&m_link, &DeviceLink::connectFailed, &m_loop,
                         [this](int, const QString& text) {
                             if (m_reconnecting) return;
                             fail(u"cannot connect to %1:%2: %3"_s.arg(m_options.host)
                                      .arg(m_options.port)
                                      .arg(text));
                         });
        QObject::connect(&m_link, &DeviceLink::disconnected, &m_loop, [this] {
            if (!m_reconnecting) fail(u"connection lost"_s);
        });
        QObject::connect(&m_link, &DeviceLink::socketError, &m_loop, [this](const QString& text) {
            if (!m_reconnecting) fail(u"connection error: %1"_s.arg(text));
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
        // Progress only for a person watching one device, not from fleet workers.
        if (isatty(fileno(stderr)) && !outputCaptured()) {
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
    // A reconnector looks after a lost connection: losing it (and failing
    // to connect again) no longer ends the session; the caller decides
    // when to give up.
    void setReconnecting(bool on) { m_reconnecting = on; }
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

    // Runs the event loop until `done` holds or the session failed; wake()
    // lets a handler have `done` looked at again.
    bool waitFor(const std::function<bool()>& done) {
        while (!m_failed && !done()) m_loop.exec();
        return !m_failed;
    }
    void wake() { m_loop.quit(); }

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
    bool m_reconnecting = false;
    std::optional<LinkOutcome> m_outcome;
    LinkRequest m_finished = LinkRequest::None;
    LoginReply m_login;
    std::optional<DecodeStatus> m_decode;
    std::optional<bool> m_keepAliveOk;
    int m_progressMax = 0;
    bool m_progressShown = false;
};

}  // namespace quorva::cli
