#include "dvr/DvrClient.h"

#include <QLoggingCategory>

#include <algorithm>

#include "core/DeviceLink.h"

namespace quorva::dvr {

Q_LOGGING_CATEGORY(lcDvr, "quorva.dvr", QtWarningMsg)

DvrClient::DvrClient(DeviceLink& link, int silenceMs, QObject* parent)
    : QObject(parent), m_link(link), m_silenceMs(silenceMs) {
    m_silence.setSingleShot(true);
    // Never early: at the whole deadline a silence time-out tells which it was.
    m_silence.setTimerType(Qt::PreciseTimer);
    connect(&m_silence, &QTimer::timeout, this, &DvrClient::onSilence);
    m_link.setStreamHandler(StreamKind::DvrDatabase,
                            [this](std::span<const std::uint8_t> c) { onDatabaseChunk(c); });
    m_link.setStreamHandler(StreamKind::DvrPicture,
                            [this](std::span<const std::uint8_t> c) { onPictureChunk(c); });
}

DvrClient::~DvrClient() {
    m_link.setStreamHandler(StreamKind::DvrDatabase, {});
    m_link.setStreamHandler(StreamKind::DvrPicture, {});
}

bool DvrClient::databasePending() const {
    return m_link.pending().pendingDvrDatabase;
}

bool DvrClient::picturePending() const {
    return m_link.pending().pendingDvrPicture;
}

void DvrClient::clearFlags() {
    m_link.pending().pendingDvrDatabase = false;
    m_link.pending().pendingDvrPicture = false;
}

bool DvrClient::readDatabase() {
    if (!m_link.isConnected()) return false;
    clearFlags();
    m_link.pending().pendingDvrDatabase = true;
    m_database.start();
    m_link.sendUnframed(kDatabaseRequest);
    startDeadline(kDatabaseSize);
    return true;
}

bool DvrClient::requestPicture(int pictureNumber) {
    if (!m_link.isConnected()) return false;
    clearFlags();
    m_link.pending().pendingDvrPicture = true;
    m_picture = pictureNumber;
    m_receiver.start();
    m_link.sendUnframed(pictureRequest(pictureNumber));
    startDeadline(PictureReceiver::kCollectLimit);
    return true;
}

void DvrClient::startDeadline(qint64 mostBytes) {
    const qint64 rate = std::max(1, m_link.timings().slowestLinkBytesPerSecond);
    m_deadline.setRemainingTime(m_silenceMs + mostBytes * 1000 / rate);
    restartSilence();
}

void DvrClient::restartSilence() {
    m_silence.start(int(std::clamp<qint64>(m_deadline.remainingTime(), 0, m_silenceMs)));
}

void DvrClient::cancel() {
    clearFlags();
    m_silence.stop();
}

void DvrClient::onDatabaseChunk(std::span<const std::uint8_t> chunk) {
    if (m_database.complete()) return;
    restartSilence();
    if (!m_database.feed(chunk)) return;
    // The flag ends with the table; left standing it would take every later
    // reply of the link.
    m_link.pending().pendingDvrDatabase = false;
    m_silence.stop();
    m_index = DvrIndex::build(database());
    qCDebug(lcDvr) << "SD table complete," << m_index.years().size() << "years";
    Q_EMIT databaseComplete();
}

void DvrClient::onPictureChunk(std::span<const std::uint8_t> chunk) {
    // Chunks of a reply given up keep the flag (and the silence timer) going
    // so they are swallowed here rather than taken for another reply, until
    // the silence or the whole deadline ends them.
    restartSilence();
    switch (m_receiver.feed(chunk)) {
        case PictureReceiver::Result::Complete:
            m_link.pending().pendingDvrPicture = false;
            m_silence.stop();
            Q_EMIT pictureComplete(m_picture, m_receiver.picture());
            break;
        case PictureReceiver::Result::Abandoned:
            qCDebug(lcDvr) << "picture" << m_picture << "abandoned past 200000 bytes";
            Q_EMIT pictureFailed(m_picture, Failure::Abandoned);
            break;
        case PictureReceiver::Result::StartOver:
            qCDebug(lcDvr) << "picture" << m_picture << "has an impossible length; starting over";
            break;
        case PictureReceiver::Result::Waiting:
        case PictureReceiver::Result::Ignored:
            break;
    }
}

void DvrClient::onSilence() {
    const bool database = databasePending();
    const bool picture = picturePending();
    const bool wasCollecting = m_receiver.collecting();
    const Failure why = m_deadline.hasExpired() ? Failure::Deadline : Failure::Silence;
    clearFlags();
    if (database) {
        qCDebug(lcDvr) << "SD table given up after" << m_database.received() << "bytes" << why;
        Q_EMIT databaseFailed(why, m_database.received());
    } else if (picture && wasCollecting) {
        qCDebug(lcDvr) << "picture" << m_picture << "given up" << why;
        Q_EMIT pictureFailed(m_picture, why);
    }
}

}  // namespace quorva::dvr
