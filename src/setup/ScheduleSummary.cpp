#include "setup/ScheduleSummary.h"

#include <QStringList>

#include "core/Text.h"
#include "setup/ThermalRules.h"
#include "setup/TimeTableCells.h"
#include "setup/TrackingRules.h"

using namespace Qt::StringLiterals;

namespace quorva::schedule {
namespace {
QString onOff(int v) {
    return v == 1 ? u"on"_s : (v == 0 ? u"off"_s : QString::number(v));
}
}  // namespace

QString describeTimeTables(const GlobalBlock& g) {
    QString out = u"  sync mode: %1 (%2)\n"_s.arg(g.syncMode)
                      .arg(g.syncMode == 1 ? u"twilight switch, contact open gives setup 1"_s
                                           : u"time server, the weekly tables choose the setup"_s);
    for (int t = 0; t < 2; ++t) {
        QStringList days;
        for (int d = 0; d < kDays; ++d)
            days << QString::number(activeQuarterHours(g.timeTable[t], d));
        out += u"  setup %1 active quarter hours, days 0-6: %2\n"_s.arg(t + 1).arg(days.join(u' '));
    }
    return out;
}

QString describeThermal(const GlobalBlock& g) {
    const QString maker = g.thermalMaker == 0   ? u"-"_s
                          : g.thermalMaker == 1 ? u"Flir"_s
                                                : u"?(%1)"_s.arg(g.thermalMaker);
    const int s = g.thermalAlarmSuppression;
    const QString suppression = s >= 0 && s < alarm::kSuppressionTimes
                                    ? u"%1 sec"_s.arg(alarm::kSuppressionSeconds[s])
                                    : u"?(%1)"_s.arg(s);
    const QString interval = g.ffcInterval == 0                     ? u"Auto"_s
                             : g.ffcInterval < alarm::kFfcIntervals ? u"%1 min"_s.arg(g.ffcInterval)
                                                                    : u"?(%1)"_s.arg(g.ffcInterval);
    return u"  thermal: %1, maker %2, alarm suppression %3, FFC control %4, FFC interval %5\n"_s
        .arg(onOff(g.thermalActive), maker, suppression, onOff(g.ffcControlOn), interval);
}

QString describeTracking(const GlobalBlock& g) {
    static const char* const kModes[] = {"track first object", "track last object", "zoom out"};
    const QString mode = g.trackingMode <= 2 ? QString::fromLatin1(kModes[g.trackingMode])
                                             : u"?(%1)"_s.arg(g.trackingMode);
    const QStringList types = tracking::domeTypeNames();
    QString out =
        u"  tracking: %1, mode %2, zoom distance %3, alarm dependent %4, dome type %5 (%6)\n"_s
            .arg(onOff(g.trackingActive), mode)
            .arg(g.zoomDistance)
            .arg(onOff(g.trackingAlarmDependent))
            .arg(g.domeType)
            .arg(types.value(g.domeType, u"?"_s));
    for (int d = 0; d < tracking::kDomes; ++d) {
        const tracking::DomeAccess a = tracking::readDome(g, d);
        const int time = g.homePosition[2 * d + 1];
        out += u"  dome %1: %2.%3.%4.%5 port %6, login %7, user \"%8\", password %9"_s.arg(d + 1)
                   .arg(a.ip[0])
                   .arg(a.ip[1])
                   .arg(a.ip[2])
                   .arg(a.ip[3])
                   .arg(tracking::domePort(g, d))
                   .arg(onOff(a.login ? 1 : 0), fromWin1252(a.user),
                        a.password.isEmpty() ? u"none"_s : u"set"_s);
        out += u", home preset %1 after %2\n"_s.arg(g.homePosition[2 * d])
                   .arg(time == 0 ? u"---"_s : u"%1s"_s.arg(time));
    }
    int zones = 0;
    QString list;
    for (int z = 0; z < tracking::kZones; ++z) {
        if (g.zonePreset[z] == 0) continue;
        ++zones;
        list += u"    zone %1 (row %2, column %3): preset %4, dome %5\n"_s.arg(z)
                    .arg(z / tracking::kZoneColumns)
                    .arg(z % tracking::kZoneColumns)
                    .arg(g.zonePreset[z])
                    .arg(g.zoneDome[z] == 1 ? 2 : 1);
    }
    out += u"  zones with a preset: %1\n"_s.arg(zones) + list;
    return out;
}

}  // namespace quorva::schedule
