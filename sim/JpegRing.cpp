#include "sim/JpegRing.h"

#include <algorithm>

#include <turbojpeg.h>

namespace kvtsim {

JpegEncoder::JpegEncoder() : m_handle(tjInitCompress()) {}

JpegEncoder::~JpegEncoder() {
    if (m_handle) tjDestroy(static_cast<tjhandle>(m_handle));
}

QByteArray JpegEncoder::encode(const std::vector<std::uint8_t>& rgb, int quality) {
    if (!m_handle || rgb.size() < static_cast<std::size_t>(kPicWidth) * kPicHeight * 3) return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(static_cast<tjhandle>(m_handle), rgb.data(), kPicWidth,
                               kPicWidth * 3, kPicHeight, TJPF_RGB, &out, &size, TJSAMP_420,
                               quality, TJFLAG_FASTDCT);
    QByteArray jpeg;
    if (rc == 0 && out && size > 4) jpeg = QByteArray(reinterpret_cast<const char*>(out),
                                                      static_cast<qsizetype>(size));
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
        if (jpeg.size() + kAnalysisBlock < 95000 || quality <= 30)
            return composePicture(block, jpeg);
    }
    return {};
}

FrameRing::FrameRing(PictureMaker& maker, int fps, int ahead)
    : m_maker(maker), m_periodMs(1000 / std::clamp(fps, 1, 1000)), m_ahead(ahead) {
    if (m_periodMs < 1) m_periodMs = 1;
}

const Frame& FrameRing::frameIndex(qint64 index) {
    // Frames behind the wanted one are no longer needed.
    while (!m_index.empty() && m_index.front() < index) {
        m_index.pop_front();
        m_frames.pop_front();
    }
    for (std::size_t i = 0; i < m_index.size(); ++i)
        if (m_index[i] == index) return m_frames[i];
    // Not there (the ring was idle, or the clock jumped): start again here.
    m_index.clear();
    m_frames.clear();
    Frame f;
    f.sequence = static_cast<std::uint32_t>(index);
    f.ms = index * m_periodMs;
    f.bytes = m_maker.make(f.ms, f.sequence);
    m_index.push_back(index);
    m_frames.push_back(std::move(f));
    return m_frames.back();
}

const Frame& FrameRing::frameAt(qint64 ms) { return frameIndex(ms / m_periodMs); }

void FrameRing::fillAhead(qint64 ms) {
    const qint64 due = ms / m_periodMs;
    frameIndex(due);
    for (qint64 i = m_index.back() + 1; i <= due + m_ahead; ++i) {
        Frame f;
        f.sequence = static_cast<std::uint32_t>(i);
        f.ms = i * m_periodMs;
        f.bytes = m_maker.make(f.ms, f.sequence);
        m_index.push_back(i);
        m_frames.push_back(std::move(f));
    }
}

}  // namespace kvtsim
