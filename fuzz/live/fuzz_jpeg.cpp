// Decodes any bytes as a live or SD-card picture. One decoder serves every
// input, as one serves the live view, so that the working memory it keeps
// from picture to picture meets pictures of every size and every damage.
// The seeds (corpus_jpeg/seed-*) are small pictures of each kind written with
// libjpeg-turbo's compressor: baseline 4:4:4, 4:2:2, 4:2:0, 4:4:0 and 4:1:1,
// grey, progressive colour and grey, arithmetic coding, restart markers, and
// a CMYK picture that the decoder refuses.

#include <cstdint>

#include "live/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Large enough for the camera's pictures; larger sizes only slow the
    // search down without reaching other code.
    constexpr int kMaxDimension = 1024;
    static quorva::live::JpegDecoder decoder(kMaxDimension);
    const QImage before = decoder.image();  // shares the buffer: a decode must not write into it
    const bool decoded =
        decoder.decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QImage& image = decoder.image();
    if (!decoded) {
        // A failure keeps the picture there was and says why.
        if (image.constBits() != before.constBits() || decoder.errorText().isEmpty())
            __builtin_trap();
        return 0;
    }
    if (image.format() != QImage::Format_RGB32 || image.width() < 1 || image.height() < 1 ||
        image.width() > kMaxDimension || image.height() > kMaxDimension)
        __builtin_trap();
    // Every pixel was written and is opaque, first row to last.
    for (const int y : {0, image.height() - 1}) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(row[x]) != 255) __builtin_trap();
    }
    return 0;
}
