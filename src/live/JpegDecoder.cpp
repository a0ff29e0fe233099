#include "live/JpegDecoder.h"

#include <turbojpeg.h>

#include "live/LiveLog.h"

namespace quorva::live {

using namespace Qt::StringLiterals;

JpegDecoder::JpegDecoder() : m_handle(tjInitDecompress()) {
    if (!m_handle) qCWarning(lcLive) << "TurboJPEG decompressor could not be created";
}

JpegDecoder::~JpegDecoder() {
    if (m_handle) tjDestroy(static_cast<tjhandle>(m_handle));
}

bool JpegDecoder::decode(QByteArrayView jpeg) {
    m_error.clear();
    if (!m_handle) {
        m_error = u"no JPEG decompressor"_s;
        return false;
    }
    if (jpeg.isEmpty()) {
        m_error = u"empty picture"_s;
        return false;
    }
    auto* handle = static_cast<tjhandle>(m_handle);
    auto* src = reinterpret_cast<const unsigned char*>(jpeg.data());
    const auto size = static_cast<unsigned long>(jpeg.size());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle, src, size, &width, &height, &subsampling, &colourspace) != 0) {
        m_error = QString::fromLocal8Bit(tjGetErrorStr2(handle));
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) {
        m_error = u"picture size %1 x %2 out of range"_s.arg(width).arg(height);
        return false;
    }
    if (m_back.width() != width || m_back.height() != height) {
        m_back = QImage(width, height, QImage::Format_RGB32);
        ++m_allocations;
        if (m_back.isNull()) {
            m_error = u"out of memory"_s;
            return false;
        }
    }
    // BGRX in memory is Format_RGB32 on a little-endian host; TurboJPEG sets
    // the X byte to 0xFF, which is what RGB32 requires.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "TJPF_BGRX matches RGB32 only on little-endian");
    if (tjDecompress2(handle, src, size, m_back.bits(), width,
                      static_cast<int>(m_back.bytesPerLine()), height, TJPF_BGRX, 0) != 0) {
        // A truncated or slightly damaged stream is only a warning: what was
        // decoded is shown, as a libjpeg-based viewer would.
        if (tjGetErrorCode(handle) != TJERR_WARNING) {
            m_error = QString::fromLocal8Bit(tjGetErrorStr2(handle));
            return false;
        }
    }
    m_image.swap(m_back);
    return true;
}

}  // namespace quorva::live
