/*
 * Decodes each complete live picture, timing the decode and the analysis parse separately, and
 * stretches the shown picture onto the area editor's plane.
 */
#include "live/LivePicture.h"

#include <QElapsedTimer>
#include <QPainter>

#include "live/LiveLog.h"

namespace quorva::live {

bool LivePicture::show(QByteArrayView picture) {
    QElapsedTimer clock;
    clock.start();
    const bool decoded = m_decoder.decode(picture);
    m_times.decodeNs = clock.nsecsElapsed();
    // Cleared here, so a picture that fails to decode reports no parse time rather than the
    // previous picture's.
    m_times.parseNs = 0;
    if (!decoded) {
        qCDebug(lcLive) << "live picture not shown:" << m_decoder.errorText();
        return false;
    }
    // The overlay belongs to the picture on screen, so it is parsed only for
    // a picture that is shown.
    const qint64 parseStart = clock.nsecsElapsed();
    m_analysis.parse(picture);
    m_times.parseNs = clock.nsecsElapsed() - parseStart;
    // Without a status element the earlier status stays in force.
    if (m_analysis.status()) {
        m_status = *m_analysis.status();
        m_hasStatus = true;
    }
    if (m_analysis.skippedElements() > 0)
        qCDebug(lcLive) << m_analysis.skippedElements() << "broken analysis elements skipped";
    return true;
}

QImage LivePicture::editorBackground() const {
    if (!hasPicture()) return {};
    QImage out(kEditorSize, QImage::Format_RGB32);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is stretched to fill 800 x 600 whatever its own aspect ratio.
    p.drawImage(QRect(QPoint(0, 0), kEditorSize), image());
    return out;
}

}  // namespace quorva::live
