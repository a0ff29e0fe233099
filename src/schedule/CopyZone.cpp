#include "schedule/CopyZone.h"

#include <cstring>

namespace quorva::schedule {

void copyTimeZone(SetupData& data, int from) {
    from = from == 1 ? 1 : 0;
    const int to = 1 - from;
    data.setups[to] = data.setups[from];
    GlobalBlock& g = data.global;
    std::memcpy(g.counterZones + 64 * to, g.counterZones + 64 * from, 64);
    const std::int32_t bits = (g.counterFlags >> (4 * from)) & 0x0F;
    g.counterFlags = (g.counterFlags & ~0xFF) | bits | (bits << 4);
}

}  // namespace quorva::schedule
