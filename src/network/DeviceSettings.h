#pragma once
// The device's own settings, kept apart from the setup: its network record
// (read 115, sent 114), the monitoring addresses (117/116), the time server
// record (113/112) and the device time (118). Each record has the frame that
// asks for it, the frame that sends it and the decoder of the reply's 1024
// data bytes; the network settings window and quorva-cli only move values
// between these and their controls or arguments.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/RequestHeader.h"
#include "network/AddressRules.h"

namespace quorva::network {

using Mac = std::array<std::uint8_t, 6>;
using DataBlock = std::span<const std::uint8_t>;

// A 1040-byte request: "B", "F", the command in byte 3, `byte6` in byte 6,
// everything else 0.
Frame settingsFrame(std::uint8_t command, std::uint8_t byte6);

// An address octet field's value: the text as a decimal number, 256 when it
// is none, and 255 for anything from 256 up.
int octetFieldValue(QStringView text);

// Six bytes as two-digit upper-case hexadecimal numbers joined by `separator`.
QString macText(const Mac& mac, QChar separator);
QString ipv4Dotted(const Ipv4& a);

// ---- network record ---------------------------------------------------------

// The alarm streaming time list and the video loss list share these seconds.
inline constexpr std::array<int, 5> kStreamSeconds = {10, 30, 60, 120, 240};
bool isStreamSeconds(int seconds);

struct NetworkSettings {
    Ipv4 ip{192, 168, 1, 240};
    Ipv4 mask{255, 255, 255, 0};
    Ipv4 gateway{192, 168, 1, 1};
    Ipv4 remoteIp{0, 0, 0, 0};
    int remotePort = 0;
    int port1 = 81;
    int port2 = 0;
    int port3 = 0;
    std::optional<Mac> mac;  // none until the first read
    bool dhcp = false;
    bool darkMode = false;
    int alarmStreamSeconds = 10;
    std::uint8_t lanLink = 0;  // bit 0 LAN 1, bit 1 LAN 2
    std::uint8_t lanUse = 3;   // the same bits
};

Frame networkReadFrame();
// The 28-byte record at frame offsets 16..43; ports outside 0..65535 are sent
// as their nearest bound.
Frame networkSendFrame(const NetworkSettings& s);
// Applies a 115 reply's data bytes. An alarm streaming time that is none of
// the list's values leaves the one held unchanged.
void decodeNetworkRead(DataBlock data, NetworkSettings& s);

// The LAN use byte from the two boxes: 3, less 1 without LAN 1, less 2 without LAN 2.
std::uint8_t lanUseByte(bool lan1, bool lan2);
// The boxes after the operator changed box `changed` (1 or 2): at least one
// port stays in use, and a port is given up only while the other has a link.
struct LanBoxes {
    bool lan1 = true;
    bool lan2 = true;
    bool operator==(const LanBoxes&) const = default;
};
LanBoxes applyLanRule(LanBoxes boxes, int changed, std::uint8_t lanLink);
// Whether a LAN use byte could be reached from the boxes under that rule.
bool lanUseAllowed(std::uint8_t use, std::uint8_t lanLink);

// ---- monitoring record ------------------------------------------------------

struct MonitoringSettings {
    Ipv4 camera{192, 168, 1, 3};
    Ipv4 recorder{192, 168, 1, 1};
    std::uint8_t extra = 0;  // not shown; sent back as read
};

Frame monitoringReadFrame();
Frame monitoringSendFrame(const MonitoringSettings& s);
void decodeMonitoringRead(DataBlock data, MonitoringSettings& s);

// ---- time server record -----------------------------------------------------

inline constexpr int kServerNameLength = 32;
inline constexpr int kServerRows = 3;
inline constexpr std::array<int, 6> kIntervalHours = {1, 2, 4, 8, 12, 24};
// The offset list: entry k (0..48) stands for (k - 24) half hours.
inline constexpr int kOffsetEntries = 49;
inline constexpr int kOffsetZero = 24;

QString offsetText(int entry);                       // "-12" ... "-0.5", "0", "0.5" ... "12"
std::optional<int> offsetEntryOf(QStringView text);  // the entry a text names
std::uint8_t offsetCode(int entry);                  // bit 7 negative, low bits half hours
std::optional<int> offsetEntryFromCode(std::uint8_t code);
// The interval entry a read selects: the hours if they are 2, 4, 8, 12 or 24, else 1.
int intervalFromByte(std::uint8_t hours);

struct NtpSettings {
    bool ownServer = false;
    Ipv4 ownIp{192, 168, 1, 5};
    int intervalHours = 12;
    int offsetEntry = kOffsetZero;
    bool daylightSaving = false;
    std::array<QString, kServerRows> servers;
};

// A server name as the list holds it: at most 32 characters.
QString fittedServerName(const QString& name);

Frame ntpReadFrame();
Frame ntpSendFrame(const NtpSettings& s);
void decodeNtpRead(DataBlock data, NtpSettings& s);

// ---- device time --------------------------------------------------------------

struct DeviceTime {
    bool synced = false;  // false: year 99, no time from a time server
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

Frame timeReadFrame();
DeviceTime decodeDeviceTime(DataBlock data);
// "DD.MM.YY", `gap`, "HH:MM:SS", every number with two digits.
QString deviceTimeText(const DeviceTime& t, const QString& gap);

}  // namespace quorva::network
