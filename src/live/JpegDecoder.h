#pragma once
// JPEG decoding for pictures that arrive many times a second: one libjpeg
// decompressor for the decoder's life, with a memory manager that keeps each
// picture's working memory for the next (JpegMemory), decoding straight into
// the buffer of the Format_RGB32 image on screen, which is reallocated only
// when the picture size changes. A picture that fails does so before its
// first line is written (libjpeg's fatal errors all come from the headers,
// the tables, its memory or, for a multi-scan picture, the input it reads
// before the first line), so it never replaces the one on screen; damage
// inside the scan is shown as far as it decodes. One image rather than two
// taking turns keeps what a picture touches small enough to stay in the
// processor's cache while it is decoded and drawn. Once pictures of one size
// have come, decoding one takes nothing from the heap.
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
    QImage m_back;                             // a picture of a new size while it is decoded
    std::unique_ptr<unsigned char*[]> m_rows;  // row pointers into the image written
    // Set while lines are written: an error then leaves the new picture.
    volatile bool m_writing = false;
    int m_rowCount = 0;
    QString m_error;
    int m_allocations = 0;
    int m_maxDimension = kMaxDimension;
};

}  // namespace quorva::live
