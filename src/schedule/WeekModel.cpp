#include "schedule/WeekModel.h"

namespace quorva::schedule {

int WeekModel::armedQuarterHours(int area, int day) const {
    int n = 0;
    for (int q = 0; q < kQuarterHours; ++q) n += armedBy(area, day, q) != 0;
    return n;
}

WeekModel buildWeekModel(const SetupData& data, const GlobalBlock& g) {
    WeekModel m;
    m.twilight = g.syncMode == 1;
    for (int d = 0; d < kDays; ++d) {
        for (int q = 0; q < kQuarterHours; ++q) {
            SetupBits bits = 0;
            if (g.timeTable[0][cellIndex(q, d)] == 1) bits |= kSetup1;
            if (g.timeTable[1][cellIndex(q, d)] == 1) bits |= kSetup2;
            m.tables[d][q] = bits;
        }
    }
    for (int s = 0; s < 2; ++s) {
        for (int a = 0; a < kAlarmAreas; ++a) {
            const AlarmArea& area = data.setups[s].banks[0].alarmArea[a + 2];
            if (area.active == 1 && area.pointCount >= 3) m.areaInUse[a] |= SetupBits(1 << s);
        }
    }
    return m;
}

}  // namespace quorva::schedule
