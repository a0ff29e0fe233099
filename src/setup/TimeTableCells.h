#pragma once
// The cells of the two weekly tables that decide which setup is active: 96
// quarter hours by 7 days, cell q * 7 + d, 1 = active.

#include <cstdint>

namespace quorva::schedule {

inline constexpr int kQuarterHours = 96;
inline constexpr int kDays = 7;
inline constexpr int kCells = kQuarterHours * kDays;
using Table = std::int32_t[kCells];

constexpr int cellIndex(int quarter, int day) {
    return quarter * kDays + day;
}

// Active quarter hours of one day (a cell holding anything but 1 is inactive).
inline int activeQuarterHours(const Table& table, int day) {
    int n = 0;
    for (int q = 0; q < kQuarterHours; ++q) n += table[cellIndex(q, day)] == 1;
    return n;
}

}  // namespace quorva::schedule
