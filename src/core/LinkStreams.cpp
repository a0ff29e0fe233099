// Replies that bypass the framing: the event log read (with its silence
// time-out) and the streams whose bytes are handed to the windows' handlers
// as they arrive.

#include <QLoggingCategory>

#include <algorithm>

#include "core/DeviceLink.h"
#include "core/LinkShared.h"

using namespace Qt::StringLiterals;

namespace quorva {

using namespace linkshared;

namespace {
// The most an event log read takes in: the log buffer's size.
constexpr std::size_t kLogReadBytes = 512 * 1024;
}  // namespace

void DeviceLink::startLogRead(QByteArrayView request) {
    m_pending.pendingLogRead = true;
    // Besides its silence time-out, a read has a whole deadline: a device
    // that sends a byte now and then cannot keep it going.
    setRequestDeadline(kLogReadBytes);
    m_logTimer.start(m_timings.logSilenceMs);
    sendUnframed(request);
}

void DeviceLink::onLogSilence() {
    if (!m_pending.pendingLogRead) return;
    m_requestDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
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
    if (m_pending.pendingLogRead) {
        const qint64 left = m_requestDeadline.isForever() ? m_timings.logSilenceMs
                                                          : m_requestDeadline.remainingTime();
        m_logTimer.start(int(std::clamp<qint64>(left, 0, m_timings.logSilenceMs)));
    } else {
        m_logTimer.stop();
        m_requestDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
    }
}

}  // namespace quorva
