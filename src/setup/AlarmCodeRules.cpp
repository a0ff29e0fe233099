#include "setup/AlarmCodeRules.h"

#include <algorithm>

namespace quorva::alarm {
namespace {

bool isByte(std::int32_t v) {
    return v >= 0 && v <= 255;
}

}  // namespace

bool normaliseCode(AlarmArea& area) {
    int count = 0;
    while (count < kAlarmCodes && isByte(area.alarmCode[count])) ++count;
    bool changed = area.alarmCodeCount != count;
    area.alarmCodeCount = count;
    for (int n = count; n < kAlarmCodes; ++n) {
        changed |= area.alarmCode[n] != kNoAlarmCode;
        area.alarmCode[n] = kNoAlarmCode;
    }
    return changed;
}

bool codeIsWhole(const AlarmArea& area) {
    if (area.alarmCodeCount < 0 || area.alarmCodeCount > kAlarmCodes) return false;
    for (int n = 0; n < kAlarmCodes; ++n) {
        const bool inCode = n < area.alarmCodeCount;
        if (inCode ? !isByte(area.alarmCode[n]) : area.alarmCode[n] != kNoAlarmCode) return false;
    }
    return true;
}

void clearCode(AlarmArea& area) {
    std::fill(std::begin(area.alarmCode), std::end(area.alarmCode), kNoAlarmCode);
    area.alarmCodeCount = 0;
}

QByteArray codeBytes(const AlarmArea& area) {
    QByteArray out;
    const int count = std::clamp(area.alarmCodeCount, 0, kAlarmCodes);
    for (int n = 0; n < count && isByte(area.alarmCode[n]); ++n)
        out.append(static_cast<char>(area.alarmCode[n]));
    return out;
}

void setCode(AlarmArea& area, QByteArrayView bytes) {
    clearCode(area);
    const int count = static_cast<int>(std::min<qsizetype>(bytes.size(), kAlarmCodes));
    for (int n = 0; n < count; ++n) area.alarmCode[n] = static_cast<std::uint8_t>(bytes[n]);
    area.alarmCodeCount = count;
}

void normaliseCodes(SetupData& data) {
    for (Setup& s : data.setups)
        for (int slot = 2; slot < kSlots; ++slot) normaliseCode(s.banks[0].alarmArea[slot]);
}

QString managementSystemName(int system) {
    static const char* const kNames[kManagementSystems] = {"-",
                                                           "Milestone Generic Event",
                                                           "Seetec",
                                                           "CamIQ",
                                                           "DiViCro",
                                                           "idip",
                                                           "TCW Relay static",
                                                           "TCW Relay pulse",
                                                           "Milestone Analytics Event",
                                                           "Nuuo"};
    return system >= 0 && system < kManagementSystems ? QString::fromLatin1(kNames[system])
                                                      : QString();
}

}  // namespace quorva::alarm
