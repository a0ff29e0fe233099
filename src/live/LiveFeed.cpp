/*
 * Connects the device link's live image stream to a LiveReceiver, and each picture the receiver
 * completes to a LivePicture. It keeps the link's pending live image flag in step: the flag is set
 * on every request sent and cleared when live stops, closes, loses its connection or the feed is
 * destroyed. On a dropped connection a running receiver is paused; after a reconnect it is started
 * again, and a refused login reports notConnected instead. Timings of shown pictures are summed
 * into LiveFeedStats.
 */
#include "live/LiveFeed.h"

#include <utility>

#include "core/DeviceLink.h"
#include "core/LinkReconnect.h"

namespace quorva::live {

// The receiver sends through send() rather than the link directly, so that each request also sets
// the flag and restarts the wait clock.
LiveFeed::LiveFeed(DeviceLink& link, LiveTimings timings, QObject* parent)
    : QObject(parent),
      m_link(link),
      m_receiver(LiveLink{[this] { return m_link.isConnected(); },
                          [this](QByteArrayView request) { send(request); }},
                 timings) {
    // The handler captures this; the destructor removes it again.
    m_link.setStreamHandler(StreamKind::LiveImage, [this](std::span<const std::uint8_t> chunk) {
        m_receiver.onData(QByteArrayView(chunk.data(), static_cast<qsizetype>(chunk.size())));
    });
    connect(&m_receiver, &LiveReceiver::pictureComplete, this, &LiveFeed::onPictureComplete);
    connect(&m_receiver, &LiveReceiver::progressChanged, this, &LiveFeed::progressChanged);
    connect(&m_receiver, &LiveReceiver::frameRateTick, this, &LiveFeed::frameRateTick);
    // The flag is cleared before the signal is passed on.
    connect(&m_receiver, &LiveReceiver::notConnected, this, [this] {
        setFlag(false);
        Q_EMIT notConnected();
    });
}

LiveFeed::~LiveFeed() {
    setFlag(false);
    m_link.setStreamHandler(StreamKind::LiveImage, {});
}

void LiveFeed::followReconnects(LinkReconnector& reconnector) {
    // Only a running receiver is paused; the mark records that it must be started again after the
    // reconnect.
    connect(&reconnector, &LinkReconnector::connectionDropped, this, [this] {
        if (!m_receiver.isActive()) return;
        setFlag(false);
        m_receiver.stop();
        m_resumeAfterReconnect = true;
    });
    connect(&reconnector, &LinkReconnector::reconnected, this, [this] {
        // std::exchange reads and clears the mark at once, so one reconnect restarts live at most
        // once.
        if (std::exchange(m_resumeAfterReconnect, false)) start();
    });
    connect(&reconnector, &LinkReconnector::loginRefused, this, [this] {
        if (std::exchange(m_resumeAfterReconnect, false)) Q_EMIT notConnected();
    });
}

void LiveFeed::setFlag(bool on) {
    m_link.pending().pendingLiveImage = on;
}

bool LiveFeed::start() {
    // Started only when invalid, so elapsedNs runs from the first start after resetStats() across
    // any stops in between.
    if (!m_sinceStart.isValid()) m_sinceStart.start();
    return m_receiver.start();
}

void LiveFeed::stop() {
    m_resumeAfterReconnect = false;
    setFlag(false);
    m_receiver.stop();
}

void LiveFeed::close() {
    setFlag(false);
    m_receiver.close();
}

void LiveFeed::resetStats() {
    m_stats = {};
    m_sinceStart.invalidate();
}

void LiveFeed::send(QByteArrayView request) {
    // The receiver asks only while live runs (start, next picture, time-out),
    // so every request (re)sets the flag the dispatcher routes by.
    setFlag(true);
    m_sinceRequest.start();
    m_link.sendUnframed(request);
}

void LiveFeed::onPictureComplete(QByteArrayView bytes) {
    // The receiver emits pictureComplete before it sends the next request, so this still measures
    // the request that brought this picture.
    const qint64 waited = m_sinceRequest.isValid() ? m_sinceRequest.nsecsElapsed() : 0;
    if (!m_picture.show(bytes)) {
        // Not shown; the cycle goes on with the next picture.
        ++m_stats.undecodable;
        return;
    }
    // Only pictures that were shown count towards the frame rate tick.
    m_receiver.noteFrameShown();
    ++m_stats.frames;
    m_stats.waitNs += waited;
    m_stats.decodeNs += m_picture.lastTimes().decodeNs;
    m_stats.parseNs += m_picture.lastTimes().parseNs;
    if (m_sinceStart.isValid()) m_stats.elapsedNs = m_sinceStart.nsecsElapsed();
    Q_EMIT pictureShown();
}

}  // namespace quorva::live
