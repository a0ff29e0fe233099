/*
 * Turns two SetupData values into readable lines of the form "prefix path: before -> after", one
 * line for each field that reads differently. The words come from a DiffWording, which starts as
 * the English list and accepts a replacement only if it uses the same placeholders. diffSetups
 * skips all work when the compared bytes are equal. Otherwise a Differ collects the lines: for
 * each setup it compares main areas 1 and 2 and alarm areas 1 to 6 of bank 0, then that setup's
 * share of the global block (CGI strings, time table, counters and VDS alarms). It finishes with
 * the global settings and tracking. Editor state and points beyond a polygon's count are never
 * compared.
 */
#include "setup/SetupDiff.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include <QByteArray>

#include "core/Text.h"
#include "setup/SetupSummary.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

// clang-format off
// The English wording, in the order of DiffTerm.
constexpr std::array<QStringView, kDiffTermCount> kEnglish = {
    u"on", u"off", u"none", u"changed", u"%1 points", u"object mode", u"perspective",
    u"object detection", u"area alarm", u"sabotage", u"area %1", u"area %1 inverted",
    u"twilight switch", u"time server", u"dome %1 preset %2",
    u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun",
    u"Axis device preset", u"Panasonic", u"JVC", u"PelcoD COMP Server", u"Samsung Type I",
    u"Samsung Type II", u"Axis server preset", u"Santec", u"Grundig",
    u"setup %1", u"main area %1", u"alarm area %1", u"active", u"model", u"polygon", u"point %1",
    u"foreground reference", u"background reference", u"corner %1", u"max size %", u"min size %",
    u"sensitivity", u"evaluate max object size", u"shadow filter", u"morphing", u"binary filter",
    u"statistics", u"disturbance size %", u"track", u"mode", u"detections", u"person filter",
    u"match %", u"direction %1", u"reference area", u"link %1", u"internal reset time",
    u"switch relay", u"evaluate external contact", u"alarm code over network", u"max area %",
    u"min area %", u"object mode active", u"area mode active", u"sabotage active",
    u"sabotage threshold %", u"sabotage delay", u"alarm code", u"detection delay",
    u"delay interval s", u"delay alarm count", u"min object count", u"CGI string", u"time table",
    u"counter %1", u"counter zone %1 corner %2", u"VDS alarm", u"VDS global alarm",
    u"VDS pre-alarm",
    u"setup switching", u"relay is break contact", u"external contact is break contact",
    u"relay reset time", u"alarm over TCP/IP", u"alarm receiver address", u"alarm receiver port",
    u"VDS protocol", u"VDS receiver type", u"VDS base address %1", u"VDS client address",
    u"VDS sabotage alarm", u"CGI command", u"CGI login", u"CGI user", u"CGI password",
    u"object frame in picture", u"picture command", u"management system", u"management index",
    u"thermal camera", u"thermal camera maker", u"thermal alarm suppression", u"FFC control",
    u"FFC interval", u"counter dead time (0.1 s)", u"tracking", u"dome type", u"tracking mode",
    u"tracking alarm dependent", u"zoom distance", u"dome %1", u"address", u"port", u"login",
    u"user", u"password", u"home preset", u"home time s",
    u"tracking zone %1 (row %2, column %3)",
};
// clang-format on

// The placeholders %1 … %9 a text uses, as bits.
unsigned placeholders(QStringView text) {
    // Each of %1 to %9 sets bit n - 1. For example, "dome %1 preset %2" gives 0b11.
    unsigned used = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'%' && text[i + 1] >= u'1' && text[i + 1] <= u'9')
            used |= 1u << (text[i + 1].unicode() - u'1');
    return used;
}

using T = DiffTerm;

QString point(std::int32_t x, std::int32_t y) {
    return u"(%1,%2)"_s.arg(x).arg(y);
}

// An index inside the list is shown as seconds, such as "30s"; an index outside it is shown as
// "?(index)".
QString listed(const int* list, int size, std::int32_t index) {
    return index >= 0 && index < size ? u"%1s"_s.arg(list[index]) : u"?(%1)"_s.arg(index);
}

// Quarter 37 gives "09:15". Quarter 96 gives "24:00", which closes a run that reaches the end of
// the day.
QString quarterTime(int q) {
    return u"%1:%2"_s.arg(q / 4, 2, 10, QChar(u'0')).arg(q % 4 * 15, 2, 10, QChar(u'0'));
}

// A text of a length byte and up to `capacity` characters.
QString counted(const std::uint8_t* field, int capacity) {
    // The length byte is clamped to the capacity, so a byte of 25 in a 20-character field shows 20
    // characters.
    const int n = std::min<int>(field[0], capacity);
    const QString text =
        fromWin1252(QByteArrayView(reinterpret_cast<const char*>(field + 1), qsizetype(n)));
    return u"\"%1\""_s.arg(text);
}

QString address(const std::int32_t* ip) {
    return u"%1.%2.%3.%4"_s.arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

QString byteAddress(const std::uint8_t* ip) {
    return u"%1.%2.%3.%4"_s.arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

QString pictureCommand(const GlobalBlock& g) {
    // The stored length is clamped to the 40-byte field, so a negative or oversized length cannot
    // read outside it.
    const int n = std::clamp<std::int32_t>(g.pictureCommandLength, 0, 40);
    return u"\"%1\""_s.arg(
        fromWin1252(QByteArrayView(reinterpret_cast<const char*>(g.pictureCommand), n)));
}

int zoneCoordinate(const GlobalBlock& g, int setup, int zone, int corner, int axis) {
    // Each setup has 64 bytes, each zone 16, each corner 4 and each axis 2, so setup 2, zone 3,
    // corner 4, axis y is at 64 + 32 + 12 + 2 = 110.
    const int at = 64 * setup + 16 * zone + 4 * corner + 2 * axis;
    // The coordinate is a 16-bit big-endian value: the bytes 0x01 0x2C give 300.
    return g.counterZones[at] << 8 | g.counterZones[at + 1];
}

// Gathers the difference lines under the current prefix and renders field values in the chosen
// wording.
class Differ {
public:
    explicit Differ(const DiffWording& words) : w(words) {}

    const DiffWording& w;
    QStringList lines;

    // The rendered texts are compared rather than the raw values, so two values that read the same
    // produce no line.
    void add(const QString& path, const QString& before, const QString& after) {
        if (before != after) lines << u"%1%2: %3 -> %4"_s.arg(m_prefix, path, before, after);
    }
    void number(const QString& path, std::int32_t before, std::int32_t after) {
        if (before != after) add(path, QString::number(before), QString::number(after));
    }
    void flag(const QString& path, std::int32_t before, std::int32_t after) {
        if (before != after) add(path, onOff(before), onOff(after));
    }
    // Only the fact of a change is reported, never the text. Bytes beyond the length byte do not
    // count.
    void secret(const QString& path, const std::uint8_t* before, const std::uint8_t* after,
                int capacity) {
        if (counted(before, capacity) != counted(after, capacity))
            lines << u"%1%2: %3"_s.arg(m_prefix, path, w[T::Changed]);
    }
    void setPrefix(const QString& prefix) { m_prefix = prefix; }

    QString onOff(std::int32_t v) const {
        // Only 1 and 0 have words; any other value is shown as a number.
        return v == 1 ? w[T::On] : v == 0 ? w[T::Off] : QString::number(v);
    }
    QString modelName(std::int32_t model) const {
        return model == 1   ? w[T::ModelObject]
               : model == 2 ? w[T::ModelPerspective]
                            : QString::number(model);
    }
    QString modeName(std::int32_t mode) const {
        switch (mode) {
            case 3:
                return w[T::ModeObject];
            case 4:
                return w[T::ModeArea];
            case 5:
                return w[T::ModeSabotage];
            default:
                return QString::number(mode);
        }
    }
    QString linkName(std::int32_t link) const {
        if (link == 0) return w[T::None];
        // Bit 0x80 marks inversion, so 130 reads "area 2 inverted". Without that bit, the whole
        // value is the area number.
        return (link & 0x80) ? w[T::LinkAreaInverted].arg(link & 0x7F) : w[T::LinkArea].arg(link);
    }
    // Only the low byte of each code is shown, as two upper-case hex digits: 10 and 255 give "0A
    // FF". A count of zero or less gives the word for none.
    QString hexBytes(const std::int32_t* code, std::int32_t count) const {
        QStringList bytes;
        for (int i = 0; i < std::clamp<std::int32_t>(count, 0, kAlarmCodes); ++i)
            bytes << u"%1"_s.arg(code[i] & 0xFF, 2, 16, QChar(u'0')).toUpper();
        return bytes.isEmpty() ? w[T::None] : bytes.join(u' ');
    }
    // d runs 0 to 6 from Monday and indexes the day terms in order.
    QString day(int d) const { return w[static_cast<T>(static_cast<int>(T::Monday) + d)]; }
    QString domeType(int type) const {
        // Types 0 to 8 map onto the nine consecutive dome type terms; other values are shown as
        // numbers.
        return type >= 0 && type < 9 ? w[static_cast<T>(static_cast<int>(T::DomeType0) + type)]
                                     : QString::number(type);
    }
    QString trackingZone(const GlobalBlock& g, int zone) const {
        if (g.zonePreset[zone] == 0) return w[T::None];
        // A preset of 0 means the zone is unused. zoneDome 1 selects dome 2, and any other value
        // selects dome 1.
        return w[T::DomePreset].arg(g.zoneDome[zone] == 1 ? 2 : 1).arg(g.zonePreset[zone]);
    }
    QString syncMode(std::int32_t mode) const {
        // Only 1 means twilight switching; every other value reads as time server.
        return mode == 1 ? w[T::SyncTwilight] : w[T::SyncTimeServer];
    }

    // The first `count` points of a polygon: a changed count, then each point
    // that moved, came or went.
    void polygon(const std::int32_t* before, std::int32_t beforeCount, const std::int32_t* after,
                 std::int32_t afterCount) {
        // Both counts are clamped to 0..kMaxPoints, so a bad count cannot read past the points
        // array.
        const int b = std::clamp<std::int32_t>(beforeCount, 0, kMaxPoints);
        const int a = std::clamp<std::int32_t>(afterCount, 0, kMaxPoints);
        if (b != a) add(w[T::Polygon], w[T::Points].arg(b), w[T::Points].arg(a));
        for (int p = 0; p < std::max(a, b); ++p) {
            // A point that exists on one side only is paired with "none". Going from 3 to 4 points
            // reports the count, then "point 4: none -> (x,y)".
            const QString was = p < b ? point(before[2 * p], before[2 * p + 1]) : w[T::None];
            const QString is = p < a ? point(after[2 * p], after[2 * p + 1]) : w[T::None];
            add(w[T::Point].arg(p + 1), was, is);
        }
    }

private:
    QString m_prefix;
};

// Only corners, sizes and sensitivity are compared. grabbed, hotCorner and reserved do not count
// as changes.
void diffReference(Differ& d, const QString& name, const ReferenceObject& b,
                   const ReferenceObject& a) {
    const DiffWording& w = d.w;
    const QString named = name + u' ';
    for (int c = 0; c < 4; ++c)
        d.add(named + w[T::Corner].arg(c + 1), point(b.corners[2 * c], b.corners[2 * c + 1]),
              point(a.corners[2 * c], a.corners[2 * c + 1]));
    d.number(named + w[T::MaxSize], b.maxSizePercent, a.maxSizePercent);
    d.number(named + w[T::MinSize], b.minSizePercent, a.minSizePercent);
    d.number(named + w[T::Sensitivity], b.sensitivity, a.sensitivity);
}

void diffMain(Differ& d, const MainArea& b, const MainArea& a) {
    const DiffWording& w = d.w;
    d.flag(w[T::Active], b.active, a.active);
    d.add(w[T::Model], d.modelName(b.model), d.modelName(a.model));
    d.polygon(b.points, b.pointCount, a.points, a.pointCount);
    diffReference(d, w[T::ForegroundReference], b.referenceObject[0], a.referenceObject[0]);
    diffReference(d, w[T::BackgroundReference], b.referenceObject[1], a.referenceObject[1]);
    d.flag(w[T::EvalMaxSize], b.evalMaxSize, a.evalMaxSize);
    d.flag(w[T::ShadowFilter], b.shadowFilter, a.shadowFilter);
    d.flag(w[T::Morphing], b.morphing, a.morphing);
    d.number(w[T::BinaryFilter], b.binaryFilter, a.binaryFilter);
    d.flag(w[T::Statistics], b.statistics, a.statistics);
    d.number(w[T::DisturbanceSize], b.disturbanceSize, a.disturbanceSize);
    d.number(w[T::Track], b.track, a.track);
}

void diffAlarm(Differ& d, const AlarmArea& b, const AlarmArea& a) {
    const DiffWording& w = d.w;
    d.flag(w[T::Active], b.active, a.active);
    d.add(w[T::Mode], d.modeName(b.mode), d.modeName(a.mode));
    d.polygon(b.points, b.pointCount, a.points, a.pointCount);
    d.number(w[T::Detections], b.detectionCount, a.detectionCount);
    d.flag(w[T::PersonFilter], b.personFilter, a.personFilter);
    d.number(w[T::Match], b.matchPercent, a.matchPercent);
    // Directions are reported one by one, numbered 1 to 8.
    for (int i = 0; i < 8; ++i)
        d.flag(w[T::Direction].arg(i + 1), b.directions[i], a.directions[i]);
    d.flag(w[T::ReferenceArea], b.referenceArea, a.referenceArea);
    d.add(w[T::Link].arg(1), d.linkName(b.link1), d.linkName(a.link1));
    d.add(w[T::Link].arg(2), d.linkName(b.link2), d.linkName(a.link2));
    // Reset times are compared as their place in the 12-entry list, shown as seconds.
    d.add(w[T::InternalResetTime], listed(kResetTimes, 12, b.internalResetTime),
          listed(kResetTimes, 12, a.internalResetTime));
    d.flag(w[T::SwitchRelay], b.switchRelay, a.switchRelay);
    d.flag(w[T::EvalExternalContact], b.evalExternalContact, a.evalExternalContact);
    d.flag(w[T::NetworkAlarm], b.networkAlarm, a.networkAlarm);
    d.number(w[T::MaxArea], b.maxAreaPercent, a.maxAreaPercent);
    d.number(w[T::MinArea], b.minAreaPercent, a.minAreaPercent);
    d.number(w[T::Sensitivity], b.areaSensitivity, a.areaSensitivity);
    d.flag(w[T::ObjectModeActive], b.objectModeActive, a.objectModeActive);
    d.flag(w[T::AreaModeActive], b.areaModeActive, a.areaModeActive);
    d.flag(w[T::SabotageActive], b.sabotageActive, a.sabotageActive);
    d.number(w[T::SabotageThreshold], b.sabotageThreshold, a.sabotageThreshold);
    d.add(w[T::SabotageDelay], listed(kSabotageDelays, 6, b.sabotageDelay),
          listed(kSabotageDelays, 6, a.sabotageDelay));
    // Only the first alarmCodeCount codes count, so codes beyond the count never produce a line.
    d.add(w[T::AlarmCode], d.hexBytes(b.alarmCode, b.alarmCodeCount),
          d.hexBytes(a.alarmCode, a.alarmCodeCount));
    d.flag(w[T::DetectionDelay], b.delayEnabled, a.delayEnabled);
    d.number(w[T::DelayInterval], b.delayInterval, a.delayInterval);
    d.number(w[T::DelayAlarmCount], b.delayAlarmCount, a.delayAlarmCount);
    d.number(w[T::MinObjectCount], b.minObjectCount, a.minObjectCount);
}

// Runs of quarter hours of one day that changed the same way become one line.
void diffTimeTable(Differ& d, const std::int32_t* b, const std::int32_t* a) {
    // Entry q * 7 + day is read for quarters 0 to 95, and any value other than 1 counts as off.
    for (int day = 0; day < 7; ++day) {
        int q = 0;
        while (q < 96) {
            const bool was = b[q * 7 + day] == 1;
            const bool is = a[q * 7 + day] == 1;
            if (was == is) {
                ++q;
                continue;
            }
            int end = q + 1;
            // A run continues while both its old and new states stay the same. Switching Monday's
            // quarters 32 to 35 on gives one line, "Mon 08:00-09:00: off -> on".
            while (end < 96 && (b[end * 7 + day] == 1) == was && (a[end * 7 + day] == 1) == is)
                ++end;
            d.add(u"%1 / %2 %3-%4"_s.arg(d.w[T::TimeTable], d.day(day), quarterTime(q),
                                         quarterTime(end)),
                  d.onOff(was), d.onOff(is));
            q = end;
        }
    }
}

void diffCounters(Differ& d, const GlobalBlock& b, const GlobalBlock& a, int setup) {
    for (int zone = 0; zone < 4; ++zone) {
        // counterFlags holds four bits per setup: setup 2, zone 3 is bit 6.
        const int bit = 4 * setup + zone;
        d.flag(d.w[T::Counter].arg(zone + 1), (b.counterFlags >> bit) & 1,
               (a.counterFlags >> bit) & 1);
        for (int c = 0; c < 4; ++c)
            d.add(
                d.w[T::CounterZoneCorner].arg(zone + 1).arg(c + 1),
                point(zoneCoordinate(b, setup, zone, c, 0), zoneCoordinate(b, setup, zone, c, 1)),
                point(zoneCoordinate(a, setup, zone, c, 0), zoneCoordinate(a, setup, zone, c, 1)));
    }
}

void diffTracking(Differ& d, const GlobalBlock& b, const GlobalBlock& a) {
    const DiffWording& w = d.w;
    d.flag(w[T::Tracking], b.trackingActive, a.trackingActive);
    d.add(w[T::DomeType], d.domeType(b.domeType), d.domeType(a.domeType));
    d.number(w[T::TrackingMode], b.trackingMode, a.trackingMode);
    d.flag(w[T::TrackingAlarmDependent], b.trackingAlarmDependent, a.trackingAlarmDependent);
    d.number(w[T::ZoomDistance], b.zoomDistance, a.zoomDistance);
    for (int dome = 0; dome < 2; ++dome) {
        const std::uint8_t* bd = b.dome[dome];
        const std::uint8_t* ad = a.dome[dome];
        const QString name = w[T::Dome].arg(dome + 1) + u' ';
        d.add(name + w[T::DomeAddress], byteAddress(bd), byteAddress(ad));
        d.number(name + w[T::DomePort], b.domePort[2 * dome] << 8 | b.domePort[2 * dome + 1],
                 a.domePort[2 * dome] << 8 | a.domePort[2 * dome + 1]);
        d.flag(name + w[T::DomeLogin], bd[4], ad[4]);
        d.add(name + w[T::DomeUser], counted(bd + 5, 20), counted(ad + 5, 20));
        d.secret(name + w[T::DomePassword], bd + 26, ad + 26, 20);
        d.number(name + w[T::HomePreset], b.homePosition[2 * dome], a.homePosition[2 * dome]);
        d.number(name + w[T::HomeTime], b.homePosition[2 * dome + 1], a.homePosition[2 * dome + 1]);
    }
    for (int zone = 0; zone < 256; ++zone)
        d.add(w[T::TrackingZone].arg(zone + 1).arg(zone / 16 + 1).arg(zone % 16 + 1),
              d.trackingZone(b, zone), d.trackingZone(a, zone));
}

}  // namespace

// Every term starts with its English wording, so a DiffWording that was never changed is complete.
DiffWording::DiffWording() {
    for (int t = 0; t < kDiffTermCount; ++t) m_words[t] = kEnglish[t].toString();
}

QString DiffWording::english(DiffTerm term) {
    return kEnglish[index(term)].toString();
}

bool DiffWording::set(DiffTerm term, const QString& text) {
    const int t = static_cast<int>(term);
    // A term outside the list or an empty text is refused, and the current wording stays.
    if (t < 0 || t >= kDiffTermCount || text.isEmpty()) return false;
    // A translation must use exactly the placeholders of the English text. For example, "Bereich
    // %1" is accepted for "area %1", but "Bereich" is refused.
    if (placeholders(text) != placeholders(kEnglish[index(term)])) return false;
    m_words[index(term)] = text;
    return true;
}

// Whether the two setups hold the same bytes wherever the lines below look:
// then there is nothing to say, and the paths of every field need not be
// spelt out to find that (the program asks this after every edit and at
// start). Unequal bytes may still be an equal setup (a point beyond the
// count, the editor's state): the lines decide.
namespace {
bool sameBytesCompared(const SetupData& before, const SetupData& after) {
    // memcmp compares whole objects, including fields the lines ignore, so it can only prove that
    // there is nothing to report.
    static_assert(std::is_trivially_copyable_v<Bank> && std::is_trivially_copyable_v<GlobalBlock>);
    // Only bank 0 of each setup is compared, the same bank the lines below walk.
    for (int s = 0; s < 2; ++s)
        if (std::memcmp(&before.setups[s].banks[0], &after.setups[s].banks[0], sizeof(Bank)) != 0)
            return false;
    return std::memcmp(&before.global, &after.global, sizeof(GlobalBlock)) == 0;
}

}  // namespace

QStringList diffSetups(const SetupData& before, const SetupData& after, const DiffWording& words) {
    // Equal bytes mean no line could differ, so the field-by-field walk is skipped.
    if (sameBytesCompared(before, after)) return {};
    Differ d(words);
    const DiffWording& w = words;
    const GlobalBlock& bg = before.global;
    const GlobalBlock& ag = after.global;
    for (int s = 0; s < 2; ++s) {
        const Bank& b = before.setups[s].banks[0];
        const Bank& a = after.setups[s].banks[0];
        // Every line for this setup carries "setup n / " in front, and the area name follows for
        // area fields.
        const QString setup = w[T::Setup].arg(s + 1) + u" / "_s;
        for (int k = 0; k < 2; ++k) {
            d.setPrefix(setup + w[T::MainArea].arg(k + 1) + u" / "_s);
            diffMain(d, b.mainArea[k], a.mainArea[k]);
        }
        for (int m = 2; m < 8; ++m) {
            // Alarm records 2 to 7 are named alarm areas 1 to 6.
            d.setPrefix(setup + w[T::AlarmArea].arg(m - 1) + u" / "_s);
            diffAlarm(d, b.alarmArea[m], a.alarmArea[m]);
            // Each alarm area's CGI string is stored in the global block by setup and area and is
            // reported under that area's prefix.
            d.add(w[T::CgiString], counted(bg.cgiString[s][m - 2], 127),
                  counted(ag.cgiString[s][m - 2], 127));
        }
        // Time table, counters and VDS alarms are kept per setup and are reported under the setup
        // name alone.
        d.setPrefix(setup);
        diffTimeTable(d, bg.timeTable[s], ag.timeTable[s]);
        diffCounters(d, bg, ag, s);
        d.flag(w[T::VdsAlarm], bg.vdsAlarm[s], ag.vdsAlarm[s]);
        d.flag(w[T::VdsGlobalAlarm], bg.vdsGlobalAlarm[s], ag.vdsGlobalAlarm[s]);
        d.flag(w[T::VdsPreAlarm], bg.vdsPreAlarm[s], ag.vdsPreAlarm[s]);
    }
    // Everything after this point is shared by both setups and has no prefix.
    d.setPrefix({});
    d.add(w[T::SetupSwitching], d.syncMode(bg.syncMode), d.syncMode(ag.syncMode));
    d.flag(w[T::RelayBreakContact], bg.relayBreakContact, ag.relayBreakContact);
    d.flag(w[T::ContactBreakContact], bg.contactBreakContact, ag.contactBreakContact);
    d.add(w[T::RelayResetTime], listed(kResetTimes, 12, bg.relayResetTime),
          listed(kResetTimes, 12, ag.relayResetTime));
    d.flag(w[T::AlarmOverTcp], bg.alarmOverTcp, ag.alarmOverTcp);
    d.add(w[T::AlarmReceiverAddress], address(bg.alarmReceiverIp), address(ag.alarmReceiverIp));
    d.number(w[T::AlarmReceiverPort], bg.alarmReceiverPort, ag.alarmReceiverPort);
    d.flag(w[T::VdsProtocol], bg.vdsActive, ag.vdsActive);
    d.number(w[T::VdsReceiverType], bg.vdsReceiverType, ag.vdsReceiverType);
    for (int i = 0; i < 3; ++i)
        d.number(w[T::VdsBaseAddress].arg(i + 1), bg.vdsBaseAddress[i], ag.vdsBaseAddress[i]);
    d.number(w[T::VdsClientAddress], bg.vdsClientAddress, ag.vdsClientAddress);
    d.flag(w[T::VdsSabotageAlarm], bg.vdsSabotageAlarm, ag.vdsSabotageAlarm);
    d.flag(w[T::CgiCommand], bg.cgiCommandOn, ag.cgiCommandOn);
    d.flag(w[T::CgiLogin], bg.cgiLoginOn, ag.cgiLoginOn);
    d.add(w[T::CgiUser], counted(bg.cgiUser, 20), counted(ag.cgiUser, 20));
    d.secret(w[T::CgiPassword], bg.cgiPassword, ag.cgiPassword, 20);
    d.flag(w[T::PictureObjectFrame], bg.pictureObjectFrame, ag.pictureObjectFrame);
    d.add(w[T::PictureCommand], pictureCommand(bg), pictureCommand(ag));
    d.number(w[T::ManagementSystem], bg.managementSystem, ag.managementSystem);
    d.number(w[T::ManagementIndex], bg.managementIndex, ag.managementIndex);
    d.flag(w[T::ThermalCamera], bg.thermalActive, ag.thermalActive);
    d.number(w[T::ThermalMaker], bg.thermalMaker, ag.thermalMaker);
    d.flag(w[T::ThermalSuppression], bg.thermalAlarmSuppression, ag.thermalAlarmSuppression);
    d.flag(w[T::FfcControl], bg.ffcControlOn, ag.ffcControlOn);
    d.number(w[T::FfcInterval], bg.ffcInterval, ag.ffcInterval);
    d.number(w[T::CounterDeadTime], bg.counterDeadTime, ag.counterDeadTime);
    // Tracking comes last, so its 256 zone lines end the list.
    diffTracking(d, bg, ag);
    return d.lines;
}

}  // namespace quorva
