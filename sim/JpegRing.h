#pragma once
// Pictures of the scene as the device sends them: TurboJPEG-encoded frames
// with the analysis block in front. Live frames are encoded ahead of the
// scene clock into a small ring, so a "Pic1" is answered with bytes that are
// already there.

#include <cstdint>
#include <deque>
#include <functional>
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
    qint64 ms = 0;       // scene time
    QByteArray bytes;    // the whole picture as sent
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

// The live frames: frame n shows scene time n * period. The ring holds the
// frame now due and up to `ahead` frames after it.
class FrameRing {
public:
    FrameRing(PictureMaker& maker, int fps, int ahead = 3);
    int periodMs() const { return m_periodMs; }
    // The frame due at scene time ms, encoded now if it is not in the ring.
    const Frame& frameAt(qint64 ms);
    // Encodes the frames after the one due at ms that are not in the ring yet.
    void fillAhead(qint64 ms);
    void clear() { m_frames.clear(); }

private:
    const Frame& frameIndex(qint64 index);
    PictureMaker& m_maker;
    int m_periodMs;
    int m_ahead;
    std::deque<Frame> m_frames;  // ascending frame index
    std::deque<qint64> m_index;
};

}  // namespace kvtsim
