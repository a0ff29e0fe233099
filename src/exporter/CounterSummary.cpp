#include "exporter/CounterSummary.h"

namespace quorva::exporter {

CounterSummary summariseCounters(const CounterData& data, const QDate& today) {
    CounterSummary s;
    for (CounterMonth half : {CounterMonth::A, CounterMonth::B}) {
        if (data.month(half) != today.month()) continue;
        s.month = today.month();
        for (int c = 0; c < 4; ++c)
            for (int setup = 0; setup < 2; ++setup) {
                const int i = 2 * c + setup;
                for (int day = 0; day < kCounterDays; ++day)
                    for (int hour = 0; hour < 24; ++hour)
                        for (int q = 0; q < 4; ++q) {
                            const CounterData::Entry e = data.entry(half, c, setup, day, hour, q);
                            s.monthIn[std::size_t(i)] += e.in;
                            s.monthOut[std::size_t(i)] += e.out;
                            if (day == today.day() - 1) {
                                s.todayIn[std::size_t(i)] += e.in;
                                s.todayOut[std::size_t(i)] += e.out;
                            }
                        }
            }
        break;
    }
    return s;
}

}  // namespace quorva::exporter
