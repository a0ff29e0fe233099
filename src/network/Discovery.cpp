/*
 * Searches the local network for devices by UDP broadcast, changes a device's address, and parses
 * the byte layouts involved. The free functions work on plain bytes, while DiscoveryClient sends
 * their requests through one lazily created socket and appends every incoming datagram to a fixed
 * buffer. Its mode decides what a datagram or a timer expiry means. A search ends with
 * searchFinished when the answer timer runs out, or with noAnswer if nothing arrived first. An
 * address change ends with addressAnswered on the first datagram, or with noAnswer.
 */
#include "network/Discovery.h"

#include <algorithm>
#include <cstring>

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "core/ByteIO.h"
#include "network/NetworkLog.h"

using namespace Qt::StringLiterals;

namespace quorva::network {

QString DeviceRecord::macText() const {
    QStringList parts;
    for (std::uint8_t b : mac) parts << u"%1"_s.arg(b, 2, 16, QChar(u'0')).toUpper();
    return parts.join(u':');
}

QList<DeviceRecord> scanDeviceRecords(std::span<const std::uint8_t> buffer) {
    QList<DeviceRecord> out;
    std::size_t p = 0;
    while (p < buffer.size()) {
        const ByteReader r(buffer.subspan(p));
        // The size check comes first, so the three-byte compare and the read of byte 20 stay
        // inside the buffer.
        if (r.size() >= kDeviceRecordSize && std::memcmp(buffer.data() + p, "KVT", 3) == 0 &&
            r.u8At(20) == kRecordEndMark) {
            DeviceRecord d;
            // Layout: number at 3..4, address at 6..9, port at 11..12 and MAC at 14..19; bytes 5,
            // 10 and 13 are not read.
            d.number = r.be16At(3);
            for (std::size_t i = 0; i < 4; ++i) d.ip[i] = r.u8At(6 + i);
            d.port = r.be16At(11);
            for (std::size_t i = 0; i < 6; ++i) d.mac[i] = r.u8At(14 + i);
            out.append(d);
            p += kDeviceRecordSize;
            continue;
        }
        // If there is no record here, the scan moves on one byte, so junk before a record still
        // lets it be found.
        ++p;
    }
    return out;
}

QByteArray searchRequest() {
    return QByteArrayLiteral("Call_KVT");
}

QByteArray setAddressRequest(int deviceNumber, const Ipv4& address) {
    QByteArray out(12, '\0');
    ByteWriter w(bytesOf(out));
    w.bytes("Set_IP", 6);
    // Only the low 16 bits are kept, so 70000 would go out as 4464; deviceNumberOf only yields
    // 0..65535.
    w.be16(static_cast<std::uint32_t>(deviceNumber) & 0xFFFF);
    w.bytes(address.data(), address.size());
    return out;
}

bool addressChangeAccepted(std::span<const std::uint8_t> answer) {
    return answer.size() >= 6 && std::memcmp(answer.data(), "KVT", 3) == 0 && answer[5] == 13;
}

std::optional<int> deviceNumberOf(QStringView text) {
    bool ok = false;
    const uint n = text.trimmed().toUInt(&ok, 10);
    if (!ok || n > 0xFFFF) return std::nullopt;
    return int(n);
}

DiscoveryClient::DiscoveryClient(DiscoverySettings settings, int answersMs, int noAnswerMs,
                                 QObject* parent)
    : QObject(parent), m_settings(std::move(settings)) {
    m_answersTimer.setSingleShot(true);
    m_answersTimer.setInterval(answersMs);
    m_noAnswerTimer.setSingleShot(true);
    m_noAnswerTimer.setInterval(noAnswerMs);
    connect(&m_answersTimer, &QTimer::timeout, this, &DiscoveryClient::onAnswersTimer);
    connect(&m_noAnswerTimer, &QTimer::timeout, this, &DiscoveryClient::onNoAnswerTimer);
}

DiscoveryClient::~DiscoveryClient() = default;

bool DiscoveryClient::open() {
    if (!m_socket) {
        // The socket is created once and owned through Qt parenting; later calls reuse it and only
        // bind it again after close().
        m_socket = new QUdpSocket(this);
        connect(m_socket, &QUdpSocket::readyRead, this, &DiscoveryClient::onReadyRead);
    }
    if (m_socket->state() == QAbstractSocket::BoundState) return true;
    // Port 0 lets the system choose the local port.
    if (m_socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) return true;
    m_error = m_socket->errorString();
    qCWarning(lcNetwork) << "discovery: UDP socket not opened:" << m_error;
    return false;
}

bool DiscoveryClient::send(const QByteArray& datagram) {
    // A short write counts as a failure.
    if (m_socket->writeDatagram(datagram, m_settings.broadcast, m_settings.port) == datagram.size())
        return true;
    m_error = m_socket->errorString();
    qCWarning(lcNetwork) << "discovery: datagram not sent:" << m_error;
    return false;
}

bool DiscoveryClient::search() {
    m_error.clear();
    m_mode = Mode::Searching;
    m_count = 0;
    if (!open()) {
        close();
        return false;
    }
    m_noAnswerTimer.start();
    m_answersTimer.start();
    if (!send(searchRequest())) {
        m_answersTimer.stop();
        m_noAnswerTimer.stop();
        m_mode = Mode::Idle;
        return false;
    }
    return true;
}

bool DiscoveryClient::sendAddress(int deviceNumber, const Ipv4& address) {
    m_error.clear();
    // Stops a running search's answer timer so it cannot emit searchFinished over the buffer this
    // request reuses.
    m_answersTimer.stop();
    m_count = 0;
    if (!open()) return false;
    m_mode = Mode::AwaitingAddressAnswer;
    m_noAnswerTimer.start();
    if (!send(setAddressRequest(deviceNumber, address))) {
        m_noAnswerTimer.stop();
        m_mode = Mode::Idle;
        return false;
    }
    return true;
}

void DiscoveryClient::close() {
    if (m_socket) m_socket->close();
    m_answersTimer.stop();
    m_noAnswerTimer.stop();
    m_mode = Mode::Idle;
}

void DiscoveryClient::onReadyRead() {
    bool any = false;
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram dg = m_socket->receiveDatagram(qint64(kDiscoveryBufferSize));
        const QByteArray data = dg.data();
        // Bytes that would not fit are dropped; the buffer never grows.
        const std::size_t n = std::min(std::size_t(data.size()), m_buffer.size() - m_count);
        if (n) std::memcpy(m_buffer.data() + m_count, data.constData(), n);
        m_count += n;
        // This is set even when the buffer was full and nothing was copied, so any datagram counts
        // as an answer.
        any = true;
    }
    if (!any) return;
    if (m_mode == Mode::Searching) {
        // A search keeps collecting until the answer timer runs out. Example: with answersMs 3000
        // and noAnswerMs 1000, silence gives noAnswer at 1 s, while an answer at 0.5 s stops this
        // timer and searchFinished comes at 3 s.
        m_noAnswerTimer.stop();
    } else if (m_mode == Mode::AwaitingAddressAnswer) {
        m_noAnswerTimer.stop();
        m_mode = Mode::Idle;
        // sendAddress emptied the buffer, so the check sees the leading bytes of the first
        // datagram.
        Q_EMIT addressAnswered(addressChangeAccepted(received()));
    }
}

void DiscoveryClient::onAnswersTimer() {
    if (m_mode != Mode::Searching) return;
    m_mode = Mode::Idle;
    m_noAnswerTimer.stop();
    Q_EMIT searchFinished(scanDeviceRecords(received()));
}

void DiscoveryClient::onNoAnswerTimer() {
    // Stopping the answer timer here keeps a silent search from emitting searchFinished after
    // noAnswer.
    m_answersTimer.stop();
    m_mode = Mode::Idle;
    Q_EMIT noAnswer();
}

}  // namespace quorva::network
