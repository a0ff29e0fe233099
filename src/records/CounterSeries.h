#pragma once
// The counts of one month and setup, grouped for a chart: per counter the In
// and Out of every hour of one day, or of every day of the month.

#include <QDate>

#include <array>
#include <cstdint>
#include <vector>

#include "records/CounterExport.h"

namespace quorva {

inline constexpr int kCounters = 4;

enum class CounterGrouping { Hour, Day };

struct CounterSeries {
    std::vector<std::uint32_t> in;  // 24 hours or the days of the month
    std::vector<std::uint32_t> out;
};

struct CounterChartData {
    CounterMonth month = CounterMonth::A;
    int monthNumber = 0;  // as the device sent it, 0 = none
    int setup = 0;        // 0 setup 1, 1 setup 2
    CounterGrouping grouping = CounterGrouping::Hour;
    int day = 0;              // 0..30, the day of the hours
    int days = kCounterDays;  // the days of the month (28..31)
    std::array<CounterSeries, kCounters> counters;

    // The largest In or Out of any counter's group.
    std::uint32_t largest() const;
};

// `day` (0..30) matters only for the hours of a day. The device sends a
// month's number but not its year: the month is taken as the last one of
// that number up to `today`, so that a February has 29 days in a leap year.
CounterChartData counterChartData(const CounterData& data, CounterMonth month, int setup,
                                  CounterGrouping grouping, int day, QDate today);

// The days of month `monthNumber` (1..12), the last such month up to `today`;
// 31 for a number that is no month (the device's table always has 31 days).
int daysOfCounterMonth(int monthNumber, QDate today);

// The scale of a count axis: whole-number ticks a round step apart (1, 2 or 5
// times a power of ten) from 0 up to the first tick at or above the largest
// count, with at most `maxIntervals` intervals.
struct CountAxis {
    std::uint64_t top = 1;
    std::uint64_t step = 1;
    int ticks() const { return int(top / step) + 1; }
};
CountAxis countAxis(std::uint64_t largest, int maxIntervals = 6);

// The first day (0..30) on which any counter of the month and setup counted
// anything; 0 when none did.
int firstDayWithCounts(const CounterData& data, CounterMonth month, int setup);

}  // namespace quorva
