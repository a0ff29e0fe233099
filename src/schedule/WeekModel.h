#pragma once
// The week as the device lives it: for every quarter hour of every day which
// setup the weekly tables make active, and per alarm area whether it is armed
// then, that is, whether an active setup has that area in use.

#include <array>
#include <cstdint>

#include "setup/SetupData.h"
#include "setup/TimeTableCells.h"

namespace quorva::schedule {

inline constexpr int kAlarmAreas = 6;

// Bit 0 stands for setup 1, bit 1 for setup 2.
using SetupBits = std::uint8_t;
inline constexpr SetupBits kSetup1 = 1;
inline constexpr SetupBits kSetup2 = 2;

struct WeekModel {
    // Sync mode 1: the twilight-switch contact chooses the setup, the tables
    // are not in force.
    bool twilight = false;
    // [day][quarter]: the setups whose table marks that quarter hour.
    std::array<std::array<SetupBits, kQuarterHours>, kDays> tables{};
    // Per alarm area (0..5 for areas 1..6): the setups in which it is in use,
    // i.e. active with a polygon of at least three points.
    std::array<SetupBits, kAlarmAreas> areaInUse{};

    // The setups that are active at (day, quarter); in twilight mode that is
    // decided by the contact and nothing is returned.
    SetupBits activeSetups(int day, int quarter) const {
        return twilight ? SetupBits(0) : tables[day][quarter];
    }
    // The setups that arm `area` at (day, quarter). In twilight mode every
    // setup that has the area in use may arm it, whenever the contact chooses it.
    SetupBits armedBy(int area, int day, int quarter) const {
        return twilight ? areaInUse[area] : SetupBits(tables[day][quarter] & areaInUse[area]);
    }
    // Quarter hours of `day` in which `area` is armed by any setup.
    int armedQuarterHours(int area, int day) const;
};

// Alarm area slots 2..7 of bank 0 of each setup, with the weekly tables and
// sync mode of `tables` (the time zone editor's copy while it is open).
WeekModel buildWeekModel(const SetupData& data, const GlobalBlock& tables);
inline WeekModel buildWeekModel(const SetupData& data) {
    return buildWeekModel(data, data.global);
}

}  // namespace quorva::schedule
