// Builds the calendar index of an SD table made from a compact input, so that
// every run indexes a table of all 7500 slots instead of mostly empty ones:
//
//   byte 0..2   the ring position bytes (the table's last three)
//   byte 3..5   bit 23 clear: the whole table; set: the table cut short after
//               (the low 23 bits modulo its size + 1) bytes, read from an
//               exactly sized copy so that a read past its end is seen
//   then        runs of 8 bytes: a 16-bit count (modulo 7500, plus 1) and the
//               six date and time bytes of that many slots in a row; the runs
//               repeat from slot 0 on until every slot is filled. Without any
//               run every slot is empty.
//
// Then walks every year, month and day the index lists; the calendar of a
// year with several entries once, the other entries are compared with it.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "dvr/DvrDatabase.h"

namespace {

using namespace quorva::dvr;

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kRunSize = 8;

void checkGroup(const DvrDatabase& db, const DvrGroup& group, int year, int month, int day) {
    const std::vector<int> run = groupSlots(group);
    if (run.empty() || run.size() > std::size_t(kSlots)) __builtin_trap();
    if (run.front() != group.first || run.back() != group.last) __builtin_trap();
    // A group starts at a record of its own date.
    const DvrRecord first = db.record(group.first);
    if (first.year != year || first.month != month || (day && first.day != day)) __builtin_trap();
    (void)first.timeText();
    for (const int item : {0, int(run.size()) - 1}) {
        const int p = eventPictureNumber(group.first, item);
        if (p < 0 || p >= kPictureCount) __builtin_trap();
    }
    if (pictureRequest(eventPictureNumber(group.first, 0)).size() != 11) __builtin_trap();
}

bool sameGroup(const DvrGroup& a, const DvrGroup& b) {
    return a.present == b.present && a.first == b.first && a.last == b.last;
}

// Every entry of one year lists the same months and days.
bool sameCalendar(const DvrYear& a, const DvrYear& b) {
    for (int m = 1; m <= 12; ++m) {
        if (!sameGroup(a.month(m), b.month(m))) return false;
        for (int d = 1; d <= 31; ++d)
            if (!sameGroup(a.day(m, d), b.day(m, d))) return false;
    }
    return true;
}

void walk(const DvrDatabase& db) {
    const DvrIndex index = DvrIndex::build(db);
    if (index.years().size() > std::size_t(kMaxYears)) __builtin_trap();
    for (const DvrYear& y : index.years()) {
        if (y.year >= 100 || y.first < 0 || y.first >= kSlots || y.last < 0 || y.last >= kSlots)
            __builtin_trap();
        if (db.record(y.first).year != y.year || db.record(y.last).year != y.year) __builtin_trap();
        (void)yearText(y.year);
        // The calendar of a year that came back was walked at its first entry.
        const DvrYear* seen = nullptr;
        for (const DvrYear& earlier : index.years()) {
            if (&earlier == &y) break;
            if (earlier.year == y.year) {
                seen = &earlier;
                break;
            }
        }
        if (seen) {
            if (!sameCalendar(*seen, y)) __builtin_trap();
            continue;
        }
        const int newest = y.newestMonth();
        const int oldest = y.firstMonth();
        if ((newest == 0) != (oldest == 0) || newest < oldest) __builtin_trap();
        for (int m = 1; m <= 12; ++m) {
            const bool present = y.month(m).present;
            if (present) checkGroup(db, y.month(m), y.year, m, 0);
            if ((y.newestDay(m) != 0) != present || (y.firstDay(m) != 0) != present)
                __builtin_trap();
            for (int d = 1; d <= 31; ++d) {
                const DvrGroup& day = y.day(m, d);
                if (day.present && !present) __builtin_trap();
                if (day.present) checkGroup(db, day, y.year, m, d);
            }
        }
    }
}

struct Run {
    int count;
    const std::uint8_t* date;
};

// The table stays allocated: each run writes all of its slots' date bytes.
std::vector<std::uint8_t> table(kDatabaseSize, 0);

// Building the table is no part of what is fuzzed: without coverage tracing
// and shadow checks its 45000 byte copies cost less than the index built from
// them. It writes only below table.data() + 7500 * 32.
#if defined(__clang__)
__attribute__((no_sanitize("coverage", "address")))
#endif
void fill(const std::vector<Run>& runs) {
    static constexpr std::uint8_t kEmpty[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    static const Run kNone{kSlots, kEmpty};
    const Run* run = runs.empty() ? &kNone : runs.data();
    const Run* const end = runs.empty() ? &kNone + 1 : runs.data() + runs.size();
    int left = run->count;
    for (std::uint8_t* to = table.data(); to < table.data() + kSlots * kRecordSize;
         to += kRecordSize) {
        if (left == 0) {
            if (++run == end) run = runs.empty() ? &kNone : runs.data();
            left = run->count;
        }
        for (int k = 0; k < 6; ++k) to[k] = run->date[k];
        --left;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeaderSize) return 0;
    std::memcpy(table.data() + kDatabaseSize - 3, data, 3);

    std::vector<Run> runs;
    runs.reserve((size - kHeaderSize) / kRunSize);
    for (std::size_t at = kHeaderSize; at + kRunSize <= size; at += kRunSize)
        runs.push_back({(data[at] << 8 | data[at + 1]) % kSlots + 1, data + at + 2});
    fill(runs);

    if (data[3] & 0x80) {
        const std::size_t length =
            (std::size_t(data[3] & 0x7F) << 16 | std::size_t(data[4]) << 8 | data[5]) %
            (kDatabaseSize + 1);
        const auto cut = std::make_unique<std::uint8_t[]>(length ? length : 1);
        if (length) std::memcpy(cut.get(), table.data(), length);
        walk(DvrDatabase(std::span<const std::uint8_t>(cut.get(), length)));
    } else {
        walk(DvrDatabase(table));
    }
    return 0;
}
