#pragma once
// Pictures of the scene as the device sends them: TurboJPEG-encoded frames
// with the analysis block in front. Live frames are encoded ahead of the
// scene clock into a small ring, so a "Pic1" is answered with bytes that are
// already there.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <QByteArray>
#include <QDateTime>

#include "sim/Analysis.h"
#include "sim/Scene.h"
#include "sim/SetupStore.h"

namespace kvtsim {

class JpegEncoder {
public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;
    // RGB kPicWidth x kPicHeight to a JPEG; empty on failure.
    QByteArray encode(const std::vector<std::uint8_t>& rgb, int quality);

private:
    void* m_handle = nullptr;
};

struct Frame {
    std::uint32_t sequence = 0;
    qint64 ms = 0;     // scene time
    QByteArray bytes;  // the whole picture as sent
};

class PictureMaker {
public:
    // Everything a picture depends on besides the time.
    struct Inputs {
        const Scene* scene = nullptr;
        const SetupView* setup = nullptr;
        std::function<Status(qint64 ms)> status;
        std::function<QDateTime(qint64 ms)> localTime;
    };
    explicit PictureMaker(Inputs in) : m_in(std::move(in)) {}
    QByteArray make(qint64 ms, std::uint32_t sequence);

private:
    Inputs m_in;
    JpegEncoder m_encoder;
    std::vector<std::uint8_t> m_rgb;
};

// The live frames: frame n shows scene time n * period. The frame due next
// is encoded ahead, one per frame period; an encoder that cannot keep up
// skips frames instead of falling behind, so a request is always answered
// with the newest frame at once.
class FrameRing {
public:
    FrameRing(PictureMaker& maker, int fps);
    int periodMs() const { return m_periodMs; }
    // The frame due at scene time ms, encoded now if the ring lacks it.
    const Frame& frameAt(qint64 ms);
    // Encodes the frame after the one due at ms, if it is not there yet.
    void fillAhead(qint64 ms);
    void clear() { m_frames.clear(); }

private:
    const Frame& ensure(qint64 index);
    PictureMaker& m_maker;
    int m_periodMs;
    std::map<qint64, Frame> m_frames;  // by frame index; at most the due frame and the next
};

}  // namespace kvtsim
