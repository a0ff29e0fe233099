#pragma once
// The device's side of the setup image: building the image a fresh device
// holds (from the default records) and reading an uploaded image for the
// parts the live scene acts on. Written apart from the client's codec on
// purpose: both sides read the same tables, neither reuses the other's code.

#include <array>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QPoint>
#include <QString>

namespace kvtsim {

inline constexpr int kImageHeader = 1024;
inline constexpr int kMainSegment = 253;
inline constexpr int kGlobalSegment = 3892;
inline constexpr int kSlots = 8;

// Segment length of an alarm area by mode; 0 for an unknown mode.
int alarmSegmentLength(int mode);

// The image of the default setup, stamped with the given local time.
QByteArray defaultSetupImage(const QDateTime& stamp);

struct AreaView {
    bool present = false;  // the segment was found with its tag
    bool active = false;
    int mode = 0;                 // alarm areas: 3, 4, 5; main areas: 0
    std::vector<QPoint> polygon;  // on the 800 x 600 plane
    bool switchRelay = false;
    int sabotageThreshold = 40;
    bool usable() const { return present && active && polygon.size() >= 3; }
};

struct SetupView {
    // [setup][slot]: slots 0, 1 main areas, 2..7 alarm areas 1..6.
    std::array<std::array<AreaView, kSlots>, 2> areas;
    bool syncMode = true;                 // true: the twilight contact picks the setup
    std::array<QByteArray, 2> timeTable;  // 672 bytes each, day-major
    int counterFlags = 0;
    // [setup][zone][corner], as stored; see counterZone() for the one in use.
    std::array<std::array<std::array<QPoint, 4>, 4>, 2> zones{};
    int counterDeadTime = 0;  // tenths of a second

    // The zone the device counts with: the stored one, or the default square
    // when most of the stored corners are zero or outside the plane.
    std::array<QPoint, 4> counterZone(int setup, int zone) const;
    bool counterEnabled(int setup, int zone) const {
        return (counterFlags >> (setup * 4 + zone)) & 1;
    }
};

// Reads an image; nullopt and *error when it is not one the device accepts
// (tables outside the image, or a global segment without its tag).
std::optional<SetupView> readSetupImage(const QByteArray& image, QString* error = nullptr);

}  // namespace kvtsim
