#pragma once
// Reconnecting after a dropped connection. A device that restarts (power,
// firmware update) closes the connection; when the connection list entry
// asks for it, the program then tries again after 1, 2, 4 ... seconds (never
// more than the longest wait), logs in with the password of the last login
// and tells the windows, which carry on with what they were doing. The
// operator's own disconnect never reconnects.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include "core/Timings.h"

namespace quorva {

class DeviceLink;

// The waits between attempts: the first wait, doubled after each attempt up
// to the longest, back to the first after a successful login.
class ReconnectBackoff {
public:
    explicit ReconnectBackoff(const Timings& timings)
        : m_firstMs(timings.reconnectFirstMs), m_maxMs(timings.reconnectMaxMs) {}

    // The wait before the next attempt; each call counts one attempt.
    int nextDelayMs();
    void reset() { m_attempts = 0; }
    int attempts() const { return m_attempts; }

private:
    int m_firstMs;
    int m_maxMs;
    int m_attempts = 0;
};

class LinkReconnector : public QObject {
    Q_OBJECT
public:
    enum class State {
        Idle,        // connected, or not to be reconnected
        Waiting,     // the wait before the next attempt runs
        Connecting,  // an attempt is under way
        LoggingIn,   // connected again, the login is out
    };

    explicit LinkReconnector(DeviceLink& link, QObject* parent = nullptr);

    // Whether the connection being made (or in force) is to be reconnected.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // Where reconnecting goes: the address (or host name) and port of the
    // connection the operator made. Setting it ends a reconnect under way.
    void setTarget(const QString& host, quint16 port);
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    State state() const { return m_state; }
    bool isReconnecting() const { return m_state != State::Idle; }
    int attempts() const { return m_backoff.attempts(); }
    // The wait of the attempt that is scheduled, while Waiting.
    int pendingDelayMs() const { return m_pendingDelayMs; }

    // Ends a reconnect under way without closing anything.
    void stop();

Q_SIGNALS:
    // The connection dropped and will be tried again (instead of the box).
    void connectionDropped();
    // Attempt `attempt` (1, 2, ...) starts after `delayMs`.
    void retryScheduled(int attempt, int delayMs);
    // Logged in again: what was running may go on.
    void reconnected();
    // The device refused the stored login: reconnecting ends here.
    void loginRefused();

private:
    void onDisconnected();
    void onConnectFailed();
    void onConnected();
    void onLoginAccepted();
    void onLoginFinished(bool refused);
    void scheduleRetry();
    void attempt();

    DeviceLink& m_link;
    ReconnectBackoff m_backoff;
    QTimer m_retry;
    QTimer m_attemptTimeout;
    QString m_host;
    quint16 m_port = 0;
    bool m_enabled = false;
    // A login succeeded on the connection: only such a connection is worth
    // coming back to (a drop before the first login is an ordinary failure).
    bool m_loggedIn = false;
    State m_state = State::Idle;
    int m_pendingDelayMs = 0;
};

}  // namespace quorva
