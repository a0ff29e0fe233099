/*
 * Checks the setup data model: what loadDefaults fills in, which fields a second loadDefaults over
 * a used SetupData rewrites and which it leaves, how slotRecord and currentRecord point into bank
 * 0, the slot colours, and the byte form. setupToBytes and globalToBytes are checked to write
 * little-endian ints at fixed positions, and setupFromBytes and globalFromBytes to read them back
 * unchanged. A buffer shorter than a setup replaces only the bytes it has, so the remaining fields
 * keep their values, even the upper half of an int that the buffer cuts through.
 */
#include <QTest>

#include <cstring>

#include "setup/SetupData.h"

using namespace quorva;

class TestSetupData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshDefaultsHaveThreePolygons();
    void reservedBanksHoldDefaultsWithoutPolygons();
    void secondLoadKeepsFieldsThatAreNotSet();
    void slotAccess();
    void bytesAreLittleEndianAndRoundTrip();
    void shortSetupBytesReplaceOnlyTheirPart();
};

void TestSetupData::freshDefaultsHaveThreePolygons() {
    SetupData d;
    loadDefaults(d);
    int polygons = 0;
    // Each of the two setups has kSlots slots; only slot 0 of both and slot 2 of setup 1 start
    // active, and exactly these three hold a polygon.
    for (int s = 0; s < 2; ++s)
        for (int slot = 0; slot < kSlots; ++slot) {
            SlotRecord r = slotRecord(d, s, slot);
            const bool expectActive = slot == 0 || (s == 0 && slot == 2);
            QCOMPARE(r.active(), expectActive ? 1 : 0);
            if (r.pointCount() > 0) ++polygons;
        }
    QCOMPARE(polygons, 3);
    // Points are stored as x,y pairs: m1 is the rectangle (5,5) (795,5) (795,595) (5,595), and a1
    // a smaller rectangle inside it.
    const std::int32_t m1[8] = {5, 5, 795, 5, 795, 595, 5, 595};
    const std::int32_t a1[8] = {50, 50, 745, 50, 745, 545, 50, 545};
    for (int s = 0; s < 2; ++s) {
        QCOMPARE(d.setups[s].banks[0].mainArea[0].pointCount, 4);
        QVERIFY(std::memcmp(d.setups[s].banks[0].mainArea[0].points, m1, sizeof m1) == 0);
    }
    QVERIFY(std::memcmp(d.setups[0].banks[0].alarmArea[2].points, a1, sizeof a1) == 0);
    // Setup 2 gets no alarm polygon in that slot, only setup 1 does.
    QCOMPARE(d.setups[1].banks[0].alarmArea[2].pointCount, 0);

    const GlobalBlock& g = d.global;
    // Cells 0 and 671 are the first and last of setup 1's table, which starts all on; setup 2's
    // table starts off.
    QCOMPARE(g.timeTable[0][0], 1);
    QCOMPARE(g.timeTable[0][671], 1);
    QCOMPARE(g.timeTable[1][0], 0);
    QCOMPARE(g.alarmOverTcp, 1);
    QCOMPARE(g.alarmReceiverIp[0], 192);
    QCOMPARE(g.alarmReceiverIp[3], 254);
    QCOMPARE(g.alarmReceiverPort, 81);
    QCOMPARE(g.syncMode, 1);
    QCOMPARE(g.zoomDistance, std::uint8_t(5));
    // Only the first 8 command bytes are compared, matching pictureCommandLength 8.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.pictureCommand), 8),
             QByteArray("GET_APIC"));
    QCOMPARE(g.pictureCommandLength, 8);
    QCOMPARE(d.setups[0].banks[0].mainArea[1].model, 2);
    QCOMPARE(d.setups[0].banks[0].mainArea[1].referenceObject[1].sensitivity, 7);
    // Alarm code lists default to kNoAlarmCode right up to the last entry, index 39.
    QCOMPARE(d.setups[0].banks[0].alarmArea[5].alarmCode[39], kNoAlarmCode);
}

void TestSetupData::reservedBanksHoldDefaultsWithoutPolygons() {
    SetupData d;
    loadDefaults(d);
    for (int s = 0; s < 2; ++s)
        for (int b = 1; b < kBanks; ++b) {
            const Bank& bank = d.setups[s].banks[b];
            // A copy of bank 0 with its polygons cleared; memcmp against it shows that every other
            // field of the reserved banks matches bank 0 byte for byte.
            Bank expected = d.setups[s].banks[0];
            // Bank 0 differs only by the default polygons.
            for (MainArea& m : expected.mainArea) {
                m.active = 0;
                m.pointCount = 0;
                std::memset(m.points, 0, sizeof m.points);
            }
            for (AlarmArea& a : expected.alarmArea) {
                a.active = 0;
                a.pointCount = 0;
                std::memset(a.points, 0, sizeof a.points);
            }
            QVERIFY(std::memcmp(&bank, &expected, sizeof bank) == 0);
        }
    // The reserved alarm records 0 and 1 hold defaults too.
    QCOMPARE(d.setups[0].banks[0].alarmArea[0].mode, 3);
    QCOMPARE(d.setups[0].banks[0].alarmArea[1].matchPercent, 40);
}

void TestSetupData::secondLoadKeepsFieldsThatAreNotSet() {
    SetupData d;
    loadDefaults(d);
    GlobalBlock& g = d.global;
    // All 40 bytes are overwritten; after reloading, only the first 8 come back as GET_APIC and
    // bytes 8 to 39 survive.
    std::memcpy(g.pictureCommand, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", 40);
    g.cgiCommandOn = 1;
    g.domePort[0] = 0x1F;
    g.cgiLoginOn = 1;
    g.cgiUser[0] = 3;
    g.cgiPassword[5] = 'x';
    g.cgiString[1][5][127] = 'z';
    g.globalReserve[144] = 9;
    g.relayResetTime = 7;  // set by the defaults
    g.zoomDistance = 9;    // set by the defaults
    d.setups[1].banks[3].mainArea[1].referenceObject[0].reserved = 0x12345678;
    d.currentSlot = 5;
    d.currentSetup = 1;

    // Second load over a used struct; the checks below separate the fields loadDefaults writes
    // from those it leaves alone.
    loadDefaults(d);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.pictureCommand), 40),
             QByteArray("GET_APICIJKLMNOPQRSTUVWXYZ0123456789abcd"));
    QCOMPARE(g.cgiCommandOn, 1);
    QCOMPARE(g.domePort[0], std::uint8_t(0x1F));
    QCOMPARE(g.cgiLoginOn, std::uint8_t(1));
    QCOMPARE(g.cgiUser[0], std::uint8_t(3));
    QCOMPARE(g.cgiPassword[5], std::uint8_t('x'));
    QCOMPARE(g.cgiString[1][5][127], std::uint8_t('z'));
    QCOMPARE(g.globalReserve[144], std::uint8_t(9));
    // relayResetTime comes back as 0 and zoomDistance as 5, the values the defaults set.
    QCOMPARE(g.relayResetTime, 0);
    QCOMPARE(g.zoomDistance, std::uint8_t(5));
    // Only the lowest byte of the reserved reference object word is cleared.
    QCOMPARE(d.setups[1].banks[3].mainArea[1].referenceObject[0].reserved, 0x12345600);
    // The editor selection goes back to setup 0, slot 0.
    QCOMPARE(d.currentSlot, 0);
    QCOMPARE(d.currentSetup, 0);
}

void TestSetupData::slotAccess() {
    SetupData d;
    loadDefaults(d);
    // Slot numbers index the area arrays of bank 0 directly: slot 1 is mainArea[1] and slot 7 is
    // alarmArea[7].
    QCOMPARE(slotRecord(d, 1, 1).main, &d.setups[1].banks[0].mainArea[1]);
    QCOMPARE(slotRecord(d, 0, 7).alarm, &d.setups[0].banks[0].alarmArea[7]);
    d.currentSetup = 1;
    d.currentSlot = 4;
    // currentRecord follows currentSetup and currentSlot.
    QCOMPARE(currentRecord(d).alarm, &d.setups[1].banks[0].alarmArea[4]);
    // Slot 0 is red, slot 1 green, and every later slot yellow.
    QCOMPARE(slotColour(0), QColor(0xFF, 0, 0));
    QCOMPARE(slotColour(1), QColor(0, 0xFF, 0));
    for (int s = 2; s < kSlots; ++s) QCOMPARE(slotColour(s), QColor(0xFF, 0xFF, 0));
}

void TestSetupData::bytesAreLittleEndianAndRoundTrip() {
    SetupData d;
    loadDefaults(d);
    // A negative value, so that its four bytes at int 10 (bytes 40 to 43) are all 0xFF.
    d.setups[0].banks[0].mainArea[0].referenceObject[0].hotCorner = -1;
    std::array<std::uint8_t, kSetupBytes> bytes;
    setupToBytes(d.setups[0], bytes);
    // corners[0] of the first reference object: 200 little-endian.
    QCOMPARE(bytes[0], std::uint8_t(200));
    QCOMPARE(bytes[1], std::uint8_t(0));
    // hotCorner (-1) at int 10.
    QCOMPARE(bytes[40], std::uint8_t(0xFF));
    QCOMPARE(bytes[43], std::uint8_t(0xFF));
    Setup back{};
    setupFromBytes(back, bytes);
    // Reading the bytes back into a zeroed Setup gives the same memory, byte for byte.
    QVERIFY(std::memcmp(&back, &d.setups[0], sizeof back) == 0);

    std::array<std::uint8_t, kGlobalBytes> g;
    globalToBytes(d.global, g);
    // Global fields sit at fixed byte positions: the port at 5420, the first receiver octet at
    // 5404, and zoomDistance as a single byte at 6285.
    QCOMPARE(g[5420], std::uint8_t(81));  // alarmReceiverPort
    QCOMPARE(g[5404], std::uint8_t(192));
    QCOMPARE(g[6285], std::uint8_t(5));  // zoomDistance
    GlobalBlock gb{};
    globalFromBytes(gb, g);
    QVERIFY(std::memcmp(&gb, &d.global, sizeof gb) == 0);
}

void TestSetupData::shortSetupBytesReplaceOnlyTheirPart() {
    SetupData d;
    loadDefaults(d);
    // Six bytes: one whole int and half of the next.
    const std::uint8_t in[6] = {1, 0, 0, 0, 0xAA, 0xBB};
    // Only 6 bytes: corners[0] is replaced whole and corners[1] only in its low two bytes.
    setupFromBytes(d.setups[0], in);
    QCOMPARE(d.setups[0].banks[0].mainArea[0].referenceObject[0].corners[0], 1);
    // corners[1] was 350 = 0x015E: its low two bytes replaced, high two kept.
    QCOMPARE(d.setups[0].banks[0].mainArea[0].referenceObject[0].corners[1], 0x0000BBAA);
    // corners[2] lies past the input and keeps its default 300.
    QCOMPARE(d.setups[0].banks[0].mainArea[0].referenceObject[0].corners[2], 300);
}

QTEST_APPLESS_MAIN(TestSetupData)
#include "tst_setupdata.moc"
