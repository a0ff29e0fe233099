// Decodes any bytes as a firmware image or a version answer: the header, the
// texts the window shows, the checks before the question and the stamp.
#include <cstdint>
#include <cstdlib>
#include <span>

#include <QByteArray>
#include <QDateTime>

#include "core/ByteIO.h"
#include "firmware/FirmwareImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorva::firmware;
    const std::span<const std::uint8_t> bytes(data, size);
    const ImageCheck check = checkImage(bytes);
    const auto header = decodeFirmwareHeader(bytes);
    if (header.has_value() != (check != ImageCheck::NoMagic)) std::abort();
    if (!header) return 0;
    releaseText(*header);
    if (createdText(*header).size() < 10) std::abort();
    programmedText(*header);
    programmingQuestion({}, QStringLiteral("f.bin"), *header);
    if (check == ImageCheck::Ok) {
        QByteArray copy(reinterpret_cast<const char*>(data), qsizetype(size));
        stampProgrammingTime(quorva::bytesOf(copy), QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5)));
        const auto stamped = decodeFirmwareHeader(quorva::bytesOf(copy));
        if (!stamped || !stamped->programmed || stamped->progSecond != 5) std::abort();
    }
    return 0;
}
