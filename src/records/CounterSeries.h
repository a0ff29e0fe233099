#pragma once
// The counts of one month and setup, grouped for a chart: per counter the In
// and Out of every hour of one day, or of every day of the month.

#include <array>
#include <cstdint>
#include <vector>

#include "records/CounterExport.h"

namespace quorva {

inline constexpr int kCounters = 4;

enum class CounterGrouping { Hour, Day };

struct CounterSeries {
    std::vector<std::uint32_t> in;  // 24 hours or 31 days
    std::vector<std::uint32_t> out;
};

struct CounterChartData {
    CounterMonth month = CounterMonth::A;
    int monthNumber = 0;  // as the device sent it, 0 = none
    int setup = 0;        // 0 setup 1, 1 setup 2
    CounterGrouping grouping = CounterGrouping::Hour;
    int day = 0;  // 0..30, the day of the hours
    std::array<CounterSeries, kCounters> counters;

    // The largest In or Out of any counter's group.
    std::uint32_t largest() const;
};

// `day` (0..30) matters only for the hours of a day.
CounterChartData counterChartData(const CounterData& data, CounterMonth month, int setup,
                                  CounterGrouping grouping, int day);

// The first day (0..30) on which any counter of the month and setup counted
// anything; 0 when none did.
int firstDayWithCounts(const CounterData& data, CounterMonth month, int setup);

}  // namespace quorva
