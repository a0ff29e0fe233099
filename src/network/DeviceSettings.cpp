/*
 * Builds the request frames for the device's network, monitoring and time server records and for
 * its clock, and decodes the data bytes of their replies into settings structs. Every frame starts
 * from settingsFrame, and each send function writes its record from kHeaderSize on through a
 * ByteWriter. The decoders read a reply's data block by offsets counted from its first byte. They
 * fill a caller's struct in place, so a field whose byte is out of range keeps the value it held.
 * Small helpers turn addresses, MACs, time offsets and the device time into texts and back.
 */
#include "network/DeviceSettings.h"

#include <algorithm>
#include <cstdlib>

#include "core/ByteIO.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace quorva::network {
namespace {

Ipv4 ipAt(const ByteReader& r, std::size_t off) {
    return {r.u8At(off), r.u8At(off + 1), r.u8At(off + 2), r.u8At(off + 3)};
}

void putIp(ByteWriter& w, const Ipv4& a) {
    w.bytes(a.data(), a.size());
}

// Clamps to the 16 bits a port field holds: 70000 is sent as 65535, and -1 as 0.
std::uint32_t portValue(int port) {
    return static_cast<std::uint32_t>(std::clamp(port, 0, 65535));
}

}  // namespace

Frame settingsFrame(std::uint8_t command, std::uint8_t byte6) {
    Frame f{};
    f[header::kMagicB] = 'B';
    f[header::kMagicF] = 'F';
    f[header::kCommand] = command;
    f[6] = byte6;
    return f;
}

int octetFieldValue(QStringView text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    // Empty, non-numeric and negative text all give 255, and larger values are capped there: "
    // 300" gives 255, " 12 " gives 12.
    if (!ok || v < 0) return 255;
    return int(std::min<qint64>(v, 255));
}

QString macText(const Mac& mac, QChar separator) {
    QString out;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        if (i) out += separator;
        // Each byte is padded to two hex digits, so 10 becomes "0A" rather than "A".
        out += u"%1"_s.arg(int(mac[i]), 2, 16, QChar(u'0')).toUpper();
    }
    return out;
}

QString ipv4Dotted(const Ipv4& a) {
    return u"%1.%2.%3.%4"_s.arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}

bool isStreamSeconds(int seconds) {
    return std::find(kStreamSeconds.begin(), kStreamSeconds.end(), seconds) != kStreamSeconds.end();
}

// ---- network record ---------------------------------------------------------

Frame networkReadFrame() {
    return settingsFrame(command::kNetworkRead, 29);
}

Frame networkSendFrame(const NetworkSettings& s) {
    Frame f = settingsFrame(command::kNetworkSend, 29);
    ByteWriter w(f.data(), f.size());
    // The record starts right after the header and has no MAC or link byte, so from the DHCP flag
    // on its offsets lie below the read reply's: DHCP is at 24 here and at 30 there, and the LAN
    // use byte is at 27 here and at 34 there.
    w.seek(kHeaderSize);
    putIp(w, s.ip);
    putIp(w, s.mask);
    putIp(w, s.gateway);
    putIp(w, s.remoteIp);
    w.be16(portValue(s.remotePort));
    w.be16(portValue(s.port1));
    w.be16(portValue(s.port2));
    w.be16(portValue(s.port3));
    w.u8(s.dhcp ? 1 : 0);
    w.u8(s.darkMode ? 1 : 0);
    w.u8(static_cast<std::uint32_t>(std::clamp(s.alarmStreamSeconds, 0, 255)));
    w.u8(s.lanUse & 3u);
    return f;
}

void decodeNetworkRead(DataBlock data, NetworkSettings& s) {
    const ByteReader r(data);
    s.ip = ipAt(r, 0);
    s.mask = ipAt(r, 4);
    s.gateway = ipAt(r, 8);
    s.remoteIp = ipAt(r, 12);
    s.remotePort = r.be16At(16);
    s.port1 = r.be16At(18);
    s.port2 = r.be16At(20);
    s.port3 = r.be16At(22);
    Mac mac;
    // The six MAC bytes at 24..29 are set on every read, so the optional is filled after the first
    // decode.
    for (std::size_t i = 0; i < mac.size(); ++i) mac[i] = r.u8At(24 + i);
    s.mac = mac;
    s.dhcp = r.u8At(30) == 1;
    s.darkMode = r.u8At(31) == 1;
    if (isStreamSeconds(r.u8At(32))) s.alarmStreamSeconds = r.u8At(32);
    // The link bits are only read, never sent; applyLanRule and lanUseAllowed take them as
    // `lanLink`.
    s.lanLink = r.u8At(33) & 3u;
    s.lanUse = r.u8At(34) & 3u;
}

std::uint8_t lanUseByte(bool lan1, bool lan2) {
    // Example: only LAN 1 checked gives 3 - 0 - 2 = 1; neither checked gives 0, which
    // lanUseAllowed rejects.
    return static_cast<std::uint8_t>(3 - (lan1 ? 0 : 1) - (lan2 ? 0 : 2));
}

LanBoxes applyLanRule(LanBoxes boxes, int changed, std::uint8_t lanLink) {
    // `mine` refers to the changed box inside the copy, so the assignments below edit the returned
    // value; any `changed` other than 1 acts on LAN 2.
    bool& mine = changed == 1 ? boxes.lan1 : boxes.lan2;
    const bool other = changed == 1 ? boxes.lan2 : boxes.lan1;
    const bool otherLink = (lanLink & (changed == 1 ? 2u : 1u)) != 0;
    if (!other) mine = true;
    // Example: LAN 1 unchecked while LAN 2 stays checked. With lanLink 2 (LAN 2 linked) it stays
    // off; with lanLink 1 it is checked again.
    if (!mine && !otherLink) mine = true;
    return boxes;
}

bool lanUseAllowed(std::uint8_t use, std::uint8_t lanLink) {
    switch (use) {
        case 3:
            return true;
        case 1:  // LAN 2 given up: LAN 1 must have a link
            return (lanLink & 1u) != 0;
        case 2:
            return (lanLink & 2u) != 0;
        default:
            return false;
    }
}

// ---- monitoring record ------------------------------------------------------

Frame monitoringReadFrame() {
    return settingsFrame(command::kMonitoringRead, 0);
}

Frame monitoringSendFrame(const MonitoringSettings& s) {
    Frame f = settingsFrame(command::kMonitoringSend, 9);
    ByteWriter w(f.data(), f.size());
    w.seek(kHeaderSize);
    putIp(w, s.camera);
    putIp(w, s.recorder);
    w.u8(s.extra);
    return f;
}

void decodeMonitoringRead(DataBlock data, MonitoringSettings& s) {
    const ByteReader r(data);
    s.camera = ipAt(r, 0);
    s.recorder = ipAt(r, 4);
    s.extra = r.u8At(8);
}

// ---- time server record -----------------------------------------------------

QString offsetText(int entry) {
    // `half` is the signed count of half hours after clamping: entry 0 gives -24 and "-12", entry
    // 23 gives -1 and "-0.5", and entry 25 gives "0.5".
    const int half = std::clamp(entry, 0, kOffsetEntries - 1) - kOffsetZero;
    if (half % 2 == 0) return QString::number(half / 2);
    // The sign is written separately because -1 / 2 is 0 and would lose it.
    return u"%1%2.5"_s.arg(half < 0 ? u"-"_s : QString()).arg(std::abs(half) / 2);
}

std::optional<int> offsetEntryOf(QStringView text) {
    // Compares against every generated text, so only offsetText's exact forms match; "+1" or "1.0"
    // give nothing.
    for (int k = 0; k < kOffsetEntries; ++k)
        if (offsetText(k) == text) return k;
    return std::nullopt;
}

std::uint8_t offsetCode(int entry) {
    const int k = std::clamp(entry, 0, kOffsetEntries - 1);
    // Negative offsets set bit 7: entry 23 (-0.5 h) gives 129 and entry 0 gives 152, while entry
    // 30 gives 6.
    if (k < kOffsetZero) return static_cast<std::uint8_t>(128 + (kOffsetZero - k));
    return static_cast<std::uint8_t>(k - kOffsetZero);
}

std::optional<int> offsetEntryFromCode(std::uint8_t code) {
    if (code & 0x80u) {
        const int n = code & 0x7F;
        // Only magnitudes 1..24 are accepted. 128 and codes past 24 half hours give nothing, and
        // decodeNtpRead then keeps the held entry.
        if (n >= 1 && n <= 24) return kOffsetZero - n;
        return std::nullopt;
    }
    if (code <= 24) return kOffsetZero + code;
    return std::nullopt;
}

int intervalFromByte(std::uint8_t hours) {
    switch (hours) {
        case 2:
        case 4:
        case 8:
        case 12:
        case 24:
            return hours;
        default:
            return 1;
    }
}

QString fittedServerName(const QString& name) {
    return name.left(kServerNameLength);
}

Frame ntpReadFrame() {
    return settingsFrame(command::kNtpRead, 0);
}

Frame ntpSendFrame(const NtpSettings& s) {
    Frame f = settingsFrame(command::kNtpSend, 103);
    ByteWriter w(f.data(), f.size());
    w.seek(kHeaderSize);
    putIp(w, s.ownServer ? s.ownIp : Ipv4{0, 0, 0, 0});
    w.u8(static_cast<std::uint32_t>(std::clamp(s.intervalHours, 0, 255)));
    w.u8(offsetCode(s.offsetEntry));
    w.u8(s.daylightSaving ? 1 : 0);
    for (int row = 0; row < kServerRows; ++row) {
        // Each row has a fixed 32-byte slot from data offset 7. A short name leaves the rest of
        // its slot zero, and the next row still starts at its own slot.
        w.seek(kHeaderSize + 7 + std::size_t(row) * kServerNameLength);
        // The name is cut after encoding, so the limit counts bytes. A 32-byte name fills its slot
        // with no terminating zero.
        w.bytes(toWin1252(s.servers[std::size_t(row)]).left(kServerNameLength));
    }
    return f;
}

void decodeNtpRead(DataBlock data, NtpSettings& s) {
    const ByteReader r(data);
    const Ipv4 own = ipAt(r, 0);
    // On an all-zero read the held own address is kept, ready for when the box is checked again.
    s.ownServer = own != Ipv4{0, 0, 0, 0};
    if (s.ownServer) s.ownIp = own;
    s.intervalHours = intervalFromByte(r.u8At(4));
    if (const auto entry = offsetEntryFromCode(r.u8At(5))) s.offsetEntry = *entry;
    s.daylightSaving = r.u8At(6) == 1;
    for (int row = 0; row < kServerRows; ++row) {
        QByteArray name;
        const std::size_t at = 7 + std::size_t(row) * kServerNameLength;
        for (std::size_t i = 0; i < std::size_t(kServerNameLength); ++i) {
            const std::uint8_t c = r.u8At(at + i);
            // A zero ends the name early; otherwise all 32 bytes of the slot are taken.
            if (c == 0) break;
            name += char(c);
        }
        s.servers[std::size_t(row)] = fromWin1252(name);
    }
}

// ---- device time --------------------------------------------------------------

Frame timeReadFrame() {
    return settingsFrame(command::kTimeRead, 0);
}

DeviceTime decodeDeviceTime(DataBlock data) {
    const ByteReader r(data);
    DeviceTime t;
    t.year = r.u8At(0);
    // The other fields are copied even for year 99.
    t.synced = t.year != 99;
    t.month = r.u8At(1);
    t.day = r.u8At(2);
    t.hour = r.u8At(3);
    t.minute = r.u8At(4);
    t.second = r.u8At(5);
    return t;
}

QString deviceTimeText(const DeviceTime& t, const QString& gap) {
    auto two = [](int v) { return u"%1"_s.arg(v, 2, 10, QChar(u'0')); };
    return two(t.day) + u'.' + two(t.month) + u'.' + two(t.year) + gap + two(t.hour) + u':' +
           two(t.minute) + u':' + two(t.second);
}

}  // namespace quorva::network
