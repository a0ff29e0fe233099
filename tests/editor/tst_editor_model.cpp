// The area editor's model: the polygon tool, the reference rectangle rules,
// the size preview, the slot commands, the size pair and link rules, and the
// painting of the surfaces.

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

#include "editor/AreaPainter.h"
#include "editor/AreaRules.h"
#include "editor/PanelMap.h"
#include "editor/PolygonTool.h"
#include "editor/ReferenceTool.h"
#include "editor/SizePreview.h"
#include "setup/SetupData.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::editor;

namespace {

constexpr int kFinishMs = 20;

QList<QPoint> cornersOf(const ReferenceObject& r) {
    QList<QPoint> out;
    for (int j = 0; j < 4; ++j) out << QPoint(r.corners[2 * j], r.corners[2 * j + 1]);
    return out;
}

void setRect(ReferenceObject& r, int x0, int y0, int x2, int y2) {
    const int c[8] = {x0, y0, x2, y0, x2, y2, x0, y2};
    std::memcpy(r.corners, c, sizeof c);
}

// The colour appears within one pixel of (x, y): pens of width 2 may fall
// on either side of the line.
bool colourNear(const QImage& img, int x, int y, QRgb rgb) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.pixel(x + dx, y + dy) == rgb) return true;
    return false;
}

QList<QPoint> rect(int x0, int y0, int x2, int y2) {
    return {{x0, y0}, {x2, y0}, {x2, y2}, {x0, y2}};
}

// A drag as the window performs it: hover onto the grip, press, move, release.
void drag(ReferenceTool& tool, MainArea& m, QPoint from, QPoint to) {
    tool.move(m, from, false);
    tool.press(m, from, true);
    tool.move(m, to, true);
    tool.release(m);
}

}  // namespace

Q_DECLARE_METATYPE(QList<QPoint>)

class TestEditorModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_data = std::make_unique<SetupData>();
        loadDefaults(*m_data);
    }

    // --- Polygon tool -----------------------------------------------------

    void heldPressStoresPolygon_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("flagIndex");  // AlarmArea int32 index of the mode flag, -1 none
        // clang-format off
        QTest::newRow("M1")             << 0 << 0 << -1;
        QTest::newRow("M2")             << 1 << 0 << -1;
        QTest::newRow("area 2 objects") << 3 << 3 << 127;
        QTest::newRow("area 4 area")    << 5 << 4 << 126;
        QTest::newRow("area 6 sabotage")<< 7 << 5 << 125;
        // clang-format on
    }
    void heldPressStoresPolygon() {
        QFETCH(int, slot);
        QFETCH(int, mode);
        QFETCH(int, flagIndex);
        m_data->currentSetup = 1;
        m_data->currentSlot = slot;
        SlotRecord rec = currentRecord(*m_data);
        if (rec.alarm) {
            rec.alarm->mode = mode;
            rec.alarm->objectModeActive = rec.alarm->areaModeActive = rec.alarm->sabotageActive = 0;
        }
        rec.active() = 0;

        PolygonTool tool(*m_data, kFinishMs);
        QSignalSpy stored(&tool, &PolygonTool::stored);
        tool.start();
        const QList<QPoint> pts = {{10, 20}, {300, 25}, {310, 400}};
        for (int i = 0; i < pts.size(); ++i) {
            tool.move(pts[i]);
            tool.press(pts[i]);
            if (i + 1 < pts.size()) tool.release();
        }
        QVERIFY(stored.wait(2000));
        QCOMPARE(stored.first().at(0).toInt(), 1);
        QCOMPARE(stored.first().at(1).toInt(), slot);
        QVERIFY(!tool.drawing());
        QCOMPARE(rec.pointCount(), 3);
        QCOMPARE(rec.active(), 1);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QPoint(rec.points()[2 * i], rec.points()[2 * i + 1]), pts[i]);
        if (flagIndex >= 0) {
            const auto* fields = reinterpret_cast<const std::int32_t*>(rec.alarm);
            QCOMPARE(fields[flagIndex], 1);
            QCOMPARE(fields[125] + fields[126] + fields[127], 1);  // only the mode's own flag
        }
        // The other setup was not touched.
        QCOMPARE(slotRecord(*m_data, 0, slot).pointCount(), slot == 0 ? 4 : slot == 2 ? 4 : 0);
    }

    void releaseBeforeFinishKeepsDrawing() {
        PolygonTool tool(*m_data, kFinishMs);
        tool.start();
        tool.press({10, 10});
        QVERIFY(!tool.finishPending());  // one point: a held press does nothing
        tool.release();
        tool.press({50, 10});
        QVERIFY(tool.finishPending());
        tool.release();
        QVERIFY(!tool.finishPending());
        tool.move({60, 70});
        QCOMPARE(tool.drawPoint(2), QPoint(60, 70));
        tool.press({60, 70});
        QVERIFY(tool.drawing());
        QCOMPARE(tool.drawCount(), 3);
        tool.release();
    }

    // Each press but the last is released; the last is held until the finish
    // timer fires. A press on the point just set adds nothing, a press on the
    // first point closes the polygon, and fewer than three points store nothing.
    void pressesGiveDistinctPoints_data() {
        QTest::addColumn<QList<QPoint>>("presses");
        QTest::addColumn<QList<QPoint>>("stored");  // empty: nothing stored, still drawing
        const QPoint a(100, 100), b(400, 110), c(380, 400), d(120, 380);
        // clang-format off
        QTest::newRow("three clicks, held on the third")    << QList<QPoint>{a, b, c, c}             << QList<QPoint>{a, b, c};
        QTest::newRow("held a pixel off the third")         << QList<QPoint>{a, b, c, c + QPoint(1, -2)} << QList<QPoint>{a, b, c};
        QTest::newRow("three, closed on the first")         << QList<QPoint>{a, b, c, a}             << QList<QPoint>{a, b, c};
        QTest::newRow("four, closed near the first")        << QList<QPoint>{a, b, c, d, a + QPoint(2, 1)} << QList<QPoint>{a, b, c, d};
        QTest::newRow("four, closed, then pressed again")   << QList<QPoint>{a, b, c, d, a, a}       << QList<QPoint>{a, b, c, d};
        QTest::newRow("double clicks on points")            << QList<QPoint>{a, a, b, b, c, c}       << QList<QPoint>{a, b, c};
        QTest::newRow("new point three pixels away")        << QList<QPoint>{a, b, c, c + QPoint(3, 0)} << QList<QPoint>{a, b, c, c + QPoint(3, 0)};
        QTest::newRow("two points, held")                   << QList<QPoint>{a, b, b}                << QList<QPoint>{};
        QTest::newRow("two points and the first")           << QList<QPoint>{a, b, a}                << QList<QPoint>{};
        // clang-format on
    }
    void pressesGiveDistinctPoints() {
        QFETCH(QList<QPoint>, presses);
        QFETCH(QList<QPoint>, stored);
        m_data->currentSlot = 3;
        PolygonTool tool(*m_data, kFinishMs);
        QSignalSpy storedSpy(&tool, &PolygonTool::stored);
        tool.start();
        for (int i = 0; i < presses.size(); ++i) {
            tool.move(presses[i]);
            tool.press(presses[i]);
            if (i + 1 < presses.size()) tool.release();
        }
        if (tool.finishPending()) tool.finish();  // the held press lasted long enough
        const SlotRecord rec = currentRecord(*m_data);
        if (stored.isEmpty()) {
            QCOMPARE(storedSpy.count(), 0);
            QVERIFY(tool.drawing());
            QCOMPARE(rec.pointCount(), 0);
            return;
        }
        QCOMPARE(storedSpy.count(), 1);
        QVERIFY(!tool.drawing());
        QCOMPARE(rec.pointCount(), int(stored.size()));
        for (int i = 0; i < stored.size(); ++i)
            QCOMPARE(QPoint(rec.points()[2 * i], rec.points()[2 * i + 1]), stored[i]);
    }

    void fewerThanTwoPointsNeverStore() {
        PolygonTool tool(*m_data, kFinishMs);
        QSignalSpy stored(&tool, &PolygonTool::stored);
        m_data->currentSlot = 4;
        tool.start();
        tool.press({10, 10});
        tool.finish();
        QVERIFY(tool.drawing());
        QCOMPARE(stored.count(), 0);
        QCOMPARE(currentRecord(*m_data).pointCount(), 0);
    }

    void cancelAndStopStoreNothing_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("escape") << true;
        QTest::newRow("tool button") << false;
    }
    void cancelAndStopStoreNothing() {
        QFETCH(bool, byEscape);
        m_data->currentSlot = 2;
        const AlarmArea before = *currentRecord(*m_data).alarm;
        PolygonTool tool(*m_data, kFinishMs);
        QSignalSpy stored(&tool, &PolygonTool::stored);
        tool.start();
        tool.press({1, 1});
        tool.release();
        tool.press({100, 1});  // finish timer running while held
        if (byEscape)
            QVERIFY(tool.cancel());
        else
            tool.stop();
        QVERIFY(!tool.drawing());
        QVERIFY(!tool.finishPending());
        QCOMPARE(tool.drawCount(), 0);
        QVERIFY(!stored.wait(5 * kFinishMs));
        QCOMPARE(std::memcmp(&before, currentRecord(*m_data).alarm, sizeof before), 0);
        QVERIFY(!tool.cancel());  // Escape with the tool off does nothing
    }

    void fiftiethPointEndsPolygon() {
        m_data->currentSlot = 6;
        PolygonTool tool(*m_data, kFinishMs);
        QSignalSpy stored(&tool, &PolygonTool::stored);
        tool.start();
        for (int i = 0; i < kMaxPoints - 1; ++i) {
            tool.move({i * 10, i * 5});
            tool.press({i * 10, i * 5});
            tool.release();
        }
        QVERIFY(tool.drawing());
        QCOMPARE(tool.drawCount(), kMaxPoints - 1);
        QCOMPARE(stored.count(), 0);
        tool.move({700, 500});
        tool.press({700, 500});  // the 50th point
        QCOMPARE(stored.count(), 1);
        QVERIFY(!tool.drawing());
        const SlotRecord rec = currentRecord(*m_data);
        QCOMPARE(rec.pointCount(), kMaxPoints);
        QCOMPARE(QPoint(rec.points()[2 * 48], rec.points()[2 * 48 + 1]), QPoint(480, 240));
        QCOMPARE(QPoint(rec.points()[98], rec.points()[99]), QPoint(700, 500));
        // The record's neighbours are intact.
        QCOMPARE(rec.alarm->detectionCount, 2);
        // Further presses are ignored until the tool is turned on again.
        tool.move({5, 5});
        tool.press({5, 5});
        QCOMPARE(tool.drawCount(), 0);
        QCOMPARE(rec.pointCount(), kMaxPoints);
    }

    // --- Reference rectangles ---------------------------------------------

    void cornerDrag_data() {
        QTest::addColumn<int>("corner");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QList<QPoint>>("expected");
        // Object 0 of M1 starts as (200,350)-(300,550).
        // clang-format off
        QTest::newRow("0 within 15 of right")  << 0 << QPoint(286, 350) << rect(200, 350, 300, 550);
        QTest::newRow("0 at 15 of right")      << 0 << QPoint(285, 350) << rect(285, 350, 300, 550);
        QTest::newRow("0 up and left")         << 0 << QPoint(150, 300) << rect(150, 300, 300, 550);
        QTest::newRow("0 past the left edge")  << 0 << QPoint(9, 350)   << rect(200, 350, 300, 550);
        QTest::newRow("0 at the left margin")  << 0 << QPoint(10, 350)  << rect(10, 350, 300, 550);
        QTest::newRow("1 within 15 of left")   << 1 << QPoint(214, 350) << rect(200, 350, 300, 550);
        QTest::newRow("1 to the right")        << 1 << QPoint(400, 340) << rect(200, 340, 400, 550);
        QTest::newRow("1 past 790")            << 1 << QPoint(791, 350) << rect(200, 350, 300, 550);
        QTest::newRow("2 within 15 of top")    << 2 << QPoint(300, 364) << rect(200, 350, 300, 550);
        QTest::newRow("2 down to 590")         << 2 << QPoint(320, 590) << rect(200, 350, 320, 590);
        QTest::newRow("2 past 590")            << 2 << QPoint(320, 591) << rect(200, 350, 300, 550);
        QTest::newRow("3 within 15 of right")  << 3 << QPoint(290, 550) << rect(200, 350, 300, 550);
        QTest::newRow("3 left and down")       << 3 << QPoint(100, 560) << rect(100, 350, 300, 560);
        // clang-format on
    }
    void cornerDrag() {
        QFETCH(int, corner);
        QFETCH(QPoint, to);
        QFETCH(QList<QPoint>, expected);
        MainArea& m = m_data->setups[0].banks[0].mainArea[0];
        const QPoint from = cornersOf(m.referenceObject[0]).at(corner);
        ReferenceTool tool;
        tool.move(m, from, false);
        QCOMPARE(m.referenceObject[0].hotCorner, corner);
        QCOMPARE(tool.shape(), corner % 2 == 0 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        tool.press(m, from, true);
        QCOMPARE(m.referenceObject[0].grabbed, 1);
        tool.move(m, to, true);
        QCOMPARE(cornersOf(m.referenceObject[0]), expected);
        tool.release(m);
        QCOMPARE(m.referenceObject[0].grabbed, 0);
    }

    void refusedStepCatchesUpLater() {
        MainArea& m = m_data->setups[0].banks[0].mainArea[0];
        ReferenceTool tool;
        tool.move(m, {200, 350}, false);
        tool.press(m, {200, 350}, true);
        tool.move(m, {295, 350}, true);  // refused: the last accepted pointer stays
        QCOMPARE(tool.lastPointer(), QPoint(200, 350));
        QCOMPARE(cornersOf(m.referenceObject[0]), rect(200, 350, 300, 550));
        tool.move(m, {240, 350}, true);  // back in reach: the whole distance applies
        QCOMPARE(cornersOf(m.referenceObject[0]), rect(240, 350, 300, 550));
        QCOMPARE(tool.lastPointer(), QPoint(240, 350));
    }

    void moveKeepsInsideTwoPixels_data() {
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QList<QPoint>>("expected");
        // Object 0 spans x 200..300, y 350..550; the pointer is dragged one
        // pixel at a time, so it stays inside the rectangle while it follows.
        // clang-format off
        QTest::newRow("left to x = 1")    << QPoint(-199, 0) << rect(2, 350, 102, 550);
        QTest::newRow("right to x = 799") << QPoint(499, 0)  << rect(698, 350, 798, 550);
        QTest::newRow("down to y = 599")  << QPoint(0, 49)   << rect(200, 398, 300, 598);
        QTest::newRow("up to y = 1")      << QPoint(0, -349) << rect(200, 2, 300, 202);
        QTest::newRow("within the plane") << QPoint(-40, 40) << rect(160, 390, 260, 590);
        // clang-format on
    }
    void moveKeepsInsideTwoPixels() {
        QFETCH(QPoint, delta);
        QFETCH(QList<QPoint>, expected);
        MainArea& m = m_data->setups[0].banks[0].mainArea[0];
        QPoint pointer(250, 450);
        ReferenceTool tool;
        tool.move(m, pointer, false);
        QCOMPARE(tool.shape(), Qt::SizeAllCursor);
        tool.press(m, pointer, true);
        const int steps = std::max(std::abs(delta.x()), std::abs(delta.y()));
        const QPoint step(delta.x() / steps, delta.y() / steps);
        for (int i = 0; i < steps; ++i) {
            pointer += step;
            tool.move(m, pointer, true);
            for (std::int32_t c : m.referenceObject[0].corners) QVERIFY(c >= 2 && c <= 798);
        }
        QCOMPARE(cornersOf(m.referenceObject[0]), expected);
    }

    void jumpOutsideDoesNotMove() {
        // The move needs the pointer inside the rectangle at each step.
        MainArea& m = m_data->setups[0].banks[0].mainArea[0];
        ReferenceTool tool;
        tool.move(m, {250, 450}, false);
        tool.press(m, {250, 450}, true);
        tool.move(m, {100, 450}, true);
        QCOMPARE(cornersOf(m.referenceObject[0]), rect(200, 350, 300, 550));
        QCOMPARE(tool.shape(), Qt::ArrowCursor);
    }

    void foregroundTakesPointerWhenOverlapping() {
        MainArea& m = m_data->setups[0].banks[0].mainArea[0];
        QCOMPARE(m.model, 2);
        setRect(m.referenceObject[1], 220, 370, 320, 570);
        ReferenceTool tool;
        drag(tool, m, {260, 450}, {270, 460});
        QCOMPARE(cornersOf(m.referenceObject[0]), rect(210, 360, 310, 560));
        QCOMPARE(cornersOf(m.referenceObject[1]), rect(220, 370, 320, 570));
    }

    void objectModeIgnoresBackground() {
        MainArea& m = m_data->setups[0].banks[0].mainArea[0];
        m.model = 1;
        ReferenceTool tool;
        drag(tool, m, {425, 150}, {435, 160});  // inside object 1
        QCOMPARE(cornersOf(m.referenceObject[1]), rect(400, 100, 450, 200));
        QCOMPARE(tool.shape(), Qt::ArrowCursor);
        m.model = 2;
        drag(tool, m, {425, 150}, {435, 160});
        QCOMPARE(cornersOf(m.referenceObject[1]), rect(410, 110, 460, 210));
    }

    // --- Size preview -----------------------------------------------------

    void sizePreview_data() {
        QTest::addColumn<int>("object");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QList<QPoint>>("expected");
        // 100 x 200 rectangle at (200,350).
        // clang-format off
        QTest::newRow("fg 100%") << 0 << 100 << rect(200, 350, 300, 550);
        QTest::newRow("fg 400%") << 0 << 400 << rect(200, 150, 400, 550);
        QTest::newRow("fg 25%")  << 0 << 25  << rect(200, 450, 250, 550);
        QTest::newRow("bg 400%") << 1 << 400 << rect(200, 350, 400, 750);
        QTest::newRow("bg 25%")  << 1 << 25  << rect(200, 350, 250, 450);
        // clang-format on
    }
    void sizePreview() {
        QFETCH(int, object);
        QFETCH(int, percent);
        QFETCH(QList<QPoint>, expected);
        ReferenceObject r{};
        setRect(r, 200, 350, 300, 550);
        const QPolygon poly = editor::sizePreview(r, object, percent);
        QCOMPARE(QList<QPoint>(poly.begin(), poly.end()), expected);
    }

    void sizePreviewTruncates() {
        ReferenceObject r{};
        setRect(r, 10, 10, 41, 27);  // 31 x 17
        const QPolygon poly = editor::sizePreview(r, 1, 50);
        // area 263, H = sqrt(263 * 17 / 31) = 12.0.., W = 263 / H = 21.8..
        QCOMPARE(poly.at(2), QPoint(31, 22));
    }

    // --- Slot commands and rules -------------------------------------------

    void fullFrameAndClear_data() {
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("slot");
        for (int z = 0; z < 2; ++z)
            for (int s = 0; s < kSlots; ++s) QTest::addRow("setup %d slot %d", z, s) << z << s;
    }
    void fullFrameAndClear() {
        QFETCH(int, setup);
        QFETCH(int, slot);
        m_data->currentSetup = setup;
        m_data->currentSlot = slot;
        SlotRecord rec = currentRecord(*m_data);
        rec.active() = 1;
        rec.pointCount() = 3;
        for (int i = 0; i < 6; ++i) rec.points()[i] = 100 + i;

        QCOMPARE(setFullFrame(*m_data), slot == 0);
        if (slot == 0) {
            QCOMPARE(rec.pointCount(), 4);
            const int full[8] = {5, 5, 795, 5, 795, 595, 5, 595};
            for (int i = 0; i < 8; ++i) QCOMPARE(rec.points()[i], full[i]);
        } else {
            QCOMPARE(rec.pointCount(), 3);
            QCOMPARE(rec.points()[0], 100);
        }

        const int pointsBefore = rec.pointCount();
        QCOMPARE(clearSlot(*m_data), slot != 0);
        QCOMPARE(rec.active(), slot == 0 ? 1 : 0);
        QCOMPARE(rec.pointCount(), slot == 0 ? pointsBefore : 0);
        QCOMPARE(rec.points()[2], slot == 0 ? 795 : 102);  // points themselves are kept
    }

    void areaSizePair_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("maxBefore");
        QTest::addColumn<int>("minBefore");
        QTest::addColumn<int>("maxAfter");
        QTest::addColumn<int>("minAfter");
        // clang-format off
        QTest::newRow("min 90 over max 50")  << u"min"_s << 90 << 50  << 20 << 91  << 90;
        QTest::newRow("min equal to max")    << u"min"_s << 50 << 50  << 20 << 51  << 50;
        QTest::newRow("min below max")       << u"min"_s << 49 << 50  << 20 << 50  << 49;
        QTest::newRow("max 10 under min 20") << u"max"_s << 10 << 100 << 20 << 10  << 9;
        QTest::newRow("max equal to min")    << u"max"_s << 20 << 100 << 20 << 20  << 19;
        QTest::newRow("max above min")       << u"max"_s << 21 << 100 << 20 << 21  << 20;
        // clang-format on
    }
    void areaSizePair() {
        QFETCH(QString, bar);
        QFETCH(int, value);
        QFETCH(int, maxBefore);
        QFETCH(int, minBefore);
        QFETCH(int, maxAfter);
        QFETCH(int, minAfter);
        AlarmArea a{};
        a.maxAreaPercent = maxBefore;
        a.minAreaPercent = minBefore;
        if (bar == u"max")
            writeMaxAreaPercent(a, value);
        else
            writeMinAreaPercent(a, value);
        QCOMPARE(a.maxAreaPercent, maxAfter);
        QCOMPARE(a.minAreaPercent, minAfter);
    }

    void linkChoices_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("link1");
        QTest::addColumn<int>("link2");
        QTest::addColumn<QString>("offered");  // areas 1..6, 'x' offered
        // clang-format off
        QTest::newRow("area 2, no links")     << 3 << 0   << 0   << u"x.xxxx"_s;
        QTest::newRow("area 2, 4 and not 5")  << 3 << 4   << 133 << u"x.x..x"_s;
        QTest::newRow("area 1, not 6")        << 2 << 134 << 0   << u".xxxx."_s;
        QTest::newRow("area 6, out of range") << 7 << 7   << 200 << u"xxxxx."_s;
        // clang-format on
    }
    void linkChoices() {
        QFETCH(int, slot);
        QFETCH(int, link1);
        QFETCH(int, link2);
        QFETCH(QString, offered);
        AlarmArea a{};
        a.link1 = link1;
        a.link2 = link2;
        const auto got = editor::linkChoices(a, slot);
        QString s;
        for (bool b : got) s += b ? u'x' : u'.';
        QCOMPARE(s, offered);
    }

    void linkEditing() {
        AlarmArea a{};
        linkChoose(a, LinkOperand::None, 3, true);  // unmarked menu: first operand
        QCOMPARE(a.link1, 131);
        QCOMPARE(linkArea(a.link1), 3);
        QVERIFY(linkInverted(a.link1));
        linkChoose(a, LinkOperand::Second, 5, false);
        QCOMPARE(a.link2, 5);
        linkOff(a, LinkOperand::Second);
        QCOMPARE(a.link1, 131);
        QCOMPARE(a.link2, 0);
        linkChoose(a, LinkOperand::Second, 6, true);
        linkOff(a, LinkOperand::First);
        QCOMPARE(a.link1, 0);
        QCOMPARE(a.link2, 0);
    }

    // --- Control map ------------------------------------------------------

    void controlMapWritesWithinRange() {
        QSet<QString> names;
        for (const PanelControl& c : panelControls()) {
            QVERIFY2(!names.contains(c.name.toString()), qPrintable(c.name.toString()));
            names.insert(c.name.toString());
            m_data->currentSlot = c.page == PanelPage::Main ? 1 : 4;
            if (c.page != PanelPage::Main)
                currentRecord(*m_data).alarm->mode = 3 + static_cast<int>(c.page) - 1;
            QCOMPARE(pageForSlot(*m_data), c.page);
            bool refresh = false;
            QVERIFY(writeControl(*m_data, c, c.maximum + 50, &refresh));
            int v = 0;
            QVERIFY(readControl(*m_data, c, &v));
            QCOMPARE(v, c.maximum);
            QCOMPARE(refresh, c.name != u"LMDTrackBar7");
            // Controls of the other kind of slot find no field; global ones
            // always do.
            const auto* field = reinterpret_cast<const char*>(c.field(*m_data));
            const auto* global = reinterpret_cast<const char*>(&m_data->global);
            const bool isGlobal = field >= global && field < global + sizeof(GlobalBlock);
            m_data->currentSlot = c.page == PanelPage::Main ? 4 : 1;
            QCOMPARE(writeControl(*m_data, c, c.minimum), isGlobal);
        }
    }

    void unknownModeShowsObjectPage() {
        m_data->currentSlot = 5;
        currentRecord(*m_data).alarm->mode = 9;
        QCOMPARE(pageForSlot(*m_data), PanelPage::ObjectDetection);
        QVERIFY(!modeKnown(9));
    }

    // --- Painting ---------------------------------------------------------

    void paintStoredAndReferences() {
        QImage img(800, 600, QImage::Format_RGB32);
        const QRgb ground = qRgb(0, 0, 0xFF);
        const QRgb red = qRgb(0xFF, 0, 0);
        const QRgb silver = qRgb(0xC0, 0xC0, 0xC0);
        auto paint = [&](const AreaView& view, bool refs) {
            img.fill(ground);
            QPainter p(&img);
            if (refs)
                paintReferences(p, *m_data, view, QString(), QString());
            else
                paintStored(p, *m_data, view);
        };
        // M1 selected: its frame at x = 5 in red; alarm area 1 not shown.
        paint({}, false);
        QVERIFY(colourNear(img, 5, 300, red));
        QVERIFY(!colourNear(img, 50, 300, silver));
        // showAll: alarm area 1 in silver.
        paint({false, true, false}, false);
        QVERIFY(colourNear(img, 50, 300, silver));
        // Drawing without showAll hides everything; with showAll the selected
        // slot's stored polygon is left out and the others stay.
        paint({true, false, false}, false);
        QVERIFY(!colourNear(img, 5, 300, red));
        QVERIFY(!colourNear(img, 50, 300, silver));
        paint({true, true, false}, false);
        QVERIFY(!colourNear(img, 5, 300, red));
        QVERIFY(colourNear(img, 50, 300, silver));
        // Hatched: some, not all, pixels inside are red.
        paint({false, false, true}, false);
        int redInside = 0;
        for (int x = 100; x < 140; ++x) redInside += img.pixel(x, 100) == red;
        QVERIFY(redInside > 0 && redInside < 40);
        paint({}, false);
        for (int x = 100; x < 140; ++x) QCOMPARE(img.pixel(x, 100), ground);

        // Reference rectangles with black grips; none for an inactive main area.
        paint({}, true);
        QVERIFY(colourNear(img, 250, 350, red));
        QCOMPARE(img.pixel(302, 552), qRgb(0, 0, 0));
        QVERIFY(colourNear(img, 425, 100, red));
        MainArea& m = m_data->setups[0].banks[0].mainArea[0];
        m.active = 0;
        paint({}, true);
        QVERIFY(!colourNear(img, 250, 350, red));
        QCOMPARE(img.pixel(302, 552), ground);
        // Object mode: only the foreground rectangle.
        m.active = 1;
        m.model = 1;
        paint({}, true);
        QVERIFY(colourNear(img, 250, 350, red));
        QVERIFY(!colourNear(img, 425, 100, red));
        // An alarm area selected: no reference rectangles at all.
        m.model = 2;
        m_data->currentSlot = 2;
        paint({}, true);
        QVERIFY(!colourNear(img, 250, 350, red));
    }

private:
    std::unique_ptr<SetupData> m_data;
};

QTEST_MAIN(TestEditorModel)
#include "tst_editor_model.moc"
