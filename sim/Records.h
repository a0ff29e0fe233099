#pragma once
// The device's own settings records, kept apart from the setup: network,
// streaming camera, monitoring, time server and the firmware header. Each is
// held in the form the device answers a read with.

#include <array>
#include <cstdint>

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>

namespace kvtsim {

inline constexpr int kDataBytes = 1024;

// Network record: read form of 35 bytes (address, mask, gateway, remote
// address and port, ports 1-3, MAC, DHCP, dark switching, alarm streaming
// time, LAN link state, LAN use).
struct NetworkRecord {
    QByteArray bytes;  // 35 bytes, read form

    // The start values; the own address and port 1 are where the device is reached.
    static NetworkRecord initial(quint32 ownIpv4, quint16 port,
                                 const std::array<std::uint8_t, 6>& mac);
    // 1024 data bytes of a 115 reply.
    QByteArray readReply() const;
    // Takes the 28 bytes of a 114 request (its data part); the MAC and the
    // link state stay the device's own.
    void applyWrite(const QByteArray& data);
    quint32 ownIpv4() const;
    void setOwnIpv4(quint32 ip);
    quint16 port1() const;
};

// Streaming record: kept as the 1024 data bytes of the last 160 request.
QByteArray initialStreamingRecord();
// Monitoring record: 9 bytes (camera address, recorder address, one byte).
QByteArray initialMonitoringRecord();
// Time server record: 103 bytes.
QByteArray initialNtpRecord();

// The 64-byte header of the firmware a fresh device runs.
QByteArray initialFirmwareHeader();
// The header the device reports after an upload: the image's own, stamped
// with the time of programming if the uploader did not stamp it.
QByteArray programmedFirmwareHeader(const QByteArray& image, const QDateTime& local);

// Pads or cuts to exactly n bytes.
QByteArray fitted(const QByteArray& a, int n);

}  // namespace kvtsim
