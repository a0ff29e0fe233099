// Counter zones without the window: loading with the default-square rule,
// storing high byte first, the arrow, hit testing, dragging a zone and the
// corner step, and the counter page's flag and dead time rules.

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

#include "editor/CounterZones.h"

using namespace quorva;
using namespace quorva::editor;
using namespace Qt::StringLiterals;

namespace {

// Tests the counter zone functions and ZoneEditor on plain SetupData without any window. storeZone
// and storedZone write and read raw corner bytes, loadZone applies the default-square rule, and
// ZoneEditor's load, move, press and release perform hit testing, whole-zone drags, corner drags
// and the write-back. Other tests cover the arrow, painted colours, counter flag bits and the dead
// time mapping. Every ZoneEditor starts with four default squares, so hit and corner tests need no
// setup data.
SetupData freshSetup() {
    SetupData d;
    loadDefaults(d);
    return d;
}

// Euclidean distance in doubles, used for the corner step's side and diagonal checks.
double length(QPoint a, QPoint b) {
    return std::hypot(double(b.x() - a.x()), double(b.y() - a.y()));
}

// All four zones visible to hit testing.
constexpr std::array<bool, 4> kAllShown{true, true, true, true};

}  // namespace

class TestCounterZones : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadRule_data();
    void loadRule();
    void storeHighByteFirst();
    void defaultSquareArrow();
    void paintedColours();
    void hitPrecedence_data();
    void hitPrecedence();
    void dragWholeZoneAndRelease();
    void releaseOutsideReturnsToStored();
    void cornerStep();
    void refusedCornerStep();
    void counterBits_data();
    void counterBits();
    void deadTime_data();
    void deadTime();
};

// By these rows a coordinate is bad when it is 0 or at least 800 for x or 600 for y. Four bad
// coordinates keep the zone, while five or more, or all zeros, load the default square.
void TestCounterZones::loadRule_data() {
    QTest::addColumn<QList<int>>("coords");  // x0 y0 x1 y1 x2 y2 x3 y3
    QTest::addColumn<bool>("isDefault");
    // clang-format off
    QTest::newRow("all zero")          << QList<int>{0, 0, 0, 0, 0, 0, 0, 0}               << true;
    QTest::newRow("a real zone")       << QList<int>{10, 20, 110, 20, 110, 90, 10, 90}     << false;
    QTest::newRow("four bad: kept")    << QList<int>{0, 20, 800, 20, 110, 600, 10, 0}      << false;
    QTest::newRow("five bad: default") << QList<int>{0, 0, 800, 20, 110, 600, 10, 0}       << true;
    QTest::newRow("beyond the plane")  << QList<int>{900, 700, 999, 700, 999, 800, 900, 5} << true;
    // clang-format on
}

void TestCounterZones::loadRule() {
    QFETCH(QList<int>, coords);
    QFETCH(bool, isDefault);
    SetupData d = freshSetup();
    ZoneCorners c;
    for (int i = 0; i < 4; ++i) c[std::size_t(i)] = QPoint(coords[2 * i], coords[2 * i + 1]);
    // storeZone writes the corners exactly as given; only loadZone applies the rule.
    storeZone(d, 1, 2, c);
    QCOMPARE(storedZone(d, 1, 2), c);
    QCOMPARE(loadZone(d, 1, 2), isDefault ? kDefaultZone : c);
    // Other zones are untouched and load as the default square.
    QCOMPARE(loadZone(d, 0, 2), kDefaultZone);
    QCOMPARE(loadZone(d, 1, 1), kDefaultZone);
}

void TestCounterZones::storeHighByteFirst() {
    SetupData d = freshSetup();
    storeZone(d, 1, 3,
              {QPoint(0x0123, 0x0245), QPoint(0x0310, 2), QPoint(3, 4), QPoint(0x01FF, 0x0100)});
    // Zone bytes start at setup * 64 + zone * 16, so setup 1 zone 3 is at 112. Each corner is x
    // then y, two bytes each, high byte first: 0x0123 becomes 0x01, 0x23.
    const std::uint8_t* z = d.global.counterZones + 64 + 48;
    const std::uint8_t expected[16] = {0x01, 0x23, 0x02, 0x45, 0x03, 0x10, 0x00, 0x02,
                                       0x00, 0x03, 0x00, 0x04, 0x01, 0xFF, 0x01, 0x00};
    QVERIFY(std::equal(std::begin(expected), std::end(expected), z));
    // Nothing outside the zone's 16 bytes changed.
    for (std::size_t i = 0; i < 128; ++i)
        if (i < 112) QCOMPARE(int(d.global.counterZones[i]), 0);
}

void TestCounterZones::defaultSquareArrow() {
    // The default square runs from (300, 200) to (400, 300); its arrow starts at (325, 225), (325,
    // 275) and points at (375, 250).
    const auto a = zoneArrow(kDefaultZone);
    QCOMPARE(a[0], QPoint(325, 225));
    QCOMPARE(a[1], QPoint(325, 275));
    QCOMPARE(a[2], QPoint(375, 250));
    // Truncation towards zero where the halves are odd and negative.
    const auto b = zoneArrow({QPoint(11, 11), QPoint(0, 0), QPoint(-10, 9), QPoint(1, 20)});
    QCOMPARE(b[0], QPoint(6, 10));
    QCOMPARE(b[1], QPoint(1, 15));
    QCOMPARE(b[2], QPoint(-2, 7));
}

void TestCounterZones::paintedColours() {
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        // Only zone 1 is shown, so all four identical squares paint in zone 1's colours.
        paintZones(p, {kDefaultZone, kDefaultZone, kDefaultZone, kDefaultZone},
                   {false, true, false, false});
    }
    // Body inside the square, arrow near its tip, and handles just outside corners 0 and 2.
    QCOMPARE(QColor(img.pixel(310, 290)), zoneBodyColour(1));
    QCOMPARE(QColor(img.pixel(370, 250)), zoneArrowColour(1));
    QCOMPARE(QColor(img.pixel(303, 203)), zoneHandleColour(1));
    QCOMPARE(QColor(img.pixel(396, 296)), zoneHandleColour(1));
    // (250, 250) lies left of the square, so the black background remains.
    QCOMPARE(QColor(img.pixel(250, 250)), QColor(Qt::black));
    QCOMPARE(zoneBodyColour(3), QColor(0xFC, 0xFB, 0xF0));
    QCOMPARE(zoneArrowColour(2), QColor(0xFD, 0x00, 0x00));
    QCOMPARE(zoneHandleColour(3), QColor(0x03, 0x00, 0x00));
}

void TestCounterZones::hitPrecedence_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QList<bool>>("shown");
    QTest::addColumn<int>("zone");
    QTest::addColumn<int>("part");
    const int none = int(ZoneEditor::Part::None), body = int(ZoneEditor::Part::Body),
              handle = int(ZoneEditor::Part::Handle);
    // Zone 0 is the default square, zone 1 the same moved by (50, 50).
    // clang-format off
    QTest::newRow("overlap: zone 0 first")       << QPoint(370, 270) << QList<bool>{true, true, false, false}  << 0  << body;
    QTest::newRow("overlap, zone 0 hidden")      << QPoint(370, 270) << QList<bool>{false, true, false, false} << 1  << body;
    QTest::newRow("zone 1 alone")                << QPoint(440, 340) << QList<bool>{true, true, false, false}  << 1  << body;
    QTest::newRow("handle outside the body")     << QPoint(297, 197) << QList<bool>{true, true, false, false}  << 0  << handle;
    QTest::newRow("zone 0 body before 1 handle") << QPoint(347, 247) << QList<bool>{true, true, false, false}  << 0  << body;
    QTest::newRow("zone 1 handle")               << QPoint(347, 247) << QList<bool>{false, true, false, false} << 1  << handle;
    QTest::newRow("nothing")                     << QPoint(100, 100) << QList<bool>{true, true, true, true}    << -1 << none;
    QTest::newRow("hidden zone")                 << QPoint(320, 220) << QList<bool>{false, false, false, false} << -1 << none;
    // clang-format on
}

void TestCounterZones::hitPrecedence() {
    QFETCH(QPoint, at);
    QFETCH(QList<bool>, shown);
    QFETCH(int, zone);
    QFETCH(int, part);
    ZoneEditor e;
    ZoneCorners moved = kDefaultZone;
    // Zone 1 is the default square moved by (50, 50), so it covers (350, 250) to (450, 350) and
    // overlaps zone 0.
    for (QPoint& p : moved) p += QPoint(50, 50);
    e.setZone(1, moved);
    const ZoneEditor::Hit h = e.hitTest(at, {shown[0], shown[1], shown[2], shown[3]});
    QCOMPARE(h.zone, zone);
    QCOMPARE(int(h.part), part);
}

void TestCounterZones::dragWholeZoneAndRelease() {
    SetupData d = freshSetup();
    // currentSetup is set to 1, but load and release receive the setup index 1 directly.
    d.currentSetup = 1;
    ZoneEditor e;
    e.load(d, 1);
    // Before a press, move only hit-tests: over the body it sets the Drag shape and reports no
    // change.
    QVERIFY(!e.move(QPoint(350, 260), kAllShown));
    QCOMPARE(e.shape(), ZoneEditor::Shape::Drag);
    e.press(QPoint(350, 260));
    QVERIFY(e.move(QPoint(360, 265), kAllShown));
    QVERIFY(e.move(QPoint(380, 270), kAllShown));
    ZoneCorners expected = kDefaultZone;
    // The zone follows the pointer's total offset, (380 - 350, 270 - 260) = (30, 10).
    for (QPoint& p : expected) p += QPoint(30, 10);
    QCOMPARE(e.zone(0), expected);
    QVERIFY(e.release(d, 1));
    QCOMPARE(storedZone(d, 1, 0), expected);
    QCOMPARE(storedZone(d, 0, 0), (ZoneCorners{}));  // the other setup keeps its zones
    // Off the zones the pointer finds nothing and a release stores nothing.
    e.move(QPoint(50, 50), kAllShown);
    QCOMPARE(e.shape(), ZoneEditor::Shape::Default);
    QVERIFY(!e.release(d, 1));
}

void TestCounterZones::releaseOutsideReturnsToStored() {
    SetupData d = freshSetup();
    ZoneEditor e;
    e.load(d, 0);
    // Never stored: it goes back to the default square, which is then stored.
    e.move(QPoint(350, 250), kAllShown);
    e.press(QPoint(350, 250));
    // An offset of -300 puts corner 0 at x = 0, still kept.
    e.move(QPoint(50, 250), kAllShown);
    QCOMPARE(e.zone(0)[0], QPoint(0, 200));
    e.move(QPoint(49, 250), kAllShown);
    // At -301 the zone passes the left edge. Release returns it to the stored zone, which is all
    // zero and so loads as the default square, and that square is then stored.
    QVERIFY(e.release(d, 0));
    QCOMPARE(e.zone(0), kDefaultZone);
    QCOMPARE(storedZone(d, 0, 0), kDefaultZone);
    // Stored somewhere: dropped past the bottom it returns there.
    e.move(QPoint(350, 250), kAllShown);
    e.press(QPoint(350, 250));
    // Down by 200 keeps the zone inside, so it is stored at (300, 400) to (400, 500).
    e.move(QPoint(350, 450), kAllShown);
    QVERIFY(e.release(d, 0));
    ZoneCorners lower = kDefaultZone;
    for (QPoint& p : lower) p += QPoint(0, 200);
    QCOMPARE(storedZone(d, 0, 0), lower);
    e.move(QPoint(350, 450), kAllShown);
    e.press(QPoint(350, 450));
    // Moving 110 further would put the bottom at 500 + 110 = 610, past 600, so release restores
    // the stored lower zone.
    e.move(QPoint(350, 560), kAllShown);  // bottom edge at y = 610
    QVERIFY(e.release(d, 0));
    QCOMPARE(e.zone(0), lower);
    QCOMPARE(storedZone(d, 0, 0), lower);
}

void TestCounterZones::cornerStep() {
    ZoneEditor e;
    // The handle of corner 2 of the default square.
    e.move(QPoint(401, 301), kAllShown);
    QCOMPARE(e.shape(), ZoneEditor::Shape::SizeAll);
    QCOMPARE(e.dragCorner(), 2);
    e.press(QPoint(401, 301));
    // Pressing a handle starts corner drag mode 1.
    QCOMPARE(e.dragMode(), 1);
    QVERIFY(e.move(QPoint(450, 320), kAllShown));
    const ZoneCorners& z = e.zone(0);
    // The opposite corner stays, the dragged one follows the pointer.
    QCOMPARE(z[0], QPoint(300, 200));
    QCOMPARE(z[2], QPoint(450, 320));
    // The side from the opposite corner to corner 3 keeps its length, and the
    // zone stays a rectangle up to rounding.
    QVERIFY2(std::abs(length(z[0], z[3]) - 100.0) <= 1.5,
             qPrintable(QString::number(length(z[0], z[3]))));
    // Opposite sides and both diagonals must match within 2 pixels.
    QVERIFY(std::abs(length(z[1], z[2]) - length(z[0], z[3])) <= 2.0);
    QVERIFY(std::abs(length(z[0], z[1]) - length(z[3], z[2])) <= 2.0);
    QVERIFY(std::abs(length(z[0], z[2]) - length(z[1], z[3])) <= 2.0);
}

void TestCounterZones::refusedCornerStep() {
    ZoneEditor e;
    // Zone 0, corner 2, opposite corner (300, 200), side length 100.
    e.beginCornerDrag(0, 2);
    QVERIFY(e.cornerStep(QPoint(420, 330)));
    const ZoneCorners before = e.zone(0);
    // Towards the opposite corner until the diagonal is shorter than the side.
    QVERIFY(!e.cornerStep(QPoint(360, 270)));  // 92.2 < 100
    QCOMPARE(e.zone(0), before);
    QVERIFY(!e.cornerStep(QPoint(300, 200)));  // on the opposite corner
    QCOMPARE(e.zone(0), before);
    // The diagonal from (300, 200) to (400, 300) is 141.4, longer than the side, so the step is
    // accepted again.
    QVERIFY(e.cornerStep(QPoint(400, 300)));
}

// bit = 1 << (setup * 4 + counter): setup index 1, counter index 2 gives 1 << 6 = 64.
void TestCounterZones::counterBits_data() {
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("bit");
    QTest::newRow("setup 1 counter 1") << 0 << 0 << 1;
    QTest::newRow("setup 1 counter 4") << 0 << 3 << 8;
    QTest::newRow("setup 2 counter 1") << 1 << 0 << 16;
    QTest::newRow("setup 2 counter 3") << 1 << 2 << 64;
}

void TestCounterZones::counterBits() {
    QFETCH(int, setup);
    QFETCH(int, counter);
    QFETCH(int, bit);
    SetupData d = freshSetup();
    d.global.counterFlags = 0x100;  // bits above 7 are left alone
    setCounterEnabled(d, setup, counter, true);
    QCOMPARE(d.global.counterFlags, 0x100 | bit);
    QVERIFY(counterEnabled(d, setup, counter));
    QVERIFY(!counterEnabled(d, 1 - setup, counter));
    setCounterEnabled(d, setup, counter, false);
    QCOMPARE(d.global.counterFlags, 0x100);
}

// Each row stores the position rounded down to a multiple of 5 and labels it in tenths of a second
// with a comma: 37 gives 35 and "3,5sec", 4 gives 0 and "0sec".
void TestCounterZones::deadTime_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("label");
    QTest::newRow("37") << 37 << 35 << u"3,5sec"_s;
    QTest::newRow("25") << 25 << 25 << u"2,5sec"_s;
    QTest::newRow("4") << 4 << 0 << u"0sec"_s;
    QTest::newRow("10") << 10 << 10 << u"1sec"_s;
    QTest::newRow("50") << 50 << 50 << u"5sec"_s;
}

void TestCounterZones::deadTime() {
    QFETCH(int, position);
    QFETCH(int, stored);
    QFETCH(QString, label);
    QCOMPARE(deadTimeStored(position), stored);
    QCOMPARE(deadTimeLabel(position), label);
}

QTEST_MAIN(TestCounterZones)
#include "tst_counterzones.moc"
