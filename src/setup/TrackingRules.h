#pragma once
// The tracking settings of the global block: the 16 x 16 zone map of
// presets, the dome access records, home positions, the position entry of
// the digit buttons and the zoom preview drawn for the "zoom out" mode.

#include <QByteArray>
#include <QLine>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

#include "setup/SetupData.h"

namespace quorva::tracking {

inline constexpr int kZoneColumns = 16;
inline constexpr int kZoneRows = 16;
inline constexpr int kZones = kZoneColumns * kZoneRows;
inline constexpr int kZoneWidth = 45;  // the map covers a 720 x 576 picture
inline constexpr int kZoneHeight = 36;
inline constexpr int kDomes = 2;
inline constexpr int kDomeNameMax = 20;
inline constexpr int kDefaultDomePort = 80;

enum TrackingMode : std::uint8_t { TrackFirst = 0, TrackLast = 1, ZoomOut = 2 };

inline constexpr int kDomeTypeCount = 9;
QStringList domeTypeNames();
// The "Zeit" list of a home position, in seconds; index 0 ("---") is 0 s.
inline constexpr std::array<int, 11> kHomeTimes = {0, 5, 10, 15, 20, 30, 40, 50, 60, 90, 120};
QStringList homeTimeNames();
// The list index of `seconds`, or `previous` when the value is not in the list.
int homeTimeIndex(int seconds, int previous);

QRect zoneRect(int zone);
// The zone under (x, y) of the 720 x 576 map, -1 outside.
int zoneAt(int x, int y);

// The three digits of "Positionsauswahl". A digit shifts the others left; a
// number of 256 or more, and "Clear", reset the entry to 0, not started.
class PositionEntry {
public:
    void digit(int d);
    void clear();
    int number() const { return m_number; }
    bool started() const { return m_started; }
    QString digits() const;  // "%d%d%d"

private:
    std::array<int, 3> m_digits{};
    bool m_started = false;
    int m_number = 0;
};

// A zone click: the entry's number and the selected dome go into zone `zone`
// at once (number 0 clears the zone).
void assignZone(GlobalBlock& g, int zone, int preset, int dome);

// Home preset typed: 0..255, else 0. Empty keeps `current`.
int homePresetFromText(const QString& text, int current);
// IP octet field: 0..255; empty, not a number or larger stores 255.
int octetFromText(const QString& text);
// Port field: a number is bounded to 65535; empty or not a number is 80.
int domePortFromText(const QString& text);
int domePort(const GlobalBlock& g, int dome);
void setDomePort(GlobalBlock& g, int dome, int port);

// One dome's 47-byte access record: address, login flag, user name and
// password of at most 20 bytes each, 8-bit text without terminator.
struct DomeAccess {
    std::array<std::uint8_t, 4> ip{};
    bool login = false;
    QByteArray user;
    QByteArray password;
};
// A length byte beyond the field is read as the whole field.
DomeAccess readDome(const GlobalBlock& g, int dome);
// Names longer than the field are cut at 20 bytes.
void writeDome(GlobalBlock& g, int dome, const DomeAccess& access);
// Clamps length bytes beyond their fields, as a file or an image may bring
// them; everything else of the records stays as it is.
void repairDomeAccess(GlobalBlock& g);

// The red frames of the zoom-out preview over the 800 x 600 picture: one
// square per reference object, and with two of them the white dash-dot lines
// that join them (top, left and right middles).
struct ZoomPreview {
    QList<QRect> squares;
    QList<QLine> lines;
};
// Empty unless the main area is active; `area` is main area 1 of setup 1.
ZoomPreview zoomPreview(const MainArea& area, int zoomDistance);

}  // namespace quorva::tracking
