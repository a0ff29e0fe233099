#include "records/CounterSeries.h"

#include <algorithm>

namespace quorva {

std::uint32_t CounterChartData::largest() const {
    std::uint32_t m = 0;
    for (const CounterSeries& c : counters) {
        for (std::uint32_t v : c.in) m = std::max(m, v);
        for (std::uint32_t v : c.out) m = std::max(m, v);
    }
    return m;
}

int daysOfCounterMonth(int monthNumber, QDate today) {
    if (monthNumber < 1 || monthNumber > 12 || !today.isValid()) return kCounterDays;
    const int year = monthNumber <= today.month() ? today.year() : today.year() - 1;
    return QDate(year, monthNumber, 1).daysInMonth();
}

CountAxis countAxis(std::uint64_t largest, int maxIntervals) {
    maxIntervals = std::max(maxIntervals, 1);
    if (largest == 0) return {1, 1};
    for (std::uint64_t power = 1;; power *= 10) {
        for (std::uint64_t factor : {1, 2, 5}) {
            const std::uint64_t step = factor * power;
            const std::uint64_t intervals = (largest + step - 1) / step;
            if (intervals <= std::uint64_t(maxIntervals)) return {intervals * step, step};
        }
    }
}

CounterChartData counterChartData(const CounterData& data, CounterMonth month, int setup,
                                  CounterGrouping grouping, int day, QDate today) {
    CounterChartData chart;
    chart.month = month;
    chart.monthNumber = data.month(month);
    chart.setup = setup;
    chart.grouping = grouping;
    chart.day = std::clamp(day, 0, kCounterDays - 1);
    chart.days = daysOfCounterMonth(chart.monthNumber, today);
    const std::size_t groups = grouping == CounterGrouping::Hour ? 24 : std::size_t(chart.days);
    for (int c = 0; c < kCounters; ++c) {
        CounterSeries& s = chart.counters[std::size_t(c)];
        s.in.assign(groups, 0);
        s.out.assign(groups, 0);
        const int firstDay = grouping == CounterGrouping::Hour ? chart.day : 0;
        const int lastDay = grouping == CounterGrouping::Hour ? chart.day : chart.days - 1;
        for (int d = firstDay; d <= lastDay; ++d)
            for (int h = 0; h < 24; ++h)
                for (int q = 0; q < 4; ++q) {
                    const CounterData::Entry e = data.entry(month, c, setup, d, h, q);
                    const std::size_t g = std::size_t(grouping == CounterGrouping::Hour ? h : d);
                    s.in[g] += e.in;
                    s.out[g] += e.out;
                }
    }
    return chart;
}

int firstDayWithCounts(const CounterData& data, CounterMonth month, int setup) {
    for (int d = 0; d < kCounterDays; ++d)
        for (int c = 0; c < kCounters; ++c)
            for (int h = 0; h < 24; ++h)
                for (int q = 0; q < 4; ++q) {
                    const CounterData::Entry e = data.entry(month, c, setup, d, h, q);
                    if (e.in != 0 || e.out != 0) return d;
                }
    return 0;
}

}  // namespace quorva
