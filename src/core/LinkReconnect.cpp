#include "core/LinkReconnect.h"

#include <algorithm>

#include <QLoggingCategory>

#include "core/DeviceLink.h"

Q_DECLARE_LOGGING_CATEGORY(lcLink)

namespace quorva {

int ReconnectBackoff::nextDelayMs() {
    // Doubling stops at the longest wait, long before an int could overflow.
    qint64 delay = m_firstMs;
    for (int i = 0; i < m_attempts && delay < m_maxMs; ++i) delay *= 2;
    ++m_attempts;
    return int(std::min<qint64>(delay, m_maxMs));
}

LinkReconnector::LinkReconnector(DeviceLink& link, QObject* parent)
    : QObject(parent), m_link(link), m_backoff(link.timings()) {
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &LinkReconnector::attempt);
    // An attempt that neither connects nor fails (a host that does not
    // answer at all) is given up after the reply time-out.
    m_attemptTimeout.setSingleShot(true);
    m_attemptTimeout.setInterval(link.timings().replyTimeoutMs);
    connect(&m_attemptTimeout, &QTimer::timeout, this, [this] {
        if (m_state != State::Connecting) return;
        scheduleRetry();
        m_link.closeConnection();
    });

    connect(&m_link, &DeviceLink::disconnected, this, &LinkReconnector::onDisconnected);
    connect(&m_link, &DeviceLink::connectFailed, this, &LinkReconnector::onConnectFailed);
    connect(&m_link, &DeviceLink::connected, this, &LinkReconnector::onConnected);
    connect(&m_link, &DeviceLink::loginAccepted, this, &LinkReconnector::onLoginAccepted);
    connect(&m_link, &DeviceLink::requestFinished, this,
            [this](LinkRequest request, LinkOutcome outcome) {
                if (request == LinkRequest::Login && outcome != LinkOutcome::Done)
                    onLoginFinished(outcome == LinkOutcome::Refused);
            });
    connect(&m_link, &DeviceLink::operatorClosed, this, [this] {
        m_loggedIn = false;
        stop();
    });
}

void LinkReconnector::setEnabled(bool on) {
    m_enabled = on;
    if (!on) stop();
}

void LinkReconnector::setTarget(const QString& host, quint16 port) {
    stop();
    m_host = host;
    m_port = port;
    m_loggedIn = false;
}

void LinkReconnector::stop() {
    m_retry.stop();
    m_attemptTimeout.stop();
    m_backoff.reset();
    m_pendingDelayMs = 0;
    m_state = State::Idle;
}

void LinkReconnector::onDisconnected() {
    if (m_state == State::Waiting) return;  // the next attempt is scheduled already
    if (m_state != State::Idle) {
        // An attempt connected but the connection went before the login.
        scheduleRetry();
        return;
    }
    const bool wanted = m_enabled && m_loggedIn && !m_link.closedByOperator();
    m_loggedIn = false;
    if (!wanted) return;
    qCDebug(lcLink) << "connection dropped; reconnecting to" << m_host << "port" << m_port;
    Q_EMIT connectionDropped();
    scheduleRetry();
}

void LinkReconnector::onConnectFailed() {
    if (m_state == State::Connecting) scheduleRetry();
}

void LinkReconnector::onConnected() {
    if (m_state != State::Connecting) return;
    m_attemptTimeout.stop();
    m_state = State::LoggingIn;
    if (!m_link.login(m_link.loginPassword())) {
        // No usable login to repeat: nothing more to try.
        stop();
        m_link.closeByOperator();
        Q_EMIT loginRefused();
    }
}

void LinkReconnector::onLoginAccepted() {
    m_loggedIn = true;
    if (m_state != State::LoggingIn) return;
    stop();
    qCDebug(lcLink) << "reconnected to" << m_host << "port" << m_port;
    Q_EMIT reconnected();
}

void LinkReconnector::onLoginFinished(bool refused) {
    if (m_state != State::LoggingIn) return;
    if (refused) {
        // The password changed meanwhile: trying again cannot help.
        stop();
        m_link.closeByOperator();
        Q_EMIT loginRefused();
        return;
    }
    // No reply in time: the device may still be starting.
    scheduleRetry();
    m_link.closeConnection();
}

void LinkReconnector::scheduleRetry() {
    m_attemptTimeout.stop();
    m_state = State::Waiting;
    m_pendingDelayMs = m_backoff.nextDelayMs();
    m_retry.start(m_pendingDelayMs);
    Q_EMIT retryScheduled(m_backoff.attempts(), m_pendingDelayMs);
}

void LinkReconnector::attempt() {
    m_state = State::Connecting;
    m_attemptTimeout.start();
    m_link.connectToDevice(m_host, m_port);
}

}  // namespace quorva
