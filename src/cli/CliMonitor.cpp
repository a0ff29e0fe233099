// monitor show|set: the monitoring addresses.

#include "cli/CliNet.h"
#include "cli/CliSettings.h"
#include "network/DeviceSettings.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

using namespace quorva::network;
using namespace settings;

// ---- monitoring ---------------------------------------------------------------

const Appliers<MonitoringSettings>& monitorKeys() {
    // Built once; only the two IP keys exist, so the ninth byte shown as extra is never changed by
    // set.
    static const Appliers<MonitoringSettings> keys = {
        {u"camera-ip"_s, ipKey(&MonitoringSettings::camera)},
        {u"recorder-ip"_s, ipKey(&MonitoringSettings::recorder)},
    };
    return keys;
}

// Sends the read frame, waits for a MonitoringSettings reply and decodes it into s; false when the
// exchange fails.
bool readMonitoring(Device& d, MonitoringSettings& s) {
    return d.read(
        monitoringReadFrame(), &PendingRequests::pendingSettingsRead,
        DataReplyKind::MonitoringSettings, [&s](DataBlock b) { decodeMonitoringRead(b, s); },
        u"monitoring read"_s);
}

}  // namespace

// ---- the commands -----------------------------------------------------------------

int runMonitorShow(const DeviceOptions& options) {
    // A value is the exit code for options that cannot open a device.
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    MonitoringSettings s;
    if (!d.session.open(*options.password) || !readMonitoring(d, s)) return kExitFailed;
    Facts f;
    f.text(u"camera-ip"_s, ipv4Dotted(s.camera));
    f.text(u"recorder-ip"_s, ipv4Dotted(s.recorder));
    // extra is shown as a plain number, read only.
    f.number(u"extra"_s, s.extra);
    f.print();
    return kExitOk;
}

int runMonitorSet(const DeviceOptions& options, const QStringList& words) {
    if (words.isEmpty()) return usage(u"usage: monitor set camera-ip=A recorder-ip=A"_s);
    Assignments given;
    QString error;
    // Keys and values are checked before any connection, so a bad word costs no exchange with the
    // device.
    if (!precheck(monitorKeys(), words, given, &error)) return bad(error);
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    MonitoringSettings s;
    // The record is read first so that every field not given, extra included, goes back as the
    // device had it.
    if (!d.session.open(*options.password) || !readMonitoring(d, s)) return kExitFailed;
    // The checked words are applied to the record just read; a failure here still sends nothing.
    if (!applyAll(monitorKeys(), given, s, &error)) return bad(error);
    return d.send(monitoringSendFrame(s), &PendingRequests::pendingSettingsSend,
                  u"monitoring send"_s)
               ? kExitOk
               : kExitFailed;
}

}  // namespace quorva::cli
