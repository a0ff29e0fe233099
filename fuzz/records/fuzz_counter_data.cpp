// Counter data of a download, built from a compact input so that every run
// decodes a table of full size at the offsets the device uses, instead of
// spending its time on the thousands of lines no input byte reached:
//
//   byte 0, 1   the month numbers of months A and B
//   byte 2..4   bit 23 clear: the whole table; set: the table cut short after
//               (the low 23 bits modulo its size + 1) bytes, read from an
//               exactly sized copy so that a read past its end is seen
//   then        11-byte entries: a 24-bit entry number (modulo the 47616
//               entries of the four counter blocks) and the 8 bytes put there
//
// For each entry put in, its quarter hour is decoded in both months and the
// CSV line of its hour is written and read back. csv() and totals() only run
// appendCsvLine() and entry() over every hour, some 10 ms a table under the
// sanitizers; the replay test (QUORVA_FUZZ_REPLAY) runs them whole on each
// corpus file and holds them against the entries put in.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include <QByteArray>
#include <QList>

#include "records/CounterExport.h"

namespace {

using quorva::CounterData;
using quorva::CounterMonth;

constexpr std::size_t kEntrySize = 8;
constexpr std::size_t kEntries = quorva::kCounterMonthAOffset / kEntrySize;
constexpr std::size_t kHeaderSize = 5;
constexpr std::size_t kPutSize = 11;

struct Place {
    int counter, setup, day, hour, quarter;
    CounterMonth month;
};

Place placeOf(std::size_t offset) {
    const std::size_t inBlock = offset % quorva::kCounterBlockSize;
    const int slot = int(inBlock / 32);
    return {int(offset / quorva::kCounterBlockSize),
            int(inBlock % 16 / 8),
            slot / 96,
            slot / 4 % 24,
            slot % 4,
            inBlock % 32 < 16 ? CounterMonth::A : CounterMonth::B};
}

unsigned field(const QByteArray& text) {
    unsigned v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) __builtin_trap();
    return v;
}

// The line of one hour holds the place and the counts entry() gives for its
// four quarter hours, in that order.
void checkLine(const CounterData& data, CounterMonth m, const Place& p) {
    QByteArray line;
    data.appendCsvLine(line, m, p.counter, p.setup, p.day, p.hour);
    if (!line.endsWith('\n') || line.count('\n') != 1) __builtin_trap();
    line.chop(1);
    const QList<QByteArray> fields = line.split(';');
    if (fields.size() != 13) __builtin_trap();
    if (field(fields[0]) != unsigned(p.counter + 1) || field(fields[1]) != unsigned(p.setup) ||
        field(fields[2]) != unsigned(data.month(m)) || field(fields[3]) != unsigned(p.day + 1) ||
        field(fields[4]) != unsigned(p.hour))
        __builtin_trap();
    for (int q = 0; q < 4; ++q) {
        const CounterData::Entry e = data.entry(m, p.counter, p.setup, p.day, p.hour, q);
        if (field(fields[5 + q]) != e.in || field(fields[9 + q]) != e.out) __builtin_trap();
    }
}

#ifdef QUORVA_FUZZ_REPLAY
// Everything outside the entries put in is 0, so the totals are their sums,
// and the whole text is the header and one line per hour as above.
void checkWholeTable(const CounterData& data, const std::vector<std::size_t>& offsets) {
    std::vector<std::size_t> distinct = offsets;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    quorva::CounterTotals expected{};
    for (const std::size_t offset : distinct) {
        const Place p = placeOf(offset);
        const CounterData::Entry e =
            data.entry(p.month, p.counter, p.setup, p.day, p.hour, p.quarter);
        expected[std::size_t(quorva::totalsIndex(p.month, p.counter, p.setup, false))] += e.in;
        expected[std::size_t(quorva::totalsIndex(p.month, p.counter, p.setup, true))] += e.out;
    }
    if (data.totals() != expected) __builtin_trap();
    for (const CounterMonth m : {CounterMonth::A, CounterMonth::B}) {
        const QList<QByteArray> lines = data.csv(m).split('\n');
        // The last line feed leaves an empty piece behind it.
        if (lines.size() != quorva::kCounterLinesPerFile + 1 || !lines.back().isEmpty())
            __builtin_trap();
        if (!lines.front().startsWith("\"Z")) __builtin_trap();
        for (const std::size_t offset : distinct) {
            const Place p = placeOf(offset);
            QByteArray line;
            data.appendCsvLine(line, m, p.counter, p.setup, p.day, p.hour);
            const auto n = std::size_t(1 + ((p.counter * 2 + p.setup) * 31 + p.day) * 24 + p.hour);
            if (lines[qsizetype(n)] + '\n' != line) __builtin_trap();
        }
    }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize) return 0;
    // The whole table stays allocated; what one run puts in is cleared after it.
    static std::vector<std::uint8_t> table(quorva::kCounterDataSize, 0);
    std::vector<std::size_t> offsets;
    table[quorva::kCounterMonthAOffset] = data[0];
    table[quorva::kCounterMonthBOffset] = data[1];
    for (std::size_t at = kHeaderSize; at + kPutSize <= size; at += kPutSize) {
        const std::size_t n =
            (std::size_t(data[at]) << 16 | std::size_t(data[at + 1]) << 8 | data[at + 2]) %
            kEntries;
        std::memcpy(table.data() + n * kEntrySize, data + at + 3, kEntrySize);
        offsets.push_back(n * kEntrySize);
    }

    std::span<const std::uint8_t> bytes(table);
    std::unique_ptr<std::uint8_t[]> cut;
    if (data[2] & 0x80) {
        const std::size_t length =
            (std::size_t(data[2] & 0x7F) << 16 | std::size_t(data[3]) << 8 | data[4]) %
            (quorva::kCounterDataSize + 1);
        cut = std::make_unique<std::uint8_t[]>(length ? length : 1);
        if (length) std::memcpy(cut.get(), table.data(), length);
        bytes = std::span<const std::uint8_t>(cut.get(), length);
    }

    const CounterData counters(bytes);
    for (const CounterMonth m : {CounterMonth::A, CounterMonth::B}) {
        const std::size_t monthAt =
            m == CounterMonth::A ? quorva::kCounterMonthAOffset : quorva::kCounterMonthBOffset;
        if (counters.month(m) != (monthAt < bytes.size() ? table[monthAt] : 0)) __builtin_trap();
    }
    for (const std::size_t offset : offsets) {
        const Place p = placeOf(offset);
        const CounterData::Entry e =
            counters.entry(p.month, p.counter, p.setup, p.day, p.hour, p.quarter);
        // The entry at this offset, counted when its marker is its month's;
        // beyond the end of a short table an entry reads as nothing.
        if (offset + 6 <= bytes.size()) {
            const std::uint8_t* b = bytes.data() + offset;
            const bool counted = b[3] == 240 + counters.month(p.month);
            const int in = counted ? b[0] | b[1] << 8 : 0;
            const int out = counted ? b[4] | b[5] << 8 : 0;
            if (e.in != in || e.out != out) __builtin_trap();
        } else if (offset + 3 >= bytes.size() && (e.in != 0 || e.out != 0)) {
            __builtin_trap();
        }
        checkLine(counters, CounterMonth::A, p);
        checkLine(counters, CounterMonth::B, p);
    }
#ifdef QUORVA_FUZZ_REPLAY
    checkWholeTable(counters, offsets);
#endif

    for (const std::size_t offset : offsets) std::memset(table.data() + offset, 0, kEntrySize);
    table[quorva::kCounterMonthAOffset] = 0;
    table[quorva::kCounterMonthBOffset] = 0;
    return 0;
}
