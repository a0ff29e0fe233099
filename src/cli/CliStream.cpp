// stream show|set: the streaming camera settings.

#include <QRegularExpression>

#include "cli/CliNet.h"
#include "cli/CliSettings.h"
#include "core/Text.h"
#include "network/DeviceSettings.h"
#include "network/StreamingRecord.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {
namespace {

using namespace quorva::network;
using namespace settings;

// ---- streaming ----------------------------------------------------------------

struct StreamEdit {
    // Starts as the values read from the device; the given keys are then applied on top.
    StreamingSettings record;
    std::optional<QString> url;  // given by the caller, to be split when sent
};

// The map is built once, on the first call, and reused by both precheck and the later applyAll.
// The two helper lambdas work like the header's flagKey and a 0..255 number key, but reach into
// the edit's record.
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
             // Accepted unchecked here; runStreamSet splits the text before any connection is
             // made.
             e.url = v;
             return true;
         }},
        {u"maker-code"_s, byteKey(&StreamingSettings::makerCode)},
        {u"type-index"_s, byteKey(&StreamingSettings::typeIndex)},
        {u"mac"_s,
         [](StreamEdit& e, const QString& v) {
             // Six two-digit hex groups, each separator a '-' or ':' on its own, so
             // "0a:1B-2c:3D-4e:5F" also matches.
             static const QRegularExpression form(u"^[0-9A-Fa-f]{2}([-:][0-9A-Fa-f]{2}){5}$"_s);
             if (!form.match(v).hasMatch()) return false;
             e.record.mac = macFromText(v);
             return true;
         }},
        {u"mac-locked"_s, settingsFlag(&StreamingSettings::macLocked)},
        {u"video-loss-s"_s,
         [](StreamEdit& e, const QString& v) {
             // Same rule as the header's secondsKey: 0..255 and also a value isStreamSeconds
             // accepts.
             const auto n = number(v, 0, 255);
             if (!n || !isStreamSeconds(*n)) return false;
             e.record.videoLossSeconds = *n;
             return true;
         }},
        {u"jpeg"_s, settingsFlag(&StreamingSettings::jpeg)},
        {u"dns-search"_s, settingsFlag(&StreamingSettings::dnsSearch)},
        {u"host-name"_s,
         [](StreamEdit& e, const QString& v) {
             // The limit counts QString characters before conversion to Windows-1252.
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

// Empty while streaming is off, so show prints an empty url and set has no address to fall back
// on.
QString shownUrl(const StreamingSettings& s) {
    return s.on ? rebuildStreamAddress(s.address) : QString();
}

}  // namespace

// ---- the commands -----------------------------------------------------------------

int runStreamShow(const DeviceOptions& options) {
    // openDevice returns an exit code only when the host or password is missing; otherwise the
    // password is known to be present below.
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    StreamingSettings s;
    if (!d.session.open(*options.password) || !readStreaming(d, s)) return kExitFailed;
    Facts f;
    f.flag(u"on"_s, s.on);
    f.text(u"url"_s, shownUrl(s));
    f.number(u"maker-code"_s, s.makerCode);
    f.number(u"type-index"_s, s.typeIndex);
    f.text(u"mac"_s, macText(s.mac, u'-'));
    f.flag(u"mac-locked"_s, s.macLocked);
    f.number(u"video-loss-s"_s, s.videoLossSeconds);
    f.flag(u"jpeg"_s, s.jpeg);
    f.flag(u"dns-search"_s, s.dnsSearch);
    f.text(u"host-name"_s, fromWin1252(s.hostName));
    f.print();
    return kExitOk;
}

int runStreamSet(const DeviceOptions& options, const QStringList& words) {
    if (words.isEmpty()) return usage(u"usage: stream set KEY=VALUE..."_s);
    Assignments given;
    QString error;
    // Keys and values are checked on a scratch record before any connection is made.
    if (!precheck(streamKeys(), words, given, &error)) return bad(error);
    // A given address must split into the record's fields before anything is sent.
    for (const auto& [key, value] : given)
        if (key == u"url"_s)
            if (const SplitResult r = splitStreamAddress(value); !r.parts) return bad(r.error);
    // The device is contacted only after every key and any url have passed their checks.
    if (auto u = openDevice(options)) return *u;
    Device d(options);
    StreamEdit e;
    // The current record is read first, so keys not given keep the device's values in the record
    // that is sent back.
    if (!d.session.open(*options.password) || !readStreaming(d, e.record)) return kExitFailed;
    // Taken from the record as read, before the edits are applied.
    const QString shown = shownUrl(e.record);
    if (!applyAll(streamKeys(), given, e, &error)) return bad(error);
    // With streaming on, the address is rebuilt from the given url or else the shown one. If the
    // device was read as off and no url is given, the shown text is empty, and that empty text is
    // what gets split. With streaming off, the address stays as read.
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

}  // namespace quorva::cli
