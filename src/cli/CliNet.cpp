// The device's own settings from quorva-cli: network, streaming camera,
// monitoring and time server records, the device time and the camera scan.
// Every "set" reads the record, applies the keys given, checks them all and
// sends the record only when every one is good.

#include <algorithm>
#include <functional>
#include <map>

#include <CLI/CLI.hpp>

#include <QRegularExpression>

#include "cli/Cli.h"
#include "cli/CliNet.h"
#include "cli/CliSession.h"
#include "cli/CliValidators.h"
#include "core/Text.h"
#include "network/CameraScan.h"
#include "network/DeviceSettings.h"
#include "network/StreamingRecord.h"
#include "setup/SetupData.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

using namespace quorva::network;

// KEY=VALUE words, in the order given; a later key overrides an earlier one.
using Assignments = std::vector<std::pair<QString, QString>>;

bool splitAssignments(const QStringList& words, Assignments& out, QString* error) {
    for (const QString& w : words) {
        const qsizetype eq = w.indexOf(u'=');
        if (eq <= 0) {
            *error = u"'%1' is no KEY=VALUE"_s.arg(w);
            return false;
        }
        out.emplace_back(w.left(eq), w.mid(eq + 1));
    }
    return true;
}

const CLI::Validator kScanSeconds = detail::numberIn(1, 3600, "the scan time");

int bad(const QString& line) {
    printError(u"quorva-cli: "_s + line);
    return kExitFailed;
}

std::optional<Ipv4> address(const QString& v) {
    return parseIpv4(v);
}

std::optional<int> number(const QString& v, int min, int max) {
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    if (!ok || n < min || n > max || v.trimmed() != v || v.startsWith(u'+')) return std::nullopt;
    return n;
}

std::optional<bool> flag(const QString& v) {
    if (v == u"0"_s) return false;
    if (v == u"1"_s) return true;
    return std::nullopt;
}

QString flagText(bool b) {
    return b ? u"1"_s : u"0"_s;
}

void line(const QString& key, const QString& value) {
    printOut(key + u'=' + value);
}

// Each key has a check-and-apply function onto a record; false means a bad value.
template <class Record>
using Appliers = std::map<QString, std::function<bool(Record&, const QString&)>>;

template <class Record>
std::function<bool(Record&, const QString&)> ipKey(Ipv4 Record::*field) {
    return [field](Record& r, const QString& v) {
        const auto a = address(v);
        if (a) r.*field = *a;
        return a.has_value();
    };
}
template <class Record>
std::function<bool(Record&, const QString&)> portKey(int Record::*field) {
    return [field](Record& r, const QString& v) {
        const auto n = number(v, 0, 65535);
        if (n) r.*field = *n;
        return n.has_value();
    };
}
template <class Record>
std::function<bool(Record&, const QString&)> flagKey(bool Record::*field) {
    return [field](Record& r, const QString& v) {
        const auto b = flag(v);
        if (b) r.*field = *b;
        return b.has_value();
    };
}
template <class Record>
std::function<bool(Record&, const QString&)> secondsKey(int Record::*field) {
    return [field](Record& r, const QString& v) {
        const auto n = number(v, 0, 255);
        if (!n || !isStreamSeconds(*n)) return false;
        r.*field = *n;
        return true;
    };
}

// Applies every assignment; the first bad key or value is reported.
template <class Record>
bool applyAll(const Appliers<Record>& appliers, const Assignments& given, Record& r,
              QString* error) {
    for (const auto& [key, value] : given) {
        const auto it = appliers.find(key);
        if (it == appliers.end()) {
            *error = u"unknown key '%1'"_s.arg(key);
            return false;
        }
        if (!it->second(r, value)) {
            *error = u"bad value for %1: '%2'"_s.arg(key, value);
            return false;
        }
    }
    return true;
}

// One connection with its login; the caller's requests follow.
struct Device {
    explicit Device(const DeviceOptions& o) : session(o, setup) {}
    SetupData setup;
    Session session;
    DeviceLink& link() { return session.link(); }

    bool read(const Frame& frame, bool PendingRequests::*flag, DataReplyKind kind,
              const std::function<void(DataBlock)>& decode, const QString& what) {
        link().setDataReplyHandler(
            kind, [&decode](std::span<const std::uint8_t, kBlockSize> data) { decode(data); });
        link().prepareFrame(frame);
        link().pending().*flag = true;
        const bool ok = session.request(what);
        link().setDataReplyHandler(kind, {});
        return ok;
    }
    bool send(const Frame& frame, bool PendingRequests::*flag, const QString& what) {
        link().prepareFrame(frame);
        link().pending().*flag = true;
        return session.request(what);
    }
};

std::optional<int> openDevice(const DeviceOptions& options) {
    return checkConnectionOptions(options, true);
}

// ---- network ------------------------------------------------------------------

const Appliers<NetworkSettings>& networkKeys() {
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
             const auto n = number(v, 0, 3);
             if (n) r.lanUse = std::uint8_t(*n);
             return n.has_value();
         }},
    };
    return keys;
}

bool readNetwork(Device& d, NetworkSettings& s) {
    return d.read(
        networkReadFrame(), &PendingRequests::pendingNetworkRead, DataReplyKind::NetworkSettings,
        [&s](DataBlock b) { decodeNetworkRead(b, s); }, u"network read"_s);
}

// ---- streaming ----------------------------------------------------------------

struct StreamEdit {
    StreamingSettings record;
    std::optional<QString> url;  // given by the caller, to be split when sent
};

const Appliers<StreamEdit>& streamKeys() {
    auto settingsFlag = [](bool StreamingSettings::*field) {
        return [field](StreamEdit& e, const QString& v) {
            const auto b = flag(v);
            if (b) e.record.*field = *b;
            return b.has_value();
        };
    };
    auto byteKey = [](int StreamingSettings::*field) {
        return [field](StreamEdit& e, const QString& v) {
            const auto n = number(v, 0, 255);
            if (n) e.record.*field = *n;
            return n.has_value();
        };
    };
    static const Appliers<StreamEdit> keys = {
        {u"on"_s, settingsFlag(&StreamingSettings::on)},
        {u"url"_s,
         [](StreamEdit& e, const QString& v) {
             e.url = v;
             return true;
         }},
        {u"maker-code"_s, byteKey(&StreamingSettings::makerCode)},
        {u"type-index"_s, byteKey(&StreamingSettings::typeIndex)},
        {u"mac"_s,
         [](StreamEdit& e, const QString& v) {
             static const QRegularExpression form(u"^[0-9A-Fa-f]{2}([-:][0-9A-Fa-f]{2}){5}$"_s);
             if (!form.match(v).hasMatch()) return false;
             e.record.mac = macFromText(v);
             return true;
         }},
        {u"mac-locked"_s, settingsFlag(&StreamingSettings::macLocked)},
        {u"video-loss-s"_s,
         [](StreamEdit& e, const QString& v) {
             const auto n = number(v, 0, 255);
             if (!n || !isStreamSeconds(*n)) return false;
             e.record.videoLossSeconds = *n;
             return true;
         }},
        {u"jpeg"_s, settingsFlag(&StreamingSettings::jpeg)},
        {u"dns-search"_s, settingsFlag(&StreamingSettings::dnsSearch)},
        {u"host-name"_s,
         [](StreamEdit& e, const QString& v) {
             if (v.size() > kStreamHostNameLength) return false;
             e.record.hostName = toWin1252(v);
             return true;
         }},
    };
    return keys;
}

bool readStreaming(Device& d, StreamingSettings& s) {
    return d.read(
        streamingReadFrame(), &PendingRequests::pendingSettingsRead,
        DataReplyKind::StreamingSettings, [&s](DataBlock b) { decodeStreamingRead(b, s); },
        u"streaming read"_s);
}

QString shownUrl(const StreamingSettings& s) {
    return s.on ? rebuildStreamAddress(s.address) : QString();
}

// ---- monitoring ---------------------------------------------------------------

const Appliers<MonitoringSettings>& monitorKeys() {
    static const Appliers<MonitoringSettings> keys = {
        {u"camera-ip"_s, ipKey(&MonitoringSettings::camera)},
        {u"recorder-ip"_s, ipKey(&MonitoringSettings::recorder)},
    };
    return keys;
}

bool readMonitoring(Device& d, MonitoringSettings& s) {
    return d.read(
        monitoringReadFrame(), &PendingRequests::pendingSettingsRead,
        DataReplyKind::MonitoringSettings, [&s](DataBlock b) { decodeMonitoringRead(b, s); },
        u"monitoring read"_s);
}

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

// Parses and checks the keys on a copy of the defaults before anything is
// contacted, so that a typing error costs no connection.
template <class Record>
bool precheck(const Appliers<Record>& keys, const QStringList& words, Assignments& given,
              QString* error) {
    if (!splitAssignments(words, given, error)) return false;
    Record scratch{};
    return applyAll(keys, given, scratch, error);
}

}  // namespace

// ---- the commands -----------------------------------------------------------------

int runNetShow(const DeviceOptions& options) {
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    NetworkSettings s;
    if (!d.session.open(*options.password) || !readNetwork(d, s)) return kExitFailed;
    line(u"ip"_s, ipv4Dotted(s.ip));
    line(u"mask"_s, ipv4Dotted(s.mask));
    line(u"gateway"_s, ipv4Dotted(s.gateway));
    line(u"remote-ip"_s, ipv4Dotted(s.remoteIp));
    line(u"remote-port"_s, QString::number(s.remotePort));
    line(u"port1"_s, QString::number(s.port1));
    line(u"port2"_s, QString::number(s.port2));
    line(u"port3"_s, QString::number(s.port3));
    line(u"mac"_s, s.mac ? macText(*s.mac, u':') : QString());
    line(u"dhcp"_s, flagText(s.dhcp));
    line(u"dark-mode"_s, flagText(s.darkMode));
    line(u"alarm-stream-s"_s, QString::number(s.alarmStreamSeconds));
    line(u"lan-link"_s, QString::number(s.lanLink));
    line(u"lan-use"_s, QString::number(s.lanUse));
    return kExitOk;
}

int runNetSet(const DeviceOptions& options, const QStringList& words) {
    if (words.isEmpty()) return usage(u"usage: net set KEY=VALUE..."_s);
    Assignments given;
    QString error;
    if (!precheck(networkKeys(), words, given, &error)) return bad(error);
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    NetworkSettings s;
    if (!d.session.open(*options.password) || !readNetwork(d, s)) return kExitFailed;
    if (!applyAll(networkKeys(), given, s, &error)) return bad(error);
    const bool lanGiven = std::any_of(given.begin(), given.end(),
                                      [](const auto& a) { return a.first == u"lan-use"_s; });
    if (lanGiven && !lanUseAllowed(s.lanUse, s.lanLink))
        return bad(
            u"lan-use %1 is not allowed with lan-link %2: at least one LAN port stays in "
            "use, and a port is given up only while the other has a link"_s.arg(s.lanUse)
                .arg(s.lanLink));
    return d.send(networkSendFrame(s), &PendingRequests::pendingNetworkSend, u"network send"_s)
               ? kExitOk
               : kExitFailed;
}

int runStreamShow(const DeviceOptions& options) {
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    StreamingSettings s;
    if (!d.session.open(*options.password) || !readStreaming(d, s)) return kExitFailed;
    line(u"on"_s, flagText(s.on));
    line(u"url"_s, shownUrl(s));
    line(u"maker-code"_s, QString::number(s.makerCode));
    line(u"type-index"_s, QString::number(s.typeIndex));
    line(u"mac"_s, macText(s.mac, u'-'));
    line(u"mac-locked"_s, flagText(s.macLocked));
    line(u"video-loss-s"_s, QString::number(s.videoLossSeconds));
    line(u"jpeg"_s, flagText(s.jpeg));
    line(u"dns-search"_s, flagText(s.dnsSearch));
    line(u"host-name"_s, fromWin1252(s.hostName));
    return kExitOk;
}

int runStreamSet(const DeviceOptions& options, const QStringList& words) {
    if (words.isEmpty()) return usage(u"usage: stream set KEY=VALUE..."_s);
    Assignments given;
    QString error;
    if (!precheck(streamKeys(), words, given, &error)) return bad(error);
    // A given address must split into the record's fields before anything is sent.
    for (const auto& [key, value] : given)
        if (key == u"url"_s)
            if (const SplitResult r = splitStreamAddress(value); !r.parts) return bad(r.error);
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    StreamEdit e;
    if (!d.session.open(*options.password) || !readStreaming(d, e.record)) return kExitFailed;
    const QString shown = shownUrl(e.record);
    if (!applyAll(streamKeys(), given, e, &error)) return bad(error);
    if (e.record.on) {
        // As the tab sends it: the address shown, split by its tokens.
        const SplitResult r = splitStreamAddress(e.url.value_or(shown));
        if (!r.parts) return bad(r.error);
        e.record.address = *r.parts;
    }
    return d.send(streamingSendFrame(e.record), &PendingRequests::pendingSettingsSend,
                  u"streaming send"_s)
               ? kExitOk
               : kExitFailed;
}

int runMonitorShow(const DeviceOptions& options) {
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    MonitoringSettings s;
    if (!d.session.open(*options.password) || !readMonitoring(d, s)) return kExitFailed;
    line(u"camera-ip"_s, ipv4Dotted(s.camera));
    line(u"recorder-ip"_s, ipv4Dotted(s.recorder));
    line(u"extra"_s, QString::number(s.extra));
    return kExitOk;
}

int runMonitorSet(const DeviceOptions& options, const QStringList& words) {
    if (words.isEmpty()) return usage(u"usage: monitor set camera-ip=A recorder-ip=A"_s);
    Assignments given;
    QString error;
    if (!precheck(monitorKeys(), words, given, &error)) return bad(error);
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    MonitoringSettings s;
    if (!d.session.open(*options.password) || !readMonitoring(d, s)) return kExitFailed;
    if (!applyAll(monitorKeys(), given, s, &error)) return bad(error);
    return d.send(monitoringSendFrame(s), &PendingRequests::pendingSettingsSend,
                  u"monitoring send"_s)
               ? kExitOk
               : kExitFailed;
}

int runNtpShow(const DeviceOptions& options) {
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    NtpSettings s;
    if (!d.session.open(*options.password) || !readNtp(d, s)) return kExitFailed;
    line(u"own-server"_s, s.ownServer ? ipv4Dotted(s.ownIp) : u"0.0.0.0"_s);
    line(u"interval-h"_s, QString::number(s.intervalHours));
    line(u"gmt-offset"_s, offsetText(s.offsetEntry));
    line(u"dst"_s, flagText(s.daylightSaving));
    for (int i = 0; i < kServerRows; ++i) line(u"server%1"_s.arg(i + 1), s.servers[std::size_t(i)]);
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
    printOut(u"device time: "_s + (t.synced ? deviceTimeText(t, u" "_s) : u"none"_s));
    return kExitOk;
}

int runCameraScan(const DeviceOptions& options, int seconds) {
    if (seconds < 1 || seconds > 3600) return usage(u"--seconds needs a number from 1 to 3600"_s);
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    if (!d.session.open(*options.password)) return kExitFailed;
    const Timings& t = d.link().timings();
    CameraScan scan(d.link(), {t.cameraScanFirstMs, seconds * 1000, t.cameraScanLastMs});
    std::optional<QList<ScanEntry>> found;
    int failedEntry = 0;
    QObject::connect(&scan, &CameraScan::finished, &scan, [&](const QList<ScanEntry>& entries) {
        found = entries;
        d.session.wake();
    });
    QObject::connect(&scan, &CameraScan::failed, &scan, [&](int entry) {
        failedEntry = entry;
        d.session.wake();
    });
    if (!scan.start()) return bad(u"camera scan: not connected"_s);
    if (!d.session.waitFor([&] { return found.has_value() || failedEntry != 0; }))
        return kExitFailed;
    if (failedEntry != 0) {
        const bool refused = failedEntry == 10 || failedEntry == 11;
        return bad(refused ? u"camera scan: the device's answer was no scan answer"_s
                           : u"camera scan: no answer from the device in time"_s);
    }
    for (const ScanEntry& e : *found) {
        const auto cells = scanCells(e);
        printOut(QStringList(cells.begin(), cells.end()).join(u' '));
    }
    return kExitOk;
}

// ---- the command tree -------------------------------------------------------------

namespace {

// "show" and "set KEY=VALUE..." of one settings group.
void addShowSet(CLI::App& root, Context& ctx, const std::string& name,
                const std::string& description, const std::string& showHelp,
                const std::string& setHelp, int (*show)(const DeviceOptions&),
                int (*set)(const DeviceOptions&, const QStringList&)) {
    CLI::App* g = group(root, name, description);
    g->add_subcommand("show", showHelp)->callback([&ctx, show] {
        ctx.run([&ctx, show] { return show(ctx.device); });
    });
    auto words = std::make_shared<std::vector<std::string>>();
    CLI::App* s = g->add_subcommand("set", setHelp);
    s->add_option("KEY=VALUE", *words, "the values to change")->required()->check(kKeyValue);
    s->callback([&ctx, set, words] {
        ctx.run([&ctx, set, words] {
            QStringList list;
            for (const std::string& w : *words) list << qs(w);
            return set(ctx.device, list);
        });
    });
}

}  // namespace

void addNetCommands(CLI::App& root, Context& ctx) {
    // clang-format off
    addShowSet(root, ctx, "net", "The device's own network settings (device options needed).",
        "Prints ip, mask, gateway, remote-ip, remote-port, port1, port2, port3, mac "
        "(00:1A:2B:3C:4D:5E), dhcp, dark-mode, alarm-stream-s, lan-link and lan-use, one "
        "key=value line each.",
        "Reads the network settings, changes the keys given (any of show's but mac and lan-link; "
        "alarm-stream-s one of 10, 30, 60, 120, 240; lan-use 1..3, a LAN port given up only while "
        "the other has a link) and sends them; a bad key or value sends nothing. Prints nothing.",
        runNetShow, runNetSet);
    addShowSet(root, ctx, "stream", "The streaming camera settings (device options needed).",
        "Prints on, url, maker-code, type-index, mac (E7-BF-66-00-00-00), mac-locked, "
        "video-loss-s, jpeg, dns-search and host-name, one key=value line each.",
        "Reads the streaming settings, changes the keys given (as show prints them; url is split "
        "into user, password, host, port and path, which must fit 20, 20, 15 and 128 characters) "
        "and sends them; a bad key or value sends nothing. Prints nothing.",
        runStreamShow, runStreamSet);
    addShowSet(root, ctx, "monitor", "The monitoring addresses (device options needed).",
        "Prints camera-ip, recorder-ip and extra (the record's ninth byte), one key=value line "
        "each.",
        "Reads the monitoring record, changes camera-ip and/or recorder-ip and sends it with the "
        "ninth byte as read. Prints nothing.",
        runMonitorShow, runMonitorSet);
    addShowSet(root, ctx, "ntp", "The time server settings (device options needed).",
        "Prints own-server (0.0.0.0 when none), interval-h, gmt-offset (-12 ... 12 in steps of "
        "0.5), dst, server1, server2 and server3, one key=value line each.",
        "Reads the time server settings, changes the keys given (interval-h one of 1, 2, 4, 8, "
        "12, 24; server names up to 32 characters) and sends them; a bad key or value sends "
        "nothing. Prints nothing.",
        runNtpShow, runNtpSet);
    // clang-format on

    CLI::App* device =
        group(root, "device", "Operations on the device itself (device options needed).");
    device
        ->add_subcommand("time",
                         "Reads the device's clock. Prints 'device time: DD.MM.YY HH:MM:SS', or "
                         "'device time: none' when the device has no time from a time server.")
        ->callback([&ctx] { ctx.run([&ctx] { return runDeviceTime(ctx.device); }); });

    CLI::App* camera = group(root, "camera", "The cameras in the device's network.");
    auto seconds = std::make_shared<int>(15);
    CLI::App* scan = camera->add_subcommand(
        "scan",
        "Lets the device search its network for cameras. Prints one line per camera found: "
        "number, IP, MAC (00:40:8C:12:34:56), second IP and protocol, separated by blanks; "
        "nothing when none was found.");
    scan->add_option("--seconds", *seconds, "how long the device searches, 1..3600 (default 15)")
        ->type_name("N")
        ->check(kScanSeconds);
    scan->callback([&ctx, seconds] {
        ctx.run([&ctx, seconds] { return runCameraScan(ctx.device, *seconds); });
    });
}

}  // namespace quorva::cli
