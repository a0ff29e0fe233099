#include "setup/Bitmap.h"

#include <QBuffer>
#include <QImageReader>

#include "core/ByteIO.h"
#include "setup/SetupData.h"

using namespace Qt::StringLiterals;

namespace quorva {

QByteArray encodeBitmap(const QImage& image) {
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    const int w = src.width(), h = src.height();
    const int stride = (w * 3 + 3) & ~3;
    const int pixelBytes = stride * h;
    const int fileSize = 14 + 40 + pixelBytes;
    QByteArray out(fileSize, '\0');
    ByteWriter o(bytesOf(out));
    o.u8('B');
    o.u8('M');
    o.le32(static_cast<std::uint32_t>(fileSize));
    o.le32(0);
    o.le32(14 + 40);
    o.le32(40);
    o.le32(static_cast<std::uint32_t>(w));
    o.le32(static_cast<std::uint32_t>(h));  // positive: bottom-up
    o.le16(1);
    o.le16(24);
    o.le32(0);  // BI_RGB
    o.le32(static_cast<std::uint32_t>(pixelBytes));
    o.le32(3780);  // 96 dpi
    o.le32(3780);
    o.le32(0);
    o.le32(0);
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data()) + 54;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(h - 1 - y));
        std::uint8_t* p = dst + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
            *p++ = static_cast<std::uint8_t>(qBlue(line[x]));
            *p++ = static_cast<std::uint8_t>(qGreen(line[x]));
            *p++ = static_cast<std::uint8_t>(qRed(line[x]));
        }
    }
    return out;
}

QImage decodeBitmap(const QByteArray& bytes, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return QImage();
    };
    ByteReader r(bytes);
    if (bytes.size() < 26 || r.u8() != 'B' || r.u8() != 'M') return fail(u"picture is no bitmap"_s);
    r.seek(18);
    const auto w = static_cast<std::int32_t>(r.le32());
    const auto h = static_cast<std::int32_t>(r.le32());
    // A header that announces a picture far beyond any camera's is refused
    // before anything is allocated for it.
    const std::int64_t absH = h < 0 ? -std::int64_t(h) : h;
    if (w <= 0 || w > 16384 || absH == 0 || absH > 16384)
        return fail(u"picture has an impossible size %1 x %2"_s.arg(w).arg(h));
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "BMP");
    reader.setAutoTransform(false);
    QImage img;
    if (!reader.read(&img) || img.isNull())
        return fail(u"picture is no valid bitmap: %1"_s.arg(reader.errorString()));
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage blankPicture() {
    QImage img(kImageWidth, kImageHeight, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

}  // namespace quorva
