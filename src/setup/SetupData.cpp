/*
 * Fills a SetupData with the program's default setup and converts setups and the global block to
 * and from the little-endian byte form the setup file stores. loadDefaults resets the editor's
 * selection, then resets every main and alarm area of every bank and the global block through the
 * default helpers, and then draws the starting polygons. The byte functions walk records four
 * bytes at a time, so the result does not depend on the host's byte order. The From functions
 * start from the record's own bytes, so bytes the input does not reach keep their values.
 * slotRecord and currentRecord map a slot number onto a main or alarm record of bank 0.
 */
#include "setup/SetupData.h"

#include <algorithm>
#include <cstring>

namespace quorva {
namespace {

void setRect(ReferenceObject& r, int left, int top, int right, int bottom) {
    // Corners run clockwise from the top left. For example, (200,350)-(300,550) gives 200,350,
    // 300,350, 300,550, 200,550.
    const std::int32_t c[8] = {left, top, right, top, right, bottom, left, bottom};
    std::copy(std::begin(c), std::end(c), r.corners);
}

void defaultReferenceObject(ReferenceObject& r, int index) {
    if (index == 0)
        setRect(r, 200, 350, 300, 550);
    else
        setRect(r, 400, 100, 450, 200);
    // Only the low byte of the reserved word is cleared; a file may have
    // brought other bytes there and they are written back as they came.
    r.reserved &= ~std::int32_t(0xFF);
    // grabbed and hotCorner are editor state: nothing is held and no corner is under the pointer.
    r.grabbed = 0;
    r.hotCorner = -1;
    r.maxSizePercent = 250;
    r.minSizePercent = 30;
    r.sensitivity = index == 0 ? 6 : 7;
}

void defaultMainArea(MainArea& a) {
    defaultReferenceObject(a.referenceObject[0], 0);
    defaultReferenceObject(a.referenceObject[1], 1);
    a.active = 0;
    a.model = 2;
    a.pointCount = 0;
    std::fill(std::begin(a.points), std::end(a.points), 0);
    a.evalMaxSize = 1;
    a.shadowFilter = 1;
    a.morphing = 0;
    a.binaryFilter = 2;
    a.statistics = 0;
    a.disturbanceSize = 50;
    a.track = 1;
}

void defaultAlarmArea(AlarmArea& a) {
    a.active = 0;
    a.mode = 3;
    a.pointCount = 0;
    std::fill(std::begin(a.points), std::end(a.points), 0);
    a.detectionCount = 2;
    a.personFilter = 0;
    a.matchPercent = 40;
    std::fill(std::begin(a.directions), std::end(a.directions), 0);
    a.referenceArea = 0;
    a.link1 = 0;
    a.link2 = 0;
    a.internalResetTime = 0;
    a.switchRelay = 1;
    a.evalExternalContact = 0;
    a.networkAlarm = 0;
    a.reserved = 0;
    a.maxAreaPercent = 100;
    a.minAreaPercent = 20;
    a.areaSensitivity = 6;
    a.sabotageActive = 1;
    a.areaModeActive = 1;
    a.objectModeActive = 1;
    a.sabotageThreshold = 40;
    a.sabotageDelay = 2;
    std::fill(std::begin(a.alarmCode), std::end(a.alarmCode), kNoAlarmCode);
    a.alarmCodeCount = 0;
    a.delayEnabled = 0;
    a.delayInterval = 5;
    a.delayAlarmCount = 5;
    a.minObjectCount = 1;
}

// The global block's defaults. Fields that are "not set" (cgiCommandOn, the
// tail of pictureCommand, globalReserve, domePort, the CGI login and texts)
// keep what they hold: zero at start, the previous value on a second load.
void defaultGlobal(GlobalBlock& g) {
    g.relayBreakContact = 0;
    g.contactBreakContact = 0;
    g.alarmOverTcp = 1;
    g.vdsActive = 0;
    g.relayResetTime = 0;
    std::fill(std::begin(g.timeTable[0]), std::end(g.timeTable[0]), 1);
    std::fill(std::begin(g.timeTable[1]), std::end(g.timeTable[1]), 0);
    g.syncMode = 1;
    const std::int32_t ip[4] = {192, 168, 1, 254};
    std::copy(std::begin(ip), std::end(ip), g.alarmReceiverIp);
    g.alarmReceiverPort = 81;
    g.vdsAlarm[0] = g.vdsAlarm[1] = 0;
    g.vdsReceiverType = 0;
    std::fill(std::begin(g.vdsBaseAddress), std::end(g.vdsBaseAddress), 0);
    g.vdsGlobalAlarm[0] = g.vdsGlobalAlarm[1] = 0;
    g.vdsPreAlarm[0] = g.vdsPreAlarm[1] = 0;
    g.vdsClientAddress = 0;
    g.vdsSabotageAlarm = 0;
    g.pictureObjectFrame = 1;
    g.pictureCommandLength = 8;
    std::memcpy(g.pictureCommand, "GET_APIC", 8);
    g.managementSystem = 0;
    g.managementIndex = 0;
    g.thermalActive = 0;
    g.thermalMaker = 0;
    g.thermalAlarmSuppression = 0;
    g.counterFlags = 0;
    std::fill(std::begin(g.counterZones), std::end(g.counterZones), 0);
    g.trackingActive = 0;
    g.domeType = 0;
    std::memset(g.dome, 0, sizeof g.dome);
    g.trackingMode = 0;
    std::fill(std::begin(g.homePosition), std::end(g.homePosition), 0);
    std::fill(std::begin(g.zonePreset), std::end(g.zonePreset), 0);
    std::fill(std::begin(g.zoneDome), std::end(g.zoneDome), 0);
    g.zoomDistance = 5;
    g.counterDeadTime = 0;
    g.trackingAlarmDependent = 0;
    g.ffcControlOn = 0;
    g.ffcInterval = 0;
}

// The count is half the number of values: eight values give four points. The list must hold at
// most 2 * kMaxPoints values, because the copy is not bounded.
void setPolygon(std::int32_t* points, std::int32_t& count, std::initializer_list<int> xy) {
    count = static_cast<std::int32_t>(xy.size() / 2);
    std::copy(xy.begin(), xy.end(), points);
}

// Byte 0 is least significant: bytes 04 03 02 01 give 0x01020304.
std::uint32_t loadLe32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
void storeLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Records are trivially copyable; memcpy into an int32 array is how they are
// walked as a sequence of fields without relying on the host's byte order.
template <typename T>
void intsToLe(const T& rec, std::uint8_t* out, std::size_t bytes) {
    // Every field of the records passed here is int32, so the byte count is a multiple of four.
    // Setup is 26816 bytes, which is 6704 fields.
    for (std::size_t off = 0; off < bytes; off += 4) {
        std::int32_t v;
        std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&rec) + off, 4);
        storeLe32(out + off, static_cast<std::uint32_t>(v));
    }
}
template <typename T>
void intsFromLe(T& rec, const std::uint8_t* in, std::size_t bytes) {
    for (std::size_t off = 0; off < bytes; off += 4) {
        const auto v = static_cast<std::int32_t>(loadLe32(in + off));
        std::memcpy(reinterpret_cast<std::uint8_t*>(&rec) + off, &v, 4);
    }
}

}  // namespace

// Only the two setups and the global block are zeroed here; the selection fields take their
// initializers.
SetupData::SetupData() {
    std::memset(static_cast<void*>(setups), 0, sizeof setups);
    std::memset(static_cast<void*>(&global), 0, sizeof global);
}

// Only the lowest bit of setup counts, so 2 selects setup 1 again. Only bank 0 is ever used.
SlotRecord slotRecord(SetupData& data, int setup, int slot) {
    Bank& bank = data.setups[setup & 1].banks[0];
    // Slots 1 and below give a main area; a negative slot falls back to main area 0.
    if (slot <= 1) return {&bank.mainArea[slot < 0 ? 0 : slot], nullptr};
    // Slots above 7 are clamped to alarm area 7.
    return {nullptr, &bank.alarmArea[slot > 7 ? 7 : slot]};
}

SlotRecord currentRecord(SetupData& data) {
    return slotRecord(data, data.currentSetup, data.currentSlot);
}

// Main area 1 is red, main area 2 is green, and every alarm area is yellow.
QColor slotColour(int slot) {
    if (slot == 0) return QColor(0xFF, 0x00, 0x00);
    if (slot == 1) return QColor(0x00, 0xFF, 0x00);
    return QColor(0xFF, 0xFF, 0x00);
}

void loadDefaults(SetupData& data) {
    data.currentSlot = 0;
    data.currentSetup = 0;
    data.currentBank = 0;
    for (Setup& s : data.setups)
        for (Bank& b : s.banks) {
            for (MainArea& m : b.mainArea) defaultMainArea(m);
            for (AlarmArea& a : b.alarmArea) defaultAlarmArea(a);
        }
    defaultGlobal(data.global);
    // currentBank was just set to 0, so this draws a polygon inset 5 pixels from the 800x600 image
    // edge on main area 0 of both setups.
    for (Setup& s : data.setups) {
        MainArea& m = s.banks[data.currentBank].mainArea[0];
        m.active = 1;
        m.model = 2;
        setPolygon(m.points, m.pointCount, {5, 5, 795, 5, 795, 595, 5, 595});
    }
    // Only setup 1 starts with an active alarm area: alarm record 2, which the editor shows as
    // alarm area 1, with an inset of 50 pixels.
    AlarmArea& a = data.setups[0].banks[data.currentBank].alarmArea[2];
    a.active = 1;
    a.mode = 3;
    setPolygon(a.points, a.pointCount, {50, 50, 745, 50, 745, 545, 50, 545});
}

void setupToBytes(const Setup& setup, std::span<std::uint8_t, kSetupBytes> out) {
    intsToLe(setup, out.data(), kSetupBytes);
}

void setupFromBytes(Setup& setup, std::span<const std::uint8_t> in) {
    std::array<std::uint8_t, kSetupBytes> buf;
    // The buffer first holds the current setup in file form, so bytes beyond a short input keep
    // their present values.
    setupToBytes(setup, buf);
    // Input longer than a setup is cut to kSetupBytes.
    std::memcpy(buf.data(), in.data(), std::min(in.size(), kSetupBytes));
    intsFromLe(setup, buf.data(), kSetupBytes);
}

// The global block's byte fields: pictureCommand amid the int32 fields, and
// everything from counterZones on.
constexpr std::size_t kCommandAt = offsetof(GlobalBlock, pictureCommand);
constexpr std::size_t kCommandEnd = kCommandAt + sizeof(GlobalBlock::pictureCommand);

void globalToBytes(const GlobalBlock& global, std::span<std::uint8_t, kGlobalBytes> out) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&global);
    // The raw copy carries the byte fields as they are; the loop then rewrites only the int32
    // fields below kGlobalIntBytes in little-endian order.
    std::memcpy(out.data(), raw, kGlobalBytes);
    for (std::size_t off = 0; off < kGlobalIntBytes; off += 4) {
        // pictureCommand sits between int32 fields, at bytes 5480 to 5519, so those ten words are
        // left as raw bytes; managementSystem at 5520 is converted again.
        if (off >= kCommandAt && off < kCommandEnd) continue;
        std::int32_t v;
        std::memcpy(&v, raw + off, 4);
        storeLe32(out.data() + off, static_cast<std::uint32_t>(v));
    }
}

void globalFromBytes(GlobalBlock& global, std::span<const std::uint8_t> in) {
    std::array<std::uint8_t, kGlobalBytes> buf;
    // The buffer starts as the current block in file form, so a short input leaves the remaining
    // fields as they were.
    globalToBytes(global, buf);
    std::memcpy(buf.data(), in.data(), std::min(in.size(), kGlobalBytes));
    auto* raw = reinterpret_cast<std::uint8_t*>(&global);
    // The byte fields are taken from the buffer as they stand; the loop below then decodes the
    // int32 fields over them.
    std::memcpy(raw, buf.data(), kGlobalBytes);
    for (std::size_t off = 0; off < kGlobalIntBytes; off += 4) {
        if (off >= kCommandAt && off < kCommandEnd) continue;
        const auto v = static_cast<std::int32_t>(loadLe32(buf.data() + off));
        std::memcpy(raw + off, &v, 4);
    }
}

}  // namespace quorva
