#include "core/DeviceLink.h"

#include <algorithm>

#include <cstring>
#include <memory>

#include <QLoggingCategory>
#include <QTcpSocket>

#ifdef Q_OS_UNIX
#include <sys/socket.h>

#include <cerrno>
#endif

#include "core/LinkShared.h"

Q_LOGGING_CATEGORY(lcLink, "quorva.link", QtInfoMsg)

namespace quorva {

using namespace linkshared;

DeviceLink::DeviceLink(SetupImageReader readSetup, const Timings& timings, QObject* parent)
    : QObject(parent),
      m_readSetup(std::move(readSetup)),
      m_timings(timings),
      m_socket(new QTcpSocket(this)),
      m_buf(std::make_unique<Buffers>()) {
    connect(m_socket, &QTcpSocket::readyRead, this, &DeviceLink::onReadyRead);
    connect(m_socket, &QTcpSocket::connected, this, &DeviceLink::onConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &DeviceLink::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &DeviceLink::onErrorOccurred);

    m_replyTimer.setSingleShot(true);
    m_replyTimer.setInterval(m_timings.replyTimeoutMs);
    connect(&m_replyTimer, &QTimer::timeout, this, &DeviceLink::onReplyTimeout);
    m_keepAliveTimer.setInterval(m_timings.keepAlivePeriodMs);
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &DeviceLink::keepAliveTick);
    m_keepAliveReplyTimer.setSingleShot(true);
    m_keepAliveReplyTimer.setInterval(m_timings.keepAliveReplyMs);
    connect(&m_keepAliveReplyTimer, &QTimer::timeout, this, &DeviceLink::onKeepAliveReplyTimeout);

    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(m_timings.dialogCloseMs);
    connect(&m_closeTimer, &QTimer::timeout, this, &DeviceLink::transferDialogClose);
    m_resultTimer.setSingleShot(true);
    m_resultTimer.setInterval(m_timings.resultWaitMs);
    connect(&m_resultTimer, &QTimer::timeout, this, &DeviceLink::onResultTimeout);
    m_notConnectedTimer.setSingleShot(true);
    m_notConnectedTimer.setInterval(m_timings.notConnectedCloseMs);
    connect(&m_notConnectedTimer, &QTimer::timeout, this, &DeviceLink::transferDialogClose);
    m_logTimer.setSingleShot(true);
    m_logTimer.setInterval(m_timings.logSilenceMs);
    connect(&m_logTimer, &QTimer::timeout, this, &DeviceLink::onLogSilence);
}

DeviceLink::~DeviceLink() {
    // The socket is a child and would emit disconnected() into a half-destroyed link.
    m_socket->disconnect(this);
    m_socket->abort();
}

// --- connection ---------------------------------------------------------

void DeviceLink::connectToDevice(const QString& host, quint16 port) {
    m_writer = {};
    m_gathered = 0;
    m_closedByOperator = false;
    m_socket->connectToHost(host, port);
}

void DeviceLink::closeConnection() {
    if (m_writer) {
        m_writer = {};
        onDisconnected();
        return;
    }
    if (m_socket->state() != QAbstractSocket::UnconnectedState) m_socket->abort();
}

void DeviceLink::closeByOperator() {
    m_closedByOperator = true;
    closeConnection();
    Q_EMIT operatorClosed();
}

bool DeviceLink::isConnected() const {
    return m_writer || m_socket->state() == QAbstractSocket::ConnectedState;
}

void DeviceLink::attachWriter(Writer writer) {
    if (!writer) return;
    closeConnection();
    m_closedByOperator = false;
    m_writer = std::move(writer);
    linkUp(QHostAddress(QHostAddress::LocalHost));
}

void DeviceLink::onConnected() {
    // A frame must leave at once: the device answers each block before the
    // next one goes, so any delay adds to every block of a transfer. (The
    // option only takes on a socket that exists, hence here.)
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    linkUp(m_socket->peerAddress());
}

void DeviceLink::linkUp(const QHostAddress& peer) {
    m_wasConnected = true;
    m_gathered = 0;
    m_missedKeepAlives = 0;
    m_keepAliveTimer.start();
    qCDebug(lcLink) << "connected to" << peer;
    Q_EMIT connected(peer);
}

void DeviceLink::onDisconnected() {
    m_wasConnected = false;
    m_active = LinkRequest::None;  // no request outlives its connection
    stopLinkTimers();
    // Nothing can answer any more: a result wait would only report a
    // missing result for a connection that is gone.
    m_resultTimer.stop();
    resetPendingRequests();
    endUnansweredRequests();
    // The temperature read too: a reply on the next connection is not its,
    // and left waiting for its 17 bytes it would swallow the keep-alive replies.
    m_pending.pendingTemperature = false;
    // A log read cannot go on without a connection, and left standing it
    // would take the next connection's login reply as log data.
    if (m_pending.pendingLogRead) {
        m_pending.pendingLogRead = false;
        m_logTimer.stop();
        Q_EMIT logReadAbandoned();
    }
    qCDebug(lcLink) << "connection closed";
    Q_EMIT transferDialogClose();
    Q_EMIT disconnected();
}

void DeviceLink::onErrorOccurred(QAbstractSocket::SocketError error) {
    if (!m_wasConnected) {
        // The connect attempt failed (refused, unreachable, no such host).
        resetPendingRequests();
        Q_EMIT connectFailed(static_cast<int>(error), m_socket->errorString());
        return;
    }
    // The peer closing is the closed event, which follows on its own.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    failSocket(m_socket->errorString());
}

void DeviceLink::failSocket(const QString& text) {
    qCDebug(lcLink) << "socket error:" << text;
    Q_EMIT socketError(text);
    stopLinkTimers();
    resetPendingRequests();
    // A temperature read whose frame could not go out is over as well (the
    // close below does nothing on a link that was closed already).
    m_pending.pendingTemperature = false;
    closeConnection();
}

void DeviceLink::endUnansweredRequests() {
    // Reset, clock, counter clear and counter read keep their flags through
    // resetPendingRequests(): their reply rows clear them. When the reply
    // time-out has run out or the connection has closed, no reply will, and
    // a flag left standing would take the reply of the next request (the
    // login after a reset's reconnect) and keep the keep-alive silent for good.
    m_pending.pendingReset = false;
    m_pending.pendingClockSet = false;
    m_pending.pendingCounterClear = false;
    m_pending.pendingCounterRead = false;
}

void DeviceLink::stopLinkTimers() {
    disarmReplyTimeout();
    m_replyTimer.stop();
    m_keepAliveTimer.stop();
    m_keepAliveReplyTimer.stop();
}

// --- sending ------------------------------------------------------------

bool DeviceLink::writeBytes(const std::uint8_t* data, qint64 length) {
    m_sinceSent = 0;
    if (!isConnected()) {
        failSocket(tr("not connected"));
        return false;
    }
    if (m_writer) {
        if (m_writer(std::span<const std::uint8_t>(data, std::size_t(length)))) return true;
        failSocket(tr("write failed"));
        return false;
    }
#ifdef Q_OS_UNIX
    // Every block waits for the reply to the previous one, so a frame goes to
    // the system at once, and when nothing is queued in the socket it goes
    // there directly: QTcpSocket's write() switches its write notifier on and
    // flush() switches it off again, and with the GLib event loop each switch
    // wakes the loop once more, which made three passes of the loop and four
    // more system calls of every block. What the system does not take at once
    // (a full send buffer, an error) goes through the socket as before, which
    // also reports errors the usual way.
    if (m_socket->bytesToWrite() == 0) {
        const auto fd = m_socket->socketDescriptor();
        ssize_t sent;
        do {
            sent = ::send(int(fd), data, std::size_t(length), MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        if (sent == length) return true;
        if (sent > 0) {
            data += sent;
            length -= sent;
        }
    }
#endif
    const qint64 written = m_socket->write(reinterpret_cast<const char*>(data), length);
    if (written != length) {
        failSocket(m_socket->errorString());
        return false;
    }
    // Hand the frame to the system now rather than on the next pass of the
    // event loop: every block waits for the reply to the previous one.
    m_socket->flush();
    return true;
}

void DeviceLink::sendFrame(int length) {
    const int n = length == int(kHeaderSize) ? int(kHeaderSize) : int(kFrameSize);
    m_gathered = 0;
    if (!writeBytes(m_buf->send.data(), n)) return;
    // Always the full time-out: an ignored reply may have left the timer
    // running on a remainder.
    armReplyTimeout(m_timings.replyTimeoutMs);
}

void DeviceLink::sendUnframed(QByteArrayView bytes) {
    m_gathered = 0;
    writeBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void DeviceLink::resetPendingRequests() {
    m_pending.resetPendingRequests();
    m_requestDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
}

void DeviceLink::prepareFrame(const Frame& frame) {
    std::memcpy(m_buf->send.data(), frame.data(), frame.size());
    m_currentCommand = frame[header::kCommand];
}

// --- reply time-out -----------------------------------------------------

void DeviceLink::setRequestDeadline(std::size_t transferBytes) {
    const qint64 rate = std::max(1, m_timings.slowestLinkBytesPerSecond);
    m_requestDeadline.setRemainingTime(m_timings.replyTimeoutMs +
                                       qint64(transferBytes) * 1000 / rate);
}

void DeviceLink::armReplyTimeout(int ms) {
    if (!m_requestDeadline.isForever())
        ms = int(std::clamp<qint64>(m_requestDeadline.remainingTime(), 0, ms));
    m_replyDeadline.setRemainingTime(ms);
    if (!m_replyTimer.isActive() || m_replyTimerDue.deadline() > m_replyDeadline.deadline()) {
        m_replyTimer.start(ms);
        m_replyTimerDue = m_replyDeadline;
    }
}

void DeviceLink::disarmReplyTimeout() {
    // The timer may run on; it finds nothing to do when it runs out.
    m_replyDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
}

int DeviceLink::replyTimeRemaining() const {
    return m_replyDeadline.isForever() ? -1 : int(m_replyDeadline.remainingTime());
}

void DeviceLink::onReplyTimeout() {
    if (m_replyDeadline.isForever()) return;  // the reply came in time
    if (const qint64 left = m_replyDeadline.remainingTime(); left > 0) {
        m_replyTimer.start(int(left));  // a later frame moved the deadline on
        m_replyTimerDue = m_replyDeadline;
        return;
    }
    disarmReplyTimeout();
    m_gathered = 0;
    Q_EMIT messageBox(BoxKind::Information, connectionEntry(11));
    resetPendingRequests();
    endUnansweredRequests();
    Q_EMIT transferDialogClose();
    // The frame that went unanswered is the request under way, or, when none
    // is, the temperature read the windows send on their own; that read is
    // over now, and a late reply must not end it a second time.
    LinkRequest request = m_active;
    if (request == LinkRequest::None && m_pending.pendingTemperature) {
        m_pending.pendingTemperature = false;
        request = LinkRequest::Temperature;
    }
    finish(request, LinkOutcome::NoReply);
}

// --- the end of a request -----------------------------------------------

void DeviceLink::failWithWarning(int entry, LinkRequest request) {
    Q_EMIT messageBox(BoxKind::Warning, mainEntry(entry));
    resetPendingRequests();
    Q_EMIT transferDialogClose();
    finish(request, LinkOutcome::Refused);
}

void DeviceLink::finish(LinkRequest request, LinkOutcome outcome) {
    qCDebug(lcLink) << "request" << int(request) << "ended with" << int(outcome);
    m_requestDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    // One request at a time: once it has ended, a later time-out is not its.
    m_active = LinkRequest::None;
    Q_EMIT requestFinished(request, outcome);
}

// --- handlers -----------------------------------------------------------

void DeviceLink::setStreamHandler(StreamKind kind, StreamHandler handler) {
    m_streamHandlers[int(kind)] = std::move(handler);
}

void DeviceLink::setDataReplyHandler(DataReplyKind kind, DataReplyHandler handler) {
    m_dataHandlers[int(kind)] = std::move(handler);
}

void DeviceLink::setCameraScanHandler(CameraScanHandler handler) {
    m_cameraScan = std::move(handler);
}

}  // namespace quorva
