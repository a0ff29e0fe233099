// The stand-in device's setup image: the defaults' image byte for byte, and
// the reader the live scene uses.

#include <QtTest>

#include "sim/SetupStore.h"

using namespace kvtsim;

namespace {

// Reads a big-endian 16-bit word at i and i + 1; the casts to unsigned char keep bytes above 127
// from sign-extending into the high bits.
int be16(const QByteArray& a, int i) {
    return (static_cast<unsigned char>(a.at(i)) << 8) | static_cast<unsigned char>(a.at(i + 1));
}
int u8(const QByteArray& a, int i) {
    return static_cast<unsigned char>(a.at(i));
}

// A fixed stamp keeps the header bytes predictable: day 10, month 12, then year 2016 stored as 16,
// then 15, 34, 56.
const QDateTime kStamp(QDate(2016, 12, 10), QTime(15, 34, 56));

}  // namespace

class TestSimSetup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultsHeader() {
        const QByteArray img = defaultSetupImage(kStamp);
        QCOMPARE(img.size(), 9144);
        QCOMPARE(img.left(4), QByteArray("KVT1"));
        // version 2.4.0, then day, month, year, hour, minute, second
        const QList<int> head = {2, 4, 0, 10, 12, 16, 15, 34, 56};
        for (int i = 0; i < head.size(); ++i) QCOMPARE(u8(img, 4 + i), head[i]);
        // The words line up as sizes and starts: 1024 + 2114 = 3138, 3138 + 2114 = 5252, 5252 +
        // 3892 = 9144, the image size, and 9144 - 1024 = 8120.
        const QList<int> tables = {8120, 2114, 2114, 3892, 1024, 3138, 5252};
        for (int i = 0; i < tables.size(); ++i) QCOMPARE(be16(img, 256 + 2 * i), tables[i]);
        // Bytes 13 to 255, after the version and stamp, are all zero.
        for (int i = 13; i < 256; ++i) QCOMPARE(u8(img, i), 0);
    }

    void defaultsSegmentTables() {
        const QByteArray img = defaultSetupImage(kStamp);
        // clang-format off
        const QList<int> lengths = {253, 253, 268, 268, 268, 268, 268, 268};
        // Each start is the previous start plus the previous length, e.g. 1024 + 253 = 1277 and
        // 1530 + 268 = 1798; 2870 + 268 = 3138, where setup 2 begins, and each offsets2 entry is
        // its offsets1 entry plus 2114.
        const QList<int> offsets1 = {1024, 1277, 1530, 1798, 2066, 2334, 2602, 2870};
        const QList<int> offsets2 = {3138, 3391, 3644, 3912, 4180, 4448, 4716, 4984};
        // clang-format on
        for (int c = 0; c < 8; ++c) {
            // Setup 1 keeps its lengths at 512 and offsets at 528, setup 2 at 768 and 784, one
            // big-endian word per segment.
            QCOMPARE(be16(img, 512 + 2 * c), lengths[c]);
            QCOMPARE(be16(img, 528 + 2 * c), offsets1[c]);
            QCOMPARE(be16(img, 768 + 2 * c), lengths[c]);
            QCOMPARE(be16(img, 784 + 2 * c), offsets2[c]);
            // The first byte of each segment is its tag: 'H' for the two main areas, 'E' for the
            // six alarm areas.
            QCOMPARE(img.at(offsets1[c]), c < 2 ? 'H' : 'E');
            QCOMPARE(img.at(offsets2[c]), c < 2 ? 'H' : 'E');
        }
        // The global segment starts with 'G' at 5252; refusesImageWithoutGlobalTag breaks exactly
        // this byte.
        QCOMPARE(img.at(5252), 'G');
    }

    void defaultsMainArea() {
        const QByteArray img = defaultSetupImage(kStamp);
        // Both setups hold the same main area 1.
        for (int base : {1024, 3138}) {
            // active 1, model 2, 4 points: (5,5) (795,5) (795,595) (5,595)
            QCOMPARE(u8(img, base + 1), 1);
            QCOMPARE(u8(img, base + 2), 2);
            QCOMPARE(u8(img, base + 3), 4);
            const QList<int> pts = {5, 5, 795, 5, 795, 595, 5, 595};
            for (int i = 0; i < 8; ++i) QCOMPARE(be16(img, base + 4 + 2 * i), pts[i]);
            // The word right after the four points, at base + 4 + 16, stays zero.
            QCOMPARE(be16(img, base + 20), 0);
            // reference objects: corners, max 250, min 30, sensitivity 6 and 7
            const QList<int> ref0 = {200, 350, 300, 350, 300, 550, 200, 550};
            const QList<int> ref1 = {400, 100, 450, 100, 450, 200, 400, 200};
            for (int i = 0; i < 8; ++i) {
                QCOMPARE(be16(img, base + 204 + 2 * i), ref0[i]);
                QCOMPARE(be16(img, base + 225 + 2 * i), ref1[i]);
            }
            QCOMPARE(be16(img, base + 220), 250);
            QCOMPARE(be16(img, base + 222), 30);
            QCOMPARE(u8(img, base + 224), 6);
            QCOMPARE(be16(img, base + 241), 250);
            QCOMPARE(be16(img, base + 243), 30);
            QCOMPARE(u8(img, base + 245), 7);
            // evalMaxSize, shadow, morphing, binary, statistics, disturbance, track
            const QList<int> tail = {1, 1, 0, 2, 0, 50, 1};
            for (int i = 0; i < tail.size(); ++i) QCOMPARE(u8(img, base + 246 + i), tail[i]);
        }
        // main area 2 is inactive and has no points
        QCOMPARE(u8(img, 1277 + 1), 0);
        QCOMPARE(u8(img, 1277 + 3), 0);
    }

    void defaultsAlarmArea() {
        const QByteArray img = defaultSetupImage(kStamp);
        const int a1 = 1530;  // setup 1, alarm area 1
        QCOMPARE(u8(img, a1 + 1), 1);
        QCOMPARE(u8(img, a1 + 2), 3);
        QCOMPARE(u8(img, a1 + 3), 4);
        const QList<int> pts = {50, 50, 745, 50, 745, 545, 50, 545};
        for (int i = 0; i < 8; ++i) QCOMPARE(be16(img, a1 + 4 + 2 * i), pts[i]);
        // detection count 2, person filter 0, match 40, directions 0 x 8
        QCOMPARE(u8(img, a1 + 204), 2);
        QCOMPARE(u8(img, a1 + 205), 0);
        QCOMPARE(u8(img, a1 + 206), 40);
        QCOMPARE(u8(img, a1 + 219), 1);                                // switch relay
        for (int i = 222; i < 262; ++i) QCOMPARE(u8(img, a1 + i), 0);  // alarm codes
        const QList<int> tail = {
            0, 1, 0, 5, 5, 1};  // count, object mode, delay on, interval, alarms, min objects
        for (int i = 0; i < tail.size(); ++i) QCOMPARE(u8(img, a1 + 262 + i), tail[i]);
        // alarm area 1 of setup 2 is inactive
        QCOMPARE(u8(img, 3644 + 1), 0);
        QCOMPARE(u8(img, 3644 + 3), 0);
    }

    void defaultsGlobal() {
        const QByteArray img = defaultSetupImage(kStamp);
        const int g = 5252;
        const QList<int> head = {'G', 0, 0, 1, 0, 0, 1, 192, 168, 1, 254, 0, 81};
        for (int i = 0; i < head.size(); ++i) QCOMPARE(u8(img, g + i), head[i]);
        // Two runs of 672 bytes: ones at g + 13 up to g + 684, zeros from g + 685 up to g + 1356.
        for (int i = 0; i < 672; ++i) {
            QCOMPARE(u8(img, g + 13 + i), 1);
            QCOMPARE(u8(img, g + 685 + i), 0);
        }
        QCOMPARE(u8(img, g + 1369), 1);
        QCOMPARE(u8(img, g + 1370), 8);
        QCOMPARE(img.mid(g + 1371, 8), QByteArray("GET_APIC"));
        QCOMPARE(u8(img, g + 2158), 5);
        // g + 3891 = 9143, the last byte of the 9144-byte image.
        QCOMPARE(u8(img, g + 3891), 0);
    }

    void readsDefaults() {
        QString error;
        const auto view = readSetupImage(defaultSetupImage(kStamp), &error);
        QVERIFY2(view, qPrintable(error));
        QVERIFY(view->syncMode);
        // areas is indexed [setup][segment]: 0 and 1 are the main areas, 2 to 7 the alarm areas,
        // in the offsets' order.
        QVERIFY(view->areas[0][0].usable());
        QVERIFY(view->areas[1][0].usable());
        QVERIFY(!view->areas[0][1].usable());
        QVERIFY(view->areas[0][2].usable());
        QCOMPARE(view->areas[0][2].mode, 3);
        QCOMPARE(view->areas[0][2].polygon.size(), std::size_t(4));
        QCOMPARE(view->areas[0][2].polygon[2], QPoint(745, 545));
        QVERIFY(view->areas[0][2].switchRelay);
        QVERIFY(!view->areas[1][2].usable());
        QCOMPARE(view->counterFlags, 0);
        // Stored zones of zeros give the default square.
        const auto zone = view->counterZone(0, 0);
        QCOMPARE(zone[0], QPoint(300, 200));
        QCOMPARE(zone[2], QPoint(400, 300));
    }

    // An alarm area in sabotage mode is 251 bytes and shifts the segments after it.
    void readsShiftedSabotageArea() {
        QByteArray img = defaultSetupImage(kStamp);
        const int a2 = 1798;  // setup 1, alarm area 2
        // 251 bytes replace a 268-byte slot, so everything after it moves 17 bytes earlier.
        QByteArray seg(251, '\0');
        seg[0] = 'E';
        seg[1] = 1;
        seg[2] = 5;
        seg[3] = 3;
        const QList<int> pts = {100, 100, 200, 100, 150, 200};
        for (int i = 0; i < pts.size(); ++i) {
            // Points are stored big-endian, high byte first, like be16 reads them.
            seg[4 + 2 * i] = static_cast<char>(pts[i] >> 8);
            seg[5 + 2 * i] = static_cast<char>(pts[i] & 0xFF);
        }
        seg[204] = 25;  // threshold
        // Replacing 268 bytes with 251 shrinks the image by 17 bytes.
        img.replace(a2, 268, seg);
        auto put16 = [&](int at, int v) {
            img[at] = static_cast<char>(v >> 8);
            img[at + 1] = static_cast<char>(v & 0xFF);
        };
        // 512 + 6 is the length entry of segment 3 of setup 1, the alarm area being replaced.
        put16(512 + 6, 251);
        // Only the segments after the replaced one move: segments 4 to 7 of setup 1 and all eight
        // of setup 2.
        for (int c = 4; c < 8; ++c) put16(528 + 2 * c, be16(img, 528 + 2 * c) - 17);
        for (int c = 0; c < 8; ++c) put16(784 + 2 * c, be16(img, 784 + 2 * c) - 17);
        // 258, 266 and 268 are entries 1, 5 and 6 of the header table, whose old values were 2114,
        // 3138 and 5252.
        put16(258, 2114 - 17);
        put16(266, 3138 - 17);
        put16(268, 5252 - 17);
        // The error pointer is optional; this call passes none.
        const auto view = readSetupImage(img);
        QVERIFY(view);
        QCOMPARE(view->areas[0][3].mode, 5);
        QCOMPARE(view->areas[0][3].sabotageThreshold, 25);
        QCOMPARE(view->areas[0][3].polygon.size(), std::size_t(3));
        // Alarm area 3 is found at its moved offset, which shows the reader follows the tables and
        // not fixed positions.
        QVERIFY(view->areas[0][4].present);
        QVERIFY(view->areas[1][0].usable());
    }

    void refusesImageWithoutGlobalTag() {
        QByteArray img = defaultSetupImage(kStamp);
        img[5252] = 'X';
        QString error;
        QVERIFY(!readSetupImage(img, &error));
        QVERIFY(!error.isEmpty());
        // 1000 bytes end before the first segment at 1024, and 6000 bytes end inside the global
        // segment, which runs from 5252 to 9143.
        QVERIFY(!readSetupImage(img.left(1000)));
        QVERIFY(!readSetupImage(img.left(6000)));
    }
};

QTEST_GUILESS_MAIN(TestSimSetup)
#include "tst_sim_setup.moc"
