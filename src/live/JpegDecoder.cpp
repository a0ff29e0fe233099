#include "live/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include "live/JpegMemory.h"
#include "live/LiveLog.h"

namespace quorva::live {

using namespace Qt::StringLiterals;

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back into decode(). Warnings (a damaged or cut stream)
// are counted and otherwise ignored, so that what was decoded is shown.
struct ErrorExit {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorExit*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
    if (level < 0) ++cinfo->err->num_warnings;
}

void noOutput(j_common_ptr) {}

}  // namespace

struct JpegDecoder::Libjpeg {
    jpeg_decompress_struct cinfo{};
    ErrorExit error{};
    JpegMemory memory;
    bool created = false;
};

JpegDecoder::JpegDecoder(int maxDimension)
    : m_jpeg(std::make_unique<Libjpeg>()),
      m_maxDimension(std::clamp(maxDimension, 1, kMaxDimension)) {
    Libjpeg& j = *m_jpeg;
    j.cinfo.err = jpeg_std_error(&j.error.pub);
    j.error.pub.error_exit = onError;
    j.error.pub.emit_message = onMessage;
    j.error.pub.output_message = noOutput;
    if (setjmp(j.error.jump)) {
        qCWarning(lcLive) << "JPEG decompressor could not be created:" << j.error.message;
        return;
    }
    jpeg_create_decompress(&j.cinfo);
    j.created = true;
    j.memory.install(&j.cinfo);
}

JpegDecoder::~JpegDecoder() {
    if (m_jpeg->created) jpeg_destroy_decompress(&m_jpeg->cinfo);
}

int JpegDecoder::workingMemoryAllocations() const {
    return m_jpeg->memory.heapAllocations();
}

bool JpegDecoder::decode(QByteArrayView jpeg) {
    m_error.clear();
    Libjpeg& j = *m_jpeg;
    if (!j.created) {
        m_error = u"no JPEG decompressor"_s;
        return false;
    }
    if (jpeg.isEmpty()) {
        m_error = u"empty picture"_s;
        return false;
    }
    jpeg_decompress_struct* cinfo = &j.cinfo;
    m_writing = false;
    // Nothing with a destructor is created between here and the end of the
    // decompression: an error jumps back to this point.
    if (setjmp(j.error.jump)) {
        j.memory.reinstall(cinfo);
        jpeg_abort_decompress(cinfo);
        if (m_writing) {
            // Once lines are written the picture on screen is the new one;
            // what was decoded of it is shown, as for a damaged stream.
            qCDebug(lcLive) << "JPEG picture shown as far as decoded:" << j.error.message;
            m_writing = false;
            if (!m_back.isNull()) m_image.swap(m_back);  // decoded at another size
            m_back = QImage();
            return true;
        }
        m_error = QString::fromLocal8Bit(j.error.message);
        return false;
    }
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()),
                 static_cast<unsigned long>(jpeg.size()));
    j.error.pub.num_warnings = 0;
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_abort_decompress(cinfo);
        m_error = u"no picture in the JPEG data"_s;
        return false;
    }
    const int width = int(cinfo->image_width);
    const int height = int(cinfo->image_height);
    if (width <= 0 || height <= 0 || width > m_maxDimension || height > m_maxDimension) {
        jpeg_abort_decompress(cinfo);
        m_error = u"picture size %1 x %2 out of range"_s.arg(width).arg(height);
        return false;
    }
    // A picture of the size on screen is decoded into the image on screen;
    // one of another size into a new image that replaces it when it has
    // decoded.
    const bool sameSize = m_image.width() == width && m_image.height() == height;
    if (!sameSize) {
        m_back = QImage(width, height, QImage::Format_RGB32);
        ++m_allocations;
        if (m_back.isNull()) {
            jpeg_abort_decompress(cinfo);
            m_error = u"out of memory"_s;
            return false;
        }
    }
    QImage& target = sameSize ? m_image : m_back;
    if (m_rowCount != height) {
        m_rows = std::make_unique<unsigned char*[]>(std::size_t(height));
        m_rowCount = height;
    }
    // BGRX in memory is Format_RGB32 on a little-endian host; libjpeg sets
    // the X byte to 0xFF, which is what RGB32 requires.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
                  "JCS_EXT_BGRX matches RGB32 only on little-endian");
    cinfo->out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(cinfo);
    if (int(cinfo->output_width) != width || int(cinfo->output_height) != height ||
        cinfo->output_components != 4) {
        jpeg_abort_decompress(cinfo);
        m_back = QImage();
        m_error = u"unexpected output of the JPEG decoder"_s;
        return false;
    }
    // Every fatal error of libjpeg comes before this point (headers, tables,
    // memory, and the whole input of a multi-scan picture) or after the last
    // line (the markers behind the scan); damaged data inside the scan is
    // only warned about. So the image on screen is written only now. bits()
    // detaches it first if a copy of it is kept elsewhere.
    unsigned char* const first = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (int y = 0; y < height; ++y) m_rows[std::size_t(y)] = first + stride * y;
    m_writing = true;
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION at = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, m_rows.get() + at, cinfo->output_height - at) == 0) break;
    }
    if (!sameSize) {
        m_image.swap(m_back);
        m_back = QImage();
    }
    jpeg_finish_decompress(cinfo);
    m_writing = false;
    if (j.error.pub.num_warnings > 0)
        qCDebug(lcLive) << "JPEG picture decoded with" << j.error.pub.num_warnings << "warnings";
    return true;
}

}  // namespace quorva::live
