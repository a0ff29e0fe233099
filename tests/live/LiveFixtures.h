#pragma once
// Hand-made live pictures: a header block with the analysis data, optionally
// followed by a real JPEG made with TurboJPEG.

#include <cstdint>
#include <initializer_list>

#include <QByteArray>
#include <QString>

namespace livefix {

inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(values.size()));
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

inline void putBe16(QByteArray& a, qsizetype at, std::uint32_t v) {
    a[at] = static_cast<char>(v >> 8);
    a[at + 1] = static_cast<char>(v);
}
inline void putBe32(QByteArray& a, qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) a[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// Bytes 0..935 of a picture: start of image, an APP0 segment whose
// identifier is `marker` ("JPEG" for analysis data), room for the length and
// the cell map. The element list is appended by the caller at 936.
inline QByteArray headerBlock(const char* marker = "JPEG") {
    QByteArray h(936, '\0');
    h[0] = char(0xFF);
    h[1] = char(0xD8);
    h[2] = char(0xFF);
    h[3] = char(0xE0);
    for (int i = 0; i < 4; ++i) h[6 + i] = marker[i];
    return h;
}

inline void setCell(QByteArray& picture, int row, int column) {
    const qsizetype at = 68 + row * 12 + column / 8;
    picture[at] =
        static_cast<char>(static_cast<std::uint8_t>(picture[at]) | (0x80 >> (column % 8)));
}

// A picture the receiver accepts: header block, `elements`, zero padding to
// `length` bytes, the length at 10..13 and FF D9 at the end. Not decodable.
inline QByteArray framedPicture(std::uint32_t length, const QByteArray& elements = {},
                                const char* marker = "JPEG") {
    QByteArray p = headerBlock(marker);
    p += elements;
    if (p.size() < qsizetype(length)) p.append(qsizetype(length) - p.size(), '\0');
    p.truncate(length);
    putBe32(p, 10, length);
    p[length - 2] = char(0xFF);
    p[length - 1] = char(0xD9);
    return p;
}

// A decodable picture: `jpeg` (a complete JPEG from TurboJPEG) with its start
// of image replaced by a 4096-byte header block that carries `elements` (and
// whatever cells the caller set in `header`) inside an APP0 segment.
inline QByteArray embedAnalysis(const QByteArray& jpeg, QByteArray header,
                                const QByteArray& elements) {
    header += elements;
    header.append(4096 - header.size(), '\0');
    putBe16(header, 4, 4096 - 4);
    QByteArray p = header + jpeg.mid(2);
    putBe32(p, 10, static_cast<std::uint32_t>(p.size()));
    return p;
}

}  // namespace livefix
