#include "setup/SetupDiff.h"

#include <algorithm>

#include <QByteArray>

#include "core/Text.h"
#include "setup/SetupSummary.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

const char* const kDays[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kDomeTypes[9] = {"Axis device preset", "Panasonic",      "JVC",
                                   "PelcoD COMP Server", "Samsung Type I", "Samsung Type II",
                                   "Axis server preset", "Santec",         "Grundig"};

QString onOff(std::int32_t v) {
    return v == 1 ? u"on"_s : v == 0 ? u"off"_s : QString::number(v);
}

QString point(std::int32_t x, std::int32_t y) {
    return u"(%1,%2)"_s.arg(x).arg(y);
}

QString listed(const int* list, int size, std::int32_t index) {
    return index >= 0 && index < size ? u"%1s"_s.arg(list[index]) : u"?(%1)"_s.arg(index);
}

QString modeName(std::int32_t mode) {
    switch (mode) {
        case 3:
            return u"object detection"_s;
        case 4:
            return u"area alarm"_s;
        case 5:
            return u"sabotage"_s;
        default:
            return QString::number(mode);
    }
}

QString linkName(std::int32_t link) {
    if (link == 0) return u"none"_s;
    return (link & 0x80) ? u"area %1 inverted"_s.arg(link & 0x7F) : u"area %1"_s.arg(link);
}

QString quarterTime(int q) {
    return u"%1:%2"_s.arg(q / 4, 2, 10, QChar(u'0')).arg(q % 4 * 15, 2, 10, QChar(u'0'));
}

// A text of a length byte and up to `capacity` characters.
QString counted(const std::uint8_t* field, int capacity) {
    const int n = std::min<int>(field[0], capacity);
    const QString text =
        fromWin1252(QByteArrayView(reinterpret_cast<const char*>(field + 1), qsizetype(n)));
    return u"\"%1\""_s.arg(text);
}

QString hexBytes(const std::int32_t* code, std::int32_t count) {
    QStringList bytes;
    for (int i = 0; i < std::clamp<std::int32_t>(count, 0, kAlarmCodes); ++i)
        bytes << u"%1"_s.arg(code[i] & 0xFF, 2, 16, QChar(u'0')).toUpper();
    return bytes.isEmpty() ? u"none"_s : bytes.join(u' ');
}

class Differ {
public:
    QStringList lines;

    void add(const QString& path, const QString& before, const QString& after) {
        if (before != after) lines << u"%1%2: %3 -> %4"_s.arg(m_prefix, path, before, after);
    }
    void number(const QString& path, std::int32_t before, std::int32_t after) {
        if (before != after) add(path, QString::number(before), QString::number(after));
    }
    void flag(const QString& path, std::int32_t before, std::int32_t after) {
        if (before != after) add(path, onOff(before), onOff(after));
    }
    void secret(const QString& path, const std::uint8_t* before, const std::uint8_t* after,
                int capacity) {
        if (counted(before, capacity) != counted(after, capacity))
            lines << u"%1%2: changed"_s.arg(m_prefix, path);
    }
    void setPrefix(const QString& prefix) { m_prefix = prefix; }

    // The first `count` points of a polygon: a changed count, then each point
    // that moved, came or went.
    void polygon(const std::int32_t* before, std::int32_t beforeCount, const std::int32_t* after,
                 std::int32_t afterCount) {
        const int b = std::clamp<std::int32_t>(beforeCount, 0, kMaxPoints);
        const int a = std::clamp<std::int32_t>(afterCount, 0, kMaxPoints);
        if (b != a) add(u"polygon"_s, u"%1 points"_s.arg(b), u"%1 points"_s.arg(a));
        for (int p = 0; p < std::max(a, b); ++p) {
            const QString was = p < b ? point(before[2 * p], before[2 * p + 1]) : u"none"_s;
            const QString is = p < a ? point(after[2 * p], after[2 * p + 1]) : u"none"_s;
            add(u"point %1"_s.arg(p + 1), was, is);
        }
    }

private:
    QString m_prefix;
};

void diffReference(Differ& d, const QString& name, const ReferenceObject& b,
                   const ReferenceObject& a) {
    for (int c = 0; c < 4; ++c)
        d.add(u"%1 corner %2"_s.arg(name).arg(c + 1), point(b.corners[2 * c], b.corners[2 * c + 1]),
              point(a.corners[2 * c], a.corners[2 * c + 1]));
    d.number(name + u" max size %"_s, b.maxSizePercent, a.maxSizePercent);
    d.number(name + u" min size %"_s, b.minSizePercent, a.minSizePercent);
    d.number(name + u" sensitivity"_s, b.sensitivity, a.sensitivity);
}

void diffMain(Differ& d, const MainArea& b, const MainArea& a) {
    d.flag(u"active"_s, b.active, a.active);
    d.add(u"model"_s,
          b.model == 1   ? u"object mode"_s
          : b.model == 2 ? u"perspective"_s
                         : QString::number(b.model),
          a.model == 1   ? u"object mode"_s
          : a.model == 2 ? u"perspective"_s
                         : QString::number(a.model));
    d.polygon(b.points, b.pointCount, a.points, a.pointCount);
    diffReference(d, u"foreground reference"_s, b.referenceObject[0], a.referenceObject[0]);
    diffReference(d, u"background reference"_s, b.referenceObject[1], a.referenceObject[1]);
    d.flag(u"evaluate max object size"_s, b.evalMaxSize, a.evalMaxSize);
    d.flag(u"shadow filter"_s, b.shadowFilter, a.shadowFilter);
    d.flag(u"morphing"_s, b.morphing, a.morphing);
    d.number(u"binary filter"_s, b.binaryFilter, a.binaryFilter);
    d.flag(u"statistics"_s, b.statistics, a.statistics);
    d.number(u"disturbance size %"_s, b.disturbanceSize, a.disturbanceSize);
    d.number(u"track"_s, b.track, a.track);
}

void diffAlarm(Differ& d, const AlarmArea& b, const AlarmArea& a) {
    d.flag(u"active"_s, b.active, a.active);
    d.add(u"mode"_s, modeName(b.mode), modeName(a.mode));
    d.polygon(b.points, b.pointCount, a.points, a.pointCount);
    d.number(u"detections"_s, b.detectionCount, a.detectionCount);
    d.flag(u"person filter"_s, b.personFilter, a.personFilter);
    d.number(u"match %"_s, b.matchPercent, a.matchPercent);
    for (int i = 0; i < 8; ++i)
        d.flag(u"direction %1"_s.arg(i + 1), b.directions[i], a.directions[i]);
    d.flag(u"reference area"_s, b.referenceArea, a.referenceArea);
    d.add(u"link 1"_s, linkName(b.link1), linkName(a.link1));
    d.add(u"link 2"_s, linkName(b.link2), linkName(a.link2));
    d.add(u"internal reset time"_s, listed(kResetTimes, 12, b.internalResetTime),
          listed(kResetTimes, 12, a.internalResetTime));
    d.flag(u"switch relay"_s, b.switchRelay, a.switchRelay);
    d.flag(u"evaluate external contact"_s, b.evalExternalContact, a.evalExternalContact);
    d.flag(u"alarm code over network"_s, b.networkAlarm, a.networkAlarm);
    d.number(u"max area %"_s, b.maxAreaPercent, a.maxAreaPercent);
    d.number(u"min area %"_s, b.minAreaPercent, a.minAreaPercent);
    d.number(u"sensitivity"_s, b.areaSensitivity, a.areaSensitivity);
    d.flag(u"object mode active"_s, b.objectModeActive, a.objectModeActive);
    d.flag(u"area mode active"_s, b.areaModeActive, a.areaModeActive);
    d.flag(u"sabotage active"_s, b.sabotageActive, a.sabotageActive);
    d.number(u"sabotage threshold %"_s, b.sabotageThreshold, a.sabotageThreshold);
    d.add(u"sabotage delay"_s, listed(kSabotageDelays, 6, b.sabotageDelay),
          listed(kSabotageDelays, 6, a.sabotageDelay));
    d.add(u"alarm code"_s, hexBytes(b.alarmCode, b.alarmCodeCount),
          hexBytes(a.alarmCode, a.alarmCodeCount));
    d.flag(u"detection delay"_s, b.delayEnabled, a.delayEnabled);
    d.number(u"delay interval s"_s, b.delayInterval, a.delayInterval);
    d.number(u"delay alarm count"_s, b.delayAlarmCount, a.delayAlarmCount);
    d.number(u"min object count"_s, b.minObjectCount, a.minObjectCount);
}

// Runs of quarter hours of one day that changed the same way become one line.
void diffTimeTable(Differ& d, const std::int32_t* b, const std::int32_t* a) {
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
            while (end < 96 && (b[end * 7 + day] == 1) == was && (a[end * 7 + day] == 1) == is)
                ++end;
            d.add(u"time table / %1 %2-%3"_s.arg(QLatin1StringView(kDays[day]), quarterTime(q),
                                                 quarterTime(end)),
                  onOff(was), onOff(is));
            q = end;
        }
    }
}

int zoneCoordinate(const GlobalBlock& g, int setup, int zone, int corner, int axis) {
    const int at = 64 * setup + 16 * zone + 4 * corner + 2 * axis;
    return g.counterZones[at] << 8 | g.counterZones[at + 1];
}

void diffCounters(Differ& d, const GlobalBlock& b, const GlobalBlock& a, int setup) {
    for (int zone = 0; zone < 4; ++zone) {
        const int bit = 4 * setup + zone;
        d.flag(u"counter %1"_s.arg(zone + 1), (b.counterFlags >> bit) & 1,
               (a.counterFlags >> bit) & 1);
        for (int c = 0; c < 4; ++c)
            d.add(
                u"counter zone %1 corner %2"_s.arg(zone + 1).arg(c + 1),
                point(zoneCoordinate(b, setup, zone, c, 0), zoneCoordinate(b, setup, zone, c, 1)),
                point(zoneCoordinate(a, setup, zone, c, 0), zoneCoordinate(a, setup, zone, c, 1)));
    }
}

QString address(const std::int32_t* ip) {
    return u"%1.%2.%3.%4"_s.arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

QString byteAddress(const std::uint8_t* ip) {
    return u"%1.%2.%3.%4"_s.arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

QString trackingZone(const GlobalBlock& g, int zone) {
    if (g.zonePreset[zone] == 0) return u"none"_s;
    return u"dome %1 preset %2"_s.arg(g.zoneDome[zone] == 1 ? 2 : 1).arg(g.zonePreset[zone]);
}

QString pictureCommand(const GlobalBlock& g) {
    const int n = std::clamp<std::int32_t>(g.pictureCommandLength, 0, 40);
    return u"\"%1\""_s.arg(
        fromWin1252(QByteArrayView(reinterpret_cast<const char*>(g.pictureCommand), n)));
}

QString domeType(int type) {
    return type >= 0 && type < 9 ? QString::fromLatin1(kDomeTypes[type]) : QString::number(type);
}

void diffTracking(Differ& d, const GlobalBlock& b, const GlobalBlock& a) {
    d.flag(u"tracking"_s, b.trackingActive, a.trackingActive);
    d.add(u"dome type"_s, domeType(b.domeType), domeType(a.domeType));
    d.number(u"tracking mode"_s, b.trackingMode, a.trackingMode);
    d.flag(u"tracking alarm dependent"_s, b.trackingAlarmDependent, a.trackingAlarmDependent);
    d.number(u"zoom distance"_s, b.zoomDistance, a.zoomDistance);
    for (int dome = 0; dome < 2; ++dome) {
        const std::uint8_t* bd = b.dome[dome];
        const std::uint8_t* ad = a.dome[dome];
        const QString name = u"dome %1 "_s.arg(dome + 1);
        d.add(name + u"address"_s, byteAddress(bd), byteAddress(ad));
        d.number(name + u"port"_s, b.domePort[2 * dome] << 8 | b.domePort[2 * dome + 1],
                 a.domePort[2 * dome] << 8 | a.domePort[2 * dome + 1]);
        d.flag(name + u"login"_s, bd[4], ad[4]);
        d.add(name + u"user"_s, counted(bd + 5, 20), counted(ad + 5, 20));
        d.secret(name + u"password"_s, bd + 26, ad + 26, 20);
        d.number(name + u"home preset"_s, b.homePosition[2 * dome], a.homePosition[2 * dome]);
        d.number(name + u"home time s"_s, b.homePosition[2 * dome + 1],
                 a.homePosition[2 * dome + 1]);
    }
    for (int zone = 0; zone < 256; ++zone)
        d.add(u"tracking zone %1 (row %2, column %3)"_s.arg(zone + 1)
                  .arg(zone / 16 + 1)
                  .arg(zone % 16 + 1),
              trackingZone(b, zone), trackingZone(a, zone));
}

}  // namespace

QStringList diffSetups(const SetupData& before, const SetupData& after) {
    Differ d;
    const GlobalBlock& bg = before.global;
    const GlobalBlock& ag = after.global;
    for (int s = 0; s < 2; ++s) {
        const Bank& b = before.setups[s].banks[0];
        const Bank& a = after.setups[s].banks[0];
        const QString setup = u"setup %1 / "_s.arg(s + 1);
        for (int k = 0; k < 2; ++k) {
            d.setPrefix(setup + u"main area %1 / "_s.arg(k + 1));
            diffMain(d, b.mainArea[k], a.mainArea[k]);
        }
        for (int m = 2; m < 8; ++m) {
            d.setPrefix(setup + u"alarm area %1 / "_s.arg(m - 1));
            diffAlarm(d, b.alarmArea[m], a.alarmArea[m]);
            d.add(u"CGI string"_s, counted(bg.cgiString[s][m - 2], 127),
                  counted(ag.cgiString[s][m - 2], 127));
        }
        d.setPrefix(setup);
        diffTimeTable(d, bg.timeTable[s], ag.timeTable[s]);
        diffCounters(d, bg, ag, s);
        d.flag(u"VDS alarm"_s, bg.vdsAlarm[s], ag.vdsAlarm[s]);
        d.flag(u"VDS global alarm"_s, bg.vdsGlobalAlarm[s], ag.vdsGlobalAlarm[s]);
        d.flag(u"VDS pre-alarm"_s, bg.vdsPreAlarm[s], ag.vdsPreAlarm[s]);
    }
    d.setPrefix({});
    d.add(u"setup switching"_s, bg.syncMode == 1 ? u"twilight switch"_s : u"time server"_s,
          ag.syncMode == 1 ? u"twilight switch"_s : u"time server"_s);
    d.flag(u"relay is break contact"_s, bg.relayBreakContact, ag.relayBreakContact);
    d.flag(u"external contact is break contact"_s, bg.contactBreakContact, ag.contactBreakContact);
    d.add(u"relay reset time"_s, listed(kResetTimes, 12, bg.relayResetTime),
          listed(kResetTimes, 12, ag.relayResetTime));
    d.flag(u"alarm over TCP/IP"_s, bg.alarmOverTcp, ag.alarmOverTcp);
    d.add(u"alarm receiver address"_s, address(bg.alarmReceiverIp), address(ag.alarmReceiverIp));
    d.number(u"alarm receiver port"_s, bg.alarmReceiverPort, ag.alarmReceiverPort);
    d.flag(u"VDS protocol"_s, bg.vdsActive, ag.vdsActive);
    d.number(u"VDS receiver type"_s, bg.vdsReceiverType, ag.vdsReceiverType);
    for (int i = 0; i < 3; ++i)
        d.number(u"VDS base address %1"_s.arg(i + 1), bg.vdsBaseAddress[i], ag.vdsBaseAddress[i]);
    d.number(u"VDS client address"_s, bg.vdsClientAddress, ag.vdsClientAddress);
    d.flag(u"VDS sabotage alarm"_s, bg.vdsSabotageAlarm, ag.vdsSabotageAlarm);
    d.flag(u"CGI command"_s, bg.cgiCommandOn, ag.cgiCommandOn);
    d.flag(u"CGI login"_s, bg.cgiLoginOn, ag.cgiLoginOn);
    d.add(u"CGI user"_s, counted(bg.cgiUser, 20), counted(ag.cgiUser, 20));
    d.secret(u"CGI password"_s, bg.cgiPassword, ag.cgiPassword, 20);
    d.flag(u"object frame in picture"_s, bg.pictureObjectFrame, ag.pictureObjectFrame);
    d.add(u"picture command"_s, pictureCommand(bg), pictureCommand(ag));
    d.number(u"management system"_s, bg.managementSystem, ag.managementSystem);
    d.number(u"management index"_s, bg.managementIndex, ag.managementIndex);
    d.flag(u"thermal camera"_s, bg.thermalActive, ag.thermalActive);
    d.number(u"thermal camera maker"_s, bg.thermalMaker, ag.thermalMaker);
    d.flag(u"thermal alarm suppression"_s, bg.thermalAlarmSuppression, ag.thermalAlarmSuppression);
    d.flag(u"FFC control"_s, bg.ffcControlOn, ag.ffcControlOn);
    d.number(u"FFC interval"_s, bg.ffcInterval, ag.ffcInterval);
    d.number(u"counter dead time (0.1 s)"_s, bg.counterDeadTime, ag.counterDeadTime);
    diffTracking(d, bg, ag);
    return d.lines;
}

}  // namespace quorva
