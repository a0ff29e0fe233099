#pragma once
// How the connection dialog reads an IP address and a port from what the
// operator typed. Edits correct input in place rather than refusing it, so
// the port rules never fail; only the address can be "no address".

#include <array>
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringView>

namespace quorva::network {

// The port the connection dialog starts with and falls back to when the port
// field holds no number.
inline constexpr int kDefaultDevicePort = 81;
inline constexpr int kMaxPort = 65535;
// The address the connection dialog starts with.
inline constexpr QStringView kDefaultDeviceAddress = u"192.168.1.240";

using Ipv4 = std::array<std::uint8_t, 4>;

// Four decimal numbers of one to three digits, each below 256, joined by "."
// and followed by nothing; no character but digits and dots. Leading zeros
// are allowed ("010.001.001.240").
std::optional<Ipv4> parseIpv4(QStringView text);
// The four numbers without leading zeros ("10.1.1.240").
QString ipv4Text(const Ipv4& address);
// The canonical form of `text`, or an empty string when it is no address.
QString canonicalIpv4(QStringView text);

// The port field's value: the text as a decimal number, 81 when it is none;
// above 65535 it becomes 65535, below 0 it becomes 0.
int portFieldValue(QStringView text);
// The port of an address list row: the text as a decimal number, or nullopt
// when it is none or lies outside 0..65535.
std::optional<int> listPort(QStringView text);

}  // namespace quorva::network
