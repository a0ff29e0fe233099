/*
 * Builds and updates the device's settings records as raw byte arrays: a 35-byte network record
 * with typed accessors, and the start contents of the streaming, monitoring, time server and
 * firmware header records. Every field sits at a fixed offset, and multi-byte values go through
 * ByteWriter in big-endian order. fitted pads or cuts arrays so that later indexing stays inside
 * the buffer. The network record is read out padded to kDataBytes and written from a shorter
 * 28-byte form whose layout differs after byte 24.
 */
#include "sim/Records.h"

#include <cstring>

#include "core/ByteIO.h"

using quorva::ByteWriter;

namespace kvtsim {

// Keeps the first n bytes and pads with zeros: 30 bytes fitted to 35 gain five zero bytes, and 40
// bytes lose their last five.
QByteArray fitted(const QByteArray& a, int n) {
    QByteArray out = a.left(n);
    if (out.size() < n) out.append(QByteArray(n - out.size(), '\0'));
    return out;
}

NetworkRecord NetworkRecord::initial(quint32 ownIpv4, quint16 port,
                                     const std::array<std::uint8_t, 6>& mac) {
    NetworkRecord r;
    r.bytes = QByteArray(35, '\0');
    // Offsets: 0 own address, 4 mask, 8 gateway, 12 remote address, 16 remote port, 18-23 ports 1
    // to 3, 24 MAC, 30 DHCP, 31 dark switching, 32 alarm time, 33 link, 34 LAN use; 35 bytes in
    // all.
    ByteWriter w(quorva::bytesOf(r.bytes));
    w.be32(ownIpv4);
    for (int v : {255, 255, 255, 0}) w.u8(static_cast<std::uint32_t>(v));  // subnet mask
    for (int v : {192, 168, 1, 1}) w.u8(static_cast<std::uint32_t>(v));    // gateway
    w.be32(0);     // standard remote address
    w.be16(0);     // standard remote port
    w.be16(port);  // port 1
    w.be16(0);     // port 2
    w.be16(0);     // port 3
    w.bytes(mac.data(), mac.size());
    w.u8(0);   // DHCP off
    w.u8(0);   // dark switching off
    w.u8(10);  // alarm streaming time
    w.u8(1);   // link on LAN 1
    w.u8(3);   // both LAN ports in use
    return r;
}

QByteArray NetworkRecord::readReply() const {
    return fitted(bytes, kDataBytes);
}

void NetworkRecord::applyWrite(const QByteArray& data) {
    // The write form has no MAC or link byte, so its bytes 24-27 map to read offsets 30, 31, 32
    // and 34, and offsets 24-29 (MAC) and 33 (link) keep the device's values. Both arrays are
    // fitted first, so short input cannot be indexed past its end.
    const QByteArray d = fitted(data, 28);
    bytes = fitted(bytes, 35);
    std::memcpy(bytes.data(), d.constData(), 24);  // addresses and ports: same places
    bytes[30] = d[24];                             // DHCP
    bytes[31] = d[25];                             // dark switching
    bytes[32] = d[26];                             // alarm streaming time
    bytes[34] = d[27];                             // LAN use
}

quint32 NetworkRecord::ownIpv4() const {
    quorva::ByteReader r{QByteArrayView(bytes)};
    return r.be32();
}

void NetworkRecord::setOwnIpv4(quint32 ip) {
    bytes = fitted(bytes, 35);
    ByteWriter w(quorva::bytesOf(bytes));
    w.be32(ip);
}

quint16 NetworkRecord::port1() const {
    quorva::ByteReader r{QByteArrayView(bytes)};
    // Port 1 comes after own address, mask, gateway and remote address (16 bytes) and the 2-byte
    // remote port.
    return r.be16At(18);
}

QByteArray initialStreamingRecord() {
    QByteArray d(kDataBytes, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(d.data());
    const QByteArray path = "axis-cgi/mjpg/video.cgi";
    p[0] = 1;  // streaming on
    const std::uint8_t cam[4] = {192, 168, 1, 3};
    std::memcpy(p + 1, cam, 4);
    QByteArray host;  // the address as the client writes it, octets joined by dots
    for (int i = 0; i < 4; ++i) host += (i ? "." : "") + QByteArray::number(cam[i]);
    p[51] = 0;  // http
    p[64] = static_cast<std::uint8_t>(path.size());
    std::memcpy(p + 65, path.constData(), static_cast<std::size_t>(path.size()));
    p[193] = static_cast<std::uint8_t>(host.size());
    std::memcpy(p + 194, host.constData(), static_cast<std::size_t>(host.size()));
    const std::uint8_t mac[6] = {0xE7, 0xBF, 0x66, 0x00, 0x00, 0x00};
    std::memcpy(p + 225, mac, 6);
    p[232] = 10;  // video loss alarm after 10 s
    return d;
}

QByteArray initialMonitoringRecord() {
    const char r[9] = {char(192), char(168), 1, 3, char(192), char(168), 1, 1, 0};
    return QByteArray(r, 9);
}

QByteArray initialNtpRecord() {
    QByteArray d(103, '\0');
    d[4] = 12;  // update interval, hours
    d[5] = 0;   // GMT offset code
    d[6] = 0;   // no daylight saving
    const char* names[3] = {"0.pool.ntp.org", "1.pool.ntp.org", "2.pool.ntp.org"};
    // Three 32-byte name fields at 7, 39 and 71 end exactly at 103; each name is shorter than 32
    // bytes, so the zero fill terminates it.
    for (int i = 0; i < 3; ++i) std::memcpy(d.data() + 7 + 32 * i, names[i], std::strlen(names[i]));
    return d;
}

QByteArray initialFirmwareHeader() {
    QByteArray h(64, '\0');
    std::memcpy(h.data(), "KVT", 3);
    std::memcpy(h.data() + 3, "SIM-DEVICE", 10);
    std::memcpy(h.data() + 15, "3.1.7", 5);
    h[20] = 20;
    h[21] = 16;
    h[22] = 7;   // month
    h[23] = 13;  // day
    h[39] = 1;   // programmed
    const char stamp[6] = {5, 8, 16, 14, 3, 9};
    std::memcpy(h.data() + 40, stamp, 6);
    return h;
}

QByteArray programmedFirmwareHeader(const QByteArray& image, const QDateTime& local) {
    // An image shorter than 64 bytes is padded with zeros, so its byte 39 is 0 and it gets
    // stamped.
    QByteArray h = fitted(image, 64);
    // A byte 39 of 1 keeps the header as uploaded. Otherwise bytes 40-45 get the day, month,
    // two-digit year, hour, minute and second of local.
    if (h.at(39) != 1) {
        h[39] = 1;
        h[40] = static_cast<char>(local.date().day());
        h[41] = static_cast<char>(local.date().month());
        h[42] = static_cast<char>(local.date().year() % 100);
        h[43] = static_cast<char>(local.time().hour());
        h[44] = static_cast<char>(local.time().minute());
        h[45] = static_cast<char>(local.time().second());
    }
    return h;
}

}  // namespace kvtsim
