// net show|set: the device's own network settings.

#include <algorithm>

#include "cli/CliFacts.h"
#include "cli/CliNet.h"
#include "cli/CliSettings.h"
#include "network/DeviceSettings.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

using namespace quorva::network;
using namespace settings;

// ---- network ------------------------------------------------------------------

const Appliers<NetworkSettings>& networkKeys() {
    // Each key maps to an applier that parses the value into its field and returns false on a bad
    // value; mac and lan-link have no entry, so set cannot change them.
    static const Appliers<NetworkSettings> keys = {
        {u"ip"_s, ipKey(&NetworkSettings::ip)},
        {u"mask"_s, ipKey(&NetworkSettings::mask)},
        {u"gateway"_s, ipKey(&NetworkSettings::gateway)},
        {u"remote-ip"_s, ipKey(&NetworkSettings::remoteIp)},
        {u"remote-port"_s, portKey(&NetworkSettings::remotePort)},
        {u"port1"_s, portKey(&NetworkSettings::port1)},
        {u"port2"_s, portKey(&NetworkSettings::port2)},
        {u"port3"_s, portKey(&NetworkSettings::port3)},
        {u"dhcp"_s, flagKey(&NetworkSettings::dhcp)},
        {u"dark-mode"_s, flagKey(&NetworkSettings::darkMode)},
        {u"alarm-stream-s"_s, secondsKey(&NetworkSettings::alarmStreamSeconds)},
        {u"lan-use"_s,
         [](NetworkSettings& r, const QString& v) {
             // Range 0..3 here; whether the value fits the current lan-link is checked in
             // runNetSet after the whole record is applied.
             const auto n = number(v, 0, 3);
             if (n) r.lanUse = std::uint8_t(*n);
             // A bad value leaves lanUse as it was and reports false.
             return n.has_value();
         }},
    };
    return keys;
}

// Sends the network read frame and decodes the NetworkSettings reply into s; false when the
// exchange fails.
bool readNetwork(Device& d, NetworkSettings& s) {
    return d.read(
        networkReadFrame(), &PendingRequests::pendingNetworkRead, DataReplyKind::NetworkSettings,
        [&s](DataBlock b) { decodeNetworkRead(b, s); }, u"network read"_s);
}

}  // namespace

// ---- the commands -----------------------------------------------------------------

int runNetShow(const DeviceOptions& options) {
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    NetworkSettings s;
    if (!d.session.open(*options.password) || !readNetwork(d, s)) return kExitFailed;
    Facts f;
    f.text(u"ip"_s, ipv4Dotted(s.ip));
    f.text(u"mask"_s, ipv4Dotted(s.mask));
    f.text(u"gateway"_s, ipv4Dotted(s.gateway));
    f.text(u"remote-ip"_s, ipv4Dotted(s.remoteIp));
    f.number(u"remote-port"_s, s.remotePort);
    f.number(u"port1"_s, s.port1);
    f.number(u"port2"_s, s.port2);
    f.number(u"port3"_s, s.port3);
    // A record without a MAC shows an empty value, and null in JSON.
    if (s.mac)
        f.text(u"mac"_s, macText(*s.mac, u':'));
    else
        f.add(u"mac"_s, QString(), QJsonValue::Null);
    f.flag(u"dhcp"_s, s.dhcp);
    f.flag(u"dark-mode"_s, s.darkMode);
    f.number(u"alarm-stream-s"_s, s.alarmStreamSeconds);
    // lan-link comes from the device and is only shown.
    f.number(u"lan-link"_s, s.lanLink);
    f.number(u"lan-use"_s, s.lanUse);
    f.print();
    return kExitOk;
}

int runNetSet(const DeviceOptions& options, const QStringList& words) {
    if (words.isEmpty()) return usage(u"usage: net set KEY=VALUE..."_s);
    Assignments given;
    QString error;
    // All words are checked before connecting, so a bad key or value makes no exchange with the
    // device.
    if (!precheck(networkKeys(), words, given, &error)) return bad(error);
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    NetworkSettings s;
    if (!d.session.open(*options.password) || !readNetwork(d, s)) return kExitFailed;
    // The keys are applied to the record as read, so fields not given go back unchanged.
    if (!applyAll(networkKeys(), given, s, &error)) return bad(error);
    // The LAN rule is checked only when lan-use was given, and against the lan-link just read from
    // the device.
    const bool lanGiven = std::any_of(given.begin(), given.end(),
                                      [](const auto& a) { return a.first == u"lan-use"_s; });
    if (lanGiven && !lanUseAllowed(s.lanUse, s.lanLink))
        return bad(
            u"lan-use %1 is not allowed with lan-link %2: at least one LAN port stays in "
            "use, and a port is given up only while the other has a link"_s.arg(s.lanUse)
                .arg(s.lanLink));
    // Sends the whole record; the exit code is kExitOk only when the send exchange succeeds.
    return d.send(networkSendFrame(s), &PendingRequests::pendingNetworkSend, u"network send"_s)
               ? kExitOk
               : kExitFailed;
}

}  // namespace quorva::cli
