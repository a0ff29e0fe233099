#pragma once
// The complete analysis setup of one device as the program holds it: two
// setups of four banks of area records, the editor's selection and the
// 8020-byte global block. The records are plain int32 and byte fields whose
// order and widths are the setup file's format, so every size and offset is
// pinned below.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include <QColor>

namespace quorva {

// Program version carried in the setup image and the setup file headers.
inline constexpr std::array<std::uint8_t, 3> kImageVersion = {2, 4, 0};

inline constexpr int kImageWidth = 800;
inline constexpr int kImageHeight = 600;
inline constexpr int kMaxPoints = 50;
inline constexpr int kAlarmCodes = 40;
inline constexpr std::int32_t kNoAlarmCode = 256;
inline constexpr int kSlots = 8;
inline constexpr int kBanks = 4;

struct ReferenceObject {
    std::int32_t corners[8];  // x0,y0 .. x3,y3: top-left, top-right, bottom-right, bottom-left
    std::int32_t reserved;
    std::int32_t grabbed;    // editor state: a corner is being held
    std::int32_t hotCorner;  // editor state: corner under the pointer, -1 none
    std::int32_t maxSizePercent;
    std::int32_t minSizePercent;
    std::int32_t sensitivity;
};

struct MainArea {
    ReferenceObject referenceObject[2];  // 0 foreground, 1 background
    std::int32_t active;
    std::int32_t model;  // 1 object mode, 2 perspective
    std::int32_t pointCount;
    std::int32_t points[2 * kMaxPoints];  // x at 2p, y at 2p + 1
    std::int32_t evalMaxSize;
    std::int32_t shadowFilter;
    std::int32_t morphing;
    std::int32_t binaryFilter;
    std::int32_t statistics;
    std::int32_t disturbanceSize;
    std::int32_t track;
};

struct AlarmArea {
    std::int32_t active;
    std::int32_t mode;  // 3 object detection, 4 area alarm, 5 sabotage
    std::int32_t pointCount;
    std::int32_t points[2 * kMaxPoints];
    std::int32_t detectionCount;
    std::int32_t personFilter;
    std::int32_t matchPercent;
    std::int32_t directions[8];
    std::int32_t referenceArea;
    std::int32_t link1;  // 0 none, n area n, 128 + n area n inverted
    std::int32_t link2;
    std::int32_t internalResetTime;
    std::int32_t switchRelay;
    std::int32_t evalExternalContact;
    std::int32_t networkAlarm;
    std::int32_t reserved;
    std::int32_t maxAreaPercent;
    std::int32_t minAreaPercent;
    std::int32_t areaSensitivity;
    std::int32_t sabotageActive;
    std::int32_t areaModeActive;
    std::int32_t objectModeActive;
    std::int32_t sabotageThreshold;
    std::int32_t sabotageDelay;
    std::int32_t alarmCode[kAlarmCodes];  // 256 = no code
    std::int32_t alarmCodeCount;
    std::int32_t delayEnabled;
    std::int32_t delayInterval;
    std::int32_t delayAlarmCount;
    std::int32_t minObjectCount;
};

struct Bank {
    MainArea mainArea[2];
    AlarmArea alarmArea[8];  // 0 and 1 reserved; 2..7 are alarm areas 1..6
};

struct Setup {
    Bank banks[kBanks];
};

// Settings that are not per area. Offsets are pinned below; everything from
// counterZones on is bytes, so the block needs no packing.
struct GlobalBlock {
    std::int32_t relayBreakContact;
    std::int32_t contactBreakContact;
    std::int32_t alarmOverTcp;
    std::int32_t vdsActive;
    std::int32_t cgiCommandOn;
    std::int32_t relayResetTime;
    std::int32_t timeTable[2][672];  // entry q * 7 + d: quarter hour q, day d
    std::int32_t syncMode;
    std::int32_t alarmReceiverIp[4];
    std::int32_t alarmReceiverPort;
    std::int32_t vdsAlarm[2];
    std::int32_t vdsReceiverType;
    std::int32_t vdsBaseAddress[3];
    std::int32_t vdsGlobalAlarm[2];
    std::int32_t vdsPreAlarm[2];
    std::int32_t vdsClientAddress;
    std::int32_t vdsSabotageAlarm;
    std::int32_t pictureObjectFrame;
    std::int32_t pictureCommandLength;
    std::uint8_t pictureCommand[40];
    std::int32_t managementSystem;
    std::int32_t managementIndex;
    std::int32_t thermalActive;
    std::int32_t thermalMaker;
    std::int32_t thermalAlarmSuppression;
    std::int32_t counterFlags;
    std::uint8_t counterZones[128];
    std::uint8_t trackingActive;
    std::uint8_t domeType;
    std::uint8_t dome[2][47];
    std::uint8_t trackingMode;
    std::uint8_t homePosition[4];
    std::uint8_t zonePreset[256];
    std::uint8_t zoneDome[256];
    std::uint8_t zoomDistance;
    std::uint8_t globalReserve[145];
    std::uint8_t counterDeadTime;
    std::uint8_t trackingAlarmDependent;
    std::uint8_t domePort[4];  // two 16-bit big-endian ports
    std::uint8_t cgiLoginOn;
    std::uint8_t cgiUser[21];      // length byte + 20 characters
    std::uint8_t cgiPassword[21];  // length byte + 20 characters
    std::uint8_t cgiString[2][6][128];
    std::uint8_t ffcControlOn;
    std::uint8_t ffcInterval;
    std::uint8_t unused[2];
};

inline constexpr std::size_t kGlobalIntBytes = 5544;  // int32 fields end at counterZones

static_assert(sizeof(ReferenceObject) == 14 * 4);
static_assert(sizeof(MainArea) == 138 * 4);
static_assert(sizeof(AlarmArea) == 175 * 4);
static_assert(offsetof(MainArea, active) == 28 * 4);
static_assert(offsetof(MainArea, points) == 31 * 4);
static_assert(offsetof(MainArea, evalMaxSize) == 131 * 4);
static_assert(offsetof(MainArea, track) == 137 * 4);
static_assert(offsetof(AlarmArea, detectionCount) == 103 * 4);
static_assert(offsetof(AlarmArea, directions) == 106 * 4);
static_assert(offsetof(AlarmArea, reserved) == 121 * 4);
static_assert(offsetof(AlarmArea, sabotageDelay) == 129 * 4);
static_assert(offsetof(AlarmArea, alarmCode) == 130 * 4);
static_assert(offsetof(AlarmArea, alarmCodeCount) == 170 * 4);
static_assert(offsetof(AlarmArea, minObjectCount) == 174 * 4);
static_assert(sizeof(Bank) == 2 * 138 * 4 + 8 * 175 * 4);
static_assert(sizeof(Setup) == 26816);
static_assert(sizeof(GlobalBlock) == 8020);
static_assert(offsetof(GlobalBlock, relayResetTime) == 20);
static_assert(offsetof(GlobalBlock, timeTable) == 24);
static_assert(offsetof(GlobalBlock, timeTable[1]) == 2712);
static_assert(offsetof(GlobalBlock, syncMode) == 5400);
static_assert(offsetof(GlobalBlock, alarmReceiverIp) == 5404);
static_assert(offsetof(GlobalBlock, alarmReceiverPort) == 5420);
static_assert(offsetof(GlobalBlock, vdsAlarm) == 5424);
static_assert(offsetof(GlobalBlock, vdsReceiverType) == 5432);
static_assert(offsetof(GlobalBlock, vdsBaseAddress) == 5436);
static_assert(offsetof(GlobalBlock, vdsGlobalAlarm) == 5448);
static_assert(offsetof(GlobalBlock, vdsPreAlarm) == 5456);
static_assert(offsetof(GlobalBlock, vdsClientAddress) == 5464);
static_assert(offsetof(GlobalBlock, vdsSabotageAlarm) == 5468);
static_assert(offsetof(GlobalBlock, pictureObjectFrame) == 5472);
static_assert(offsetof(GlobalBlock, pictureCommandLength) == 5476);
static_assert(offsetof(GlobalBlock, pictureCommand) == 5480);
static_assert(offsetof(GlobalBlock, managementSystem) == 5520);
static_assert(offsetof(GlobalBlock, managementIndex) == 5524);
static_assert(offsetof(GlobalBlock, thermalActive) == 5528);
static_assert(offsetof(GlobalBlock, thermalMaker) == 5532);
static_assert(offsetof(GlobalBlock, thermalAlarmSuppression) == 5536);
static_assert(offsetof(GlobalBlock, counterFlags) == 5540);
static_assert(offsetof(GlobalBlock, counterZones) == kGlobalIntBytes);
static_assert(offsetof(GlobalBlock, trackingActive) == 5672);
static_assert(offsetof(GlobalBlock, domeType) == 5673);
static_assert(offsetof(GlobalBlock, dome) == 5674);
static_assert(offsetof(GlobalBlock, dome[1]) == 5721);
static_assert(offsetof(GlobalBlock, trackingMode) == 5768);
static_assert(offsetof(GlobalBlock, homePosition) == 5769);
static_assert(offsetof(GlobalBlock, zonePreset) == 5773);
static_assert(offsetof(GlobalBlock, zoneDome) == 6029);
static_assert(offsetof(GlobalBlock, zoomDistance) == 6285);
static_assert(offsetof(GlobalBlock, globalReserve) == 6286);
static_assert(offsetof(GlobalBlock, counterDeadTime) == 6431);
static_assert(offsetof(GlobalBlock, trackingAlarmDependent) == 6432);
static_assert(offsetof(GlobalBlock, domePort) == 6433);
static_assert(offsetof(GlobalBlock, cgiLoginOn) == 6437);
static_assert(offsetof(GlobalBlock, cgiUser) == 6438);
static_assert(offsetof(GlobalBlock, cgiPassword) == 6459);
static_assert(offsetof(GlobalBlock, cgiString) == 6480);
static_assert(offsetof(GlobalBlock, ffcControlOn) == 8016);
static_assert(offsetof(GlobalBlock, ffcInterval) == 8017);

struct SetupData {
    Setup setups[2];
    std::int32_t currentSlot = 0;   // 0..7
    std::int32_t currentSetup = 0;  // 0 setup 1, 1 setup 2
    std::int32_t currentBank = 0;   // always 0
    GlobalBlock global;

    SetupData();  // all zero, as at program start; call loadDefaults next
};

// A main or an alarm area seen through the fields both have.
struct SlotRecord {
    MainArea* main = nullptr;    // slots 0, 1
    AlarmArea* alarm = nullptr;  // slots 2..7
    std::int32_t& active() const { return main ? main->active : alarm->active; }
    std::int32_t& pointCount() const { return main ? main->pointCount : alarm->pointCount; }
    std::int32_t* points() const { return main ? main->points : alarm->points; }
};

SlotRecord slotRecord(SetupData& data, int setup, int slot);
SlotRecord currentRecord(SetupData& data);
QColor slotColour(int slot);

void loadDefaults(SetupData& data);

// Explicit little-endian forms, as the setup file stores them.
inline constexpr std::size_t kSetupBytes = sizeof(Setup);
inline constexpr std::size_t kGlobalBytes = sizeof(GlobalBlock);
void setupToBytes(const Setup& setup, std::span<std::uint8_t, kSetupBytes> out);
// Replaces the first in.size() bytes of the setup (a shorter input leaves the rest).
void setupFromBytes(Setup& setup, std::span<const std::uint8_t> in);
void globalToBytes(const GlobalBlock& global, std::span<std::uint8_t, kGlobalBytes> out);
void globalFromBytes(GlobalBlock& global, std::span<const std::uint8_t> in);

}  // namespace quorva
