// ntp show|set: the time server settings; device time: the device's clock.

#include <algorithm>

#include "cli/CliNet.h"
#include "cli/CliSettings.h"
#include "network/DeviceSettings.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

using namespace quorva::network;
using namespace settings;

// ---- time server ---------------------------------------------------------------

const Appliers<NtpSettings>& ntpKeys() {
    auto server = [](int row) {
        return [row](NtpSettings& r, const QString& v) {
            if (v.size() > kServerNameLength) return false;
            r.servers[std::size_t(row)] = v;
            return true;
        };
    };
    static const Appliers<NtpSettings> keys = {
        {u"own-server"_s,
         [](NtpSettings& r, const QString& v) {
             const auto a = address(v);
             if (!a) return false;
             r.ownServer = *a != Ipv4{0, 0, 0, 0};
             if (r.ownServer) r.ownIp = *a;
             return true;
         }},
        {u"interval-h"_s,
         [](NtpSettings& r, const QString& v) {
             const auto n = number(v, 1, 24);
             if (!n || std::find(kIntervalHours.begin(), kIntervalHours.end(), *n) ==
                           kIntervalHours.end())
                 return false;
             r.intervalHours = *n;
             return true;
         }},
        {u"gmt-offset"_s,
         [](NtpSettings& r, const QString& v) {
             const auto k = offsetEntryOf(v);
             if (k) r.offsetEntry = *k;
             return k.has_value();
         }},
        {u"dst"_s, flagKey(&NtpSettings::daylightSaving)},
        {u"server1"_s, server(0)},
        {u"server2"_s, server(1)},
        {u"server3"_s, server(2)},
    };
    return keys;
}

bool readNtp(Device& d, NtpSettings& s) {
    return d.read(
        ntpReadFrame(), &PendingRequests::pendingNtpRead, DataReplyKind::NtpSettings,
        [&s](DataBlock b) { decodeNtpRead(b, s); }, u"time server read"_s);
}

}  // namespace

// ---- the commands -----------------------------------------------------------------

int runNtpShow(const DeviceOptions& options) {
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    NtpSettings s;
    if (!d.session.open(*options.password) || !readNtp(d, s)) return kExitFailed;
    Facts f;
    f.text(u"own-server"_s, s.ownServer ? ipv4Dotted(s.ownIp) : u"0.0.0.0"_s);
    f.number(u"interval-h"_s, s.intervalHours);
    const QString offset = offsetText(s.offsetEntry);
    f.add(u"gmt-offset"_s, offset, offset.toDouble());
    f.flag(u"dst"_s, s.daylightSaving);
    for (int i = 0; i < kServerRows; ++i)
        f.text(u"server%1"_s.arg(i + 1), s.servers[std::size_t(i)]);
    f.print();
    return kExitOk;
}

int runNtpSet(const DeviceOptions& options, const QStringList& words) {
    if (words.isEmpty()) return usage(u"usage: ntp set KEY=VALUE..."_s);
    Assignments given;
    QString error;
    if (!precheck(ntpKeys(), words, given, &error)) return bad(error);
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    NtpSettings s;
    if (!d.session.open(*options.password) || !readNtp(d, s)) return kExitFailed;
    if (!applyAll(ntpKeys(), given, s, &error)) return bad(error);
    return d.send(ntpSendFrame(s), &PendingRequests::pendingNtpSend, u"time server send"_s)
               ? kExitOk
               : kExitFailed;
}

int runDeviceTime(const DeviceOptions& options) {
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    DeviceTime t;
    if (!d.session.open(*options.password) ||
        !d.read(
            timeReadFrame(), &PendingRequests::pendingTimeRead, DataReplyKind::DeviceTime,
            [&t](DataBlock b) { t = decodeDeviceTime(b); }, u"time read"_s))
        return kExitFailed;
    if (jsonOutput()) {
        // "DD.MM.YY HH:MM:SS" as the line shows it; null when not synced.
        printJson({{u"synced"_s, t.synced},
                   {u"time"_s, t.synced ? QJsonValue(deviceTimeText(t, u" "_s))
                                        : QJsonValue(QJsonValue::Null)}});
        return kExitOk;
    }
    printOut(u"device time: "_s + (t.synced ? deviceTimeText(t, u" "_s) : u"none"_s));
    return kExitOk;
}

}  // namespace quorva::cli
