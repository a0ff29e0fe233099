/*
 * Draws the area editor's overlays with QPainter: stored polygons, the polygon being drawn, vertex
 * grips, reference objects, size guides at the pointer and size-bar previews. Each function reads
 * the areas of the current setup's bank 0 straight from SetupData and paints them, through
 * anonymous helpers that turn flat x,y arrays into polygons, set the outline and optional hatch,
 * and draw boxed labels. drawLabel, paintVertexHandles and paintRowSizes save and restore the
 * painter; the others leave their last pen and brush set.
 */
#include "editor/AreaPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>

#include "editor/PolygonTool.h"
#include "editor/ReferenceTool.h"
#include "editor/SizePreview.h"

namespace quorva::editor {
namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

const MainArea& mainArea(const SetupData& d, int k) {
    // currentSetup & 1 picks one of the two setups whatever its value, so 3 reads setup 1; only
    // bank 0 is read in this file.
    return d.setups[d.currentSetup & 1].banks[0].mainArea[k];
}
const AlarmArea& alarmArea(const SetupData& d, int m) {
    return d.setups[d.currentSetup & 1].banks[0].alarmArea[m];
}

QPolygon polygonOf(const std::int32_t* points, int count) {
    QPolygon poly;
    // The count is clamped to 0..kMaxPoints, so a negative count yields an empty polygon and an
    // oversized one at most kMaxPoints vertices.
    count = std::clamp(count, 0, kMaxPoints);
    for (int i = 0; i < count; ++i) poly << QPoint(points[2 * i], points[2 * i + 1]);
    return poly;
}

void areaStyle(QPainter& p, const QColor& colour, bool hatched) {
    p.setPen(QPen(colour, 2, Qt::SolidLine));
    // Hatching is a forward-diagonal pattern in the area's own colour; unhatched areas are outline
    // only.
    p.setBrush(hatched ? QBrush(colour, Qt::FDiagPattern) : QBrush(Qt::NoBrush));
}

void drawArea(QPainter& p, const std::int32_t* points, int count) {
    const QPolygon poly = polygonOf(points, count);
    // An area without points draws nothing.
    if (!poly.isEmpty()) p.drawPolygon(poly);
}

void drawLabel(QPainter& p, QPoint at, const QString& text, const QColor& fg, const QColor& bg,
               const QFont& font) {
    if (text.isEmpty()) return;
    p.save();
    p.setFont(font);
    const QFontMetrics fm(font);
    // The box is the text's advance plus 2 pixels wide and one line high with its top-left at
    // `at`, so the label hangs right of and below the point.
    const QRect box(at, QSize(fm.horizontalAdvance(text) + 2, fm.height()));
    p.fillRect(box, bg);
    p.setPen(fg);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    p.restore();
}

}  // namespace

void paintDrawing(QPainter& p, const PolygonTool& tool) {
    // Nothing is drawn until a first point is fixed.
    if (!tool.drawing() || tool.drawCount() <= 0) return;
    QPolygon line;
    // The loop runs to drawCount inclusive, so the floating end point is included: with drawCount
    // 2 it joins fixed points 0 and 1 and the floating point 2; capping at kMaxPoints - 1 reads at
    // most kMaxPoints points.
    const int last = std::min(tool.drawCount(), kMaxPoints - 1);
    for (int i = 0; i <= last; ++i) line << tool.drawPoint(i);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line);
}

void paintAreaNumber(QPainter& p, QPoint at, int number) {
    // Starts from the painter's current font, so only the size (12) and weight change.
    QFont font = p.font();
    font.setPointSize(12);
    font.setBold(true);
    drawLabel(p, at, QString::number(number), Qt::white, Qt::black, font);
}

void paintStored(QPainter& p, const SetupData& data, const AreaView& view) {
    // While a polygon is drawn, stored areas show only in showAll mode, and even then the selected
    // slot's own polygon is left out below.
    if (view.drawing && !view.showAll) return;
    const int current = data.currentSlot;
    // Alarm areas are silver and numbered, main areas in their slot colours; the selected slot's
    // outline waits for the final pass, though its number is still drawn here.
    if (view.showAll) {
        // Alarm area records 0 and 1 belong to no slot and are never drawn.
        for (int s = 2; s < kSlots; ++s) {
            const AlarmArea& a = alarmArea(data, s);
            if (a.active != 1) continue;
            areaStyle(p, kSilver, view.hatched);
            if (s != current) drawArea(p, a.points, a.pointCount);
            // The number sits at the first vertex and is slot - 1, so slot 2 is labelled 1; only
            // an active flag of exactly 1 counts.
            paintAreaNumber(p, QPoint(a.points[0], a.points[1]), s - 1);
        }
        for (int k = 0; k < 2; ++k) {
            const MainArea& m = mainArea(data, k);
            if (m.active != 1) continue;
            areaStyle(p, slotColour(k), view.hatched);
            if (k != current) drawArea(p, m.points, m.pointCount);
        }
    }
    if (view.drawing) return;
    areaStyle(p, slotColour(current), view.hatched);
    // Slots 0 and 1 are main areas, the rest alarm areas; the index is clamped, so a negative slot
    // draws main area 0 and a slot past the end the last alarm record.
    if (current <= 1) {
        const MainArea& m = mainArea(data, std::max(current, 0));
        drawArea(p, m.points, m.pointCount);
    } else {
        const AlarmArea& a = alarmArea(data, std::min(current, kSlots - 1));
        drawArea(p, a.points, a.pointCount);
        // Only an alarm area with points gets its number, since the number is placed at the first
        // vertex.
        if (a.pointCount > 0) paintAreaNumber(p, QPoint(a.points[0], a.points[1]), current - 1);
    }
}

void paintVertexHandles(QPainter& p, const SetupData& data, int selected) {
    const int slot = data.currentSlot;
    // An out-of-range slot draws no handles at all, unlike paintStored, which clamps it.
    if (slot < 0 || slot >= kSlots) return;
    const std::int32_t* points =
        slot <= 1 ? mainArea(data, slot).points : alarmArea(data, slot).points;
    const int count =
        slot <= 1 ? mainArea(data, slot).pointCount : alarmArea(data, slot).pointCount;
    const QColor colour = slotColour(slot);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // A selected index of -1 matches no vertex, so every grip is an outline; the selected grip is
    // filled in the slot colour with a white border.
    for (int i = 0; i < std::clamp(count, 0, kMaxPoints); ++i) {
        const QPoint v(points[2 * i], points[2 * i + 1]);
        p.setPen(QPen(i == selected ? Qt::white : colour, 1));
        p.setBrush(i == selected ? QBrush(colour) : QBrush(Qt::NoBrush));
        p.drawRect(v.x() - 3, v.y() - 3, 6, 6);
    }
    p.restore();
}

void paintReferences(QPainter& p, const SetupData& data, const AreaView& view,
                     const QString& label0, const QString& label1) {
    const int slot = data.currentSlot;
    // Only main areas carry reference objects, and they are hidden while a polygon is being drawn.
    if ((slot != 0 && slot != 1) || view.drawing) return;
    const MainArea& m = mainArea(data, slot);
    if (m.active < 1) return;
    const QColor colour = slotColour(slot);
    // Each object is a quadrilateral outlined in the slot colour with black 8 x 8 grips centred on
    // its four corners.
    const int n = ReferenceTool::objectCount(m);
    for (int i = 0; i < n; ++i) {
        const std::int32_t* c = m.referenceObject[i].corners;
        p.setPen(QPen(colour, 2, Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(polygonOf(c, 4));
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::black);
        for (int j = 0; j < 4; ++j)
            p.drawRect(QRect(QPoint(c[2 * j] - 4, c[2 * j + 1] - 4), QSize(8, 8)));
    }
    // With exactly two objects, corner j of the first is joined to corner j of the second by white
    // dash-dot lines, and each label is placed 20 pixels above its object's first corner.
    if (n != 2) return;
    const std::int32_t* a = m.referenceObject[0].corners;
    const std::int32_t* b = m.referenceObject[1].corners;
    p.setPen(QPen(Qt::white, 1, Qt::DashDotLine));
    for (int j = 0; j < 4; ++j)
        p.drawLine(QPoint(a[2 * j], a[2 * j + 1]), QPoint(b[2 * j], b[2 * j + 1]));
    const QFont font = p.font();
    drawLabel(p, QPoint(a[0], a[1] - 20), label0, Qt::black, Qt::white, font);
    drawLabel(p, QPoint(b[0], b[1] - 20), label1, Qt::black, Qt::white, font);
}

void paintRowSizes(QPainter& p, const SetupData& data, QPoint pointer) {
    const int slot = data.currentSlot;
    if (slot != 0 && slot != 1) return;
    const MainArea& m = mainArea(data, slot);
    if (m.active < 1) return;
    const std::optional<RowSizes> sizes = sizesAtRow(m, pointer.y());
    // Rows for which sizesAtRow gives no sizes draw nothing.
    if (!sizes) return;
    const QColor colour = slotColour(slot);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour, 1, Qt::DashLine));
    // Largest, then smallest, then expected, so the solid expected rectangle lies on top.
    p.drawRect(standingAt(pointer, sizes->largest));
    p.setPen(QPen(colour, 1, Qt::DotLine));
    p.drawRect(standingAt(pointer, sizes->smallest));
    const QRect expected = standingAt(pointer, sizes->expected);
    p.setPen(QPen(colour, 2));
    p.drawRect(expected);
    const QString text =
        QStringLiteral("%1 x %2").arg(sizes->expected.width()).arg(sizes->expected.height());
    const QFontMetrics fm(p.font());
    const QRect box = fm.boundingRect(text).adjusted(-2, 0, 2, 0);
    // The text is centred on the pointer's x and its box bottom sits 4 pixels above the taller of
    // the largest and expected rectangles: pointer y 300 with heights 80 and 60 puts it at 216.
    const QPoint at(pointer.x() - box.width() / 2,
                    pointer.y() - std::max(sizes->largest.height(), sizes->expected.height()) - 4);
    p.fillRect(QRect(at - QPoint(0, box.height()), box.size()), Qt::black);
    p.setPen(Qt::white);
    // The baseline is raised by the font's descent so descenders stay inside the black box, 2
    // pixels in from its left edge.
    p.drawText(at + QPoint(2, -fm.descent()), text);
    p.restore();
}

void paintSizePreview(QPainter& p, const SetupData& data, const std::array<bool, 4>& held) {
    const int slot = data.currentSlot;
    if (slot != 0 && slot != 1) return;
    const MainArea& m = mainArea(data, slot);
    const QColor colour = slotColour(slot);
    for (int bar = 0; bar < 4; ++bar) {
        if (!held[static_cast<std::size_t>(bar)]) continue;
        // Bars pair up per object: bars 0 and 1 show object 0 at its max and min percent, bars 2
        // and 3 object 1.
        const int obj = bar / 2;
        const ReferenceObject& r = m.referenceObject[obj];
        const int percent = bar % 2 == 0 ? r.maxSizePercent : r.minSizePercent;
        p.setPen(QPen(colour, 1, Qt::DashLine));
        p.setBrush(QBrush(Qt::white, Qt::FDiagPattern));
        p.drawPolygon(sizePreview(r, obj, percent));
    }
}

}  // namespace quorva::editor
