#pragma once
// Counter zones: up to four rotated rectangles per setup, each with an arrow
// for the counting direction, stored in SetupData as 2 setups x 4 zones x 4
// corners of (x, y), each coordinate two bytes high byte first. This is the
// zone editor without its window: loading with the default-square rule,
// hit testing, dragging a zone or one corner (the corner step keeps the side
// length and turns the zone), release with the out-of-picture rule, and the
// counter page's flag and dead time rules.

#include <array>

#include <QColor>
#include <QPoint>
#include <QString>

#include "setup/SetupData.h"

class QPainter;

namespace quorva::editor {

inline constexpr int kCounterZones = 4;
using ZoneCorners = std::array<QPoint, 4>;
inline constexpr ZoneCorners kDefaultZone{QPoint(300, 200), QPoint(400, 200), QPoint(400, 300),
                                          QPoint(300, 300)};

// The corners as stored, and as loaded: a zone with five or more of its eight
// coordinates 0 or outside the picture is the default square.
ZoneCorners storedZone(const SetupData& data, int setup, int zone);
ZoneCorners loadZone(const SetupData& data, int setup, int zone);
void storeZone(SetupData& data, int setup, int zone, const ZoneCorners& corners);
bool outsidePicture(const ZoneCorners& corners);

// The direction arrow: it points from edge P3-P0 to edge P1-P2.
std::array<QPoint, 3> zoneArrow(const ZoneCorners& corners);

// Bit of counter `counter` (0..3) of `setup` (0, 1) in counterFlags.
constexpr int counterBit(int setup, int counter) {
    return 1 << (setup * 4 + counter);
}
bool counterEnabled(const SetupData& data, int setup, int counter);
void setCounterEnabled(SetupData& data, int setup, int counter, bool on);

// The dead time bar (0..50, tenths of a second): the label while it moves,
// and the value stored on release (rounded down to a multiple of 5).
QString deadTimeLabel(int position);
int deadTimeStored(int position);

// Zone colours: body, arrow and corner handles of zone i.
QColor zoneBodyColour(int zone);
QColor zoneArrowColour(int zone);
QColor zoneHandleColour(int zone);

// The zone editor's working state for the zones of one setup.
class ZoneEditor {
public:
    enum class Part { None, Body, Handle };
    enum class Shape { Default, Drag, SizeAll };
    struct Hit {
        int zone = -1;
        Part part = Part::None;
    };

    // Loads all four zones of `setup`.
    void load(const SetupData& data, int setup);
    void loadZone(const SetupData& data, int zone);
    const std::array<ZoneCorners, kCounterZones>& zones() const { return m_zones; }
    const ZoneCorners& zone(int z) const { return m_zones[std::size_t(z)]; }
    void setZone(int z, const ZoneCorners& c) { m_zones[std::size_t(z)] = c; }

    // Zone, body or handle under `p` among the zones drawn: zone 0 first, and
    // within a zone its body or arrow before its handles.
    Hit hitTest(QPoint p, const std::array<bool, kCounterZones>& shown) const;

    // Pointer events on the zone surface. move() returns true when a zone
    // changed (the surface repaints).
    bool move(QPoint p, const std::array<bool, kCounterZones>& shown);
    void press(QPoint p);
    // Stores the zone last hit (after the out-of-picture rule); false when no
    // zone was hit.
    bool release(SetupData& data, int setup);

    // One step of a corner drag to the pointer; false (nothing changed) when
    // the diagonal would be shorter than the kept side.
    bool cornerStep(QPoint pointer);
    void beginCornerDrag(int zone, int corner);

    Shape shape() const { return m_shape; }
    int hitZone() const { return m_hit.zone; }
    void setHitZone(int zone) { m_hit = {zone, Part::Body}; }
    int dragMode() const { return m_dragMode; }
    int dragCorner() const { return m_dragCorner; }

private:
    std::array<ZoneCorners, kCounterZones> m_zones{kDefaultZone, kDefaultZone, kDefaultZone,
                                                   kDefaultZone};
    Hit m_hit;
    Shape m_shape = Shape::Default;
    int m_dragMode = 0;  // 0 none, 1 corner, 2 whole zone
    int m_dragCorner = 0;
    double m_keptSide = 0;
    bool m_firstStep = true;
    QPoint m_lastPointer;
};

// Draws the zones whose counter box is checked: all bodies first, then the
// handles and arrows.
void paintZones(QPainter& p, const std::array<ZoneCorners, kCounterZones>& zones,
                const std::array<bool, kCounterZones>& shown);

}  // namespace quorva::editor
