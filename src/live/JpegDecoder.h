#pragma once
// JPEG decoding for pictures that arrive many times a second: one TurboJPEG
// handle for the decoder's life, decoding straight into the buffer of a
// Format_RGB32 image that is reallocated only when the picture size changes.
// Two such images take turns, so a picture that fails half-way never
// replaces the one on screen.
//
// Paint from image() by const reference; a copy kept elsewhere would make a
// later decode detach (and allocate) the buffer.

#include <QByteArrayView>
#include <QImage>
#include <QString>

namespace quorva::live {

class JpegDecoder {
public:
    // Pictures larger than this are refused before any memory is taken.
    static constexpr int kMaxDimension = 8192;

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // On failure image() keeps the previous picture and errorText() says why.
    bool decode(QByteArrayView jpeg);

    const QImage& image() const { return m_image; }
    const QString& errorText() const { return m_error; }
    // Times the image buffer had to be (re)allocated; for tests and benchmarks.
    int allocations() const { return m_allocations; }

private:
    void* m_handle = nullptr;
    QImage m_image;
    QImage m_back;
    QString m_error;
    int m_allocations = 0;
};

}  // namespace quorva::live
