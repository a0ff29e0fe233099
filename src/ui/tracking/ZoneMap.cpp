/*
 * Draws the tracking picture and turns left clicks into zone numbers. setPicture and setPreview
 * each keep the value they are given and call update(), so the change shows on the next paint.
 * Each paint reads the referenced GlobalBlock again, so preset and dome changes made elsewhere
 * appear after any update. The widget's size is fixed to kImageWidth x kImageHeight, and the
 * picture is stretched over that rect.
 */
#include "ui/tracking/ZoneMap.h"

#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace quorva::tracking {

ZoneMap::ZoneMap(const GlobalBlock& global, QWidget* parent) : QWidget(parent), m_global(global) {
    setFixedSize(kImageWidth, kImageHeight);
}

void ZoneMap::setPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

void ZoneMap::setPreview(const ZoomPreview& preview) {
    m_preview = preview;
    update();
}

void ZoneMap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // With no picture set, a black background keeps the zone outlines and labels visible.
    if (m_picture.isNull())
        p.fillRect(rect(), Qt::black);
    else
        p.drawImage(rect(), m_picture);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    for (int i = 0; i < kZones; ++i) {
        const QRect r = zoneRect(i);
        p.setPen(QPen(QColor(252, 156, 51), 1));
        p.setBrush(Qt::NoBrush);
        // Shrinking by one pixel keeps the 1-pixel outline inside the zone's own rect.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // Preset 0 means the zone has no label. Dome 1 is drawn in yellow and every other dome in
        // red. The preset is padded to three digits, so 7 is shown as "007".
        if (m_global.zonePreset[i] != 0) {
            p.setPen(m_global.zoneDome[i] == 1 ? Qt::yellow : Qt::red);
            p.drawText(r.topLeft() + QPoint(10, 10 + p.fontMetrics().ascent()),
                       u"%1"_s.arg(m_global.zonePreset[i], 3, 10, QChar(u'0')));
        }
    }
    // The preview goes on last, so its squares and lines lie over the zone grid.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::red, 2));
    for (const QRect& r : m_preview.squares) p.drawRect(r);
    p.setPen(QPen(Qt::white, 1, Qt::DashDotLine));
    for (const QLine& l : m_preview.lines) p.drawLine(l);
}

void ZoneMap::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const int zone = zoneAt(pos.x(), pos.y());
    // A negative zoneAt result, a point outside every zone, emits nothing.
    if (zone >= 0) Q_EMIT zoneClicked(zone);
}

}  // namespace quorva::tracking
