#include "live/AnalysisPainter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QRegion>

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

// The key room a label slot keeps, and the narrowest image it draws into:
// most labels fit both, so a slot taken over by another text rarely grows.
constexpr std::size_t kLabelKeyBytes = 64;
constexpr int kLabelMinWidth = 128;

// True when painting lands on whole device pixels one to one, so that shapes
// found once at the origin can be moved anywhere.
bool onPixelGrid(const QPainter& painter) {
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate) return false;
    if (t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) return false;
    const QPaintDevice* device = painter.device();
    return device && device->devicePixelRatio() == 1.0;
}

// The image a painter's pixels end up in, when the dots may be written into
// it directly: a raster engine on a 32-bit image, the dots' colour replacing
// what is there (opaque, no opacity, no composition of its own), no clip of
// the caller's and at most one rectangle of the system's (the region of a
// widget being repainted). `clip` is then what may be written, in the image's
// pixels. Elsewhere the dots go through the painter.
QImage* directImage(QPainter& painter, QRect& clip) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    switch (image->format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            break;
        default:
            return nullptr;
    }
    if (image->devicePixelRatio() != 1.0 || painter.hasClipping() || painter.opacity() != 1.0)
        return nullptr;
    const QPainter::CompositionMode mode = painter.compositionMode();
    if (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source)
        return nullptr;
    clip = image->rect();
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        if (system.rectCount() != 1) return nullptr;
        clip &= system.boundingRect();
    }
    return image;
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
    // The dot as few rectangles as cover it: they are filled opaque in one
    // colour, so they may overlap (a plus sign is two bars, not three rows).
    auto inDot = [&dot](int x, int y) { return qAlpha(dot.pixel(x, y)) != 0; };
    std::vector<bool> covered(std::size_t(dot.width() * dot.height()), false);
    auto isCovered = [&](int x, int y) { return bool(covered[std::size_t(y * dot.width() + x)]); };
    for (;;) {
        QRect best;
        int bestGain = 0;
        for (int top = 0; top < dot.height(); ++top)
            for (int left = 0; left < dot.width(); ++left)
                for (int bottom = top; bottom < dot.height() && inDot(left, bottom); ++bottom)
                    for (int right = left; right < dot.width(); ++right) {
                        bool inside = true;
                        for (int y = top; y <= bottom && inside; ++y) inside = inDot(right, y);
                        if (!inside) break;
                        // What the rectangle would cover that nothing covers yet.
                        int total = 0;
                        for (int y = top; y <= bottom; ++y)
                            for (int x = left; x <= right; ++x) total += !isCovered(x, y);
                        if (total > bestGain) {
                            bestGain = total;
                            best = QRect(QPoint(left, top), QPoint(right, bottom));
                        }
                    }
        if (bestGain == 0) break;
        for (int y = best.top(); y <= best.bottom(); ++y)
            for (int x = best.left(); x <= best.right(); ++x)
                covered[std::size_t(y * dot.width() + x)] = true;
        m_dotRows.append(best.translated(-kMargin, -kMargin));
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
    // Straight into the pixels where that gives what the painter would: the
    // painter's own filling of a few hundred small rectangles cost more than
    // copying the picture under them.
    QRect clip;
    if (QImage* image = directImage(painter, clip)) {
        const QTransform t = painter.deviceTransform();
        const QPoint shift(int(t.dx()), int(t.dy()));
        constexpr QRgb kPixel = 0xFF000000u | kCellColour;
        uchar* const bits = image->bits();
        const qsizetype stride = image->bytesPerLine();
        for (const QRect& rect : m_cellRects) {
            const QRect r = rect.translated(shift) & clip;
            if (r.isEmpty()) continue;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(bits + stride * y);
                std::fill(line + r.left(), line + r.right() + 1, kPixel);
            }
        }
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_cellBrush);
    painter.drawRects(m_cellRects.data(), int(m_cellRects.size()));
}

const AnalysisPainter::Label& AnalysisPainter::label(QByteArrayView bytes) const {
    const std::string_view key(bytes.data(), std::size_t(bytes.size()));
    const std::size_t hash = std::hash<std::string_view>{}(key);
    ++m_labelClock;
    for (int i = 0; i < m_labelCount; ++i) {
        Label& l = m_labels[std::size_t(i)];
        if (l.hash == hash && l.key == key) {
            l.used = m_labelClock;
            return l;
        }
    }
    const QFontMetrics metrics(m_font);
    if (m_labelCount == 0 && m_labels[0].image.isNull()) {
        // Every slot's memory at the first label, so that the labels that
        // come later, however many, find it there.
        m_labelText.reserve(qsizetype(kLabelKeyBytes));
        for (Label& l : m_labels) {
            l.key.reserve(kLabelKeyBytes);
            l.image = QImage(kLabelMinWidth, std::max(metrics.height(), 1), QImage::Format_RGB32);
        }
    }
    Label* slot = nullptr;
    if (m_labelCount < kLabelSlots) {
        slot = &m_labels[std::size_t(m_labelCount++)];
    } else {
        slot = &*std::min_element(m_labels.begin(), m_labels.end(),
                                  [](const Label& a, const Label& b) { return a.used < b.used; });
    }
    slot->key.assign(key);
    slot->hash = hash;
    slot->used = m_labelClock;
    fromWin1252(bytes, m_labelText);
    slot->size =
        QSize(std::max(metrics.horizontalAdvance(m_labelText), 1), std::max(metrics.height(), 1));
    if (slot->image.width() < slot->size.width() || slot->image.height() < slot->size.height())
        slot->image = QImage(std::max((slot->size.width() + 63) / 64 * 64, kLabelMinWidth),
                             slot->size.height(), QImage::Format_RGB32);
    slot->image.fill(Qt::white);
    {
        QPainter p(&slot->image);
        p.setFont(m_font);
        p.setPen(QColor(Qt::black));
        p.drawText(QRect(QPoint(0, 0), slot->size),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_labelText);
    }
    return *slot;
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
                    const Label& l = label(bytes);
                    painter.drawImage(item.pos, l.image, QRect(QPoint(0, 0), l.size));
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
