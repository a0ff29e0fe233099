/*
 * Builds a plain-text report of both setups and the global block. describeSetup walks bank 0 of
 * each setup, writing one line group per main area and per alarm area. It then adds the reporting,
 * receiver, relay and counter lines and appends the alarm, schedule, thermal and tracking sections
 * from their own describe functions. Small helpers turn raw int32 values into text and print any
 * value outside its expected set as a number or marker rather than failing.
 */
#include "setup/SetupSummary.h"

#include <QStringList>

#include "setup/AlarmSummary.h"
#include "setup/ScheduleSummary.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

// Maps a list index to seconds; an index outside the list prints as ?(n), e.g. 15 in the 12-entry
// reset list gives ?(15).
QString listTime(const int* list, int size, int index) {
    if (index < 0 || index >= size) return u"?(%1)"_s.arg(index);
    return u"%1s"_s.arg(list[index]);
}

// Values other than 0 and 1 are shown as the number itself, so unexpected data stays visible.
QString onOff(std::int32_t v) {
    return v == 1 ? u"on"_s : (v == 0 ? u"off"_s : QString::number(v));
}

// 0 means no link; otherwise bit 7 negates and the low 7 bits select the area, so 0x83 reads "not
// 3" and 3 reads "3".
QString linkText(std::int32_t link) {
    if (link == 0) return u"-"_s;
    const int area = link & 0x7F;
    return (link & 0x80) ? u"not %1"_s.arg(area) : QString::number(area);
}

// Main slots print as M1 and M2. Model 1 is labelled object mode, and every other model value is
// labelled perspective.
QString mainLine(int slot, const MainArea& m) {
    QString s = u"  M%1  %2  model %3 (%4)  points %5"_s.arg(slot + 1)
                    .arg(m.active == 1 ? u"active  "_s : u"inactive"_s)
                    .arg(m.model)
                    .arg(m.model == 1 ? u"object mode"_s : u"perspective"_s)
                    .arg(m.pointCount);
    // Only model 2 also shows the second, background reference object.
    const int refs = m.model == 2 ? 2 : 1;
    for (int r = 0; r < refs; ++r) {
        const ReferenceObject& o = m.referenceObject[r];
        s += u"\n       %1 reference (%2,%3)-(%4,%5) max %6% min %7% sensitivity %8"_s
                 .arg(r == 0 ? u"foreground"_s : u"background"_s)
                 .arg(o.corners[0])
                 .arg(o.corners[1])
                 .arg(o.corners[4])
                 .arg(o.corners[5])
                 .arg(o.maxSizePercent)
                 .arg(o.minSizePercent)
                 .arg(o.sensitivity);
    }
    s += u"\n       max size %1, shadow filter %2, morphing %3, binary filter %4, statistics %5, "
         u"disturbance %6%, track %7"_s
             .arg(onOff(m.evalMaxSize), onOff(m.shadowFilter), onOff(m.morphing))
             .arg(m.binaryFilter)
             .arg(onOff(m.statistics))
             .arg(m.disturbanceSize)
             .arg(m.track);
    return s;
}

// Alarm slots are numbered from 1, so slot 2 prints as 1. Any mode other than 4 or 5 takes the
// object detection branch, though its name then reads unknown.
QString alarmLine(int slot, const AlarmArea& a) {
    static const char* const kModes[] = {"object detection", "area alarm", "sabotage"};
    const QString modeName =
        a.mode >= 3 && a.mode <= 5 ? QString::fromLatin1(kModes[a.mode - 3]) : u"unknown"_s;
    QString s = u"  %1   %2  mode %3 (%4)  points %5\n       "_s.arg(slot - 1)
                    .arg(a.active == 1 ? u"active  "_s : u"inactive"_s)
                    .arg(a.mode)
                    .arg(modeName)
                    .arg(a.pointCount);
    if (a.mode == 4) {
        s += u"area %1-%2%, sensitivity %3, detections %4, reference area %5, area mode %6"_s
                 .arg(a.minAreaPercent)
                 .arg(a.maxAreaPercent)
                 .arg(a.areaSensitivity)
                 .arg(a.detectionCount)
                 .arg(onOff(a.referenceArea), onOff(a.areaModeActive));
    } else if (a.mode == 5) {
        s += u"threshold %1%, delay %2, sabotage %3"_s.arg(a.sabotageThreshold)
                 .arg(listTime(kSabotageDelays, 6, a.sabotageDelay), onOff(a.sabotageActive));
    } else {
        s += u"detections %1, person filter %2, match %3%, minimum objects %4, delay %5 "
             u"(%6 alarms in %7s), object mode %8"_s.arg(a.detectionCount)
                 .arg(onOff(a.personFilter))
                 .arg(a.matchPercent)
                 .arg(a.minObjectCount)
                 .arg(onOff(a.delayEnabled))
                 .arg(a.delayAlarmCount)
                 .arg(a.delayInterval)
                 .arg(onOff(a.objectModeActive));
    }
    // Mode 5 areas carry no links or internal reset time, so that line is left out.
    if (a.mode != 5)
        s += u"\n       link %1 and %2, internal reset %3"_s.arg(
            linkText(a.link1), linkText(a.link2), listTime(kResetTimes, 12, a.internalResetTime));
    s += u"\n       relay %1, external contact %2, network alarm %3, alarm code (hex) %4"_s.arg(
        onOff(a.switchRelay), onOff(a.evalExternalContact), onOff(a.networkAlarm),
        alarm::codeHex(a));
    return s;
}

}  // namespace

QString describeSetup(const SetupData& data) {
    QString out;
    for (int i = 0; i < 2; ++i) {
        out += u"Setup %1\n"_s.arg(i + 1);
        // Only bank 0 is described, the same bank the image encoder sends.
        const Bank& b = data.setups[i].banks[0];
        for (int c = 0; c < 2; ++c) out += mainLine(c, b.mainArea[c]) + u'\n';
        for (int c = 2; c < kSlots; ++c) out += alarmLine(c, b.alarmArea[c]) + u'\n';
    }
    const GlobalBlock& g = data.global;
    out += u"Global\n"_s;
    // VDS takes priority over TCP/IP when both flags are 1.
    QString method =
        g.vdsActive == 1 ? u"VDS"_s : (g.alarmOverTcp == 1 ? u"TCP/IP"_s : u"relay only"_s);
    out +=
        u"  reporting: %1 (alarm over TCP/IP %2, VDS %3, CGI command %4, management system %5)\n"_s
            .arg(method, onOff(g.alarmOverTcp), onOff(g.vdsActive), onOff(g.cgiCommandOn))
            .arg(g.managementSystem);
    out += u"  receiver: %1.%2.%3.%4 port %5\n"_s.arg(g.alarmReceiverIp[0])
               .arg(g.alarmReceiverIp[1])
               .arg(g.alarmReceiverIp[2])
               .arg(g.alarmReceiverIp[3])
               .arg(g.alarmReceiverPort);
    out += u"  relay: break contact %1, contact break contact %2, reset time %3\n"_s.arg(
        onOff(g.relayBreakContact), onOff(g.contactBreakContact),
        listTime(kResetTimes, 12, g.relayResetTime));
    out += alarm::describeAlarmSettings(g);
    out += schedule::describeTimeTables(g);
    // counterFlags is printed as two zero-padded hex digits.
    out += u"  counters: flags 0x%1, dead time %2\n"_s.arg(g.counterFlags, 2, 16, QChar(u'0'))
               .arg(g.counterDeadTime);
    out += schedule::describeThermal(g);
    out += schedule::describeTracking(g);
    return out;
}

}  // namespace quorva
