// Decodes any bytes as a setup image received from a device.
#include <cstdint>
#include <span>

#include "setup/SetupImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quorva::SetupData base = [] {
        quorva::SetupData d;
        quorva::loadDefaults(d);
        return d;
    }();
    quorva::SetupData d = base;
    quorva::decodeSetupImage(std::span<const std::uint8_t>(data, size), d);
    return 0;
}
