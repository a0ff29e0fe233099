#include "live/AnalysisPainter.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include "core/Text.h"
#include "live/AnalysisData.h"

namespace quorva::live {

namespace {

// A 3 x 3 dot: the box (8c - 22, 8r + 1) .. (8c - 19, 8r + 4), end exclusive.
QRect dotBox(int column, int row) {
    return QRect(8 * column - 22, 8 * row + 1, 2, 2);
}

void setDotStyle(QPainter& painter) {
    painter.setPen(QPen(QColor(AnalysisPainter::kCellColour), 1));
    painter.setBrush(QColor(AnalysisPainter::kCellColour));
}

// Labels come from the device; a picture full of changing texts must not
// grow the cache without end.
constexpr qsizetype kMaxLabels = 256;

// True when painting lands on whole device pixels one to one, so that shapes
// found once at the origin can be moved anywhere.
bool onPixelGrid(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate) return false;
    if (t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) return false;
    const QPaintDevice* device = painter.device();
    return device && device->devicePixelRatio() == 1.0;
}

}  // namespace

AnalysisPainter::AnalysisPainter() {
    // The device's labels are laid out for a 10 point font on a 96 dpi
    // screen; a pixel size keeps them the same on every paint device.
    m_font.setPixelSize(13);
    // The pixels one dot covers, drawn the way the cells are drawn.
    constexpr int kMargin = 4;
    QImage dot(12, 12, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::transparent);
    {
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing, false);
        setDotStyle(p);
        p.drawEllipse(QRect(kMargin, kMargin, 2, 2));
    }
    for (int y = 0; y < dot.height(); ++y) {
        int x = 0;
        while (x < dot.width()) {
            if (qAlpha(dot.pixel(x, y)) == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < dot.width() && qAlpha(dot.pixel(x, y)) != 0) ++x;
            m_dotRows.append(QRect(start - kMargin, y - kMargin, x - start, 1));
        }
    }
    // Room for every cell at once, so that no picture grows it.
    m_cellRects.reserve(std::size_t(AnalysisData::kCellRows) *
                        std::size_t(kLastCellColumn - kFirstCellColumn + 1) *
                        std::size_t(m_dotRows.size()));
}

void AnalysisPainter::paint(QPainter& painter, const AnalysisData& data,
                            const OverlayOptions& options) const {
    if (!data.present()) return;
    // What is changed is put back by hand: save() and restore() cost a heap
    // allocation each, on every picture.
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    const QFont font = painter.font();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (options.showCells) paintCells(painter, data);
    bool fontChanged = false;
    if (options.showObjects) fontChanged = paintItems(painter, data, options.showSabotageLevels);
    if (fontChanged) painter.setFont(font);
    painter.setBrush(brush);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

const QPen& AnalysisPainter::pen(QRgb colour) const {
    for (int i = 0; i < m_penCount; ++i)
        if (m_penColours[std::size_t(i)] == colour) return m_pens[std::size_t(i)];
    int at = m_penCount;
    if (m_penCount < kPens) {
        ++m_penCount;
    } else {
        at = m_nextPen;
        m_nextPen = (m_nextPen + 1) % kPens;
    }
    m_penColours[std::size_t(at)] = colour;
    m_pens[std::size_t(at)] = QPen(QColor(colour), 1);
    return m_pens[std::size_t(at)];
}

void AnalysisPainter::paintCells(QPainter& painter, const AnalysisData& data) const {
    if (!data.hasCellMap()) return;
    const auto& cells = data.cellMap();
    auto isSet = [&cells](int r, int c) {
        const std::uint8_t* row = cells.data() + r * AnalysisData::kCellBytesPerRow;
        return ((row[c / 8] >> (7 - c % 8)) & 1) != 0;
    };
    if (!onPixelGrid(painter)) {
        setDotStyle(painter);
        for (int r = 0; r < AnalysisData::kCellRows; ++r)
            for (int c = kFirstCellColumn; c <= kLastCellColumn; ++c)
                if (isSet(r, c)) painter.drawEllipse(dotBox(c, r));
        return;
    }
    // The pixel rows of each dot, filled as plain rectangles in one colour
    // and handed to the painter in one call: a call per rectangle cost more
    // than the filling itself.
    m_cellRects.clear();
    for (int r = 0; r < AnalysisData::kCellRows; ++r)
        for (int c = kFirstCellColumn; c <= kLastCellColumn; ++c) {
            if (!isSet(r, c)) continue;
            const QPoint at = dotBox(c, r).topLeft();
            for (const QRect& part : m_dotRows) m_cellRects.push_back(part.translated(at));
        }
    if (m_cellRects.empty()) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_cellBrush);
    painter.drawRects(m_cellRects.data(), int(m_cellRects.size()));
}

const QImage& AnalysisPainter::label(QByteArrayView bytes) const {
    const std::string_view key(bytes.data(), std::size_t(bytes.size()));
    if (auto it = m_labels.find(key); it != m_labels.end()) return it->second;
    if (m_labels.size() >= kMaxLabels) m_labels.clear();
    const QString text = fromWin1252(bytes);
    const QFontMetrics metrics(m_font);
    QImage image(std::max(metrics.horizontalAdvance(text), 1), std::max(metrics.height(), 1),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(m_font);
        p.setPen(QColor(Qt::black));
        p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    return m_labels.emplace(std::string(key), image).first->second;
}

bool AnalysisPainter::paintItems(QPainter& painter, const AnalysisData& data,
                                 bool sabotageLevels) const {
    painter.setBrush(Qt::NoBrush);
    const bool labels = onPixelGrid(painter);
    bool fontChanged = false;
    for (const DrawItem& item : data.items()) {
        switch (item.kind) {
            case DrawItem::Kind::Polyline: {
                const auto pts = data.points(item);
                if (pts.size() < 2) break;
                painter.setPen(pen(item.colour));
                painter.drawPolyline(pts.data(), static_cast<int>(pts.size()));
                break;
            }
            case DrawItem::Kind::Cross: {
                painter.setPen(pen(item.colour));
                const QPoint p = item.pos;
                painter.drawLine(p.x() - 2, p.y(), p.x() + 2, p.y());
                painter.drawLine(p.x(), p.y() - 2, p.x(), p.y() + 2);
                break;
            }
            case DrawItem::Kind::Text: {
                if (item.sabotageLevel && !sabotageLevels) break;
                const QByteArrayView bytes = data.textBytes(item);
                if (labels && !bytes.isEmpty()) {
                    painter.drawImage(item.pos, label(bytes));
                    break;
                }
                const QString text = fromWin1252(bytes);
                const QFontMetrics metrics(m_font);
                const QRect box(item.pos, QSize(metrics.horizontalAdvance(text), metrics.height()));
                painter.fillRect(box, Qt::white);
                painter.setFont(m_font);
                fontChanged = true;
                painter.setPen(QColor(Qt::black));
                painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
                break;
            }
        }
    }
    return fontChanged;
}

}  // namespace quorva::live
