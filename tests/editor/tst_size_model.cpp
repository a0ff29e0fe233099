// The object sizes a main area's reference objects give at a picture row:
// object mode gives one size everywhere, perspective mode takes the line
// through the two reference objects' bottom rows, and the size limits scale
// the expected size by area with its proportions kept.

#include <QTest>

#include <cstring>

#include "editor/SizePreview.h"
#include "setup/SetupData.h"

using namespace quorva;
using namespace quorva::editor;

namespace {

void setRect(ReferenceObject& r, int x0, int y0, int x2, int y2, int maxP, int minP) {
    const int c[8] = {x0, y0, x2, y0, x2, y2, x0, y2};
    std::memcpy(r.corners, c, sizeof c);
    r.maxSizePercent = maxP;
    r.minSizePercent = minP;
}

// The default main area: foreground 100 x 200 standing on row 550,
// background 50 x 100 standing on row 200, limits 250 % and 30 %.
MainArea defaultArea(int model) {
    MainArea m{};
    setRect(m.referenceObject[0], 200, 350, 300, 550, 250, 30);
    setRect(m.referenceObject[1], 400, 100, 450, 200, 250, 30);
    m.model = model;
    m.active = 1;
    return m;
}

}  // namespace

class TestSizeModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scaledSizeKeepsProportions_data();
    void scaledSizeKeepsProportions();
    void sizesAtRow_data();
    void sizesAtRow();
    void beyondTheHorizonThereIsNoSize();
    void anObjectStandsOnThePointer();
};

void TestSizeModel::scaledSizeKeepsProportions_data() {
    QTest::addColumn<QSize>("in");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QSize>("out");
    QTest::newRow("100 %") << QSize(100, 200) << 100 << QSize(100, 200);
    QTest::newRow("400 % doubles") << QSize(100, 200) << 400 << QSize(200, 400);
    QTest::newRow("25 % halves") << QSize(60, 40) << 25 << QSize(30, 20);
    // area 50000, H = sqrt(100000) = 316.2, W = 158.1
    QTest::newRow("250 % truncates") << QSize(100, 200) << 250 << QSize(158, 316);
    // area 6000, H = sqrt(12000) = 109.5, W = 54.8
    QTest::newRow("30 % truncates") << QSize(100, 200) << 30 << QSize(54, 109);
    QTest::newRow("no area") << QSize(0, 200) << 100 << QSize();
}

void TestSizeModel::scaledSizeKeepsProportions() {
    QFETCH(QSize, in);
    QFETCH(int, percent);
    QFETCH(QSize, out);
    QCOMPARE(scaledSize(in.width(), in.height(), percent), out);
}

void TestSizeModel::sizesAtRow_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("row");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QSize>("largest");
    QTest::addColumn<QSize>("smallest");
    QTest::newRow("perspective, foreground row") << 2 << 550 << QSize(100, 200) << QSize(158, 316)
                                                 << QSize(54, 109);
    QTest::newRow("perspective, background row") << 2 << 200 << QSize(50, 100) << QSize(79, 158)
                                                 << QSize(27, 54);
    QTest::newRow("perspective, half way") << 2 << 375 << QSize(75, 150) << QSize(118, 237)
                                           << QSize(41, 82);
    QTest::newRow("perspective, below the foreground") << 2 << 599 << QSize(107, 214)
                                                       << QSize(169, 338) << QSize(58, 117);
    QTest::newRow("perspective, top row") << 2 << 0 << QSize(21, 43) << QSize(33, 67)
                                          << QSize(11, 23);
    QTest::newRow("object mode, top row") << 1 << 0 << QSize(100, 200) << QSize(158, 316)
                                          << QSize(54, 109);
    QTest::newRow("object mode, bottom row") << 1 << 599 << QSize(100, 200) << QSize(158, 316)
                                             << QSize(54, 109);
}

void TestSizeModel::sizesAtRow() {
    QFETCH(int, model);
    QFETCH(int, row);
    QFETCH(QSize, expected);
    QFETCH(QSize, largest);
    QFETCH(QSize, smallest);
    const auto sizes = editor::sizesAtRow(defaultArea(model), row);
    QVERIFY(sizes.has_value());
    QCOMPARE(sizes->expected, expected);
    QCOMPARE(sizes->largest, largest);
    QCOMPARE(sizes->smallest, smallest);
}

void TestSizeModel::beyondTheHorizonThereIsNoSize() {
    // Foreground 100 x 200 on row 550, background 10 x 20 on row 500: the
    // sizes reach nothing a little above row 495.
    MainArea m = defaultArea(2);
    setRect(m.referenceObject[1], 400, 480, 410, 500, 250, 30);
    QVERIFY(editor::sizesAtRow(m, 500).has_value());
    QCOMPARE(editor::sizesAtRow(m, 500)->expected, QSize(10, 20));
    QVERIFY(!editor::sizesAtRow(m, 490).has_value());
    // Limits that meet different values at the two rows are taken along the line too.
    MainArea limits = defaultArea(2);
    limits.referenceObject[1].maxSizePercent = 450;
    QCOMPARE(editor::sizesAtRow(limits, 375)->largest, scaledSize(75, 150, 350));
    // Both reference objects on one row: the foreground one counts.
    MainArea level = defaultArea(2);
    setRect(level.referenceObject[1], 400, 450, 450, 550, 250, 30);
    QCOMPARE(editor::sizesAtRow(level, 100)->expected, QSize(100, 200));
}

void TestSizeModel::anObjectStandsOnThePointer() {
    QCOMPARE(standingAt(QPoint(400, 300), QSize(50, 100)), QRect(375, 200, 50, 100));
    QCOMPARE(standingAt(QPoint(10, 599), QSize(7, 3)), QRect(7, 596, 7, 3));
}

QTEST_MAIN(TestSizeModel)
#include "tst_size_model.moc"
