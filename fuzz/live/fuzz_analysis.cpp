// Feeds arbitrary bytes to the analysis data parser twice: as a whole
// picture, and as an element list behind a valid header block (where most of
// the parser's branches are).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include <QByteArray>

#include "live/AnalysisData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quorva::live::AnalysisData;
    AnalysisData parsed;
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    parsed.parse(input);

    // Exactly sized, so that ASan sees any read past the end of the list.
    QByteArray picture(static_cast<qsizetype>(AnalysisData::kElementListOffset + size), '\0');
    picture[0] = char(0xFF);
    picture[1] = char(0xD8);
    std::memcpy(picture.data() + 6, "JPEG", 4);
    if (size) std::memcpy(picture.data() + AnalysisData::kElementListOffset, data, size);
    // A heap copy of exactly the picture's bytes: QByteArray keeps a spare
    // terminator byte that would hide a one-byte overread.
    const auto exact = std::make_unique<char[]>(static_cast<std::size_t>(picture.size()));
    std::memcpy(exact.get(), picture.constData(), static_cast<std::size_t>(picture.size()));
    parsed.parse(QByteArrayView(exact.get(), picture.size()));

    // Everything the parser hands out must lie inside its own storage.
    std::size_t points = 0;
    for (const auto& item : parsed.items()) {
        points += parsed.points(item).size();
        if (item.kind == quorva::live::DrawItem::Kind::Text && parsed.textBytes(item).isEmpty())
            __builtin_trap();
    }
    if (points > size) __builtin_trap();
    return 0;
}
