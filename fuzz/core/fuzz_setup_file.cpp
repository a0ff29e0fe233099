// Reads any bytes as a setup file.
#include <cstdint>

#include "setup/SetupFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorva::SetupData d;
    QImage picture;
    quorva::parseSetupFile(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        d, picture);
    return 0;
}
