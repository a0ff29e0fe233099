#pragma once
// JPEG decoding for pictures that arrive many times a second: one libjpeg
// decompressor for the decoder's life, with a memory manager that keeps each
// picture's working memory for the next (JpegMemory), decoding straight into
// the buffer of a Format_RGB32 image that is reallocated only when the
// picture size changes. Two such images take turns, so a picture that fails
// half-way never replaces the one on screen. Once pictures of one size have
// come, decoding one takes nothing from the heap.
//
// Paint from image() by const reference; a copy kept elsewhere would make a
// later decode detach (and allocate) the buffer.

#include <memory>

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace quorva::live {

class JpegDecoder {
public:
    // Pictures larger than this are refused before any memory is taken.
    static constexpr int kMaxDimension = 8192;

    // `maxDimension` at most kMaxDimension: a smaller one refuses more.
    explicit JpegDecoder(int maxDimension = kMaxDimension);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // On failure image() keeps the previous picture and errorText() says why.
    // A picture cut short or slightly damaged is decoded as far as it goes
    // and shown, as a libjpeg-based viewer would.
    bool decode(QByteArrayView jpeg);

    const QImage& image() const { return m_image; }
    const QString& errorText() const { return m_error; }
    // Times the image buffer had to be (re)allocated; for tests and benchmarks.
    int allocations() const { return m_allocations; }
    // Times the decompressor's picture memory grew; for tests and benchmarks.
    int workingMemoryAllocations() const;

private:
    struct Libjpeg;
    std::unique_ptr<Libjpeg> m_jpeg;
    QImage m_image;
    QImage m_back;
    std::unique_ptr<unsigned char*[]> m_rows;  // row pointers into m_back
    int m_rowCount = 0;
    QString m_error;
    int m_allocations = 0;
    int m_maxDimension = kMaxDimension;
};

}  // namespace quorva::live
