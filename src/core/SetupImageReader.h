#pragma once
// The link downloads a setup image but does not know its layout: whoever owns
// the program's setup reads the bytes into it and says how that went.

#include <cstdint>
#include <functional>
#include <span>

namespace quorva {

enum class DecodeStatus {
    Ok,
    // The global segment lacked its tag (or lay outside the image): both
    // setups and the global block were put back as they were. The caller
    // shows main-window message entry 2.
    GlobalRestored,
};

using SetupImageReader = std::function<DecodeStatus(std::span<const std::uint8_t> image)>;

}  // namespace quorva
