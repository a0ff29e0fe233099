/*
 * Keeps the counter zones of SetupData, each four corners packed big-endian into the global
 * counterZones bytes, 64 bytes per setup and 16 per zone. The free functions read, check, store
 * and draw zones and map the dead-time slider to steps; ZoneEditor works on its own copies of the
 * zones. move() finds the zone part under the pointer and chooses the cursor shape, press() then
 * starts a whole-zone drag or a corner drag that keeps the zone rectangular, and release() alone
 * writes the dragged zone back, or the stored one when the drop left the picture.
 */
#include "editor/CounterZones.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPolygon>

using namespace Qt::StringLiterals;

namespace quorva::editor {
namespace {

constexpr int kHandle = 4;

std::size_t cornerOffset(int setup, int zone, int corner) {
    // Zone z of setup s starts at byte 64 * s + 16 * z with 4 bytes per corner (x high, x low, y
    // high, y low): setup 1, zone 2, corner 3 is byte 108.
    return std::size_t(64 * setup + 16 * zone + 4 * corner);
}

QPoint mid(QPoint p, QPoint q) {
    // Integer division truncating towards zero, as the arrow is defined.
    return {p.x() + (q.x() - p.x()) / 2, p.y() + (q.y() - p.y()) / 2};
}

bool onPicture(QPoint p) {
    return p.x() >= 0 && p.x() < kImageWidth && p.y() >= 0 && p.y() < kImageHeight;
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}
double radians(double deg) {
    return deg * std::numbers::pi / 180.0;
}

double distance(QPoint a, QPoint b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    return std::sqrt(dx * dx + dy * dy);
}

// Direction from `a` to `p` in degrees: 0 left, 90 up, 180 right, 270 down.
double direction(QPoint a, QPoint p) {
    const int x = p.x(), y = p.y();
    if (x == a.x()) return y < a.y() ? 90 : 270;
    if (y == a.y()) return x < a.x() ? 0 : 180;
    // Left of a, atan gives the angle from the horizontal, and 360 is added below a where it comes
    // out negative; right of a, the angle is measured from the vertical plus 90, and 180 more
    // below. From a (100,100): (0,0) gives 45, up-left; (200,0) gives 135, up-right.
    if (x < a.x()) {
        const double e = degrees(std::atan(double(a.y() - y) / double(a.x() - x)));
        return y > a.y() ? e + 360 : e;
    }
    const double e = degrees(std::atan(double(x - a.x()) / double(a.y() - y))) + 90;
    return y > a.y() ? e + 180 : e;
}

}  // namespace

ZoneCorners storedZone(const SetupData& data, int setup, int zone) {
    ZoneCorners c;
    const std::uint8_t* z = data.global.counterZones;
    for (int i = 0; i < 4; ++i) {
        const std::size_t o = cornerOffset(setup, zone, i);
        // Each coordinate is a big-endian 16-bit value.
        c[std::size_t(i)] = QPoint((z[o] << 8) | z[o + 1], (z[o + 2] << 8) | z[o + 3]);
    }
    return c;
}

ZoneCorners loadZone(const SetupData& data, int setup, int zone) {
    const ZoneCorners c = storedZone(data, setup, zone);
    // Each corner can add two, one per coordinate that is 0 or off the picture; five or more of
    // the eight make the whole zone fall back to kDefaultZone, so three corners at (0,0) already
    // do.
    int bad = 0;
    for (const QPoint& p : c) {
        bad += p.x() == 0 || p.x() >= kImageWidth;
        bad += p.y() == 0 || p.y() >= kImageHeight;
    }
    return bad >= 5 ? kDefaultZone : c;
}

void storeZone(SetupData& data, int setup, int zone, const ZoneCorners& corners) {
    std::uint8_t* z = data.global.counterZones;
    for (int i = 0; i < 4; ++i) {
        const std::size_t o = cornerOffset(setup, zone, i);
        // The cast keeps the low 16 bits, so a negative coordinate is stored as its 16-bit
        // two's-complement pattern.
        const auto x = std::uint16_t(corners[std::size_t(i)].x());
        const auto y = std::uint16_t(corners[std::size_t(i)].y());
        z[o] = std::uint8_t(x >> 8);
        z[o + 1] = std::uint8_t(x);
        z[o + 2] = std::uint8_t(y >> 8);
        z[o + 3] = std::uint8_t(y);
    }
}

bool outsidePicture(const ZoneCorners& corners) {
    for (const QPoint& p : corners)
        if (!onPicture(p)) return true;
    return false;
}

std::array<QPoint, 3> zoneArrow(const ZoneCorners& c) {
    // For the square (0,0),(100,0),(100,100),(0,100) the midpoints are (50,0), (0,50) and
    // (50,100), giving the arrow (25,25),(25,75),(75,50), pointing from edge 3-0 towards edge 1-2.
    const QPoint m01 = mid(c[0], c[1]);
    const QPoint m30 = mid(c[0], c[3]);
    const QPoint m23 = mid(c[3], c[2]);
    return {mid(m01, m30), mid(m30, m23), mid(m01, c[2])};
}

bool counterEnabled(const SetupData& data, int setup, int counter) {
    return (data.global.counterFlags & counterBit(setup, counter)) != 0;
}

void setCounterEnabled(SetupData& data, int setup, int counter, bool on) {
    if (on)
        data.global.counterFlags |= counterBit(setup, counter);
    else
        data.global.counterFlags &= ~counterBit(setup, counter);
}

QString deadTimeLabel(int position) {
    static const char* const kTexts[] = {"0", "0,5", "1", "1,5", "2", "2,5",
                                         "3", "3,5", "4", "4,5", "5"};
    // Positions snap down to steps of 5 within 0..50: 23 reads "2sec" and stores 20, 50 reads
    // "5sec".
    const int i = std::clamp(position, 0, 50) / 5;
    return QString::fromLatin1(kTexts[i]) + u"sec"_s;
}

int deadTimeStored(int position) {
    return std::clamp(position, 0, 50) / 5 * 5;
}

QColor zoneBodyColour(int i) {
    // The zones' colours differ only in the red channel, so every zone gets its own shade.
    return QColor(0xFF - i, 0xFB, 0xF0);
}
QColor zoneArrowColour(int i) {
    return QColor(0xFF - i, 0x00, 0x00);
}
QColor zoneHandleColour(int i) {
    return QColor(i, 0x00, 0x00);
}

// --- editor -------------------------------------------------------------

void ZoneEditor::load(const SetupData& data, int setup) {
    for (int z = 0; z < kCounterZones; ++z)
        m_zones[std::size_t(z)] = editor::loadZone(data, setup, z);
}

void ZoneEditor::loadZone(const SetupData& data, int zone) {
    m_zones[std::size_t(zone)] = editor::loadZone(data, data.currentSetup, zone);
}

ZoneEditor::Hit ZoneEditor::hitTest(QPoint p, const std::array<bool, kCounterZones>& shown) const {
    for (int i = 0; i < kCounterZones; ++i) {
        if (!shown[std::size_t(i)]) continue;
        const ZoneCorners& c = zone(i);
        const QPolygon body(QList<QPoint>(c.begin(), c.end()));
        const auto a = zoneArrow(c);
        const QPolygon arrow(QList<QPoint>(a.begin(), a.end()));
        if (body.containsPoint(p, Qt::OddEvenFill) || arrow.containsPoint(p, Qt::OddEvenFill))
            return {i, Part::Body};
        for (const QPoint& k : c)
            if (std::abs(p.x() - k.x()) <= kHandle && std::abs(p.y() - k.y()) <= kHandle)
                return {i, Part::Handle};
    }
    return {};
}

bool ZoneEditor::move(QPoint p, const std::array<bool, kCounterZones>& shown) {
    // Only with no drag running is the target found again; during a drag the zone hit at the press
    // stays in use even when the pointer leaves it.
    if (m_dragMode == 0) m_hit = hitTest(p, shown);
    if (m_hit.part == Part::None) {
        m_shape = Shape::Default;
        return false;
    }
    bool changed = false;
    // Drag mode 0 is hovering, 1 a corner drag, 2 a whole-zone drag.
    if (m_dragMode == 1) {
        m_shape = Shape::SizeAll;
        changed = cornerStep(p);
    } else if (m_dragMode == 2) {
        m_shape = Shape::Drag;
        // All four corners move by the step since the last pointer position, which is updated on
        // every call.
        const QPoint delta = p - m_lastPointer;
        for (QPoint& k : m_zones[std::size_t(m_hit.zone)]) k += delta;
        changed = !delta.isNull();
    } else if (m_hit.part == Part::Body) {
        m_shape = Shape::Drag;
    } else {
        // Over a handle, SizeAll needs the pointer strictly within 4 pixels of a corner, tighter
        // than the hit test's <=; the corner found is the one a later press drags.
        m_shape = Shape::Default;
        const ZoneCorners& c = zone(m_hit.zone);
        for (int j = 0; j < 4; ++j) {
            const QPoint k = c[std::size_t(j)];
            if (k.x() - kHandle < p.x() && p.x() < k.x() + kHandle && k.y() - kHandle < p.y() &&
                p.y() < k.y() + kHandle) {
                m_shape = Shape::SizeAll;
                m_dragCorner = j;
                break;
            }
        }
    }
    m_lastPointer = p;
    return changed;
}

void ZoneEditor::press(QPoint p) {
    // A press only starts the drag that the last move prepared through the cursor shape; with the
    // Default shape it starts nothing.
    if (m_shape == Shape::SizeAll) {
        m_dragMode = 1;
        m_firstStep = true;
    } else if (m_shape == Shape::Drag) {
        m_dragMode = 2;
        // Resetting the last pointer makes the first drag step count from the press point.
        m_lastPointer = p;
    }
}

// Starts a corner drag directly, without a hover having found the zone and corner.
void ZoneEditor::beginCornerDrag(int zone, int corner) {
    m_hit = {zone, Part::Handle};
    m_dragCorner = corner;
    m_shape = Shape::SizeAll;
    m_dragMode = 1;
    m_firstStep = true;
}

bool ZoneEditor::release(SetupData& data, int setup) {
    m_dragMode = 0;
    // Only the zone last hit is written; with no zone hit nothing is stored and false is returned.
    if (m_hit.zone < 0) return false;
    ZoneCorners& c = m_zones[std::size_t(m_hit.zone)];
    // A zone dropped partly outside the picture goes back to where it was last stored.
    if (outsidePicture(c)) c = editor::loadZone(data, setup, m_hit.zone);
    storeZone(data, setup, m_hit.zone, c);
    return true;
}

bool ZoneEditor::cornerStep(QPoint pointer) {
    if (m_hit.zone < 0) return false;
    ZoneCorners& z = m_zones[std::size_t(m_hit.zone)];
    const ZoneCorners copy = z;
    const int c = m_dragCorner;
    const auto a = std::size_t((c + 2) % 4), b = std::size_t((c + 1) % 4),
               d = std::size_t((c + 3) % 4);
    if (m_firstStep) {
        // The side from the opposite corner to the next corner is measured on the first step only
        // and kept for the whole drag.
        m_keptSide = distance(z[a], z[b]);
        m_firstStep = false;
    }
    const QPoint pa = z[a];
    const double alpha = direction(pa, pointer);
    const double A = distance(pa, pointer);
    // On the opposite corner itself there is no direction to turn to.
    if (A < m_keptSide || A == 0) {
        z = copy;
        return false;
    }
    z[std::size_t(c)] = pointer;
    // L is the other side, beta the angle between diagonal and that side, and (E,D) that side
    // rounded: opposite corner (100,100), kept side 30, pointer (60,70) give A 50, L 40, alpha and
    // beta about 36.87, delta 0, E 40, D 0, so b (100,70) and d (60,100).
    const double L = std::trunc(std::sqrt(A * A - m_keptSide * m_keptSide));
    const double beta = degrees(std::acos(L / A));
    const double delta = alpha >= beta ? alpha - beta : alpha + 360 - beta;
    const double theta = radians(90 - delta);
    const int D = int(std::trunc(L * std::cos(theta) + 0.5));
    const int E = int(std::trunc(L * std::sin(theta) + 0.5));
    z[b] = QPoint(pointer.x() + E, pointer.y() + D);
    z[d] = QPoint(pa.x() - E, pa.y() - D);
    return true;
}

void paintZones(QPainter& p, const std::array<ZoneCorners, kCounterZones>& zones,
                const std::array<bool, kCounterZones>& shown) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Every body is filled before any handles or arrows are drawn, so one zone's body never covers
    // another's handles or arrow.
    for (int i = 0; i < kCounterZones; ++i) {
        if (!shown[std::size_t(i)]) continue;
        const ZoneCorners& c = zones[std::size_t(i)];
        p.setPen(QPen(zoneBodyColour(i), 2, Qt::SolidLine));
        p.setBrush(zoneBodyColour(i));
        p.drawPolygon(c.data(), 4);
    }
    for (int i = 0; i < kCounterZones; ++i) {
        if (!shown[std::size_t(i)]) continue;
        const ZoneCorners& c = zones[std::size_t(i)];
        p.setPen(Qt::NoPen);
        p.setBrush(zoneHandleColour(i));
        for (const QPoint& k : c)
            p.drawRect(QRect(QPoint(k.x() - kHandle, k.y() - kHandle),
                             QPoint(k.x() + kHandle, k.y() + kHandle)));
        const auto arrow = zoneArrow(c);
        p.setPen(QPen(zoneArrowColour(i), 1));
        p.setBrush(zoneArrowColour(i));
        p.drawPolygon(arrow.data(), 3);
    }
    p.restore();
}

}  // namespace quorva::editor
