// Decodes any bytes as the data of each settings reply: network, monitoring,
// time server, streaming camera and device time. Whatever the bytes, the
// decoded texts stay within their fields.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "network/DeviceSettings.h"
#include "network/StreamingRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorva::network;
    const std::span<const std::uint8_t> bytes(data, size);
    NetworkSettings n;
    decodeNetworkRead(bytes, n);
    MonitoringSettings m;
    decodeMonitoringRead(bytes, m);
    NtpSettings t;
    decodeNtpRead(bytes, t);
    for (const auto& name : t.servers)
        if (name.size() > kServerNameLength) std::abort();
    StreamingSettings s;
    decodeStreamingRead(bytes, s);
    if (s.address.user.size() > kStreamLoginLength ||
        s.address.password.size() > kStreamLoginLength ||
        s.address.path.size() > kStreamPathLength || s.hostName.size() > kStreamHostNameLength)
        std::abort();
    // What a read shows must split back into a record.
    if (s.on) (void)splitStreamAddress(rebuildStreamAddress(s.address));
    (void)deviceTimeText(decodeDeviceTime(bytes), QStringLiteral(" "));
    return 0;
}
