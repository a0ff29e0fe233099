// Reads any bytes as camera.txt and as NTPServer.ini. The lists keep their
// bounds: at most the makers and types camera.txt allows, and the server list
// one column of three names of at most 32 characters.
#include <cstdint>
#include <cstdlib>

#include "network/CameraList.h"
#include "network/NtpServerFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorva::network;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const CameraList list = parseCameraList(bytes);
    if (list.makers.size() > CameraList::kMaxMakers) std::abort();
    for (const CameraMaker& m : list.makers) {
        if (m.types.size() > CameraList::kMaxTypes || m.name.size() > CameraList::kMaxLineLength)
            std::abort();
        for (const QString& t : m.types)
            if (t.size() > CameraList::kMaxLineLength) std::abort();
    }
    const NtpServerFileResult ntp = parseNtpServerFile(bytes);
    if (ntp.rows < 0 || ntp.rows > kServerRows) std::abort();
    for (const QString& n : ntp.names)
        if (n.size() > kServerNameLength) std::abort();
    return 0;
}
