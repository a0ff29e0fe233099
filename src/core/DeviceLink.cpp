#include "core/DeviceLink.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <QLoggingCategory>
#include <QTcpSocket>

#ifdef Q_OS_UNIX
#include <sys/socket.h>

#include <cerrno>
#endif

#include "core/ByteIO.h"
#include "core/DeviceFrames.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcLink, "quorva.link", QtInfoMsg)

namespace quorva {

// All buffers of the link, allocated once when the link is built and reused
// for every request: nothing is allocated per block.
struct DeviceLink::Buffers {
    std::array<std::uint8_t, kHeaderSize> headerTemplate{};
    std::array<std::uint8_t, kSendAreaSize> send{};
    std::array<std::uint8_t, kReceiveBufferSize> receive{};
    std::array<std::uint8_t, kUploadAreaSize> upload{};
    std::array<std::uint8_t, kIncomingImageSize> incoming{};
    std::array<std::uint8_t, kBlockSize> replyArea{};
};

QString videoSuffix(VideoKind kind) {
    switch (kind) {
        case VideoKind::Mjpeg:
            return u" - MJPEG"_s;
        case VideoKind::Mpeg4:
            return u" - MPEG4"_s;
        case VideoKind::H264:
            return u" - H264"_s;
        case VideoKind::Unknown:
            break;
    }
    return {};
}

namespace {

LinkText mainEntry(int n) {
    return {MessageTableId::Main, n, {}};
}
LinkText transferEntry(int n) {
    return {MessageTableId::Transfer, n, {}};
}
LinkText connectionEntry(int n) {
    return {MessageTableId::Connection, n, {}};
}
LinkText literal(const QString& text) {
    return {MessageTableId::Main, 0, text};
}

std::uint8_t byteAt(std::span<const std::uint8_t> reply, std::size_t i) {
    return ByteReader(reply).u8At(i);
}

// A reply to a request for data that brings no data and no acknowledgement:
// the device saying no. Its missing bytes must not pass for data of zeros.
bool declined(std::span<const std::uint8_t> reply) {
    return reply.size() <= kHeaderSize && byteAt(reply, header::kAck) != kAcknowledge;
}

}  // namespace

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
    m_gathered = 0;
    m_socket->connectToHost(host, port);
}

void DeviceLink::closeConnection() {
    if (m_socket->state() != QAbstractSocket::UnconnectedState) m_socket->abort();
}

bool DeviceLink::isConnected() const {
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void DeviceLink::onConnected() {
    // A frame must leave at once: the device answers each block before the
    // next one goes, so any delay adds to every block of a transfer. (The
    // option only takes on a socket that exists, hence here.)
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_wasConnected = true;
    m_gathered = 0;
    m_missedKeepAlives = 0;
    m_keepAliveTimer.start();
    qCDebug(lcLink) << "connected to" << m_socket->peerAddress();
    Q_EMIT connected(m_socket->peerAddress());
}

void DeviceLink::onDisconnected() {
    m_wasConnected = false;
    stopLinkTimers();
    // Nothing can answer any more: a result wait would only report a
    // missing result for a connection that is gone.
    m_resultTimer.stop();
    resetPendingRequests();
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
    closeConnection();
}

void DeviceLink::stopLinkTimers() {
    disarmReplyTimeout();
    m_replyTimer.stop();
    m_keepAliveTimer.stop();
    m_keepAliveReplyTimer.stop();
}

// --- sending ------------------------------------------------------------

bool DeviceLink::writeBytes(const std::uint8_t* data, qint64 length) {
    if (!isConnected()) {
        failSocket(tr("not connected"));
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

void DeviceLink::startLogRead(QByteArrayView request) {
    m_pending.pendingLogRead = true;
    m_logTimer.start();
    sendUnframed(request);
}

void DeviceLink::onLogSilence() {
    if (!m_pending.pendingLogRead) return;
    qCDebug(lcLink) << "event log read abandoned: no data for" << m_timings.logSilenceMs << "ms";
    m_pending.pendingLogRead = false;
    m_gathered = 0;
    Q_EMIT mainStatusText(1, literal(u"Log File: keine Daten mehr vom KVT, abgebrochen"_s),
                          StatusColour::Red);
    Q_EMIT logReadAbandoned();
}

void DeviceLink::resetPendingRequests() {
    m_pending.resetPendingRequests();
}

void DeviceLink::prepareFrame(const Frame& frame) {
    std::memcpy(m_buf->send.data(), frame.data(), frame.size());
    m_currentCommand = frame[header::kCommand];
}

bool DeviceLink::prepareSetupUpload(std::span<const std::uint8_t> image) {
    // A setup's length travels in 16 bits.
    if (image.size() > kSendAreaSize) return false;
    std::memset(m_buf->upload.data(), 0, kSendAreaSize);
    std::memcpy(m_buf->upload.data(), image.data(), image.size());
    m_uploadLength = static_cast<std::uint32_t>(image.size());
    return true;
}

bool DeviceLink::prepareFirmwareUpload(std::span<const std::uint8_t> image) {
    if (image.size() > kUploadAreaSize) return false;
    std::memcpy(m_buf->upload.data(), image.data(), image.size());
    // The last block goes whole: behind the image it carries zeros, never the
    // bytes an earlier upload left in the area.
    const std::size_t blocksEnd = std::min(
        std::size_t(blockCountFor(std::uint32_t(image.size()))) * kBlockSize, kUploadAreaSize);
    std::memset(m_buf->upload.data() + image.size(), 0, blocksEnd - image.size());
    m_uploadLength = static_cast<std::uint32_t>(image.size());
    return true;
}

bool DeviceLink::preparePasswordChange(QByteArrayView oldPassword, QByteArrayView newPassword) {
    const auto frame = buildPasswordChangeFrame(oldPassword, newPassword);
    if (!frame) return false;
    prepareFrame(*frame);
    m_currentCommand = command::kPasswordChange;
    m_pending.pendingPasswordChange = true;
    return true;
}

bool DeviceLink::login(QByteArrayView password) {
    const auto frame = buildLoginFrame(password);
    if (!frame) return false;
    m_pending.pendingLogin = true;
    m_currentCommand = command::kLogin;
    m_active = LinkRequest::Login;
    prepareFrame(*frame);
    sendFrame(int(kFrameSize));
    return true;
}

void DeviceLink::cancelLogin() {
    m_pending.pendingLogin = false;
    closeConnection();
}

void DeviceLink::startPendingRequest() {
    if (!isConnected()) {
        Q_EMIT messageBox(BoxKind::Information, transferEntry(1));
        resetPendingRequests();
        // The requests the reset leaves standing are not started either:
        // nothing can go out, and a reset or clock request left pending would
        // take the reply of the next login.
        m_pending.pendingReset = false;
        m_pending.pendingClockSet = false;
        m_pending.pendingCounterClear = false;
        m_pending.pendingCounterRead = false;
        m_notConnectedTimer.start();
        return;
    }
    m_blockIndex = 0;
    auto begin = [this](LinkRequest request, const LinkText& caption, int progressMax, bool green) {
        m_active = request;
        Q_EMIT transferCaption(caption);
        if (progressMax >= 0) Q_EMIT progressRange(progressMax);
        Q_EMIT progressValue(0);
        if (green) Q_EMIT transferStatusColour(StatusColour::Green);
    };
    auto prepared = [this, &begin](LinkRequest request, int entry) {
        begin(request, transferEntry(entry), 1, false);
        sendFrame(int(kFrameSize));
    };
    PendingRequests& p = m_pending;
    if (p.pendingSetupSend) {
        begin(LinkRequest::SetupSend, transferEntry(2), -1, true);
        startUpload(command::kSetupUpload, m_uploadLength);
    } else if (p.pendingSetupLoad) {
        begin(LinkRequest::SetupLoad, transferEntry(4), -1, true);
        startDownload(command::kSetupDownload);
    } else if (p.pendingNtpSend) {
        prepared(LinkRequest::NtpSend, 14);
    } else if (p.pendingNetworkRead) {
        prepared(LinkRequest::NetworkRead, 6);
    } else if (p.pendingNtpRead) {
        prepared(LinkRequest::NtpRead, 8);
    } else if (p.pendingSettingsRead) {
        prepared(LinkRequest::SettingsRead, 9);
    } else if (p.pendingNetworkSend) {
        prepared(LinkRequest::NetworkSend, 10);
    } else if (p.pendingSettingsSend) {
        prepared(LinkRequest::SettingsSend, 11);
    } else if (p.pendingPasswordChange) {
        prepared(LinkRequest::PasswordChange, 5);
    } else if (p.pendingTimeRead) {
        prepared(LinkRequest::TimeRead, 12);
    } else if (p.pendingFirmwareUpload) {
        begin(LinkRequest::FirmwareUpload, transferEntry(3), -1, true);
        startUpload(command::kFirmwareUpload, m_uploadLength);
    } else if (p.pendingFirmwareVersion) {
        prepared(LinkRequest::FirmwareVersion, 7);
    } else if (p.pendingCounterRead) {
        begin(LinkRequest::CounterRead, literal(u"Zählerstände werden empfangen"_s), -1, true);
        startDownload(command::kCounterRead);
    } else if (p.pendingCounterClear) {
        prepared(LinkRequest::CounterClear, 15);
    } else if (p.pendingReset) {
        prepared(LinkRequest::Reset, 16);
    } else if (p.pendingClockSet) {
        prepared(LinkRequest::ClockSet, 17);
    }
}

// --- block transfers ----------------------------------------------------

void DeviceLink::startUpload(std::uint8_t commandCode, std::uint32_t total) {
    m_buf->headerTemplate.fill(0);
    // No frame is longer than this; clearing all 64 KiB of the send area
    // cost as much as a block of the transfer.
    std::memset(m_buf->send.data(), 0, kFrameSize);
    m_currentCommand = commandCode;
    m_blockCount = blockCountFor(total);
    Q_EMIT progressRange(m_blockCount);
    Q_EMIT progressValue(0);
    ByteWriter h(m_buf->headerTemplate);
    h.u8('B');
    h.u8('F');
    h.u8(0);
    h.u8(commandCode);
    if (commandCode == command::kFirmwareUpload) {
        h.be24(total);
    } else {
        h.u8(0);
        h.be16(total & 0xFFFF);
    }
    m_blockIndex = 0;
    sendUploadBlock();
}

void DeviceLink::sendUploadBlock() {
    auto& b = *m_buf;
    b.headerTemplate[header::kBlockNumber] = static_cast<std::uint8_t>(m_blockIndex >> 8);
    b.headerTemplate[header::kBlockNumber + 1] = static_cast<std::uint8_t>(m_blockIndex);
    std::memcpy(b.send.data(), b.headerTemplate.data(), kHeaderSize);
    // The last block goes whole; what lies past the upload area (a firmware
    // image of nearly 500000 bytes) is sent as zeros rather than read beyond it.
    const std::size_t offset = std::size_t(m_blockIndex) * kBlockSize;
    const std::size_t n =
        offset < kUploadAreaSize ? std::min(kBlockSize, kUploadAreaSize - offset) : 0;
    if (n) std::memcpy(b.send.data() + kHeaderSize, b.upload.data() + offset, n);
    if (n < kBlockSize) std::memset(b.send.data() + kHeaderSize + n, 0, kBlockSize - n);
    sendFrame(int(kFrameSize));
}

void DeviceLink::uploadReply(std::span<const std::uint8_t> reply, bool& flag, LinkRequest request) {
    if (byteAt(reply, header::kAck) != kAcknowledge ||
        byteAt(reply, header::kCommand) != m_currentCommand) {
        failWithWarning(5, request);
        return;
    }
    ++m_blockIndex;
    Q_EMIT progressValue(m_blockIndex);
    if (m_blockIndex < m_blockCount) {
        sendUploadBlock();
        return;
    }
    flag = false;
    m_pending.awaitingResult = true;
    m_resultFor = request;
    m_resultTimer.setInterval(request == LinkRequest::FirmwareUpload
                                  ? m_timings.firmwareResultWaitMs
                                  : m_timings.resultWaitMs);
    m_resultTimer.start();
    Q_EMIT transferStatusText(mainEntry(4));
}

void DeviceLink::startDownload(std::uint8_t commandCode) {
    m_buf->headerTemplate.fill(0);
    std::memset(m_buf->send.data(), 0, kFrameSize);
    // A short image must not be completed by the blocks of an earlier one.
    if (commandCode == command::kSetupDownload) m_buf->incoming.fill(0);
    m_currentCommand = commandCode;
    m_buf->headerTemplate[header::kMagicB] = 'B';
    m_buf->headerTemplate[header::kMagicF] = 'F';
    m_buf->headerTemplate[header::kCommand] = commandCode;
    std::memcpy(m_buf->send.data(), m_buf->headerTemplate.data(), kHeaderSize);
    m_blockIndex = 0;
    m_downloadLength = 0;
    sendFrame(int(kHeaderSize));
}

void DeviceLink::downloadReply(std::span<const std::uint8_t> reply, bool setup) {
    ByteReader r(reply);
    if (r.u8At(header::kCommand) != m_currentCommand) {
        // Not ours: the reply time-out, which this reply does not count
        // against, ends the request if nothing better comes.
        if (m_replyRemainingMs >= 0) armReplyTimeout(m_replyRemainingMs);
        return;
    }
    // A block the device does not acknowledge is no part of the setup or the
    // counts, whatever bytes come with it: the download ends there, refused.
    if (r.u8At(header::kAck) != kAcknowledge) {
        (setup ? m_pending.pendingSetupLoad : m_pending.pendingCounterRead) = false;
        finish(setup ? LinkRequest::SetupLoad : LinkRequest::CounterRead, LinkOutcome::Refused);
        return;
    }
    if (m_blockIndex == 0) {
        m_downloadLength =
            setup ? int(r.be16At(5)) : int((std::uint32_t(r.u8At(4)) << 16) | r.be16At(5));
        m_blockCount = blockCountFor(std::uint32_t(m_downloadLength));
        Q_EMIT progressRange(m_blockCount);
    }
    // A block past the end of its target is not stored, and one that
    // reaches past the end is cut there: an announced length beyond the
    // target never writes past it.
    std::span<std::uint8_t> target =
        setup ? std::span<std::uint8_t>(m_buf->incoming) : std::span<std::uint8_t>(m_buf->upload);
    const std::size_t offset = std::size_t(m_blockIndex) * kBlockSize;
    if (offset < target.size() && reply.size() > kHeaderSize) {
        const std::size_t n =
            std::min({kBlockSize, target.size() - offset, reply.size() - kHeaderSize});
        std::memcpy(target.data() + offset, reply.data() + kHeaderSize, n);
    }
    ++m_blockIndex;
    Q_EMIT progressValue(m_blockIndex);
    if (m_blockIndex < m_blockCount) {
        m_buf->headerTemplate[header::kBlockNumber] = static_cast<std::uint8_t>(m_blockIndex >> 8);
        m_buf->headerTemplate[header::kBlockNumber + 1] = static_cast<std::uint8_t>(m_blockIndex);
        std::memcpy(m_buf->send.data(), m_buf->headerTemplate.data(), kHeaderSize);
        sendFrame(int(kHeaderSize));
        return;
    }
    if (setup) {
        m_pending.pendingSetupLoad = false;
        Q_EMIT transferStatusColour(StatusColour::Green);
        Q_EMIT transferStatusText(mainEntry(6));
        const std::size_t received =
            std::min(std::size_t(m_blockCount) * kBlockSize, kIncomingImageSize);
        const DecodeStatus status =
            m_readSetup(std::span<const std::uint8_t>(m_buf->incoming.data(), received));
        if (status == DecodeStatus::GlobalRestored)
            Q_EMIT messageBox(BoxKind::Warning, mainEntry(2));
        m_closeTimer.start();
        Q_EMIT setupLoaded(status);
        finish(LinkRequest::SetupLoad, LinkOutcome::Done);
    } else {
        m_pending.pendingCounterRead = false;
        Q_EMIT transferStatusText(literal(u"Zählerstände empfangen!"_s));
        m_closeTimer.start();
        Q_EMIT counterDataReceived();
        finish(LinkRequest::CounterRead, LinkOutcome::Done);
    }
}

std::span<const std::uint8_t> DeviceLink::uploadArea() const {
    return m_buf->upload;
}
std::span<const std::uint8_t> DeviceLink::incomingSetupImage() const {
    return m_buf->incoming;
}

// --- receiving ----------------------------------------------------------

int DeviceLink::replyLengthNeeded() const {
    constexpr int kHeader = int(kHeaderSize);
    constexpr int kData = int(kFrameSize);
    const PendingRequests& p = m_pending;
    // Same order as the dispatcher: the row that will take the reply decides
    // how much of it must be in before it is looked at. Streams take any bytes.
    if (p.pendingLogRead) return 1;
    if (p.pendingSetupSend || p.pendingFirmwareUpload) return kHeader;
    if (p.pendingSetupLoad) return kData;
    if (p.pendingReset || p.pendingCounterClear) return kHeader;
    if (p.pendingCounterRead) return kData;
    if (p.pendingLiveImage || p.pendingDvrPicture || p.pendingDvrDatabase) return 1;
    if (p.pendingClockSet || p.pendingNtpSend) return kHeader;
    if (p.pendingNetworkRead || p.pendingNtpRead || p.pendingSettingsRead ||
        p.pendingFirmwareVersion)
        return kData;
    if (p.pendingNetworkSend || p.pendingPasswordChange || p.pendingSettingsSend) return kHeader;
    if (p.pendingTimeRead) return kData;
    if (p.awaitingResult || p.pendingLogin) return kHeader;
    if (p.pendingTemperature) return kHeader + 1;  // the temperature is byte 16
    if (p.pendingKeepAlive) return kHeader;
    if (p.pendingCameraScan)
        return m_cameraScan.replyLength
                   ? std::clamp(m_cameraScan.replyLength(), 1, int(kReceiveBufferSize))
                   : kHeader;
    return 1;  // nobody waits: take it and let it go
}

void DeviceLink::onReadyRead() {
    auto* rx = m_buf->receive.data();
    while (m_socket->isOpen() && m_socket->bytesAvailable() > 0) {
        const qint64 room = qint64(kReceiveBufferSize - m_gathered);
        const qint64 n = m_socket->read(reinterpret_cast<char*>(rx + m_gathered), room);
        if (n <= 0) return;
        m_gathered += std::size_t(n);
        if (!dispatchGathered()) {
            // Bytes beyond one reply are not taken as the next one; only the
            // streams add successive pieces up themselves.
            if (m_socket->isOpen()) m_socket->skip(m_socket->bytesAvailable());
            return;
        }
    }
}

bool DeviceLink::headerOnlyReply(const std::uint8_t* rx) const {
    // The camera scan's result echoes no command: it begins with "KVT".
    if (m_pending.pendingCameraScan && rx[0] == 'K' && rx[1] == 'V' && rx[2] == 'T') return false;
    const bool echoed = rx[header::kCommand] == m_currentCommand;
    // A download takes any reply that echoes its command.
    const bool download = m_pending.pendingSetupLoad || m_pending.pendingCounterRead;
    return !echoed || (!download && rx[header::kAck] != kAcknowledge);
}

bool DeviceLink::dispatchGathered() {
    auto* rx = m_buf->receive.data();
    for (;;) {
        const int needed = replyLengthNeeded();
        const bool stream = needed == 1;
        // A refusal, or a late reply to something else, carries no data even
        // where data is awaited: it is a whole reply of its own, and bytes
        // behind it are the start of the reply still awaited.
        if (needed > int(kHeaderSize) && m_gathered >= kHeaderSize && headerOnlyReply(rx)) {
            std::array<std::uint8_t, kHeaderSize> head;
            std::memcpy(head.data(), rx, kHeaderSize);
            m_gathered -= kHeaderSize;
            std::memmove(rx, rx + kHeaderSize, m_gathered);
            m_replyRemainingMs = replyTimeRemaining();
            disarmReplyTimeout();
            m_receivedLength = int(kHeaderSize);
            dispatchReply(head);
            continue;
        }
        // TCP may deliver a reply in pieces: wait for the rest, with the reply
        // time-out still running.
        if (m_gathered < std::size_t(needed)) return true;
        m_replyRemainingMs = replyTimeRemaining();
        disarmReplyTimeout();
        m_receivedLength = int(m_gathered);
        m_gathered = 0;
        const bool wasAwaitingResult = m_pending.awaitingResult;
        dispatchReply(std::span<const std::uint8_t>(rx, std::size_t(m_receivedLength)));
        if (stream) return true;
        // A device may send its programming result right behind the last
        // acknowledgement, and TCP may hand both over at once: the bytes
        // behind the acknowledgement are kept as the start of the result.
        const std::size_t extra = std::size_t(m_receivedLength) - std::size_t(needed);
        if (!wasAwaitingResult && m_pending.awaitingResult && extra > 0) {
            std::memmove(rx, rx + needed, extra);
            m_gathered = extra;
            continue;
        }
        return false;
    }
}

// --- dispatch -----------------------------------------------------------

void DeviceLink::dispatchReply(std::span<const std::uint8_t> reply) {
    m_resultTimer.setInterval(m_timings.resultWaitMs);
    m_keepAliveReplyTimer.stop();  // any reply is a sign of life
    PendingRequests& p = m_pending;
    const std::uint8_t ack = byteAt(reply, header::kAck);
    const std::uint8_t echo = byteAt(reply, header::kCommand);
    const bool echoed = echo == m_currentCommand;
    const bool accepted = ack == kAcknowledge && echoed;

    if (p.pendingLogRead) {
        p.pendingKeepAlive = false;
        handStream(StreamKind::EventLog, reply);
        return;
    }
    if (p.pendingSetupSend) {
        p.pendingKeepAlive = false;
        uploadReply(reply, p.pendingSetupSend, LinkRequest::SetupSend);
        return;
    }
    if (p.pendingFirmwareUpload) {
        p.pendingKeepAlive = false;
        uploadReply(reply, p.pendingFirmwareUpload, LinkRequest::FirmwareUpload);
        return;
    }
    if (p.pendingSetupLoad) {
        p.pendingKeepAlive = false;
        downloadReply(reply, true);
        return;
    }
    if (p.pendingReset) {
        anyReplyDone(p.pendingReset, 28, LinkRequest::Reset);
        return;
    }
    if (p.pendingCounterClear) {
        // A refusal is no "counters cleared": the counts are still on the device.
        if (ack != kAcknowledge) {
            p.pendingKeepAlive = false;
            p.pendingCounterClear = false;
            Q_EMIT transferStatusColour(StatusColour::Red);
            Q_EMIT transferStatusText(literal(u"Zählerstände nicht gelöscht: vom KVT abgelehnt"_s));
            finish(LinkRequest::CounterClear, LinkOutcome::Refused);
            return;
        }
        anyReplyDone(p.pendingCounterClear, 27, LinkRequest::CounterClear);
        return;
    }
    if (p.pendingCounterRead) {
        p.pendingKeepAlive = false;
        downloadReply(reply, false);
        return;
    }
    if (p.pendingLiveImage) {
        p.pendingKeepAlive = false;
        handStream(StreamKind::LiveImage, reply);
        return;
    }
    if (p.pendingDvrPicture) {
        p.pendingKeepAlive = false;
        handStream(StreamKind::DvrPicture, reply);
        return;
    }
    if (p.pendingDvrDatabase) {
        p.pendingKeepAlive = false;
        handStream(StreamKind::DvrDatabase, reply);
        return;
    }
    if (p.pendingClockSet) {
        anyReplyDone(p.pendingClockSet, 29, LinkRequest::ClockSet);
        return;
    }
    if (p.pendingNtpSend) {
        programmingReply(accepted, p.pendingNtpSend, 7, 8, LinkRequest::NtpSend);
        return;
    }
    if (p.pendingNetworkRead) {
        p.pendingKeepAlive = false;
        p.pendingNetworkRead = false;
        dataReply(reply, echoed, 9, DataReplyKind::NetworkSettings, LinkRequest::NetworkRead);
        return;
    }
    if (p.pendingNtpRead) {
        p.pendingKeepAlive = false;
        p.pendingNtpRead = false;
        dataReply(reply, echoed, 10, DataReplyKind::NtpSettings, LinkRequest::NtpRead);
        return;
    }
    if (p.pendingSettingsRead) {
        p.pendingKeepAlive = false;
        p.pendingSettingsRead = false;
        dataReply(reply, echoed, 11,
                  echo == command::kStreamingRead ? DataReplyKind::StreamingSettings
                                                  : DataReplyKind::MonitoringSettings,
                  LinkRequest::SettingsRead);
        return;
    }
    if (p.pendingFirmwareVersion) {
        p.pendingKeepAlive = false;
        p.pendingFirmwareVersion = false;
        dataReply(reply, echoed, 12, DataReplyKind::FirmwareVersion, LinkRequest::FirmwareVersion);
        return;
    }
    if (p.pendingNetworkSend) {
        programmingReply(accepted, p.pendingNetworkSend, 13, 14, LinkRequest::NetworkSend);
        return;
    }
    if (p.pendingPasswordChange) {
        programmingReply(accepted, p.pendingPasswordChange, 15, 16, LinkRequest::PasswordChange);
        return;
    }
    if (p.pendingSettingsSend) {
        programmingReply(accepted, p.pendingSettingsSend, 17, 18, LinkRequest::SettingsSend);
        return;
    }
    if (p.pendingTimeRead) {
        p.pendingKeepAlive = false;
        p.pendingTimeRead = false;
        dataReply(reply, echoed, 19, DataReplyKind::DeviceTime, LinkRequest::TimeRead);
        // The rows below still see this reply.
    }
    if (p.awaitingResult) {
        p.pendingKeepAlive = false;
        programmingResult(reply);
        return;
    }
    if (p.pendingLogin) {
        p.pendingKeepAlive = false;
        loginReply(reply, accepted);
        return;
    }
    if (p.pendingTemperature) {
        p.pendingKeepAlive = false;
        p.pendingTemperature = false;
        if (echoed && !declined(reply)) {
            Q_EMIT temperatureReceived(byteAt(reply, kHeaderSize));
            finish(LinkRequest::Temperature, LinkOutcome::Done);
        } else {
            finish(LinkRequest::Temperature, LinkOutcome::Refused);
        }
        return;
    }
    if (p.pendingKeepAlive) {
        keepAliveReply(reply);
        return;
    }
    if (p.pendingCameraScan) {
        // The keep-alive flag is always clear here (the row above would
        // have taken the reply); the scan's stages are the window's.
        if (m_cameraScan.onReply) m_cameraScan.onReply(reply);
        return;
    }
    qCDebug(lcLink) << "reply of" << reply.size() << "bytes with nothing pending, dropped";
}

void DeviceLink::handStream(StreamKind kind, std::span<const std::uint8_t> reply) {
    if (const auto& h = m_streamHandlers[int(kind)]) h(reply);
    if (kind != StreamKind::EventLog) return;
    // Each piece of the log gives the device another while to send the next.
    if (m_pending.pendingLogRead)
        m_logTimer.start();
    else
        m_logTimer.stop();
}

void DeviceLink::anyReplyDone(bool& flag, int entry, LinkRequest request) {
    m_pending.pendingKeepAlive = false;
    flag = false;
    Q_EMIT transferStatusColour(StatusColour::Green);
    Q_EMIT transferStatusText(mainEntry(entry));
    m_closeTimer.start();
    finish(request, LinkOutcome::Done);
}

void DeviceLink::programmingReply(bool accepted, bool& flag, int okEntry, int warnEntry,
                                  LinkRequest request) {
    m_pending.pendingKeepAlive = false;
    flag = false;
    if (!accepted) {
        failWithWarning(warnEntry, request);
        return;
    }
    Q_EMIT progressValue(1);
    Q_EMIT transferStatusColour(StatusColour::Green);
    Q_EMIT transferStatusText(mainEntry(okEntry));
    m_pending.awaitingResult = true;
    m_resultFor = request;
    m_resultTimer.start();
}

void DeviceLink::dataReply(std::span<const std::uint8_t> reply, bool echoed, int entry,
                           DataReplyKind kind, LinkRequest request) {
    if (!echoed || declined(reply)) {
        finish(request, LinkOutcome::Refused);
        return;
    }
    Q_EMIT progressValue(1);
    Q_EMIT transferStatusColour(StatusColour::Green);
    Q_EMIT transferStatusText(mainEntry(entry));
    m_closeTimer.start();
    auto& area = m_buf->replyArea;
    area.fill(0);
    if (reply.size() > kHeaderSize)
        std::memcpy(area.data(), reply.data() + kHeaderSize,
                    std::min(kBlockSize, reply.size() - kHeaderSize));
    if (const auto& h = m_dataHandlers[int(kind)])
        h(std::span<const std::uint8_t, kBlockSize>(area));
    finish(request, LinkOutcome::Done);
}

void DeviceLink::programmingResult(std::span<const std::uint8_t> reply) {
    m_pending.awaitingResult = false;
    m_resultTimer.stop();
    if (byteAt(reply, 6) == kResultSuccess) {
        Q_EMIT transferStatusColour(StatusColour::Green);
        Q_EMIT transferStatusText(mainEntry(20));
        m_closeTimer.start();
        finish(m_resultFor, LinkOutcome::Done);
    } else {
        Q_EMIT transferStatusColour(StatusColour::Red);
        Q_EMIT transferStatusText(mainEntry(21));
        finish(m_resultFor, LinkOutcome::ResultFailed);
    }
}

void DeviceLink::loginReply(std::span<const std::uint8_t> reply, bool accepted) {
    m_pending.pendingLogin = false;
    if (!accepted) {
        // The password window stays open for another try; nothing is reset.
        Q_EMIT messageBox(BoxKind::Warning, mainEntry(22));
        finish(LinkRequest::Login, LinkOutcome::Refused);
        return;
    }
    LoginReply info;
    info.sdByte = byteAt(reply, 4);
    info.videoByte = byteAt(reply, 5);
    switch (info.videoByte) {
        case 17: {
            info.video = VideoKind::Mjpeg;
            info.dvrDecided = true;
            const bool dvr = info.sdByte == 128;
            const bool changed = dvr != m_dvrAvailable;
            m_dvrAvailable = dvr;
            if (changed) Q_EMIT dvrAvailableChanged(dvr);
            break;
        }
        case 34:
            info.video = VideoKind::Mpeg4;
            break;
        case 51:
            info.video = VideoKind::H264;
            break;
        default:
            break;
    }
    Q_EMIT loginAccepted(info);
    finish(LinkRequest::Login, LinkOutcome::Done);
}

// --- keep-alive and time-outs -------------------------------------------

void DeviceLink::keepAliveTick() {
    m_keepAliveReplyTimer.stop();
    if (m_pending.blocksKeepAlive()) {
        // A request is under way: its replies prove the link is alive.
        m_pending.pendingKeepAlive = false;
        Q_EMIT mainStatusColour(2, StatusColour::Green);
        m_missedKeepAlives = 0;
        return;
    }
    if (!isConnected()) return;
    std::memset(m_buf->send.data(), 0, kFrameSize);
    const auto h = buildKeepAliveHeader();
    std::memcpy(m_buf->send.data(), h.data(), h.size());
    m_pending.pendingKeepAlive = true;
    m_gathered = 0;
    if (!writeBytes(m_buf->send.data(), qint64(kHeaderSize))) return;
    m_keepAliveReplyTimer.start();
    Q_EMIT mainStatusColour(2, StatusColour::Green);
}

void DeviceLink::keepAliveReply(std::span<const std::uint8_t> reply) {
    m_keepAliveReplyTimer.stop();
    if (byteAt(reply, header::kCommand) == command::kKeepAlive &&
        byteAt(reply, header::kAck) == kAcknowledge) {
        // The flag stays set: a later reply that no request takes is judged
        // as a keep-alive reply too.
        m_missedKeepAlives = 0;
        m_keepAliveTimer.start();
        Q_EMIT mainStatusText(2, mainEntry(23), StatusColour::Green);
        Q_EMIT mainStatusClear(1);
        Q_EMIT keepAliveResult(true);
        return;
    }
    ++m_missedKeepAlives;
    Q_EMIT mainStatusText(1, mainEntry(24), StatusColour::Red);
    Q_EMIT keepAliveResult(false);
    if (m_missedKeepAlives > 1) {
        m_pending.pendingKeepAlive = false;
        resetPendingRequests();
        closeConnection();
    }
}

void DeviceLink::onKeepAliveReplyTimeout() {
    ++m_missedKeepAlives;
    m_keepAliveTimer.start();
    Q_EMIT mainStatusText(1, connectionEntry(14), StatusColour::Red);
    Q_EMIT keepAliveResult(false);
    if (m_missedKeepAlives >= 2) {
        resetPendingRequests();
        m_pending.pendingKeepAlive = false;
        closeConnection();
    }
}

void DeviceLink::armReplyTimeout(int ms) {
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
    Q_EMIT transferDialogClose();
    finish(m_active, LinkOutcome::NoReply);
}

void DeviceLink::onResultTimeout() {
    m_pending.awaitingResult = false;
    m_resultTimer.stop();
    Q_EMIT transferStatusColour(StatusColour::Red);
    Q_EMIT transferStatusText(transferEntry(13));
    finish(m_resultFor, LinkOutcome::NoResult);
}

void DeviceLink::failWithWarning(int entry, LinkRequest request) {
    Q_EMIT messageBox(BoxKind::Warning, mainEntry(entry));
    resetPendingRequests();
    Q_EMIT transferDialogClose();
    finish(request, LinkOutcome::Refused);
}

void DeviceLink::finish(LinkRequest request, LinkOutcome outcome) {
    qCDebug(lcLink) << "request" << int(request) << "ended with" << int(outcome);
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
