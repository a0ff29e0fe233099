/*
 * Converts a SetupData into the device's byte image and back, using tables that map positions in
 * each segment to int32 fields of a record. encodeSetupImage first encodes every slot of bank 0 of
 * both setups into its own scratch buffer to learn its length. It then writes the header with its
 * size and segment tables and copies the segments and the global segment behind it.
 * decodeSetupImage finds each segment through those header tables and checks its tag, its mode and
 * its bounds, and it decodes only the slots that pass. If the global segment fails its checks,
 * every change already made to data is undone. Encoder and decoder read the same field tables, so
 * each field's position and range rule is defined once.
 */
#include "setup/SetupImage.h"

#include <algorithm>
#include <cstring>

#include "core/ByteIO.h"
#include "setup/AlarmRules.h"
#include "setup/TrackingRules.h"

namespace quorva {
namespace {

// One run of one-byte (or 16-bit) fields of a record. `recOffset` is the
// field's byte offset in the record; elements are int32 (4 bytes apart).
// A value outside lo..hi is replaced by `fallback`, on both sides; lo > hi
// means no range rule (the low byte is carried).
struct AreaField {
    // Byte position of the first element within the segment: element i sits at seg + i for byte
    // fields and at seg + 2i for wide fields.
    std::uint16_t seg;
    std::uint16_t recOffset;
    std::uint8_t count;
    bool wide;  // 16 bits instead of one byte, no range rule
    // Used by byte fields only. Encode and decode both replace a value outside lo..hi with
    // fallback, so a stored sensitivity of 12 for range 0..10 comes back as 6 for reference object
    // 0 and 7 for object 1.
    std::int16_t lo, hi, fallback;
};

// Paired with lo 0 in wideField, so lo > hi marks a field that has no range.
constexpr std::int16_t kNoRange = -1;

// Byte field with a range rule; count above 1 makes a run, e.g. the eight direction bytes at
// 207..214 in mode 3.
constexpr AreaField byteField(std::uint16_t seg, std::size_t off, int lo, int hi, int fallback,
                              int count = 1) {
    return {seg,
            static_cast<std::uint16_t>(off),
            static_cast<std::uint8_t>(count),
            false,
            static_cast<std::int16_t>(lo),
            static_cast<std::int16_t>(hi),
            static_cast<std::int16_t>(fallback)};
}
// Wide fields carry 16 bits per element with no range check; in the main table the points run from
// byte 4 up to the first reference object at 204.
constexpr AreaField wideField(std::uint16_t seg, std::size_t off, int count) {
    return {
        seg, static_cast<std::uint16_t>(off), static_cast<std::uint8_t>(count), true, 0, kNoRange,
        0};
}

// Record offsets for the tables below; the main segment is 'H' at 0, then active, model and
// pointCount at 1..3, points, two reference objects, and single bytes 246..252.
#define MA(f) offsetof(MainArea, f)
#define AA(f) offsetof(AlarmArea, f)
// Offset of field f inside reference object i of a MainArea, so one table can address both
// objects.
#define RO(i, f)                                                           \
    (offsetof(MainArea, referenceObject) + (i) * sizeof(ReferenceObject) + \
     offsetof(ReferenceObject, f))

// clang-format off
constexpr AreaField kMainFields[] = {
    byteField(1,   MA(active),          0, 1,  1),
    byteField(2,   MA(model),           0, 2,  1),
    byteField(3,   MA(pointCount),      0, 50, 0),
    wideField(4,   MA(points),          2 * kMaxPoints),
    wideField(204, RO(0, corners),      8),
    wideField(220, RO(0, maxSizePercent), 1),
    wideField(222, RO(0, minSizePercent), 1),
    byteField(224, RO(0, sensitivity),  0, 10, 6),
    wideField(225, RO(1, corners),      8),
    wideField(241, RO(1, maxSizePercent), 1),
    wideField(243, RO(1, minSizePercent), 1),
    byteField(245, RO(1, sensitivity),  0, 10, 7),
    byteField(246, MA(evalMaxSize),     0, 1,  0),
    byteField(247, MA(shadowFilter),    0, 1,  0),
    byteField(248, MA(morphing),        0, 1,  0),
    byteField(249, MA(binaryFilter),    0, 5,  1),
    byteField(250, MA(statistics),      0, 1,  0),
    byteField(251, MA(disturbanceSize), 0, 90, 50),
    byteField(252, MA(track),           0, 2,  0),
};

// Bytes 0-203 of every alarm segment; the mode byte at 2 is written apart.
constexpr AreaField kAlarmCommon[] = {
    byteField(1, AA(active),     0, 1,  1),
    byteField(3, AA(pointCount), 0, 50, 0),
    wideField(4, AA(points),     2 * kMaxPoints),
};

// Object detection layout. The alarm codes take one byte each from 222 up to the count byte at
// 262, and the last field at 267 gives 268 bytes.
constexpr AreaField kMode3[] = {
    byteField(204, AA(detectionCount),      0, 5,   2),
    byteField(205, AA(personFilter),        0, 1,   0),
    byteField(206, AA(matchPercent),        0, 100, 40),
    byteField(207, AA(directions),          0, 1,   0, 8),
    byteField(215, AA(referenceArea),       0, 1,   0),
    byteField(216, AA(link1),               0, 255, 0),
    byteField(217, AA(link2),               0, 255, 0),
    byteField(218, AA(internalResetTime),   0, 11,  0),
    byteField(219, AA(switchRelay),         0, 1,   0),
    byteField(220, AA(evalExternalContact), 0, 1,   0),
    byteField(221, AA(networkAlarm),        0, 1,   0),
    byteField(222, AA(alarmCode),           0, 255, 0, kAlarmCodes),
    byteField(262, AA(alarmCodeCount),      0, 40,  0),
    byteField(263, AA(objectModeActive),    0, 1,   0),
    byteField(264, AA(delayEnabled),        0, 1,   0),
    byteField(265, AA(delayInterval),       0, 240, 5),
    byteField(266, AA(delayAlarmCount),     0, 100, 5),
    byteField(267, AA(minObjectCount),      0, 10,  1),
};

// Area alarm layout: the common fields plus area limits and sensitivity. Its codes run from 215 to
// the count at 255, and the segment is 257 bytes.
constexpr AreaField kMode4[] = {
    byteField(204, AA(maxAreaPercent),      0, 100, 100),
    byteField(205, AA(minAreaPercent),      0, 90,  90),
    byteField(206, AA(areaSensitivity),     0, 10,  6),
    byteField(207, AA(detectionCount),      0, 5,   2),
    byteField(208, AA(referenceArea),       0, 1,   0),
    byteField(209, AA(link1),               0, 255, 0),
    byteField(210, AA(link2),               0, 255, 0),
    byteField(211, AA(internalResetTime),   0, 11,  0),
    byteField(212, AA(switchRelay),         0, 1,   0),
    byteField(213, AA(evalExternalContact), 0, 1,   0),
    byteField(214, AA(networkAlarm),        0, 1,   0),
    byteField(215, AA(alarmCode),           0, 255, 0, kAlarmCodes),
    byteField(255, AA(alarmCodeCount),      0, 40,  0),
    byteField(256, AA(areaModeActive),      0, 1,   0),
};

// Sabotage layout: there are no links and no internal reset time, and the last field at 250 gives
// 251 bytes.
constexpr AreaField kMode5[] = {
    byteField(204, AA(sabotageThreshold),   0, 100, 40),
    byteField(205, AA(sabotageDelay),       0, 5,   1),
    byteField(206, AA(switchRelay),         0, 1,   0),
    byteField(207, AA(evalExternalContact), 0, 1,   0),
    byteField(208, AA(networkAlarm),        0, 1,   0),
    byteField(209, AA(alarmCode),           0, 255, 0, kAlarmCodes),
    byteField(249, AA(alarmCodeCount),      0, 40,  0),
    byteField(250, AA(sabotageActive),      0, 1,   0),
};
// clang-format on
#undef MA
#undef AA
#undef RO

// Ties a mode to its segment size and field table; size must reach past the last field, e.g. 267 +
// 1 = 268 for mode 3.
struct ModeLayout {
    int mode;
    std::size_t size;
    std::span<const AreaField> fields;
};

constexpr ModeLayout kLayouts[] = {
    {3, 268, kMode3},
    {4, 257, kMode4},
    {5, 251, kMode5},
};

// Linear search returning nullptr for any mode but 3, 4 or 5; callers use that both to reject a
// segment and to pick the default mode.
const ModeLayout* layoutFor(int mode) {
    for (const ModeLayout& l : kLayouts)
        if (l.mode == mode) return &l;
    return nullptr;
}

// memcpy reads an int32 at any computed byte offset without relying on the record's alignment.
std::int32_t getInt(const void* rec, std::size_t off) {
    std::int32_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(rec) + off, 4);
    return v;
}
void setInt(void* rec, std::size_t off, std::int32_t v) {
    std::memcpy(static_cast<std::uint8_t*>(rec) + off, &v, 4);
}

// Example: pointCount 60 against range 0..50 with fallback 0 yields 0.
std::int32_t inRange(std::int32_t v, int lo, int hi, int fallback) {
    return v >= lo && v <= hi ? v : fallback;
}

// A 16-bit field: the value divided by 256 toward zero, then the rest.
void put16(std::uint8_t* p, std::int32_t v) {
    // Example: 1000 gives a high byte of 3 and a low byte of 1000 - 768 = 232, and get16 rebuilds
    // (3 << 8) | 232 = 1000; values 0..65535 round-trip.
    const std::int32_t hi = v / 256;
    p[0] = static_cast<std::uint8_t>(hi);
    p[1] = static_cast<std::uint8_t>(v - 256 * hi);
}
// High byte first, matching put16.
std::int32_t get16(const std::uint8_t* p) {
    return (p[0] << 8) | p[1];
}

// Record elements are 4 bytes apart, while the segment advances one byte per element for byte
// fields and two for wide fields.
void encodeFields(std::span<const AreaField> fields, const void* rec, std::uint8_t* seg) {
    for (const AreaField& f : fields) {
        for (int i = 0; i < f.count; ++i) {
            const std::int32_t v = getInt(rec, f.recOffset + 4u * static_cast<unsigned>(i));
            if (f.wide)
                put16(seg + f.seg + 2 * i, v);
            else
                seg[f.seg + i] = static_cast<std::uint8_t>(inRange(v, f.lo, f.hi, f.fallback));
        }
    }
}

// Writes only the listed fields; record members with no table entry keep their previous values.
void decodeFields(std::span<const AreaField> fields, const std::uint8_t* seg, void* rec) {
    for (const AreaField& f : fields) {
        for (int i = 0; i < f.count; ++i) {
            const std::size_t off = f.recOffset + 4u * static_cast<unsigned>(i);
            if (f.wide)
                setInt(rec, off, get16(seg + f.seg + 2 * i));
            else
                setInt(rec, off, inRange(seg[f.seg + i], f.lo, f.hi, f.fallback));
        }
    }
}

// An alarm area whose mode is none of 3, 4, 5 (only a file can bring one) is
// sent as the default mode, object detection.
int encodedMode(const AlarmArea& a) {
    return layoutFor(a.mode) ? a.mode : 3;
}

// Main segments have a fixed size whatever the model, and both reference objects are always
// written.
std::size_t encodeMain(const MainArea& m, std::uint8_t* seg) {
    seg[0] = 'H';
    encodeFields(kMainFields, &m, seg);
    return kMainSegmentSize;
}

// encodedMode always names a mode that layoutFor knows, so the dereference holds. Byte 0 'E' and
// the mode at byte 2 are what decode checks before it picks a layout. The returned size varies
// with the mode, which is why a length is recorded for each slot.
std::size_t encodeAlarm(const AlarmArea& a, std::uint8_t* seg) {
    const ModeLayout& l = *layoutFor(encodedMode(a));
    seg[0] = 'E';
    seg[2] = static_cast<std::uint8_t>(l.mode);
    encodeFields(kAlarmCommon, &a, seg);
    encodeFields(l.fields, &a, seg);
    return l.size;
}

// ---- global segment ---------------------------------------------------------

enum class Enc : std::uint8_t { Low, Flag, Range, Copy, Wide };
// Encode and decode rules are chosen separately, so a field can be written unchecked but
// range-checked on read.
enum class Dec : std::uint8_t { Byte, Flag, Range, Copy, Wide };

// Global-segment entry; unlike AreaField it carries separate encode and decode rules.
struct GlobalField {
    std::uint16_t seg;
    std::uint16_t blockOffset;
    std::uint16_t count;  // elements (int32 fields) or bytes (Copy)
    Enc enc;
    Dec dec;
    // Read only by the Range rules.
    std::int16_t lo = 0, hi = 0, fallback = 0;
};

// Byte offset of a GlobalBlock member. Copy entries move count raw bytes from here, so a Copy with
// count 1 moves a single byte of the member's storage.
#define GB(f) static_cast<std::uint16_t>(offsetof(GlobalBlock, f))
// clang-format off
constexpr GlobalField kGlobalFields[] = {
    {1,    GB(relayBreakContact),       1,    Enc::Flag,  Dec::Flag},
    {2,    GB(contactBreakContact),     1,    Enc::Flag,  Dec::Flag},
    {3,    GB(alarmOverTcp),            1,    Enc::Flag,  Dec::Flag},
    {4,    GB(vdsActive),               1,    Enc::Flag,  Dec::Flag},
    {5,    GB(relayResetTime),          1,    Enc::Range, Dec::Range, 0, 11, 1},
    {6,    GB(syncMode),                1,    Enc::Flag,  Dec::Flag},
    {7,    GB(alarmReceiverIp),         4,    Enc::Low,   Dec::Byte},
    {11,   GB(alarmReceiverPort),       1,    Enc::Wide,  Dec::Wide},
    {1357, GB(vdsReceiverType),         1,    Enc::Low,   Dec::Range, 0, 2, 0},
    {1358, GB(vdsBaseAddress),          3,    Enc::Low,   Dec::Byte},
    {1361, GB(vdsClientAddress),        1,    Enc::Low,   Dec::Range, 0, 7, 0},
    {1362, GB(vdsSabotageAlarm),        1,    Enc::Low,   Dec::Range, 0, 1, 0},
    {1363, GB(vdsAlarm[0]),             1,    Enc::Low,   Dec::Range, 0, 1, 0},
    {1364, GB(vdsGlobalAlarm[0]),       1,    Enc::Low,   Dec::Range, 0, 1, 0},
    {1365, GB(vdsPreAlarm[0]),          1,    Enc::Low,   Dec::Range, 0, 1, 0},
    {1366, GB(vdsAlarm[1]),             1,    Enc::Low,   Dec::Range, 0, 1, 0},
    {1367, GB(vdsGlobalAlarm[1]),       1,    Enc::Low,   Dec::Range, 0, 1, 0},
    {1368, GB(vdsPreAlarm[1]),          1,    Enc::Low,   Dec::Range, 0, 1, 0},
    {1369, GB(pictureObjectFrame),      1,    Enc::Low,   Dec::Flag},
    {1370, GB(pictureCommandLength),    1,    Enc::Low,   Dec::Range, 0, 40, 0},
    {1371, GB(pictureCommand),          40,   Enc::Copy,  Dec::Copy},
    {1411, GB(managementSystem),        1,    Enc::Low,   Dec::Byte},
    {1412, GB(managementIndex),         1,    Enc::Low,   Dec::Byte},
    {1413, GB(thermalActive),           1,    Enc::Low,   Dec::Byte},
    {1414, GB(thermalMaker),            1,    Enc::Low,   Dec::Byte},
    {1415, GB(thermalAlarmSuppression), 1,    Enc::Low,   Dec::Byte},
    {1416, GB(counterFlags),            1,    Enc::Low,   Dec::Byte},
    {1417, GB(counterZones),            128,  Enc::Copy,  Dec::Copy},
    {1545, GB(trackingActive),          1,    Enc::Copy,  Dec::Copy},
    {1546, GB(domeType),                1,    Enc::Copy,  Dec::Copy},
    {1547, GB(dome),                    94,   Enc::Copy,  Dec::Copy},
    {1641, GB(trackingMode),            1,    Enc::Copy,  Dec::Copy},
    {1642, GB(homePosition),            4,    Enc::Copy,  Dec::Copy},
    {1646, GB(zonePreset),              256,  Enc::Copy,  Dec::Copy},
    {1902, GB(zoneDome),                256,  Enc::Copy,  Dec::Copy},
    {2158, GB(zoomDistance),            1,    Enc::Copy,  Dec::Copy},
    {2159, GB(globalReserve),           145,  Enc::Copy,  Dec::Copy},
    {2304, GB(counterDeadTime),         1,    Enc::Copy,  Dec::Copy},
    {2305, GB(trackingAlarmDependent),  1,    Enc::Copy,  Dec::Copy},
    {2306, GB(domePort),                4,    Enc::Copy,  Dec::Copy},
    {2310, GB(cgiCommandOn),            1,    Enc::Low,   Dec::Byte},
    {2311, GB(cgiLoginOn),              1,    Enc::Copy,  Dec::Copy},
    {2312, GB(cgiUser),                 21,   Enc::Copy,  Dec::Copy},
    {2333, GB(cgiPassword),             21,   Enc::Copy,  Dec::Copy},
    {2354, GB(cgiString),               1536, Enc::Copy,  Dec::Copy},
    {3890, GB(ffcControlOn),            1,    Enc::Copy,  Dec::Copy},
    {3891, GB(ffcInterval),             1,    Enc::Copy,  Dec::Copy},
};
// clang-format on
#undef GB

// Segment offsets of the two time tables, each 7 days × 96 entries = 672 bytes. 13 + 672 = 685
// starts the second table, which ends at 1357, where the VDS fields begin.
constexpr std::size_t kTimeTableSeg[2] = {13, 685};

// Tag 'G' at byte 0. Bytes that no table entry covers keep whatever the caller's buffer held, and
// encodeSetupImage passes a zeroed one.
std::size_t encodeGlobal(const GlobalBlock& g, std::uint8_t* seg) {
    seg[0] = 'G';
    for (const GlobalField& f : kGlobalFields) {
        // Copy fields skip the element loop and transfer their bytes unchanged.
        if (f.enc == Enc::Copy) {
            std::memcpy(seg + f.seg, reinterpret_cast<const std::uint8_t*>(&g) + f.blockOffset,
                        f.count);
            continue;
        }
        for (unsigned i = 0; i < f.count; ++i) {
            const std::int32_t v = getInt(&g, f.blockOffset + 4u * i);
            std::uint8_t* p = seg + f.seg + i;
            switch (f.enc) {
                case Enc::Flag:
                    *p = v == 1 ? 1 : 0;
                    break;
                case Enc::Range:
                    *p = static_cast<std::uint8_t>(inRange(v, f.lo, f.hi, f.fallback));
                    break;
                case Enc::Wide:
                    // Writes two bytes per element at seg + 2i rather than at p.
                    put16(seg + f.seg + 2 * i, v);
                    break;
                // Low keeps only the low byte without a range check, e.g. 300 is sent as 44.
                case Enc::Low:
                case Enc::Copy:
                    *p = static_cast<std::uint8_t>(v);
                    break;
            }
        }
    }
    // The block stores entry-major (q * 7 + d) while the segment is day-major (d * 96 + q). For
    // example, day 2, entry 5 is block index 37 and segment byte 13 + 197 = 210. Only 1 is carried
    // as set.
    for (int t = 0; t < 2; ++t)
        for (int d = 0; d < 7; ++d)
            for (int q = 0; q < 96; ++q)
                seg[kTimeTableSeg[t] + static_cast<std::size_t>(d * 96 + q)] =
                    g.timeTable[t][q * 7 + d] == 1 ? 1 : 0;
    return kGlobalSegmentSize;
}

// Mirrors encodeGlobal over the same table but applies each entry's Dec rule, so for example a
// vdsClientAddress of 9 is sent as 9 but read back as 0.
void decodeGlobal(const std::uint8_t* seg, GlobalBlock& g) {
    for (const GlobalField& f : kGlobalFields) {
        if (f.dec == Dec::Copy) {
            std::memcpy(reinterpret_cast<std::uint8_t*>(&g) + f.blockOffset, seg + f.seg, f.count);
            continue;
        }
        for (unsigned i = 0; i < f.count; ++i) {
            const std::uint8_t b = seg[f.seg + i];
            // Byte rules store the raw byte, 0..255.
            std::int32_t v = b;
            switch (f.dec) {
                case Dec::Flag:
                    v = b == 1 ? 1 : 0;
                    break;
                case Dec::Range:
                    v = inRange(b, f.lo, f.hi, f.fallback);
                    break;
                case Dec::Wide:
                    // Reads two bytes per element at seg + 2i, matching the encoder's Wide rule.
                    v = get16(seg + f.seg + 2 * i);
                    break;
                case Dec::Byte:
                case Dec::Copy:
                    break;
            }
            setInt(&g, f.blockOffset + 4u * i, v);
        }
    }
    // Reverses the transposition done in encodeGlobal.
    for (int t = 0; t < 2; ++t)
        for (int d = 0; d < 7; ++d)
            for (int q = 0; q < 96; ++q)
                g.timeTable[t][q * 7 + d] =
                    seg[kTimeTableSeg[t] + static_cast<std::size_t>(d * 96 + q)] == 1 ? 1 : 0;
}

// True when [offset, offset + n) lies inside the image.
bool inside(std::size_t imageSize, std::size_t offset, std::size_t n) {
    // Checks offset first and then compares n with the remaining space, so offset + n is never
    // computed and cannot overflow.
    return offset <= imageSize && n <= imageSize - offset;
}

}  // namespace

// The layout size, e.g. 268 for mode 3, or 0 when layoutFor rejects the mode.
std::size_t alarmSegmentSize(int mode) {
    const ModeLayout* l = layoutFor(mode);
    return l ? l->size : 0;
}

// Works in two passes because alarm segment sizes depend on their mode. Each slot is encoded first
// to learn its length, then the header offsets are computed and the buffers are copied into place.
EncodedImage encodeSetupImage(const SetupData& data, const QDateTime& now) {
    EncodedImage result;
    SegmentTable& t = result.table;
    // Largest segment is the global one; each is built in a cleared scratch area.
    std::array<std::uint8_t, kGlobalSegmentSize> scratch[2][kSlots];
    // Zero-initialized, so global bytes without a table entry go out as 0.
    std::array<std::uint8_t, kGlobalSegmentSize> globalSeg{};
    for (int i = 0; i < 2; ++i) {
        const Bank& bank = data.setups[i].banks[0];
        for (int c = 0; c < kSlots; ++c) {
            // Cleared for each slot, so unused bytes of a segment are 0 whatever the stack held.
            scratch[i][c].fill(0);
            // Slots 0 and 1 are main areas; the remaining slots are alarm areas indexed by the
            // same slot number.
            const std::size_t len = c <= 1 ? encodeMain(bank.mainArea[c], scratch[i][c].data())
                                           : encodeAlarm(bank.alarmArea[c], scratch[i][c].data());
            t.segmentLength[i][c] = static_cast<std::uint16_t>(len);
            // Section lengths add up in uint16, the width the header stores.
            t.sectionLength[i] = static_cast<std::uint16_t>(t.sectionLength[i] + len);
        }
    }
    t.globalLength = static_cast<std::uint16_t>(encodeGlobal(data.global, globalSeg.data()));

    const std::size_t s1 = t.sectionLength[0], s2 = t.sectionLength[1], g = t.globalLength;
    const std::size_t total = kImageHeaderSize + s1 + s2 + g;
    // Created zero-filled, so header bytes nobody writes stay 0.
    result.bytes = QByteArray(static_cast<qsizetype>(total), '\0');
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(result.bytes.data());

    // Header: magic at 0, version from byte 4, then the build time at bytes 7..12 as day, month,
    // two-digit year, hour, minute and second.
    std::memcpy(out, "KVT1", 4);
    std::copy(kImageVersion.begin(), kImageVersion.end(), out + 4);
    const QDate d = now.date();
    const QTime tm = now.time();
    out[7] = static_cast<std::uint8_t>(d.day());
    out[8] = static_cast<std::uint8_t>(d.month());
    out[9] = static_cast<std::uint8_t>(d.year() % 100);
    out[10] = static_cast<std::uint8_t>(tm.hour());
    out[11] = static_cast<std::uint8_t>(tm.minute());
    out[12] = static_cast<std::uint8_t>(tm.second());

    t.globalOffset = static_cast<std::uint16_t>(kImageHeaderSize + s1 + s2);
    // The writer is bounded by the header. The size table at 256 holds seven big-endian words:
    // total, s1, s2 and g, then the offsets of section 1, section 2 and the global segment. So g
    // lands at 262 and the global offset at 268, where decode reads them.
    ByteWriter w(out, kImageHeaderSize);
    w.seek(256);
    w.be16(static_cast<std::uint32_t>(s1 + s2 + g));
    w.be16(static_cast<std::uint32_t>(s1));
    w.be16(static_cast<std::uint32_t>(s2));
    w.be16(static_cast<std::uint32_t>(g));
    w.be16(static_cast<std::uint32_t>(kImageHeaderSize));
    w.be16(static_cast<std::uint32_t>(kImageHeaderSize + s1));
    w.be16(t.globalOffset);

    // Segments follow the header back to back, setup 1's slots first. Each setup's table, at 512
    // or 768, lists all slot lengths and then all slot offsets.
    std::size_t offset = kImageHeaderSize;
    for (int i = 0; i < 2; ++i) {
        for (int c = 0; c < kSlots; ++c) {
            t.segmentOffset[i][c] = static_cast<std::uint16_t>(offset);
            std::memcpy(out + offset, scratch[i][c].data(), t.segmentLength[i][c]);
            offset += t.segmentLength[i][c];
        }
        w.seek(i == 0 ? 512 : 768);
        for (int c = 0; c < kSlots; ++c) w.be16(t.segmentLength[i][c]);
        for (int c = 0; c < kSlots; ++c) w.be16(t.segmentOffset[i][c]);
    }
    // The global segment closes the image, at t.globalOffset.
    std::memcpy(out + offset, globalSeg.data(), g);
    return result;
}

// Copies both setups and the global block first, so a bad global segment can undo every slot
// already decoded.
DecodeStatus decodeSetupImage(std::span<const std::uint8_t> image, SetupData& data) {
    const ByteReader r(image);
    const std::size_t size = image.size();
    const Setup savedSetups[2] = {data.setups[0], data.setups[1]};
    const GlobalBlock savedGlobal = data.global;

    for (int i = 0; i < 2; ++i) {
        const std::size_t table = i == 0 ? 512 : 768;
        Bank& bank = data.setups[i].banks[0];
        for (int c = 0; c < kSlots; ++c) {
            // The offsets sit 16 bytes after the start of each table, behind the lengths.
            const std::size_t len = r.be16At(table + 2 * static_cast<std::size_t>(c));
            const std::size_t off = r.be16At(table + 16 + 2 * static_cast<std::size_t>(c));
            // At least 3 bytes must be inside the image so the tag at 0 and the mode at 2 can be
            // read before the full layout size is known.
            if (!inside(size, off, std::max<std::size_t>(len, 3))) continue;
            const std::uint8_t* seg = image.data() + off;
            if (c <= 1) {
                // Main segments need all 253 bytes inside the image.
                if (seg[0] != 'H' || !inside(size, off, kMainSegmentSize)) continue;
                decodeFields(kMainFields, seg, &bank.mainArea[c]);
                continue;
            }
            // The mode comes from the segment rather than the current area, so decoding can change
            // an area's mode.
            const ModeLayout* l = layoutFor(seg[2]);
            if (seg[0] != 'E' || !l || !inside(size, off, l->size)) continue;
            AlarmArea& a = bank.alarmArea[c];
            // Set explicitly because the mode byte belongs to no field table.
            a.mode = l->mode;
            decodeFields(kAlarmCommon, seg, &a);
            decodeFields(l->fields, seg, &a);
            // From the decoded count on there is no code, also where the count
            // byte was out of range and so decoded as 0.
            for (int k = a.alarmCodeCount; k < kAlarmCodes; ++k) a.alarmCode[k] = kNoAlarmCode;
        }
    }

    // Global length and offset come from the size-table words at 262 and 268.
    const std::size_t glen = r.be16At(262);
    const std::size_t goff = r.be16At(268);
    // Requires at least kGlobalSegmentSize bytes even when glen is smaller, because decodeGlobal
    // reads fixed positions up to byte 3891.
    if (!inside(size, goff, std::max<std::size_t>(glen, kGlobalSegmentSize)) ||
        image[goff] != 'G') {
        // Rolls back every slot change, leaving data exactly as it was on entry.
        data.setups[0] = savedSetups[0];
        data.setups[1] = savedSetups[1];
        data.global = savedGlobal;
        return DecodeStatus::GlobalRestored;
    }
    decodeGlobal(image.data() + goff, data.global);
    // The repairs run only after a complete decode and see the combined area and global values.
    alarm::repairAlarmSettings(data);
    tracking::repairDomeAccess(data.global);
    return DecodeStatus::Ok;
}

SetupImageReader setupImageReader(SetupData& data) {
    // Captures data by reference, so every call decodes into the same SetupData.
    return [&data](std::span<const std::uint8_t> image) { return decodeSetupImage(image, data); };
}

}  // namespace quorva
