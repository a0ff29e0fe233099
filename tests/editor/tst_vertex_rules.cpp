// Vertex editing rules: snapping to the picture border, moves and nudges that
// stay in the picture, inserts up to the point limit, deletes down to three,
// and the hit tests that pick a vertex or an edge.

#include <QTest>

#include <cstring>

#include "editor/VertexRules.h"
#include "setup/SetupData.h"

using namespace quorva;
using namespace quorva::editor;

namespace {

// An alarm area holding `pts` (x, y pairs).
struct Area {
    AlarmArea a{};
    explicit Area(std::initializer_list<int> pts) {
        int i = 0;
        for (int v : pts) a.points[i++] = v;
        a.pointCount = i / 2;
        a.active = 1;
    }
    SlotRecord rec() { return SlotRecord{nullptr, &a}; }
    QList<QPoint> points() const {
        QList<QPoint> out;
        for (int i = 0; i < a.pointCount; ++i) out << QPoint(a.points[2 * i], a.points[2 * i + 1]);
        return out;
    }
};

const std::initializer_list<int> kSquare = {100, 100, 300, 100, 300, 300, 100, 300};

}  // namespace

class TestVertexRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snapping_data();
    void snapping();
    void moving_data();
    void moving();
    void nudging_data();
    void nudging();
    void inserting_data();
    void inserting();
    void insertAtTheLimitIsRefused();
    void deleting_data();
    void deleting();
    void hitTests_data();
    void hitTests();
};

void TestVertexRules::snapping_data() {
    QTest::addColumn<QPoint>("in");
    QTest::addColumn<QPoint>("out");
    QTest::newRow("left, within 4") << QPoint(4, 300) << QPoint(0, 300);
    QTest::newRow("left, 5 away stays") << QPoint(5, 300) << QPoint(5, 300);
    QTest::newRow("left, just outside") << QPoint(-3, 300) << QPoint(0, 300);
    QTest::newRow("top") << QPoint(200, 2) << QPoint(200, 0);
    QTest::newRow("right, within 4") << QPoint(795, 300) << QPoint(799, 300);
    QTest::newRow("right, 5 away stays") << QPoint(794, 300) << QPoint(794, 300);
    QTest::newRow("right, outside within 4") << QPoint(803, 300) << QPoint(799, 300);
    QTest::newRow("bottom") << QPoint(200, 597) << QPoint(200, 599);
    QTest::newRow("corner") << QPoint(797, 1) << QPoint(799, 0);
    QTest::newRow("far outside stays") << QPoint(810, -20) << QPoint(810, -20);
    QTest::newRow("middle") << QPoint(400, 300) << QPoint(400, 300);
}

void TestVertexRules::snapping() {
    QFETCH(QPoint, in);
    QFETCH(QPoint, out);
    QCOMPARE(snapToBorder(in), out);
}

void TestVertexRules::moving_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QPoint>("landed");  // where vertex `index` is afterwards
    QTest::newRow("inside") << 1 << QPoint(350, 120) << true << QPoint(350, 120);
    QTest::newRow("snaps to the left border") << 0 << QPoint(3, 120) << true << QPoint(0, 120);
    QTest::newRow("snaps from just outside") << 2 << QPoint(802, 601) << true << QPoint(799, 599);
    QTest::newRow("outside is refused") << 2 << QPoint(805, 300) << false << QPoint(300, 300);
    QTest::newRow("above is refused") << 3 << QPoint(100, -9) << false << QPoint(100, 300);
    QTest::newRow("no such vertex") << 4 << QPoint(10, 10) << false << QPoint();
}

void TestVertexRules::moving() {
    QFETCH(int, index);
    QFETCH(QPoint, to);
    QFETCH(bool, ok);
    QFETCH(QPoint, landed);
    Area area(kSquare);
    const QList<QPoint> before = area.points();
    QCOMPARE(moveVertex(area.rec(), index, to), ok);
    QCOMPARE(vertex(area.rec(), index), landed);
    // The other vertices never move.
    for (int i = 0; i < before.size(); ++i)
        if (i != index) QCOMPARE(area.points().at(i), before.at(i));
}

void TestVertexRules::nudging_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QPoint>("landed");
    QTest::newRow("1 px right") << QPoint(100, 100) << QPoint(1, 0) << true << QPoint(101, 100);
    QTest::newRow("10 px up") << QPoint(100, 100) << QPoint(0, -10) << true << QPoint(100, 90);
    // Nudging does not snap, or a vertex could never leave the border by keys.
    QTest::newRow("off the border, no snap") << QPoint(0, 100) << QPoint(1, 0) << true
                                             << QPoint(1, 100);
    QTest::newRow("near the border, no snap") << QPoint(5, 100) << QPoint(-1, 0) << true
                                              << QPoint(4, 100);
    QTest::newRow("out on the left refused") << QPoint(0, 100) << QPoint(-1, 0) << false
                                             << QPoint(0, 100);
    QTest::newRow("10 px past the bottom refused") << QPoint(100, 592) << QPoint(0, 10) << false
                                                   << QPoint(100, 592);
    QTest::newRow("onto the bottom row") << QPoint(100, 589) << QPoint(0, 10) << true
                                         << QPoint(100, 599);
}

void TestVertexRules::nudging() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, by);
    QFETCH(bool, ok);
    QFETCH(QPoint, landed);
    Area area({from.x(), from.y(), 400, 100, 400, 400});
    QCOMPARE(nudgeVertex(area.rec(), 0, by.x(), by.y()), ok);
    QCOMPARE(vertex(area.rec(), 0), landed);
}

void TestVertexRules::inserting_data() {
    QTest::addColumn<int>("edge");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("index");  // -1 refused
    QTest::addColumn<QList<QPoint>>("after");
    const QPoint a(100, 100), b(300, 100), c(300, 300), d(100, 300);
    QTest::newRow("first edge") << 0 << QPoint(200, 100) << 1
                                << QList<QPoint>{a, {200, 100}, b, c, d};
    QTest::newRow("closing edge goes last") << 3 << QPoint(100, 200) << 4
                                            << QList<QPoint>{a, b, c, d, {100, 200}};
    QTest::newRow("snapped") << 1 << QPoint(797, 200) << 2
                             << QList<QPoint>{a, b, {799, 200}, c, d};
    QTest::newRow("outside refused") << 1 << QPoint(820, 200) << -1 << QList<QPoint>{a, b, c, d};
    QTest::newRow("no such edge refused") << 4 << QPoint(200, 200) << -1
                                          << QList<QPoint>{a, b, c, d};
}

void TestVertexRules::inserting() {
    QFETCH(int, edge);
    QFETCH(QPoint, at);
    QFETCH(int, index);
    QFETCH(QList<QPoint>, after);
    Area area(kSquare);
    QCOMPARE(insertVertex(area.rec(), edge, at), index);
    QCOMPARE(area.points(), after);
}

void TestVertexRules::insertAtTheLimitIsRefused() {
    Area area(kSquare);
    for (int n = 4; n < kMaxPoints; ++n)
        QCOMPARE(insertVertex(area.rec(), 0, {100 + n, 100}), 1);
    QCOMPARE(area.a.pointCount, kMaxPoints);
    const QList<QPoint> full = area.points();
    QCOMPARE(insertVertex(area.rec(), 0, {150, 100}), -1);
    QCOMPARE(area.points(), full);
}

void TestVertexRules::deleting_data() {
    QTest::addColumn<QList<int>>("points");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<QPoint>>("after");
    QTest::newRow("first of four") << QList<int>(kSquare) << 0 << true
                                   << QList<QPoint>{{300, 100}, {300, 300}, {100, 300}};
    QTest::newRow("last of four") << QList<int>(kSquare) << 3 << true
                                  << QList<QPoint>{{100, 100}, {300, 100}, {300, 300}};
    QTest::newRow("three stay three") << QList<int>{10, 10, 50, 10, 30, 40} << 1 << false
                                      << QList<QPoint>{{10, 10}, {50, 10}, {30, 40}};
    QTest::newRow("no such vertex") << QList<int>(kSquare) << 4 << false
                                    << QList<QPoint>{{100, 100}, {300, 100}, {300, 300}, {100, 300}};
}

void TestVertexRules::deleting() {
    QFETCH(QList<int>, points);
    QFETCH(int, index);
    QFETCH(bool, ok);
    QFETCH(QList<QPoint>, after);
    Area area({});
    for (int i = 0; i < points.size(); ++i) area.a.points[i] = points[i];
    area.a.pointCount = int(points.size() / 2);
    QCOMPARE(deleteVertex(area.rec(), index), ok);
    QCOMPARE(area.points(), after);
}

void TestVertexRules::hitTests_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("vertexIndex");
    QTest::addColumn<int>("edgeIndex");
    QTest::newRow("on a vertex") << QPoint(300, 100) << 1 << 0;
    QTest::newRow("6 px off a vertex") << QPoint(306, 94) << 1 << -1;
    QTest::newRow("7 px off a vertex") << QPoint(307, 100) << -1 << -1;
    QTest::newRow("on the top edge") << QPoint(200, 103) << -1 << 0;
    QTest::newRow("5 px off the top edge") << QPoint(200, 105) << -1 << -1;
    QTest::newRow("on the closing edge") << QPoint(97, 200) << -1 << 3;
    QTest::newRow("inside") << QPoint(200, 200) << -1 << -1;
}

void TestVertexRules::hitTests() {
    QFETCH(QPoint, at);
    QFETCH(int, vertexIndex);
    QFETCH(int, edgeIndex);
    Area area(kSquare);
    QCOMPARE(vertexAt(area.rec(), at), vertexIndex);
    QCOMPARE(edgeAt(area.rec(), at), edgeIndex);
}

QTEST_MAIN(TestVertexRules)
#include "tst_vertex_rules.moc"
