#include "setup/AlarmSummary.h"

#include <QStringList>

#include "setup/AlarmCodeRules.h"
#include "setup/AlarmRules.h"

using namespace Qt::StringLiterals;

namespace quorva::alarm {
namespace {

QString onOff(std::int32_t v) {
    return v == 1 ? u"on"_s : (v == 0 ? u"off"_s : QString::number(v));
}

QString hexByte(std::int32_t v) {
    return u"%1"_s.arg(v, 2, 16, QChar(u'0')).toUpper();
}

}  // namespace

QString codeHex(const AlarmArea& area) {
    const QByteArray bytes = codeBytes(area);
    if (bytes.isEmpty()) return u"none"_s;
    QStringList out;
    for (char c : bytes) out << hexByte(static_cast<std::uint8_t>(c));
    return out.join(u' ');
}

QString describeAlarmSettings(const GlobalBlock& g) {
    static const char* const kReceiverTypes[] = {"BZ", "GMZ", "DMD-4"};
    QString out;
    const QString system = managementSystemName(g.managementSystem);
    out += u"  management system: %1 (%2), index %3\n"_s.arg(g.managementSystem)
               .arg(system.isEmpty() ? u"?"_s : system)
               .arg(g.managementIndex + 1);
    const bool knownType = g.vdsReceiverType >= 0 && g.vdsReceiverType < 3;
    out += u"  VDS: receiver %1, client address %2, base addresses %3 %4 %5, sabotage alarm %6\n"_s
               .arg(knownType ? QString::fromLatin1(kReceiverTypes[g.vdsReceiverType])
                              : QString::number(g.vdsReceiverType))
               .arg(g.vdsClientAddress + 1)
               .arg(hexByte(g.vdsBaseAddress[0]), hexByte(g.vdsBaseAddress[1]),
                    hexByte(g.vdsBaseAddress[2]), onOff(g.vdsSabotageAlarm));
    out += u"  VDS per setup: alarm %1/%2, pre-alarm %3/%4, global alarm %5/%6\n"_s.arg(
        onOff(g.vdsAlarm[0]), onOff(g.vdsAlarm[1]), onOff(g.vdsPreAlarm[0]),
        onOff(g.vdsPreAlarm[1]), onOff(g.vdsGlobalAlarm[0]), onOff(g.vdsGlobalAlarm[1]));
    out += u"  CGI login: %1, user \"%2\"\n"_s.arg(
        onOff(g.cgiLoginOn), g.cgiLoginOn == 1 ? countedText(g.cgiUser, kCgiNameBytes) : QString());
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 6; ++a) {
            const QString text = countedText(g.cgiString[s][a], kCgiStringBytes);
            if (!text.isEmpty())
                out += u"  CGI string setup %1 area %2: %3\n"_s.arg(s + 1).arg(a + 1).arg(text);
        }
    out += u"  alarm picture: object frame %1, command \"%2\"\n"_s.arg(onOff(g.pictureObjectFrame),
                                                                       pictureCommandText(g));
    return out;
}

}  // namespace quorva::alarm
