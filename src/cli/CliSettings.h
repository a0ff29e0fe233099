#pragma once
// What the device settings commands of quorva-cli share (net, stream, monitor,
// ntp, device time, camera scan): KEY=VALUE words and the check-and-apply
// function of each key (the output lines are Facts, CliFacts.h), and one connection with
// its login for the reads and sends of a command.

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "cli/Cli.h"
#include "cli/CliFacts.h"
#include "cli/CliSession.h"
#include "network/DeviceSettings.h"
#include "setup/SetupData.h"

namespace quorva::cli::settings {

using namespace quorva::network;

// KEY=VALUE words, in the order given; a later key overrides an earlier one.
using Assignments = std::vector<std::pair<QString, QString>>;

inline bool splitAssignments(const QStringList& words, Assignments& out, QString* error) {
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

inline int bad(const QString& line) {
    printError(u"quorva-cli: "_s + line);
    return kExitFailed;
}

inline std::optional<Ipv4> address(const QString& v) {
    return parseIpv4(v);
}

inline std::optional<int> number(const QString& v, int min, int max) {
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    if (!ok || n < min || n > max || v.trimmed() != v || v.startsWith(u'+')) return std::nullopt;
    return n;
}

inline std::optional<bool> flag(const QString& v) {
    if (v == u"0"_s) return false;
    if (v == u"1"_s) return true;
    return std::nullopt;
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

inline std::optional<int> openDevice(const DeviceOptions& options) {
    return checkConnectionOptions(options, true);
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

}  // namespace quorva::cli::settings
