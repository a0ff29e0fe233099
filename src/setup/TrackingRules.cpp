/*
 * Converts tracking settings between the global block's raw bytes and the values the setup
 * controls show: zone map geometry, dome access records and ports, home presets and times, typed
 * number fields and the digit-button position entry. The zone map is a 16 by 16 grid of 45 by 36
 * cells, numbered row by row, and zoneRect and zoneAt map between zone numbers and pixels in both
 * directions. The three text parsers share one digit-only check, and each picks its own fallback
 * for bad input. zoomPreview only reads the reference-object corners of a main area and returns
 * frames and lines to draw.
 */
#include "setup/TrackingRules.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorva::tracking {

QStringList domeTypeNames() {
    return {u"Axis device preset"_s, u"Panasonic"_s,      u"JVC"_s,
            u"PelcoD COMP Server"_s, u"Samsung Type I"_s, u"Samsung Type II"_s,
            u"Axis server preset"_s, u"Santec"_s,         u"Grundig"_s};
}

QStringList homeTimeNames() {
    QStringList out{u"---"_s};
    // Index 0 stays "---" rather than "0s", so the list has one row per kHomeTimes value and
    // homeTimeIndex results match list rows.
    for (std::size_t i = 1; i < kHomeTimes.size(); ++i) out << u"%1s"_s.arg(kHomeTimes[i]);
    return out;
}

int homeTimeIndex(int seconds, int previous) {
    const auto it = std::find(kHomeTimes.begin(), kHomeTimes.end(), seconds);
    // Example: 30 seconds is found at index 5, while 25 seconds is not in the list, so the
    // caller's previous index comes back unchanged.
    return it == kHomeTimes.end() ? previous : int(it - kHomeTimes.begin());
}

QRect zoneRect(int zone) {
    // Example: zone 17 is row 1, column 1, so its rectangle starts at (45, 36) and is 45 by 36.
    return {(zone % kZoneColumns) * kZoneWidth, (zone / kZoneColumns) * kZoneHeight, kZoneWidth,
            kZoneHeight};
}

int zoneAt(int x, int y) {
    // The bounds are checked before dividing so a point right of or below the map does not wrap
    // into another zone; (100, 40) gives row 1, column 2, zone 18.
    if (x < 0 || y < 0 || x >= kZoneColumns * kZoneWidth || y >= kZoneRows * kZoneHeight) return -1;
    return (y / kZoneHeight) * kZoneColumns + x / kZoneWidth;
}

void PositionEntry::digit(int d) {
    d = std::clamp(d, 0, 9);
    // The first digit after a clear is placed last, with zeros in front; later digits shift the
    // others left, so typing 1, 2, 5 shows 001, 012 and then 125.
    if (!m_started) {
        m_digits = {0, 0, d};
    } else {
        m_digits = {m_digits[1], m_digits[2], d};
    }
    m_started = true;
    m_number = m_digits[0] * 100 + m_digits[1] * 10 + m_digits[2];
    // Typing 2, 5, 6 gives 256, which does not fit a preset byte, so the entry starts over empty.
    if (m_number >= 256) clear();
}

void PositionEntry::clear() {
    m_digits = {};
    m_started = false;
    m_number = 0;
}

QString PositionEntry::digits() const {
    return u"%1%2%3"_s.arg(m_digits[0]).arg(m_digits[1]).arg(m_digits[2]);
}

void assignZone(GlobalBlock& g, int zone, int preset, int dome) {
    // A zone outside the map, such as the -1 that zoneAt gives for a point off the map, changes
    // nothing.
    if (zone < 0 || zone >= kZones) return;
    g.zonePreset[zone] = static_cast<std::uint8_t>(std::clamp(preset, 0, 255));
    // Any dome value other than 1 is stored as dome 0.
    g.zoneDome[zone] = dome == 1 ? 1 : 0;
}

namespace {
// A field of digits only; anything else is no number. Long digit strings
// count as very large rather than overflowing.
bool number(const QString& text, qlonglong& value) {
    const QString t = text.trimmed();
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return false;
    // 1000000000 is above every bound the callers check, so a long number always takes each
    // caller's too-large branch.
    value = t.size() > 9 ? 1000000000 : t.toLongLong();
    return true;
}
}  // namespace

int homePresetFromText(const QString& text, int current) {
    // Empty text keeps the current preset, but text that is not a number or is out of range sets
    // 0: "300" gives 0, " 12 " gives 12.
    if (text.trimmed().isEmpty()) return current;
    qlonglong v = 0;
    if (!number(text, v) || v >= 256) return 0;
    return int(v);
}

int octetFromText(const QString& text) {
    qlonglong v = 0;
    // Example: "256", "" and "1a" all store 255.
    if (!number(text, v) || v > 255) return 255;
    return int(v);
}

int domePortFromText(const QString& text) {
    qlonglong v = 0;
    if (!number(text, v)) return kDefaultDomePort;
    // Example: "70000" gives 65535, and "abc" gives 80.
    return int(std::min<qlonglong>(v, 65535));
}

int domePort(const GlobalBlock& g, int dome) {
    // Each dome's port takes two bytes, high byte first: bytes 0x1F and 0x90 give 8080.
    return g.domePort[2 * dome] << 8 | g.domePort[2 * dome + 1];
}

void setDomePort(GlobalBlock& g, int dome, int port) {
    port = std::clamp(port, 0, 65535);
    g.domePort[2 * dome] = static_cast<std::uint8_t>(port >> 8);
    g.domePort[2 * dome + 1] = static_cast<std::uint8_t>(port);
}

namespace {
// Record layout: bytes 0 to 3 hold the address, byte 4 the login flag, then the user and password
// fields, each a length byte plus 20 bytes, ending at byte 46.
constexpr int kLoginAt = 4;
constexpr int kUserAt = 5;       // length byte, then 20 bytes
constexpr int kPasswordAt = 26;  // length byte, then 20 bytes

QByteArray readName(const std::uint8_t* rec, int at) {
    // The length byte is bounded to 20, so a bad value never reads past the field.
    const int n = std::min<int>(rec[at], kDomeNameMax);
    return QByteArray(reinterpret_cast<const char*>(rec + at + 1), n);
}

void writeName(std::uint8_t* rec, int at, const QByteArray& name) {
    const int n = std::min<int>(int(name.size()), kDomeNameMax);
    rec[at] = static_cast<std::uint8_t>(n);
    // The whole field is zeroed first so no bytes of a longer earlier name remain after the new
    // one.
    std::fill(rec + at + 1, rec + at + 1 + kDomeNameMax, 0);
    std::copy(name.begin(), name.begin() + n, rec + at + 1);
}
}  // namespace

DomeAccess readDome(const GlobalBlock& g, int dome) {
    const std::uint8_t* rec = g.dome[dome];
    DomeAccess a;
    std::copy(rec, rec + 4, a.ip.begin());
    // Only the value 1 counts as login on.
    a.login = rec[kLoginAt] == 1;
    a.user = readName(rec, kUserAt);
    a.password = readName(rec, kPasswordAt);
    return a;
}

void writeDome(GlobalBlock& g, int dome, const DomeAccess& access) {
    std::uint8_t* rec = g.dome[dome];
    std::copy(access.ip.begin(), access.ip.end(), rec);
    rec[kLoginAt] = access.login ? 1 : 0;
    writeName(rec, kUserAt, access.user);
    writeName(rec, kPasswordAt, access.password);
}

void repairDomeAccess(GlobalBlock& g) {
    for (auto& rec : g.dome)
        for (int at : {kUserAt, kPasswordAt})
            rec[at] = static_cast<std::uint8_t>(std::min<int>(rec[at], kDomeNameMax));
}

ZoomPreview zoomPreview(const MainArea& area, int zoomDistance) {
    ZoomPreview p;
    if (area.active != 1) return p;
    // The frame reaches 4 × zoomDistance pixels each way from its centre; a distance of 10 gives a
    // half-size of 40.
    const int s = 4 * zoomDistance;
    auto middleY = [](const ReferenceObject& o) { return (o.corners[1] + o.corners[7]) / 2; };
    auto square = [](int cx, int cy, int half) {
        return QRect(QPoint(cx - half, cy - half), QPoint(cx + half, cy + half));
    };
    const ReferenceObject& near = area.referenceObject[0];
    // Any model other than 2 gets one frame only, centred at x 350 at the middle height of the
    // first reference object.
    if (area.model != 2) {
        p.squares << square(350, middleY(near), s);
        return p;
    }
    const ReferenceObject& far = area.referenceObject[1];
    auto height = [](const ReferenceObject& o) { return o.corners[7] - o.corners[1]; };
    auto surface = [&](const ReferenceObject& o) {
        return (o.corners[2] - o.corners[0]) * height(o);
    };
    const QRect farSquare = square(370, middleY(far), s);
    p.squares << farSquare;
    const int h1 = height(far);
    const int a1 = surface(far);
    // A flat or empty far object gives no size ratio; the near frame is left out.
    if (h1 == 0 || a1 == 0) return p;
    // Example: far height 100, far surface 5000 and near surface 10000 give 100*10000/5000 = 200,
    // then 400/3 = 133; with s = 40 the near half-size is 40*133/100 = 53, all integer division in
    // this order.
    const int v = h1 * surface(near) / a1 * 2 / 3;
    const QRect nearSquare = square(350, middleY(near), s * v / h1);
    p.squares << nearSquare;
    auto topMid = [](const QRect& r) { return QPoint(r.center().x(), r.top()); };
    auto leftMid = [](const QRect& r) { return QPoint(r.left(), r.center().y()); };
    auto rightMid = [](const QRect& r) { return QPoint(r.right(), r.center().y()); };
    // Three lines join the two frames at their top middles, left middles and right middles.
    p.lines << QLine(topMid(farSquare), topMid(nearSquare))
            << QLine(leftMid(farSquare), leftMid(nearSquare))
            << QLine(rightMid(farSquare), rightMid(nearSquare));
    return p;
}

}  // namespace quorva::tracking
