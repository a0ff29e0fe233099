/*
 * Turns scene time into finished pictures and caches them by frame index. PictureMaker renders the
 * scene into an RGB buffer, encodes it through JpegEncoder and joins it with the analysis block;
 * FrameRing asks it for frame n at scene time n * period and erases older and later frames.
 */
#include "sim/JpegRing.h"

#include <algorithm>

#include <turbojpeg.h>

namespace kvtsim {

// A failed init leaves the handle null, and encode then returns empty.
JpegEncoder::JpegEncoder() : m_handle(tjInitCompress()) {}

JpegEncoder::~JpegEncoder() {
    if (m_handle) tjDestroy(static_cast<tjhandle>(m_handle));
}

QByteArray JpegEncoder::encode(const std::vector<std::uint8_t>& rgb, int quality) {
    if (!m_handle || rgb.size() < static_cast<std::size_t>(kPicWidth) * kPicHeight * 3) return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // TurboJPEG allocates the output buffer; tjFree releases it whether or not compression
    // succeeded.
    const int rc =
        tjCompress2(static_cast<tjhandle>(m_handle), rgb.data(), kPicWidth, kPicWidth * 3,
                    kPicHeight, TJPF_RGB, &out, &size, TJSAMP_420, quality, TJFLAG_FASTDCT);
    QByteArray jpeg;
    if (rc == 0 && out && size > 4)
        jpeg = QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    tjFree(out);
    return jpeg;
}

QByteArray PictureMaker::make(qint64 ms, std::uint32_t sequence) {
    const QDateTime local = m_in.localTime(ms);
    const Status status = m_in.status(ms);
    m_in.scene->render(ms, local, m_rgb);
    const QByteArray block = analysisBlock(*m_in.scene, *m_in.setup, ms, local, status, sequence);
    // The client takes no picture above 100000 bytes; the scene stays well
    // below that at quality 75, the loop is only a guard.
    for (int quality = 75; quality >= 30; quality -= 15) {
        const QByteArray jpeg = m_encoder.encode(m_rgb, quality);
        if (jpeg.isEmpty()) return {};
        // Qualities 75, 60, 45 and 30 are tried; at 30 the picture is taken whatever its size.
        if (jpeg.size() + kAnalysisBlock < 95000 || quality <= 30)
            return composePicture(block, jpeg);
    }
    return {};
}

// fps is clamped to 1-1000: 10 gives 100 ms, 3 gives 333 ms.
FrameRing::FrameRing(PictureMaker& maker, int fps)
    : m_maker(maker), m_periodMs(std::max(1, 1000 / std::clamp(fps, 1, 1000))) {}

const Frame& FrameRing::ensure(qint64 index) {
    auto it = m_frames.find(index);
    if (it != m_frames.end()) return it->second;
    Frame f;
    f.sequence = static_cast<std::uint32_t>(index);
    f.ms = index * m_periodMs;
    f.bytes = m_maker.make(f.ms, f.sequence);
    return m_frames.emplace(index, std::move(f)).first->second;
}

// With a 100 ms period, ms 1250 makes frame 12 due; frames below 12 and above 13 are erased,
// keeping the one encoded ahead. A returned reference lasts until a later call erases its frame.
const Frame& FrameRing::frameAt(qint64 ms) {
    const qint64 due = ms / m_periodMs;
    // Older frames are never served again (a clock set back starts afresh).
    m_frames.erase(m_frames.begin(), m_frames.lower_bound(due));
    m_frames.erase(m_frames.upper_bound(due + 1), m_frames.end());
    return ensure(due);
}

void FrameRing::fillAhead(qint64 ms) {
    const qint64 next = ms / m_periodMs + 1;
    m_frames.erase(m_frames.begin(), m_frames.lower_bound(next - 1));
    ensure(next);
}

}  // namespace kvtsim
