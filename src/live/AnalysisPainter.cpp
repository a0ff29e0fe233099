#include "live/AnalysisPainter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "live/AnalysisData.h"

namespace quorva::live {

AnalysisPainter::AnalysisPainter() {
    // The device's labels are laid out for a 10 point font on a 96 dpi
    // screen; a pixel size keeps them the same on every paint device.
    m_font.setPixelSize(13);
}

void AnalysisPainter::paint(QPainter& painter, const AnalysisData& data,
                            const OverlayOptions& options) const {
    if (!data.present()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (options.showCells) paintCells(painter, data);
    if (options.showObjects) paintItems(painter, data, options.showSabotageLevels);
    painter.restore();
}

void AnalysisPainter::paintCells(QPainter& painter, const AnalysisData& data) const {
    if (!data.hasCellMap()) return;
    painter.setPen(QPen(QColor(kCellColour), 1));
    painter.setBrush(QColor(kCellColour));
    const auto& cells = data.cellMap();
    for (int r = 0; r < AnalysisData::kCellRows; ++r) {
        const std::uint8_t* row = cells.data() + r * AnalysisData::kCellBytesPerRow;
        for (int c = kFirstCellColumn; c <= kLastCellColumn; ++c) {
            if (!((row[c / 8] >> (7 - c % 8)) & 1)) continue;
            // A 3 x 3 dot: the box (8c - 22, 8r + 1) .. (8c - 19, 8r + 4), end exclusive.
            painter.drawEllipse(QRect(8 * c - 22, 8 * r + 1, 2, 2));
        }
    }
}

void AnalysisPainter::paintItems(QPainter& painter, const AnalysisData& data,
                                 bool sabotageLevels) const {
    painter.setBrush(Qt::NoBrush);
    const QFontMetrics metrics(m_font);
    for (const DrawItem& item : data.items()) {
        switch (item.kind) {
            case DrawItem::Kind::Polyline: {
                const auto pts = data.points(item);
                if (pts.size() < 2) break;
                painter.setPen(QPen(QColor(item.colour), 1));
                painter.drawPolyline(pts.data(), static_cast<int>(pts.size()));
                break;
            }
            case DrawItem::Kind::Cross: {
                painter.setPen(QPen(QColor(item.colour), 1));
                const QPoint p = item.pos;
                painter.drawLine(p.x() - 2, p.y(), p.x() + 2, p.y());
                painter.drawLine(p.x(), p.y() - 2, p.x(), p.y() + 2);
                break;
            }
            case DrawItem::Kind::Text: {
                if (item.sabotageLevel && !sabotageLevels) break;
                const QString text = data.text(item);
                const QRect box(item.pos, QSize(metrics.horizontalAdvance(text), metrics.height()));
                painter.fillRect(box, Qt::white);
                painter.setFont(m_font);
                painter.setPen(QColor(Qt::black));
                painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
                break;
            }
        }
    }
}

}  // namespace quorva::live
