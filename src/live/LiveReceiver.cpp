/*
 * Collects the live stream's chunks in one fixed buffer. It recognises a picture by a start of
 * image at offset 0 and 'J' at offset 6, reads its length at offset 10, and emits the picture once
 * that many bytes have arrived and end in FF D9; it then asks for the next one. A silence
 * time-out, tightened by a deadline for the whole picture, asks again whenever data stops: while
 * connected this keeps the cycle going, otherwise notConnected ends it.
 */
#include "live/LiveReceiver.h"

#include <algorithm>
#include <cstring>

#include "core/ByteIO.h"
#include "live/LiveLog.h"

namespace quorva::live {

LiveReceiver::LiveReceiver(LiveLink link, LiveTimings timings, QObject* parent)
    : QObject(parent),
      m_link(std::move(link)),
      m_timings(timings),
      m_buffer(std::make_unique<std::array<std::uint8_t, kCollectLimit>>()) {
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, &LiveReceiver::onSilenceTimer);
    connect(&m_frameRate, &QTimer::timeout, this, &LiveReceiver::onFrameRateTick);
}

LiveReceiver::~LiveReceiver() = default;

void LiveReceiver::restartSilenceTimer() {
    qint64 ms = m_timings.silenceMs;
    // With the defaults the picture deadline is 2000 + 100000 * 1000 / 8000 = 14500 ms; once 14000
    // ms of it have passed, the silence wait is cut to the 500 ms that are left.
    if (m_pictureStarted) ms = std::clamp<qint64>(m_pictureDeadline.remainingTime(), 0, ms);
    m_silenceDeadline.setRemainingTime(ms, Qt::PreciseTimer);
    m_silenceArmed = true;
    // A running timer is left alone; onSilenceTimer sets it again for whatever time remains.
    if (!m_silence.isActive()) m_silence.start(m_timings.silenceMs);
}

void LiveReceiver::onSilenceTimer() {
    // Single-shot: it has stopped by itself.
    if (!m_silenceArmed) return;
    const qint64 left = m_silenceDeadline.remainingTime();
    if (left > 0) {
        // It fired early because later chunks moved the deadline, so it waits for the rest.
        m_silence.start(int(left));
        return;
    }
    onSilence();
}

void LiveReceiver::resetReceive() {
    m_received = 0;
    m_pictureStarted = false;
    m_pictureLength = 0;
    // Spoil the old start of image, so that it is not taken for a new one.
    (*m_buffer)[1] = 0xFF;
}

bool LiveReceiver::start() {
    if (!m_link.isConnected()) {
        Q_EMIT notConnected();
        return false;
    }
    m_active = true;
    resetReceive();
    // The receive state is reset before the request goes out, so the answer lands at offset 0 of
    // the buffer.
    m_link.send(kRequest);
    restartSilenceTimer();
    // The tick keeps its rhythm across pictures; only a stopped one starts.
    if (!m_frameRate.isActive()) m_frameRate.start(m_timings.frameRateTickMs);
    return true;
}

void LiveReceiver::stop() {
    m_active = false;
    stopSilenceTimer();
    m_silence.stop();
    Q_EMIT progressChanged(0, 0);
}

void LiveReceiver::close() {
    m_active = false;
    resetReceive();
    stopSilenceTimer();
    m_silence.stop();
    // Unlike stop(), this also drops the bytes already collected and ends the frame rate tick.
    m_frameRate.stop();
}

void LiveReceiver::onData(QByteArrayView chunk) {
    // After a stop, late chunks are dropped here.
    if (!m_active || chunk.isEmpty()) return;
    const auto n = static_cast<std::size_t>(chunk.size());
    // Written as a subtraction so that the sum cannot overflow; m_received never exceeds
    // kCollectLimit.
    if (n > kCollectLimit - m_received) {
        // More than one picture's worth without a whole picture: start over.
        qCDebug(lcLive) << "live stream out of step after" << m_received + n << "bytes";
        onSilence();
        return;
    }
    std::memcpy(m_buffer->data() + m_received, chunk.data(), n);
    m_received += n;

    const ByteReader r(m_buffer->data(), m_received);
    if (m_received > 6 && r.u8At(0) == 0xFF && r.u8At(1) == 0xD8 && r.u8At(6) == 'J') {
        // The whole deadline is set only once, on the first chunk that shows the header; later
        // chunks do not move it.
        if (!m_pictureStarted) {
            // The max with 1 keeps a zero rate from dividing by zero.
            const qint64 rate = std::max(1, m_timings.slowestLinkBytesPerSecond);
            m_pictureDeadline.setRemainingTime(
                m_timings.silenceMs + qint64(kMaxPictureLength) * 1000 / rate, Qt::PreciseTimer);
        }
        m_pictureStarted = true;
        // Measures silence, not the whole transfer.
        restartSilenceTimer();
    }
    // The length field ends at byte 14, so it cannot be read any earlier.
    if (m_received < kHeaderLength || !m_pictureStarted) return;

    ByteReader lengthField(m_buffer->data(), m_received);
    lengthField.seek(10);
    m_pictureLength = lengthField.be32();
    Q_EMIT progressChanged(static_cast<int>(std::min<std::size_t>(m_received, INT32_MAX)),
                           static_cast<int>(std::min<std::uint32_t>(m_pictureLength, INT32_MAX)));

    // A length shorter than the header that carries it cannot be a picture.
    if (m_pictureLength < kHeaderLength || m_pictureLength > kMaxPictureLength ||
        m_received > kMaxPictureLength) {
        qCDebug(lcLive) << "live picture dropped: length" << m_pictureLength << "received"
                        << m_received;
        m_pictureStarted = false;
        m_received = 0;
        // No new request goes out; the full silence time passes before onSilence asks again.
        restartSilenceTimer();
        return;
    }
    // Both the full length and an end-of-image marker at its end are required. For example, with
    // length 5000 bytes 4998 and 4999 must be FF D9; otherwise collecting goes on until an
    // overflow or a silence.
    if (m_received < m_pictureLength || r.u8At(m_pictureLength - 2) != 0xFF ||
        r.u8At(m_pictureLength - 1) != 0xD9)
        return;

    stopSilenceTimer();
    // This is emitted before start() resets the state, so the slots see the buffer intact.
    Q_EMIT pictureComplete(QByteArrayView(m_buffer->data(), m_pictureLength));
    // A slot may have stopped the receiver, in which case no next picture is asked for.
    if (m_active) start();
    Q_EMIT progressChanged(0, static_cast<int>(m_pictureLength));
}

void LiveReceiver::onSilence() {
    stopSilenceTimer();
    if (m_link.isConnected()) {
        m_active = true;
        resetReceive();
        m_link.send(kRequest);
        // Ask again and keep asking: a lost request must not end the cycle.
        restartSilenceTimer();
        return;
    }
    // Without a connection live ends; LiveFeed clears the flag when it gets notConnected.
    m_active = false;
    resetReceive();
    Q_EMIT notConnected();
}

void LiveReceiver::onFrameRateTick() {
    // Reports the pictures shown during the last interval and then starts counting again.
    Q_EMIT frameRateTick(m_framesCounted);
    m_framesCounted = 0;
}

}  // namespace quorva::live
