// Replies that bypass the framing: the event log read (with its silence
// time-out) and the streams whose bytes are handed to the windows' handlers
// as they arrive.

#include <QLoggingCategory>

#include "core/DeviceLink.h"
#include "core/LinkShared.h"

using namespace Qt::StringLiterals;

namespace quorva {

using namespace linkshared;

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

void DeviceLink::handStream(StreamKind kind, std::span<const std::uint8_t> reply) {
    if (const auto& h = m_streamHandlers[int(kind)]) h(reply);
    if (kind != StreamKind::EventLog) return;
    // Each piece of the log gives the device another while to send the next.
    if (m_pending.pendingLogRead)
        m_logTimer.start();
    else
        m_logTimer.stop();
}

}  // namespace quorva
