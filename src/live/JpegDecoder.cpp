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
    // Nothing with a destructor is created between here and the end of the
    // decompression: an error jumps back to this point.
    if (setjmp(j.error.jump)) {
        j.memory.reinstall(cinfo);
        jpeg_abort_decompress(cinfo);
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
    if (m_back.width() != width || m_back.height() != height) {
        m_back = QImage(width, height, QImage::Format_RGB32);
        ++m_allocations;
        if (m_back.isNull()) {
            jpeg_abort_decompress(cinfo);
            m_error = u"out of memory"_s;
            return false;
        }
    }
    // The two images take turns, so the row pointers are set for each picture.
    if (m_rowCount != height) {
        m_rows = std::make_unique<unsigned char*[]>(std::size_t(height));
        m_rowCount = height;
    }
    unsigned char* const first = m_back.bits();
    const qsizetype stride = m_back.bytesPerLine();
    for (int y = 0; y < height; ++y) m_rows[std::size_t(y)] = first + stride * y;
    // BGRX in memory is Format_RGB32 on a little-endian host; libjpeg sets
    // the X byte to 0xFF, which is what RGB32 requires.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
                  "JCS_EXT_BGRX matches RGB32 only on little-endian");
    cinfo->out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(cinfo);
    if (int(cinfo->output_width) != width || int(cinfo->output_height) != height ||
        cinfo->output_components != 4) {
        jpeg_abort_decompress(cinfo);
        m_error = u"unexpected output of the JPEG decoder"_s;
        return false;
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        const JDIMENSION at = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, m_rows.get() + at, cinfo->output_height - at) == 0) break;
    }
    jpeg_finish_decompress(cinfo);
    if (j.error.pub.num_warnings > 0)
        qCDebug(lcLive) << "JPEG picture decoded with" << j.error.pub.num_warnings << "warnings";
    m_image.swap(m_back);
    return true;
}

}  // namespace quorva::live
