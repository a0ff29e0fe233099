// Builds the calendar index of any bytes taken as an SD table: once over the
// bytes as they stand (a table cut short anywhere), once over a whole table
// made of them with their last three bytes as the ring position; then walks
// every day the index lists.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "dvr/DvrDatabase.h"

namespace {

void walk(const quorva::dvr::DvrDatabase& db) {
    using namespace quorva::dvr;
    const DvrIndex index = DvrIndex::build(db);
    if (index.years().size() > std::size_t(kMaxYears)) __builtin_trap();
    for (const DvrYear& y : index.years()) {
        if (y.year >= 100) __builtin_trap();
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d) {
                const std::vector<int> run = groupSlots(y.day(m, d));
                if (run.size() > std::size_t(kSlots)) __builtin_trap();
                for (int s : run) {
                    if (s < 0 || s >= kSlots) __builtin_trap();
                    (void)db.record(s).timeText();
                    const int p = eventPictureNumber(s, 0);
                    if (p < 0 || p >= kPictureCount) __builtin_trap();
                    if (pictureRequest(p).size() != 11) __builtin_trap();
                }
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorva::dvr;
    // Exactly sized, so that ASan sees any read past the end.
    const auto exact = std::make_unique<std::uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(exact.get(), data, size);
    walk(DvrDatabase(std::span<const std::uint8_t>(exact.get(), size)));

    std::vector<std::uint8_t> table(kDatabaseSize, 0);
    const std::size_t body = std::min<std::size_t>(size, kDatabaseSize - 4);
    if (body) std::memcpy(table.data(), data, body);
    if (size >= 3) std::memcpy(table.data() + kDatabaseSize - 3, data + size - 3, 3);
    walk(DvrDatabase(table));
    return 0;
}
