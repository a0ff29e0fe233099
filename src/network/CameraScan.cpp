/*
 * Builds and reads the camera scan messages and runs the scan as a timer-driven state machine on
 * the device link. start sends the start message and waits in StartWait; an acknowledged answer
 * moves to Scanning, whose timer sends the stop message and waits in ResultWait; a valid result
 * table ends the scan with finished. A timeout or a bad answer goes through fail, which returns to
 * Idle and resets the link's pending requests. A disconnect returns to Idle without failed.
 */
#include "network/CameraScan.h"

#include "core/ByteIO.h"
#include "core/DeviceLink.h"
#include "network/NetworkLog.h"

using namespace Qt::StringLiterals;

namespace quorva::network {

QByteArray scanStartMessage() {
    // The length is given explicitly because the literal holds a zero byte, at which the text
    // would otherwise end.
    return QByteArray("BF\0\x81START", 9);
}

QByteArray scanStopMessage() {
    return QByteArray("BF\0\x81STOP", 8);
}

QString protocolText(int protocol) {
    switch (protocol) {
        case 1:
            return u"UDP"_s;
        case 2:
            return u"HTTP"_s;
        case 3:
            return u"TCP"_s;
        default:
            return u"---"_s;
    }
}

std::optional<QList<ScanEntry>> parseScanResult(std::span<const std::uint8_t> reply) {
    const ByteReader r(reply);
    if (r.u8At(0) != 'K' || r.u8At(1) != 'V' || r.u8At(2) != 'T' || r.u8At(5) != 13 ||
        reply.size() < 6)
        return std::nullopt;
    QList<ScanEntry> out;
    for (std::size_t i = 0; i < std::size_t(kScanEntries); ++i) {
        // Entry i starts at 6 + 18 * i; the tenth entry ends at byte 186, which is
        // kScanReplyLength.
        const std::size_t at = 6 + i * kScanEntrySize;
        // An entry cut off by the end of the answer is no entry.
        if (at + kScanEntrySize > reply.size()) break;
        if (r.u8At(at) == 0 || r.u8At(at + 17) != 13) break;
        ScanEntry e;
        // The number is 16 bits, low byte first; a zero first byte has already ended the table.
        e.number = r.u8At(at) | (r.u8At(at + 1) << 8);
        for (std::size_t k = 0; k < 4; ++k) e.camera[k] = r.u8At(at + 2 + k);
        for (std::size_t k = 0; k < 6; ++k) e.mac[k] = r.u8At(at + 6 + k);
        for (std::size_t k = 0; k < 4; ++k) e.second[k] = r.u8At(at + 12 + k);
        e.protocol = r.u8At(at + 16);
        out << e;
    }
    return out;
}

std::array<QString, 5> scanCells(const ScanEntry& e) {
    return {QString::number(e.number), ipv4Dotted(e.camera), macText(e.mac, u':'),
            ipv4Dotted(e.second), protocolText(e.protocol)};
}

CameraScan::CameraScan(DeviceLink& link, Durations durations, QObject* parent)
    : QObject(parent), m_link(link), m_durations(durations) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CameraScan::onTimeout);
    // The first function tells the link how many bytes the next reply takes in the current phase;
    // the second hands the reply to onReply.
    m_link.setCameraScanHandler({[this] {
                                     // The start answer is a bare header; the result is the whole
                                     // table.
                                     return m_phase == Phase::ResultWait ? kScanReplyLength
                                                                         : int(kHeaderSize);
                                 },
                                 [this](std::span<const std::uint8_t> reply) { onReply(reply); }});
    // Ending on disconnect hides the ticker but emits neither failed nor statusEntry.
    connect(&m_link, &DeviceLink::disconnected, this, [this] {
        if (m_phase == Phase::Idle) return;
        m_timer.stop();
        Q_EMIT tickerVisible(false);
        setPhase(Phase::Idle);
    });
}

CameraScan::~CameraScan() {
    m_link.setCameraScanHandler({});
}

bool CameraScan::start() {
    if (!m_link.isConnected()) {
        m_link.resetPendingRequests();
        return false;
    }
    Q_EMIT statusEntry(-1);
    m_link.pending().pendingCameraScan = true;
    m_link.pending().pendingKeepAlive = false;
    setPhase(Phase::StartWait);
    m_timer.start(m_durations.startWaitMs);
    m_link.sendUnframed(scanStartMessage());
    qCDebug(lcNetwork) << "camera scan started";
    return true;
}

void CameraScan::onReply(std::span<const std::uint8_t> reply) {
    const ByteReader r(reply);
    switch (m_phase) {
        case Phase::StartWait:
            m_timer.stop();
            // The start answer counts only when both its acknowledge byte and its command byte
            // match; anything else fails with entry 10.
            if (r.u8At(header::kAck) == kAcknowledge &&
                r.u8At(header::kCommand) == command::kCameraScan) {
                setPhase(Phase::Scanning);
                m_timer.start(m_durations.scanMs);
                Q_EMIT statusEntry(9);
                Q_EMIT tickerVisible(true);
            } else {
                fail(10);
            }
            return;
        case Phase::ResultWait: {
            Q_EMIT tickerVisible(false);
            m_timer.stop();
            const auto entries = parseScanResult(reply);
            if (!entries) {
                // An answer that is not a result table fails with entry 11.
                fail(11);
                return;
            }
            m_link.resetPendingRequests();
            setPhase(Phase::Idle);
            qCDebug(lcNetwork) << "camera scan found" << entries->size() << "cameras";
            Q_EMIT finished(*entries);
            return;
        }
        // A reply while scanning is ignored; only the timer ends the scanning phase.
        case Phase::Scanning:
        case Phase::Idle:
            return;  // the device is still scanning, or nobody asked
    }
}

void CameraScan::onTimeout() {
    switch (m_phase) {
        case Phase::StartWait:
            fail(1);
            return;
        // With the default durations the device scans for 15000 ms, then the stop message goes out
        // and the result has 3000 ms to arrive.
        case Phase::Scanning:
            Q_EMIT tickerVisible(false);
            Q_EMIT statusEntry(-1);
            setPhase(Phase::ResultWait);
            m_link.pending().pendingKeepAlive = false;
            m_timer.start(m_durations.resultWaitMs);
            m_link.sendUnframed(scanStopMessage());
            return;
        // No result in time fails with entry 2; a start answer that never came fails with entry 1.
        case Phase::ResultWait:
            fail(2);
            return;
        case Phase::Idle:
            return;
    }
}

// The timer is stopped and the phase set to Idle before any signal is emitted, so connected slots
// already see the scan as over.
void CameraScan::fail(int entry) {
    m_timer.stop();
    setPhase(Phase::Idle);
    Q_EMIT tickerVisible(false);
    Q_EMIT statusEntry(entry);
    m_link.resetPendingRequests();
    Q_EMIT failed(entry);
}

}  // namespace quorva::network
