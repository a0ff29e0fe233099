// Scans any bytes as the discovery receive buffer (all datagrams that came
// during a search, one behind the other) and formats every record found.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "network/Discovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The buffer never holds more than this.
    const std::span<const std::uint8_t> buffer(
        data, std::min(size, quorva::network::kDiscoveryBufferSize));
    const auto devices = quorva::network::scanDeviceRecords(buffer);
    // Every record takes 21 bytes of the buffer of its own.
    if (std::size_t(devices.size()) * quorva::network::kDeviceRecordSize > buffer.size())
        std::abort();
    for (const auto& d : devices) {
        if (d.macText().size() != 17 || d.ipText().isEmpty()) std::abort();
    }
    quorva::network::addressChangeAccepted(buffer);
    return 0;
}
