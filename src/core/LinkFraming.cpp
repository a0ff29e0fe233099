// The framing of replies: gathering the bytes of the socket into whole
// replies (how long a reply must be depends on the request awaiting it), and
// the dispatcher that hands each reply to the request it belongs to.

#include <algorithm>
#include <array>
#include <cstring>

#include <QTcpSocket>

#include "core/DeviceLink.h"
#include "core/LinkShared.h"

using namespace Qt::StringLiterals;

namespace quorva {

using namespace linkshared;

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

namespace {
// No request under way is answered with more than this after its last frame:
// its reply of at most one frame, even sent twice, behind a late reply to an
// earlier frame and before a programming result.
constexpr std::size_t kMostReplyBytes = 4 * kFrameSize;
}  // namespace

template <typename Read>
bool DeviceLink::gatherReads(Read read) {
    auto* rx = m_buf->receiveArea();
    for (;;) {
        const qint64 room = qint64(kReceiveBufferSize - m_gathered);
        const qint64 n = read(reinterpret_cast<char*>(rx + m_gathered), room);
        if (n <= 0) return true;
        m_sinceSent += std::size_t(n);
        // A peer that goes on sending while a request's reply is awaited is
        // no device answering it: the connection is closed rather than the
        // bytes taken in (or chewed through) until the request's deadline.
        // Streams read any length and the camera scan many results; neither
        // is a request under way.
        if (m_active != LinkRequest::None && m_sinceSent > kMostReplyBytes &&
            replyLengthNeeded() > 1) {
            m_gathered = 0;
            failSocket(tr("the device sent more than the reply to its request"));
            return false;
        }
        m_gathered += std::size_t(n);
        if (!dispatchGathered()) return false;
    }
}

void DeviceLink::onReadyRead() {
    const bool whole = gatherReads([this](char* into, qint64 room) -> qint64 {
        if (!m_socket->isOpen() || m_socket->bytesAvailable() <= 0) return 0;
        return m_socket->read(into, room);
    });
    // Bytes beyond one reply are not taken as the next one; only the
    // streams add successive pieces up themselves.
    if (!whole && m_socket->isOpen()) m_socket->skip(m_socket->bytesAvailable());
}

void DeviceLink::receiveBytes(std::span<const std::uint8_t> bytes) {
    // What the data event brings, read as the socket would hand it over: in
    // pieces no larger than the room left in the receive buffer, and no more
    // once the link is closed. What a whole reply leaves over is dropped.
    gatherReads([this, &bytes](char* into, qint64 room) -> qint64 {
        if (!m_writer || bytes.empty()) return 0;
        const std::size_t n = std::min(bytes.size(), std::size_t(room));
        std::memcpy(into, bytes.data(), n);
        bytes = bytes.subspan(n);
        return qint64(n);
    });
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
    auto* rx = m_buf->receiveArea();
    // The gathered bytes start at rx + at; header-only replies are taken off
    // the front by moving `at`, and what is left is moved to the start of the
    // buffer once, on the way out: moving it behind every 16 bytes made a
    // buffer full of short replies cost quadratic time in one data event.
    std::size_t at = 0;
    auto keepRest = [&] {
        if (at > 0 && m_gathered > 0) std::memmove(rx, rx + at, m_gathered);
    };
    for (;;) {
        const int needed = replyLengthNeeded();
        const bool stream = needed == 1;
        // A refusal, or a late reply to something else, carries no data even
        // where data is awaited: it is a whole reply of its own, and bytes
        // behind it are the start of the reply still awaited.
        if (needed > int(kHeaderSize) && m_gathered >= kHeaderSize && headerOnlyReply(rx + at)) {
            std::array<std::uint8_t, kHeaderSize> head;
            std::memcpy(head.data(), rx + at, kHeaderSize);
            m_gathered -= kHeaderSize;
            at += kHeaderSize;
            m_replyRemainingMs = replyTimeRemaining();
            disarmReplyTimeout();
            m_receivedLength = int(kHeaderSize);
            dispatchReply(head);
            continue;
        }
        // TCP may deliver a reply in pieces: wait for the rest, with the reply
        // time-out still running.
        if (m_gathered < std::size_t(needed)) {
            keepRest();
            return true;
        }
        m_replyRemainingMs = replyTimeRemaining();
        disarmReplyTimeout();
        m_receivedLength = int(m_gathered);
        m_gathered = 0;
        const bool wasAwaitingResult = m_pending.awaitingResult;
        dispatchReply(std::span<const std::uint8_t>(rx + at, std::size_t(m_receivedLength)));
        if (stream) return true;
        // A device may send its programming result right behind the last
        // acknowledgement, and TCP may hand both over at once: the bytes
        // behind the acknowledgement are kept as the start of the result.
        const std::size_t extra = std::size_t(m_receivedLength) - std::size_t(needed);
        if (!wasAwaitingResult && m_pending.awaitingResult && extra > 0) {
            at += std::size_t(needed);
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

}  // namespace quorva
