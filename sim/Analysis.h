#pragma once
// What the device's video analysis reports for one moment of the scene, and
// the analysis block that travels in the first 4096 bytes of every picture:
// an application segment behind the start of image holding "JPEG", the total
// length, the cell map at 68 and the element list at 936.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDateTime>

#include "sim/Scene.h"
#include "sim/SetupStore.h"

namespace kvtsim {

inline constexpr int kAnalysisBlock = 4096;
inline constexpr int kCellMapOffset = 68;
inline constexpr int kElementsOffset = 936;

struct Status {
    std::uint8_t eventBits = 0;  // bit k-1: alarm area k
    std::uint8_t setup = 1;      // 1 or 2; 0 when no setup is active
    std::uint8_t relay = 0;      // 4 while the relay is switched
    std::uint8_t inputs = 0;     // bit 7: input 1, bit 3: input 2
};

// Index 0 or 1 of the setup that works at this local time, -1 for none.
int activeSetup(const SetupView& view, const QDateTime& local);

// The objects the analysis sees: centre in the picture and in an active main area.
std::vector<SceneObject> detectedObjects(const std::vector<SceneObject>& all, const SetupView& view,
                                         int setup);

bool insidePolygon(const std::vector<QPoint>& polygon, QPoint p);

// Event bits of the object areas (modes 3 and 4) and the relay state.
Status areaStatus(const std::vector<SceneObject>& detected, const SetupView& view, int setup);

// Where a plane point lies across a counter zone: u runs from the edge P0-P3
// (0) to the edge P1-P2 (1), the way the zone's arrow points; v from the edge
// P0-P1 (0) to P3-P2 (1). {-1, -1} for a degenerate zone.
std::pair<double, double> zoneCoordinates(const std::array<QPoint, 4>& zone, QPoint p);
// +1 when a step from u = before to u = after crosses the middle of the zone
// with the arrow ("in"), -1 against it ("out"), 0 otherwise.
int zoneCrossing(double before, double after);

// The 4096-byte block that starts a picture (start of image, the analysis
// segment); the total length at 10-13 is filled in by composePicture.
QByteArray analysisBlock(const Scene& scene, const SetupView& view, qint64 ms,
                         const QDateTime& local, const Status& status, std::uint32_t sequence);

// Block + the encoder's JPEG without its start of image; writes the length.
QByteArray composePicture(const QByteArray& block, const QByteArray& jpeg);

}  // namespace kvtsim
