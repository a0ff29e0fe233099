#pragma once
// Finding devices by UDP broadcast: the search request "Call_KVT", the
// 21-byte device records the devices answer with, the set-address request
// and the rule that tells an accepted address change from a refused one.
// DiscoveryClient owns the UDP socket, the bounded receive buffer and the two
// timers; the discovery window and quorva-cli both drive it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

#include "network/AddressRules.h"

class QUdpSocket;

namespace quorva::network {

// Where the requests go. The devices listen on port 4576 and answer whoever
// broadcast; tests and the stand-in device point both at loopback.
struct DiscoverySettings {
    QHostAddress broadcast{QHostAddress::Broadcast};
    quint16 port = 4576;
};

inline constexpr std::size_t kDiscoveryBufferSize = 20000;
inline constexpr std::size_t kDeviceRecordSize = 21;
inline constexpr std::uint8_t kRecordEndMark = 3;

struct DeviceRecord {
    int number = 0;
    Ipv4 ip{};
    int port = 0;
    std::array<std::uint8_t, 6> mac{};

    QString ipText() const { return ipv4Text(ip); }
    // Two upper-case hexadecimal digits per byte, joined by ":".
    QString macText() const;
    bool operator==(const DeviceRecord&) const = default;
};

// Every record in `buffer`: "KVT" at its start and the end mark 3 at its
// byte 20. After a record the scan goes on right behind it, so records that
// follow each other without a gap are all found; any other byte is skipped.
QList<DeviceRecord> scanDeviceRecords(std::span<const std::uint8_t> buffer);

QByteArray searchRequest();
// "Set_IP", the device number (16 bits, high byte first), the new address.
QByteArray setAddressRequest(int deviceNumber, const Ipv4& address);
// "KVT" in bytes 0-2 and a carriage return in byte 5; anything else refuses.
bool addressChangeAccepted(std::span<const std::uint8_t> answer);
// The device number of a list row: a decimal number that fits the request's
// 16 bits, or nothing.
std::optional<int> deviceNumberOf(QStringView text);

// The UDP side of discovery: one socket bound to any local port, a receive
// buffer of at most 20000 bytes, the answer timer (the search runs for its
// whole length once anything came) and the no-answer timer.
class DiscoveryClient : public QObject {
    Q_OBJECT
public:
    enum class Mode { Idle, Searching, AwaitingAddressAnswer };

    DiscoveryClient(DiscoverySettings settings, int answersMs, int noAnswerMs,
                    QObject* parent = nullptr);
    ~DiscoveryClient() override;

    const DiscoverySettings& settings() const { return m_settings; }
    void setSettings(const DiscoverySettings& settings) { m_settings = settings; }
    Mode mode() const { return m_mode; }
    std::span<const std::uint8_t> received() const { return {m_buffer.data(), m_count}; }

    // Empties the buffer, starts both timers and sends "Call_KVT". False (and
    // idle) when the socket cannot be opened or the request cannot be sent.
    bool search();
    // Empties the buffer, starts the no-answer timer and sends the request.
    bool sendAddress(int deviceNumber, const Ipv4& address);
    // Closes the socket, stops both timers; idle.
    void close();
    QString errorText() const { return m_error; }

Q_SIGNALS:
    // The search ran its full time; `devices` is what the buffer held.
    void searchFinished(const QList<quorva::network::DeviceRecord>& devices);
    // Nothing came within the no-answer time (search or address change).
    void noAnswer();
    // The first datagram after an address change was sent.
    void addressAnswered(bool accepted);

private:
    bool open();
    bool send(const QByteArray& datagram);
    void onReadyRead();
    void onAnswersTimer();
    void onNoAnswerTimer();

    DiscoverySettings m_settings;
    QUdpSocket* m_socket = nullptr;
    std::array<std::uint8_t, kDiscoveryBufferSize> m_buffer{};
    std::size_t m_count = 0;
    Mode m_mode = Mode::Idle;
    QTimer m_answersTimer;   // ends a search
    QTimer m_noAnswerTimer;  // ends a wait with nothing received
    QString m_error;
};

}  // namespace quorva::network
