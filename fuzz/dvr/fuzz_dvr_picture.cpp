// Feeds any bytes to the SD picture receiver in chunks whose sizes come from
// the input, and parses the header block of every picture it completes.

#include <cstdint>
#include <span>

#include "dvr/DvrDatabase.h"
#include "dvr/DvrView.h"
#include "live/AnalysisData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorva::dvr;
    static PictureReceiver receiver;
    quorva::live::AnalysisData analysis;
    receiver.start();
    std::size_t at = 0;
    while (at < size) {
        // One byte chooses the chunk: 1..128 bytes, or with its high bit set
        // a run of 2 KB to 256 KB, so that the 100000 and 200000 byte limits
        // are reached.
        const std::uint8_t c = data[at++];
        const std::size_t n = c & 0x80 ? (std::size_t(c & 0x7F) + 1) * 2048 : std::size_t(c) + 1;
        const std::size_t take = std::min(n, size - at);
        const auto result = receiver.feed(std::span<const std::uint8_t>(data + at, take));
        at += take;
        if (receiver.received() > PictureReceiver::kCollectLimit) __builtin_trap();
        if (result == PictureReceiver::Result::Complete) {
            const QByteArrayView picture = receiver.picture();
            if (picture.size() < 2 ||
                picture.size() > qsizetype(PictureReceiver::kMaxPictureLength))
                __builtin_trap();
            const QByteArray block = headerBlock(picture);
            if (block.size() > picture.size()) __builtin_trap();
            analysis.parse(block);
            receiver.start();
        } else if (result == PictureReceiver::Result::Abandoned) {
            receiver.start();
        }
    }
    return 0;
}
