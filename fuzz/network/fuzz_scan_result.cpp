// Parses any bytes as the camera scan's result answer.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "network/CameraScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorva::network;
    const auto entries = parseScanResult(std::span<const std::uint8_t>(data, size));
    if (entries) {
        if (entries->size() > kScanEntries) std::abort();
        for (const ScanEntry& e : *entries) (void)scanCells(e);
    }
    return 0;
}
