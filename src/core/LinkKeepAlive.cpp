// The keep-alive exchange on an idle connection: its tick, its reply and its
// reply time-out; two misses in a row close the connection.

#include <cstring>

#include "core/DeviceFrames.h"
#include "core/DeviceLink.h"
#include "core/LinkShared.h"

namespace quorva {

using namespace linkshared;

// --- keep-alive ---------------------------------------------------------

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

}  // namespace quorva
