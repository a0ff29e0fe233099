// Any bytes as the counter data of a download: short input reads as zeros
// beyond its end, so the month bytes and every entry are reachable from a
// seed of full length. Totals and both months' CSV text.
#include <cstdint>
#include <span>

#include "records/CounterExport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const quorva::CounterData counters(std::span<const std::uint8_t>(data, size));
    (void)counters.totals();
    (void)counters.csv(quorva::CounterMonth::A);
    (void)counters.csv(quorva::CounterMonth::B);
    return 0;
}
