#pragma once
// The counter data the device sends for command 171, added up into the month
// totals of the counter page and written out as one CSV file per month.
//
// The data: four counter blocks of 31 days x 24 hours x 4 quarter hours, each
// quarter hour holding four 8-byte entries (month A setup 1, month A setup 2,
// month B setup 1, month B setup 2), then the two month numbers. An entry
// counts only when its marker byte says it belongs to the month of its half;
// otherwise its counts are taken as 0. Little-endian throughout.

#include <array>
#include <cstdint>
#include <span>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/RequestHeader.h"

namespace quorva {

inline constexpr std::size_t kCounterDataSize = 380944;
inline constexpr std::size_t kCounterBlockSize = 95232;
inline constexpr std::size_t kCounterMonthAOffset = 380928;
inline constexpr std::size_t kCounterMonthBOffset = 380936;
inline constexpr int kCounterDays = 31;
inline constexpr int kCounterLinesPerFile = 1 + 4 * 2 * 31 * 24;

enum class CounterMonth { A = 0, B = 1 };

// Entries 0-15 month A, 16-31 month B; within a month counter c (0..3) has
// setup 1 In at 4c, setup 2 In at 4c + 1, setup 1 Out at 4c + 2, setup 2 Out
// at 4c + 3.
using CounterTotals = std::array<std::uint32_t, 32>;

constexpr int totalsIndex(CounterMonth month, int counter, int setup, bool out) {
    return (month == CounterMonth::B ? 16 : 0) + 4 * counter + setup + (out ? 2 : 0);
}

// The counter data as downloaded; shorter input reads as zeros beyond its end.
class CounterData {
public:
    explicit CounterData(std::span<const std::uint8_t> bytes);

    // The month number as the device sent it (0 = none).
    int month(CounterMonth m) const;

    struct Entry {
        std::uint16_t in = 0;
        std::uint16_t out = 0;
    };
    // One quarter hour of counter c (0..3), setup s (0, 1), day d (0..30),
    // hour h (0..23), quarter q (0..3); 0/0 when the marker is not the month's.
    Entry entry(CounterMonth m, int counter, int setup, int day, int hour, int quarter) const;

    CounterTotals totals() const;
    // Adds up one month only (the other month's 16 entries stay 0).
    void addMonth(CounterMonth m, CounterTotals& totals) const;
    // The CSV text of one month: header and 5952 lines, LF endings, Windows-1252.
    QByteArray csv(CounterMonth m) const;
    // One line of that text with its line feed: counter c, setup s, day d,
    // hour h and the In and Out counts of its four quarter hours.
    void appendCsvLine(QByteArray& out, CounterMonth m, int counter, int setup, int day,
                       int hour) const;

private:
    std::span<const std::uint8_t> m_bytes;
    std::uint8_t byteAt(std::size_t offset) const {
        return offset < m_bytes.size() ? m_bytes[offset] : 0;
    }
};

// The date and time texts of one export run, taken once so that both files of
// the run carry the same ones: "DD_MM_20YY" and "HH_MM_SS".
struct CounterStamp {
    QString date;
    QString time;
};
CounterStamp counterStamp(const QDateTime& local);
// "12-- 10_12_2016 - 15_34_56.csv"
QString counterFileName(int month, const CounterStamp& stamp);

// Writes `bytes` to `path` through a temporary file that replaces the target
// only when complete and on the disk. False with `error` ("cannot write PATH:
// REASON") set when it cannot.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* error);

// The frames of the counter page: read (171, header only) and clear (172).
Frame buildCounterReadFrame();
Frame buildCounterClearFrame();

}  // namespace quorva
