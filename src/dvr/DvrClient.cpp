#include "dvr/DvrClient.h"

#include <QLoggingCategory>

#include "core/DeviceLink.h"

namespace quorva::dvr {

Q_LOGGING_CATEGORY(lcDvr, "quorva.dvr", QtWarningMsg)

DvrClient::DvrClient(DeviceLink& link, int silenceMs, QObject* parent)
    : QObject(parent), m_link(link) {
    m_silence.setSingleShot(true);
    m_silence.setInterval(silenceMs);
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
    m_silence.start();
    return true;
}

bool DvrClient::requestPicture(int pictureNumber) {
    if (!m_link.isConnected()) return false;
    clearFlags();
    m_link.pending().pendingDvrPicture = true;
    m_picture = pictureNumber;
    m_receiver.start();
    m_link.sendUnframed(pictureRequest(pictureNumber));
    m_silence.start();
    return true;
}

void DvrClient::cancel() {
    clearFlags();
    m_silence.stop();
}

void DvrClient::onDatabaseChunk(std::span<const std::uint8_t> chunk) {
    if (m_database.complete()) return;
    m_silence.start();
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
    // so they are swallowed here rather than taken for another reply.
    m_silence.start();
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
    clearFlags();
    if (database) {
        qCDebug(lcDvr) << "SD table given up after" << m_database.received() << "bytes";
        Q_EMIT databaseFailed(Failure::Silence, m_database.received());
    } else if (picture && wasCollecting) {
        qCDebug(lcDvr) << "picture" << m_picture << "given up";
        Q_EMIT pictureFailed(m_picture, Failure::Silence);
    }
}

}  // namespace quorva::dvr
