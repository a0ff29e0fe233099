/*
 * Tests encodeSetupImage and decodeSetupImage, which turn SetupData into the device image and
 * back. The image opens with a 1024-byte header: the magic and nine fixed bytes, then big-endian
 * 16-bit tables of section sizes and offsets and of each slot's segment length and offset. After
 * the header comes one tagged segment per slot of bank 0 in each setup, "H" for main areas and "E"
 * for alarm areas whose layout depends on the mode, then a "G" global segment. Encoding sends
 * out-of-range values as a fixed byte. Decoding writes into the SetupData it is given, skips a
 * segment it cannot use, and puts everything back when the global segment fails.
 */
#include <QTest>

#include <cstring>

#include "core/ByteIO.h"
#include "setup/SetupImage.h"

using namespace quorva;

namespace {

// A fixed time keeps the header bytes the same on every run.
const QDateTime kWhen(QDate(2016, 2, 3), QTime(9, 5, 7));

SetupData defaults() {
    SetupData d;
    loadDefaults(d);
    return d;
}

// Reads a byte as 0 to 255, so high bytes do not come back negative.
int byteAt(const QByteArray& a, int off) {
    return static_cast<std::uint8_t>(a.at(off));
}
// Image numbers are 16-bit big-endian, high byte first.
int be16(const QByteArray& a, int off) {
    return (byteAt(a, off) << 8) | byteAt(a, off + 1);
}

// Writes an int at position index in the record, 4 bytes per index; the rows name fields by this
// index, such as 28, 29 and 30 for a main area's active, model and pointCount.
void setField(void* rec, int index, std::int32_t v) {
    std::memcpy(static_cast<std::uint8_t*>(rec) + 4 * index, &v, 4);
}
// Reads the int at position index in the same way.
std::int32_t getField(const void* rec, int index) {
    std::int32_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(rec) + 4 * index, 4);
    return v;
}

// Setup 1: slot 0 is the main area under test, slot 2 the alarm area.
constexpr int kMainSeg = 1024;
// After two 253-byte main-area segments: 1024 + 506 = 1530.
constexpr int kAlarmSeg = 1024 + 2 * 253;

}  // namespace

class TestSetupImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsImageIsGolden();
    void sabotageAreaShiftsLaterSegments();
    void areaRanges_data();
    void areaRanges();
    // The decode test runs the same rows.
    void areaRangesDecoded_data() { areaRanges_data(); }
    void areaRangesDecoded();
    void globalEncoding_data();
    void globalEncoding();
    void globalDecoding_data();
    void globalDecoding();
    void sixteenBitFields();
    void timeTableOrder();
    void alarmCodeList_data();
    void alarmCodeList();
    void globalWithoutTagRestoresEverything();
    void otherMagicDecodesInFull();
    void badSegmentsLeaveTheirSlot_data();
    void badSegmentsLeaveTheirSlot();
    void roundTripKeepsEveryCarriedField();
    void unknownModeIsSentAsObjectDetection();
};

void TestSetupImage::defaultsImageIsGolden() {
    const SetupData d = defaults();
    const EncodedImage img = encodeSetupImage(d, kWhen);
    const QByteArray& b = img.bytes;
    // 1024 header bytes, two setups of 2114 bytes and a global segment of 3892 bytes: 9144.
    QCOMPARE(b.size(), 9144);
    QCOMPARE(b.left(4), QByteArray("KVT1"));
    // Nine bytes after the magic that the test fixes for kWhen; decoding still succeeds when they
    // are overwritten, as otherMagicDecodesInFull shows.
    const int head[] = {2, 4, 0, 3, 2, 16, 9, 5, 7};
    for (int i = 0; i < 9; ++i) QCOMPARE(byteAt(b, 4 + i), head[i]);
    // Section table at 256: the bytes after the header (8120 = 2114 + 2114 + 3892), then the
    // lengths of setup 1, setup 2 and the global segment, then their offsets 1024, 3138 and 5252.
    const int sections[] = {8120, 2114, 2114, 3892, 1024, 3138, 5252};
    for (int i = 0; i < 7; ++i) QCOMPARE(be16(b, 256 + 2 * i), sections[i]);
    // Per setup: two main areas of 253 bytes then six alarm areas of 268, 2114 bytes in all; setup
    // 1 lists lengths at 512 and offsets at 528, setup 2 at 768 and 784, with offsets 2114 further
    // on.
    const int lengths[] = {253, 253, 268, 268, 268, 268, 268, 268};
    int offset = 1024;
    for (int c = 0; c < 8; ++c) {
        QCOMPARE(be16(b, 512 + 2 * c), lengths[c]);
        QCOMPARE(be16(b, 528 + 2 * c), offset);
        QCOMPARE(be16(b, 768 + 2 * c), lengths[c]);
        QCOMPARE(be16(b, 784 + 2 * c), offset + 2114);
        offset += lengths[c];
    }
    // Every other header byte is zero.
    for (int i = 13; i < 1024; ++i) {
        const bool table = (i >= 256 && i < 270) || (i >= 512 && i < 544) || (i >= 768 && i < 800);
        if (!table) QCOMPARE(byteAt(b, i), 0);
    }
    // Main area 1 of setup 1: tag, active, model, point count, then (5,5) (795,5).
    const int m1[] = {'H', 1, 2, 4, 0, 5, 0, 5, 3, 27, 0, 5};
    // 795 travels as 3, 27 because 3 * 256 + 27 = 795.
    for (int i = 0; i < 12; ++i) QCOMPARE(byteAt(b, kMainSeg + i), m1[i]);
    // Its reference objects: corners (200,350), max 250, min 30, sensitivity 6 / 7.
    QCOMPARE(be16(b, kMainSeg + 204), 200);
    QCOMPARE(be16(b, kMainSeg + 206), 350);
    QCOMPARE(be16(b, kMainSeg + 220), 250);
    QCOMPARE(be16(b, kMainSeg + 222), 30);
    QCOMPARE(byteAt(b, kMainSeg + 224), 6);
    // Object 1 starts at byte 225 with 400; the objects take 21 bytes each, at 204 to 224 and at
    // 225 to 245.
    QCOMPARE(be16(b, kMainSeg + 225), 400);
    QCOMPARE(byteAt(b, kMainSeg + 245), 7);
    const int filters[] = {1, 1, 0, 2, 0, 50, 1};
    // Bytes 246 to 252 follow the second object and end the 253-byte segment.
    for (int i = 0; i < 7; ++i) QCOMPARE(byteAt(b, kMainSeg + 246 + i), filters[i]);
    // Alarm area 1 of setup 1: object detection, alarm codes 256 sent as 0.
    const int a1[] = {'E', 1, 3, 4, 0, 50, 0, 50};
    for (int i = 0; i < 8; ++i) QCOMPARE(byteAt(b, kAlarmSeg + i), a1[i]);
    QCOMPARE(byteAt(b, kAlarmSeg + 204), 2);   // detectionCount
    QCOMPARE(byteAt(b, kAlarmSeg + 206), 40);  // matchPercent
    QCOMPARE(byteAt(b, kAlarmSeg + 219), 1);   // switchRelay
    for (int i = 0; i < 40; ++i) QCOMPARE(byteAt(b, kAlarmSeg + 222 + i), 0);
    QCOMPARE(byteAt(b, kAlarmSeg + 267), 1);  // minObjectCount
    // Global: tag, relay and contact, TCP/IP, receiver 192.168.1.254:81.
    const int g[] = {'G', 0, 0, 1, 0, 0, 1, 192, 168, 1, 254, 0, 81, 1};
    for (int i = 0; i < 14; ++i) QCOMPARE(byteAt(b, 5252 + i), g[i]);
    // pictureCommand starts at 1371, after its length byte at 1370.
    QCOMPARE(b.mid(5252 + 1371, 8), QByteArray("GET_APIC"));
    QCOMPARE(byteAt(b, 5252 + 1369), 1);  // pictureObjectFrame
    QCOMPARE(byteAt(b, 5252 + 1370), 8);  // pictureCommandLength
    QCOMPARE(byteAt(b, 5252 + 2158), 5);  // zoomDistance
    // Time table 1 starts at 685 = 13 + 672, right after table 0's cells; its first default cell
    // is off.
    QCOMPARE(byteAt(b, 5252 + 685), 0);   // timeTable[1]
    // The encoder's table reports where the global segment was placed.
    QCOMPARE(img.table.globalOffset, 5252);
}

void TestSetupImage::sabotageAreaShiftsLaterSegments() {
    SetupData d = defaults();
    // Setup 1 slot 3 becomes a sabotage area, whose segment is 251 bytes, 17 fewer than 268.
    d.setups[0].banks[0].alarmArea[3].mode = 5;
    const QByteArray b = encodeSetupImage(d, kWhen).bytes;
    QCOMPARE(b.size(), 9144 - 17);
    // Totals and offsets after that slot shrink by 17, while setup 2's own length at 260 stays
    // 2114.
    QCOMPARE(be16(b, 256), 8120 - 17);
    QCOMPARE(be16(b, 258), 2114 - 17);
    QCOMPARE(be16(b, 260), 2114);
    QCOMPARE(be16(b, 266), 3138 - 17);
    QCOMPARE(be16(b, 268), 5252 - 17);
    // Slot 3's length; slots 0 to 2 keep their offsets.
    QCOMPARE(be16(b, 512 + 6), 251);
    // 1024 + 253 + 253 + 268 = 1798 for slot 3, and slot 4 begins 251 bytes later at 2049.
    QCOMPARE(be16(b, 528 + 6), 1024 + 253 + 253 + 268);
    QCOMPARE(be16(b, 528 + 8), 1024 + 253 + 253 + 268 + 251);
    // Setup 2's first segment moves to 3121.
    QCOMPARE(be16(b, 784), 3138 - 17);
    const int seg = be16(b, 528 + 6);
    QCOMPARE(byteAt(b, seg), int('E'));
    QCOMPARE(byteAt(b, seg + 2), 5);
    // In mode 5, the bytes after the points hold the sabotage fields instead of the detection
    // fields.
    QCOMPARE(byteAt(b, seg + 204), 40);  // sabotageThreshold
    QCOMPARE(byteAt(b, seg + 205), 2);   // sabotageDelay
    QCOMPARE(byteAt(b, seg + 250), 1);   // sabotageActive
    // Byte 251 is already the tag of the next segment.
    QCOMPARE(byteAt(b, seg + 251), int('E'));
    // The global segment moves to 5235.
    QCOMPARE(byteAt(b, 5252 - 17), int('G'));
}

// A field of main area 1 ("H") or alarm area 1 ("E" in the given mode), its
// value, its place in the segment and the byte that carries it.
void TestSetupImage::areaRanges_data() {
    QTest::addColumn<char>("tag");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("segOffset");
    QTest::addColumn<int>("carried");
    // clang-format off
    QTest::newRow("H active 2 -> 1")          << 'H' << 0 << 28  << 2   << 1   << 1;
    QTest::newRow("H model 3 -> 1")           << 'H' << 0 << 29  << 3   << 2   << 1;
    QTest::newRow("H model 1")                << 'H' << 0 << 29  << 1   << 2   << 1;
    QTest::newRow("H pointCount 50")          << 'H' << 0 << 30  << 50  << 3   << 50;
    // 51 points would not fit the 50 four-byte slots at bytes 4 to 203, so the count is sent as 0.
    QTest::newRow("H pointCount 51 -> 0")     << 'H' << 0 << 30  << 51  << 3   << 0;
    QTest::newRow("H fg sensitivity 11 -> 6") << 'H' << 0 << 13  << 11  << 224 << 6;
    QTest::newRow("H bg sensitivity 11 -> 7") << 'H' << 0 << 27  << 11  << 245 << 7;
    QTest::newRow("H bg sensitivity 10")      << 'H' << 0 << 27  << 10  << 245 << 10;
    QTest::newRow("H evalMaxSize 2 -> 0")     << 'H' << 0 << 131 << 2   << 246 << 0;
    QTest::newRow("H binaryFilter 6 -> 1")    << 'H' << 0 << 134 << 6   << 249 << 1;
    QTest::newRow("H binaryFilter 5")         << 'H' << 0 << 134 << 5   << 249 << 5;
    QTest::newRow("H disturbance 91 -> 50")   << 'H' << 0 << 136 << 91  << 251 << 50;
    QTest::newRow("H disturbance 90")         << 'H' << 0 << 136 << 90  << 251 << 90;
    QTest::newRow("H track 3 -> 0")           << 'H' << 0 << 137 << 3   << 252 << 0;
    // -1 is out of range too, not only values above the range.
    QTest::newRow("H track -1 -> 0")          << 'H' << 0 << 137 << -1  << 252 << 0;
    // Rows starting with a digit are alarm area 1 in mode 3, 4 or 5; fields after the points move
    // with the mode, as detections sit at 204 in mode 3 and at 207 in mode 4.
    QTest::newRow("E active 5 -> 1")          << 'E' << 3 << 0   << 5   << 1   << 1;
    QTest::newRow("E pointCount 51 -> 0")     << 'E' << 3 << 2   << 51  << 3   << 0;
    QTest::newRow("3 detections 6 -> 2")      << 'E' << 3 << 103 << 6   << 204 << 2;
    QTest::newRow("3 detections 0")           << 'E' << 3 << 103 << 0   << 204 << 0;
    QTest::newRow("3 person filter 2 -> 0")   << 'E' << 3 << 104 << 2   << 205 << 0;
    QTest::newRow("3 match 101 -> 40")        << 'E' << 3 << 105 << 101 << 206 << 40;
    QTest::newRow("3 direction 8 2 -> 0")     << 'E' << 3 << 113 << 2   << 214 << 0;
    QTest::newRow("3 direction 8 1")          << 'E' << 3 << 113 << 1   << 214 << 1;
    QTest::newRow("3 reference area 1")       << 'E' << 3 << 114 << 1   << 215 << 1;
    QTest::newRow("3 link1 131")              << 'E' << 3 << 115 << 131 << 216 << 131;
    // link2 256 does not fit a byte and is sent as 0, while link1 131 passes.
    QTest::newRow("3 link2 256 -> 0")         << 'E' << 3 << 116 << 256 << 217 << 0;
    QTest::newRow("3 internal reset 11")      << 'E' << 3 << 117 << 11  << 218 << 11;
    QTest::newRow("3 internal reset 12 -> 0") << 'E' << 3 << 117 << 12  << 218 << 0;
    QTest::newRow("3 network alarm 1")        << 'E' << 3 << 120 << 1   << 221 << 1;
    QTest::newRow("3 alarm code 65")          << 'E' << 3 << 130 << 65  << 222 << 65;
    // In mode 3, alarm codes 130 to 169 map to bytes 222 to 261; field 169 is the 40th code.
    QTest::newRow("3 alarm code 256 -> 0")    << 'E' << 3 << 169 << 256 << 261 << 0;
    // A count of 41 exceeds the 40 entries.
    QTest::newRow("3 code count 41 -> 0")     << 'E' << 3 << 170 << 41  << 262 << 0;
    QTest::newRow("3 object mode 2 -> 0")     << 'E' << 3 << 127 << 2   << 263 << 0;
    QTest::newRow("3 delay enabled 1")        << 'E' << 3 << 171 << 1   << 264 << 1;
    QTest::newRow("3 delay 241 -> 5")         << 'E' << 3 << 172 << 241 << 265 << 5;
    QTest::newRow("3 delay 240")              << 'E' << 3 << 172 << 240 << 265 << 240;
    QTest::newRow("3 alarms 101 -> 5")        << 'E' << 3 << 173 << 101 << 266 << 5;
    QTest::newRow("3 min objects 11 -> 1")    << 'E' << 3 << 174 << 11  << 267 << 1;
    QTest::newRow("4 max area 101 -> 100")    << 'E' << 4 << 122 << 101 << 204 << 100;
    QTest::newRow("4 min area 91 -> 90")      << 'E' << 4 << 123 << 91  << 205 << 90;
    QTest::newRow("4 min area 5")             << 'E' << 4 << 123 << 5   << 205 << 5;
    QTest::newRow("4 sensitivity 11 -> 6")    << 'E' << 4 << 124 << 11  << 206 << 6;
    QTest::newRow("4 detections 9 -> 2")      << 'E' << 4 << 103 << 9   << 207 << 2;
    QTest::newRow("4 link1 129")              << 'E' << 4 << 115 << 129 << 209 << 129;
    QTest::newRow("4 internal reset 12 -> 0") << 'E' << 4 << 117 << 12  << 211 << 0;
    QTest::newRow("4 relay 1")                << 'E' << 4 << 118 << 1   << 212 << 1;
    // In mode 4 the 40 codes end at 254, so they start at 215, with the count at 255.
    QTest::newRow("4 alarm code 40th 70")     << 'E' << 4 << 169 << 70  << 254 << 70;
    QTest::newRow("4 code count 40")          << 'E' << 4 << 170 << 40  << 255 << 40;
    QTest::newRow("4 area mode 2 -> 0")       << 'E' << 4 << 126 << 2   << 256 << 0;
    QTest::newRow("5 threshold 101 -> 40")    << 'E' << 5 << 128 << 101 << 204 << 40;
    QTest::newRow("5 threshold 100")          << 'E' << 5 << 128 << 100 << 204 << 100;
    QTest::newRow("5 delay 6 -> 1")           << 'E' << 5 << 129 << 6   << 205 << 1;
    QTest::newRow("5 ext contact 1")          << 'E' << 5 << 119 << 1   << 207 << 1;
    // In mode 5 the codes start at 209 and the count is at 249.
    QTest::newRow("5 alarm code 1st 200")     << 'E' << 5 << 130 << 200 << 209 << 200;
    QTest::newRow("5 code count 3")           << 'E' << 5 << 170 << 3   << 249 << 3;
    QTest::newRow("5 sabotage 3 -> 0")        << 'E' << 5 << 125 << 3   << 250 << 0;
    // clang-format on
}

void TestSetupImage::areaRanges() {
    QFETCH(char, tag);
    QFETCH(int, mode);
    QFETCH(int, field);
    QFETCH(int, value);
    QFETCH(int, segOffset);
    QFETCH(int, carried);
    SetupData d = defaults();
    Bank& bank = d.setups[0].banks[0];
    // The mode is set first because it picks the segment layout.
    if (tag == 'E') bank.alarmArea[2].mode = mode;
    // A raw pointer lets setField reach the field by index in either record type.
    void* rec = tag == 'H' ? static_cast<void*>(&bank.mainArea[0]) : &bank.alarmArea[2];
    setField(rec, field, value);
    const QByteArray b = encodeSetupImage(d, kWhen).bytes;
    const int seg = tag == 'H' ? kMainSeg : kAlarmSeg;
    // Confirms that the segment at the expected offset has the right tag.
    QCOMPARE(byteAt(b, seg), int(tag));
    QCOMPARE(byteAt(b, seg + segOffset), carried);
}

// The same rules hold when the byte comes from the device.
void TestSetupImage::areaRangesDecoded() {
    QFETCH(char, tag);
    QFETCH(int, mode);
    QFETCH(int, field);
    QFETCH(int, value);
    QFETCH(int, segOffset);
    QFETCH(int, carried);
    // Rows with -1 or 256 cannot be a single byte from the device.
    if (value < 0 || value > 255) QSKIP("not a byte the device can send");
    SetupData d = defaults();
    if (tag == 'E') d.setups[0].banks[0].alarmArea[2].mode = mode;
    QByteArray b = encodeSetupImage(d, kWhen).bytes;
    const int seg = tag == 'H' ? kMainSeg : kAlarmSeg;
    b[seg + segOffset] = static_cast<char>(value);
    // Codes beyond the count are set back to "no code"; keep them all counted.
    const int countAt[] = {262, 255, 249};
    // For code rows the count byte becomes 40; countAt holds its offset in modes 3, 4 and 5,
    // picked by mode - 3.
    if (tag == 'E' && field >= 130 && field < 170) b[seg + countAt[mode - 3]] = 40;
    SetupData out = defaults();
    // Decoding into defaults, so only the patched byte differs from the base.
    QCOMPARE(decodeSetupImage(bytesOf(b), out), DecodeStatus::Ok);
    const Bank& bank = out.setups[0].banks[0];
    const void* rec = tag == 'H' ? static_cast<const void*>(&bank.mainArea[0]) : &bank.alarmArea[2];
    QCOMPARE(getField(rec, field), carried);
}

void TestSetupImage::globalEncoding_data() {
    QTest::addColumn<int>("blockOffset");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("segOffset");
    QTest::addColumn<int>("carried");
    // clang-format off
    QTest::newRow("relay reset 11")            << 20   << 11  << 5    << 11;
    QTest::newRow("relay reset 12 -> 1")       << 20   << 12  << 5    << 1;
    // A 2 is not a flag value and is sent as 0.
    QTest::newRow("relay break 2 is no flag")  << 0    << 2   << 1    << 0;
    QTest::newRow("contact break 1")           << 4    << 1   << 2    << 1;
    QTest::newRow("TCP/IP 0")                  << 8    << 0   << 3    << 0;
    QTest::newRow("VDS 1")                     << 12   << 1   << 4    << 1;
    QTest::newRow("sync mode 2 -> 0")          << 5400 << 2   << 6    << 0;
    // Only the low byte of an octet is sent: 300 = 256 + 44.
    QTest::newRow("receiver octet 300 low")    << 5404 << 300 << 7    << 44;
    QTest::newRow("VDS receiver type 3 sent")  << 5432 << 3   << 1357 << 3;
    QTest::newRow("VDS client 9 sent")         << 5464 << 9   << 1361 << 9;
    QTest::newRow("VDS pre-alarm setup 2")     << 5460 << 1   << 1368 << 1;
    // 257 = 256 + 1, so the low byte 1 is sent.
    QTest::newRow("picture frame 257 low")     << 5472 << 257 << 1369 << 1;
    QTest::newRow("picture cmd length 41")     << 5476 << 41  << 1370 << 41;
    // Another low-byte field: 300 again gives 44.
    QTest::newRow("management 300 low")        << 5520 << 300 << 1411 << 44;
    QTest::newRow("counter flags 5")           << 5540 << 5   << 1416 << 5;
    QTest::newRow("CGI command on 1")          << 16   << 1   << 2310 << 1;
    // clang-format on
}

void TestSetupImage::globalEncoding() {
    QFETCH(int, blockOffset);
    QFETCH(int, value);
    QFETCH(int, segOffset);
    QFETCH(int, carried);
    SetupData d = defaults();
    // Stores the int straight into the struct's bytes at blockOffset.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&d.global) + blockOffset, &value, 4);
    const QByteArray b = encodeSetupImage(d, kWhen).bytes;
    // 5252 is where the global segment starts in the default image.
    QCOMPARE(byteAt(b, 5252 + segOffset), carried);
}

void TestSetupImage::globalDecoding_data() {
    QTest::addColumn<int>("segOffset");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("blockOffset");
    QTest::addColumn<int>("value");
    // clang-format off
    QTest::newRow("relay reset 11")            << 5    << 11  << 20   << 11;
    QTest::newRow("relay reset 12 -> 1")       << 5    << 12  << 20   << 1;
    QTest::newRow("TCP/IP 2 -> 0")             << 3    << 2   << 8    << 0;
    // Segment byte 8 is the second octet, and block offset 5408 is four bytes after the first:
    // each octet is an int in GlobalBlock.
    QTest::newRow("receiver octet 200")        << 8    << 200 << 5408 << 200;
    QTest::newRow("VDS receiver type 2")       << 1357 << 2   << 5432 << 2;
    // Decoding turns 3 into 0, although encoding sends a stored 3 unchanged, as globalEncoding
    // shows.
    QTest::newRow("VDS receiver type 3 -> 0")  << 1357 << 3   << 5432 << 0;
    QTest::newRow("VDS base address 250")      << 1360 << 250 << 5444 << 250;
    QTest::newRow("VDS client 7")              << 1361 << 7   << 5464 << 7;
    QTest::newRow("VDS client 8 -> 0")         << 1361 << 8   << 5464 << 0;
    QTest::newRow("VDS sabotage 2 -> 0")       << 1362 << 2   << 5468 << 0;
    QTest::newRow("VDS global setup 2 -> 0")   << 1367 << 2   << 5452 << 0;
    QTest::newRow("picture frame 2 -> 0")      << 1369 << 2   << 5472 << 0;
    QTest::newRow("picture cmd length 40")     << 1370 << 40  << 5476 << 40;
    // 40 passes as the command length; 41 decodes as 0.
    QTest::newRow("picture cmd length 41 -> 0")<< 1370 << 41  << 5476 << 0;
    QTest::newRow("thermal maker 200")         << 1414 << 200 << 5532 << 200;
    QTest::newRow("CGI command on 7")          << 2310 << 7   << 16   << 7;
    // clang-format on
}

void TestSetupImage::globalDecoding() {
    QFETCH(int, segOffset);
    QFETCH(int, byte);
    QFETCH(int, blockOffset);
    QFETCH(int, value);
    QByteArray b = encodeSetupImage(defaults(), kWhen).bytes;
    // Patches one byte of an otherwise default image.
    b[5252 + segOffset] = static_cast<char>(byte);
    SetupData out = defaults();
    QCOMPARE(decodeSetupImage(bytesOf(b), out), DecodeStatus::Ok);
    std::int32_t got;
    std::memcpy(&got, reinterpret_cast<const std::uint8_t*>(&out.global) + blockOffset, 4);
    QCOMPARE(got, value);
}

void TestSetupImage::sixteenBitFields() {
    SetupData d = defaults();
    MainArea& m = d.setups[0].banks[0].mainArea[0];
    m.points[0] = -1;  // high byte by division toward zero: 0, then -1 -> 255
    m.points[1] = 599;
    m.referenceObject[0].maxSizePercent = 500;
    d.global.alarmReceiverPort = 65535;
    const QByteArray b = encodeSetupImage(d, kWhen).bytes;
    // -1 is sent as high byte 0 and low byte 255.
    QCOMPARE(byteAt(b, kMainSeg + 4), 0);
    QCOMPARE(byteAt(b, kMainSeg + 5), 255);
    // 599 = 2 * 256 + 87 travels in two bytes.
    QCOMPARE(be16(b, kMainSeg + 6), 599);
    // maxSizePercent 500 is carried as 16 bits, not cut down to a byte.
    QCOMPARE(be16(b, kMainSeg + 220), 500);
    QCOMPARE(be16(b, 5252 + 11), 65535);

    QByteArray in = b;
    // With bytes 0xFF, 0xFF the point decodes as 65535, so the 16 bits are read unsigned.
    in[kMainSeg + 4] = char(0xFF);
    SetupData out = defaults();
    decodeSetupImage(bytesOf(in), out);
    QCOMPARE(out.setups[0].banks[0].mainArea[0].points[0], 65535);
    QCOMPARE(out.global.alarmReceiverPort, 65535);
}

void TestSetupImage::timeTableOrder() {
    SetupData d = defaults();
    // Quarter hour 1 of day 2 off in table 0; quarter hour 95 of day 6 on in table 1.
    d.global.timeTable[0][1 * 7 + 2] = 0;
    d.global.timeTable[1][95 * 7 + 6] = 1;
    d.global.timeTable[1][3] = 5;  // not a flag: sent as 0
    const QByteArray b = encodeSetupImage(d, kWhen).bytes;
    // The image keeps each day's 96 quarters together, so memory cell quarter * 7 + day sits at 13
    // + day * 96 + quarter; table 1 starts at 685.
    QCOMPARE(byteAt(b, 5252 + 13 + 2 * 96 + 1), 0);
    QCOMPARE(byteAt(b, 5252 + 13 + 2 * 96 + 2), 1);
    QCOMPARE(byteAt(b, 5252 + 685 + 6 * 96 + 95), 1);
    QCOMPARE(byteAt(b, 5252 + 685 + 3 * 96), 0);
    SetupData out = defaults();
    decodeSetupImage(bytesOf(b), out);
    QCOMPARE(out.global.timeTable[0][1 * 7 + 2], 0);
    // The neighbouring cell, quarter 2 of day 2, stays on.
    QCOMPARE(out.global.timeTable[0][2 * 7 + 2], 1);
    QCOMPARE(out.global.timeTable[1][95 * 7 + 6], 1);
    // The 5 comes back as 0, as the image carried it.
    QCOMPARE(out.global.timeTable[1][3], 0);
}

void TestSetupImage::alarmCodeList_data() {
    QTest::addColumn<int>("countByte");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstReset");  // first entry set back to 256; 40 = none
    QTest::newRow("3 codes") << 3 << 3 << 3;
    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("39 codes") << 39 << 39 << 39;
    QTest::newRow("40 codes") << 40 << 40 << 40;
    // A count beyond the entries decodes as 0: then none of them is a code.
    QTest::newRow("count 45 is out of range") << 45 << 0 << 0;
}

void TestSetupImage::alarmCodeList() {
    QFETCH(int, countByte);
    QFETCH(int, count);
    QFETCH(int, firstReset);
    SetupData d = defaults();
    QByteArray b = encodeSetupImage(d, kWhen).bytes;
    // Fills all 40 code bytes of alarm area 1 with 65, 66 and so on, so that each entry can be
    // told apart.
    for (int i = 0; i < 40; ++i) b[kAlarmSeg + 222 + i] = static_cast<char>(65 + i);
    // Only the count byte differs between rows.
    b[kAlarmSeg + 262] = static_cast<char>(countByte);
    QCOMPARE(decodeSetupImage(bytesOf(b), d), DecodeStatus::Ok);
    const AlarmArea& a = d.setups[0].banks[0].alarmArea[2];
    QCOMPARE(a.alarmCodeCount, count);
    // Entries below the count keep their bytes; the rest are set back to kNoAlarmCode.
    for (int i = 0; i < 40; ++i) QCOMPARE(a.alarmCode[i], i < firstReset ? 65 + i : kNoAlarmCode);
}

void TestSetupImage::globalWithoutTagRestoresEverything() {
    SetupData before = defaults();
    // before differs from other both in the setups and in the global block, so the memcmp shows
    // that neither part was taken from the image.
    before.setups[1].banks[0].alarmArea[4].matchPercent = 77;
    before.setups[0].banks[2].mainArea[1].track = 2;
    before.global.relayResetTime = 9;
    SetupData other = defaults();
    other.setups[0].banks[0].mainArea[0].pointCount = 3;
    other.setups[1].banks[0].alarmArea[4].mode = 4;
    other.global.relayResetTime = 3;
    const EncodedImage img = encodeSetupImage(other, kWhen);
    QByteArray b = img.bytes;
    QCOMPARE(img.table.globalOffset, 5252 - 11);  // the area alarm segment is shorter
    // With the global tag broken, decoding returns GlobalRestored and puts every field back,
    // including the setups whose segments were sound.
    b[img.table.globalOffset] = 'X';

    SetupData d = before;
    QCOMPARE(decodeSetupImage(bytesOf(b), d), DecodeStatus::GlobalRestored);
    QVERIFY(std::memcmp(&d, &before, sizeof d) == 0);
}

void TestSetupImage::otherMagicDecodesInFull() {
    SetupData src = defaults();
    src.setups[1].banks[0].alarmArea[7].active = 1;
    src.setups[1].banks[0].alarmArea[7].mode = 4;
    src.setups[1].banks[0].alarmArea[7].minAreaPercent = 33;
    src.global.counterDeadTime = 25;
    QByteArray b = encodeSetupImage(src, kWhen).bytes;
    b.replace(0, 13, QByteArray(13, 'Z'));  // magic, version and time
    b[256] = 0;                             // the total is not read either
    b[257] = 0;
    SetupData d = defaults();
    QCOMPARE(decodeSetupImage(bytesOf(b), d), DecodeStatus::Ok);
    // The setup 2 alarm segment in mode 4 and the global counter field still decode.
    QCOMPARE(d.setups[1].banks[0].alarmArea[7].active, 1);
    QCOMPARE(d.setups[1].banks[0].alarmArea[7].mode, 4);
    QCOMPARE(d.setups[1].banks[0].alarmArea[7].minAreaPercent, 33);
    QCOMPARE(d.global.counterDeadTime, std::uint8_t(25));
}

// Header tables that point anywhere must never read outside the image.
void TestSetupImage::badSegmentsLeaveTheirSlot_data() {
    QTest::addColumn<int>("patchAt");  // header byte where a 16-bit value is written
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("truncateTo");  // 0: keep the whole image
    QTest::addColumn<bool>("slotKept");   // setup 1 slot 2 (alarm area 1) keeps its contents
    QTest::addColumn<bool>("globalOk");
    // clang-format off
    QTest::newRow("tag missing")               << -1   << 0     << 0    << true  << true;
    // Byte 532 is setup 1's offset entry for slot 2 (528 + 2 * 2); 65000 points far past the
    // 9144-byte image.
    QTest::newRow("offset past the end")       << 532  << 65000 << 0    << true  << true;
    // 9143 is the last byte, so the 268-byte segment would run past the end.
    QTest::newRow("offset at the last byte")   << 532  << 9143  << 0    << true  << true;
    // 516 is slot 2's length entry (512 + 2 * 2).
    QTest::newRow("length past the end")       << 516  << 65535 << 0    << true  << true;
    // Alarm area 1 spans 1530 to 1797, so a cut at 1600 splits it, and the global segment is then
    // missing too.
    QTest::newRow("image cut inside segment")  << -2   << 0     << 1600 << true  << false;
    // 268 is the global offset entry and 262 the global length entry; a bad global segment fails
    // the whole decode.
    QTest::newRow("global offset past end")    << 268  << 60000 << 0    << false << false;
    QTest::newRow("global length past end")    << 262  << 9000  << 0    << false << false;
    // At 9000 only 144 bytes remain, fewer than the 3892 the global segment needs.
    QTest::newRow("global near the end")       << 268  << 9000  << 0    << false << false;
    // Only the header remains, so every segment is missing.
    QTest::newRow("header only")               << -2   << 0     << 1024 << true  << false;
    QTest::newRow("shorter than the header")   << -2   << 0     << 300  << true  << false;
    // clang-format on
}

void TestSetupImage::badSegmentsLeaveTheirSlot() {
    QFETCH(int, patchAt);
    QFETCH(int, value);
    QFETCH(int, truncateTo);
    QFETCH(bool, slotKept);
    QFETCH(bool, globalOk);
    SetupData src = defaults();
    src.setups[0].banks[0].alarmArea[2].matchPercent = 99;
    src.setups[0].banks[0].mainArea[1].track = 2;
    QByteArray b = encodeSetupImage(src, kWhen).bytes;
    // Rows with -1 break the slot's tag; rows with -2 only truncate.
    if (patchAt == -1) b[kAlarmSeg] = 'Q';
    if (patchAt >= 0) {
        b[patchAt] = static_cast<char>(value >> 8);
        b[patchAt + 1] = static_cast<char>(value);
    }
    if (truncateTo) b.truncate(truncateTo);
    // Copy into an exactly sized buffer so that a read past the end is caught.
    std::vector<std::uint8_t> exact(b.begin(), b.end());
    SetupData d = defaults();
    const DecodeStatus st = decodeSetupImage(exact, d);
    // The status is Ok only when the global segment decoded.
    QCOMPARE(st == DecodeStatus::Ok, globalOk);
    if (globalOk) {
        // A kept slot still holds the base value 40; a slot decoded from the image holds the 99
        // written into src.
        QCOMPARE(d.setups[0].banks[0].alarmArea[2].matchPercent, slotKept ? 40 : 99);
        QCOMPARE(d.setups[0].banks[0].mainArea[1].track, 2);  // other slots decoded
    } else {
        const SetupData fresh = defaults();
        // A failed decode returns d to exactly the defaults it started from.
        QVERIFY(std::memcmp(&d, &fresh, sizeof d) == 0);
    }
}

void TestSetupImage::roundTripKeepsEveryCarriedField() {
    SetupData src = defaults();
    for (int s = 0; s < 2; ++s) {
        Bank& bank = src.setups[s].banks[0];
        for (int c = 0; c < 2; ++c) {
            MainArea& m = bank.mainArea[c];
            m.active = 1;
            m.model = 1 + c;
            m.pointCount = 7 + s;
            // Point values stay below 800, and 7 or 8 points are in use.
            for (int i = 0; i < 100; ++i) m.points[i] = (i * 37 + s * 11 + c) % 800;
            m.referenceObject[1].minSizePercent = 12 + c;
            m.morphing = 1;
            m.binaryFilter = 4;
            m.track = 2;
        }
        for (int c = 2; c < 8; ++c) {
            AlarmArea& a = bank.alarmArea[c];
            a.active = c % 2;
            // Cycles the alarm areas through modes 3, 4 and 5 so that each layout is encoded and
            // decoded.
            a.mode = 3 + (c + s) % 3;
            a.pointCount = c + s;
            for (int i = 0; i < 100; ++i) a.points[i] = (i * 13 + c) % 600;
            a.alarmCodeCount = c;
            for (int i = 0; i < c; ++i) a.alarmCode[i] = 60 + i;
            // link1 runs from 129 to 134 across slots 2 to 7.
            a.link1 = 128 + c - 1;
            a.switchRelay = 0;
            a.networkAlarm = 1;
        }
    }
    src.global.relayResetTime = 11;
    src.global.vdsActive = 1;
    src.global.vdsClientAddress = 6;
    // dome[1][46] must come back after decoding, as checked below.
    src.global.dome[1][46] = 0xAB;
    src.global.globalReserve[10] = 3;
    src.global.cgiString[1][5][0] = 12;
    src.global.ffcInterval = 30;
    const EncodedImage first = encodeSetupImage(src, kWhen);
    SetupData d = defaults();
    QCOMPARE(decodeSetupImage(bytesOf(first.bytes), d), DecodeStatus::Ok);
    const EncodedImage second = encodeSetupImage(d, kWhen);
    // Encoding the decoded data gives the same bytes, so every carried field made it through the
    // decode.
    QCOMPARE(second.bytes, first.bytes);
    QCOMPARE(d.global.dome[1][46], std::uint8_t(0xAB));
    // c = 5 gives 128 + 5 - 1 = 132.
    QCOMPARE(d.setups[1].banks[0].alarmArea[5].link1, 128 + 4);
    // Fields of other modes stay as the base had them.
    const AlarmArea& a = d.setups[0].banks[0].alarmArea[3];
    // c = 3 and s = 0 give mode 3 + 3 % 3 = 3.
    QCOMPARE(a.mode, 3 + (3 + 0) % 3);
}

void TestSetupImage::unknownModeIsSentAsObjectDetection() {
    SetupData d = defaults();
    d.setups[0].banks[0].alarmArea[2].mode = 0;
    const QByteArray b = encodeSetupImage(d, kWhen).bytes;
    // Mode 0 is sent with the object-detection layout, so the image keeps its default size.
    QCOMPARE(b.size(), 9144);
    QCOMPARE(byteAt(b, kAlarmSeg + 2), 3);
    // A mode byte the device does not know leaves the slot as it was.
    QByteArray in = b;
    // Mode byte 6 and a point count of 9; the decoded slot keeps its 4 points.
    in[kAlarmSeg + 2] = 6;
    in[kAlarmSeg + 3] = 9;
    SetupData out = defaults();
    decodeSetupImage(bytesOf(in), out);
    QCOMPARE(out.setups[0].banks[0].alarmArea[2].pointCount, 4);
}

QTEST_APPLESS_MAIN(TestSetupImage)
#include "tst_setupimage.moc"
