#pragma once
// Two pieces of work timed alternately, one run of each per benchmark
// iteration and the order swapped every time, so that a busy machine slows
// both alike. Judge on the ratio: the median of a / b over the pairs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace quorva::bench {

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    if (v.size() % 2) return *mid;
    return (*mid + *std::max_element(v.begin(), mid)) / 2;
}

class PairedTimes {
public:
    // Runs `a` and `b` once each (both return whether they succeeded) and
    // keeps their times; false, with nothing kept, when either failed.
    template <typename A, typename B>
    bool run(A&& a, B&& b) {
        bool okA = false, okB = false;
        double msA = 0, msB = 0;
        if (m_aFirst) {
            msA = timed(a, okA);
            msB = timed(b, okB);
        } else {
            msB = timed(b, okB);
            msA = timed(a, okA);
        }
        m_aFirst = !m_aFirst;
        if (!okA || !okB) return false;
        m_aMs.push_back(msA);
        m_bMs.push_back(msB);
        m_ratios.push_back(msA / msB);
        return true;
    }

    // Counters <aName>_ms and <bName>_ms (the medians) and ratio.
    void report(benchmark::State& state, const std::string& aName, const std::string& bName) const {
        state.counters[aName + "_ms"] = median(m_aMs);
        state.counters[bName + "_ms"] = median(m_bMs);
        state.counters["ratio"] = median(m_ratios);
    }

private:
    template <typename Work>
    static double timed(Work& work, bool& ok) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        ok = work();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    std::vector<double> m_aMs, m_bMs, m_ratios;
    bool m_aFirst = true;
};

}  // namespace quorva::bench
