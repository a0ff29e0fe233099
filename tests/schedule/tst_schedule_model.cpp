// The weekly tables and the copy of one setup over the other, without windows.

#include <QTest>

#include <cstring>

#include "schedule/CopyZone.h"
#include "schedule/TimeTable.h"
#include "setup/SetupData.h"

using namespace quorva;
using namespace quorva::schedule;
using namespace Qt::StringLiterals;

using Cell = QPair<int, int>;  // column, row of the grid

class TestScheduleModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gridLayout_data();
    void gridLayout();
    void shades_data();
    void shades();
    void brush_data();
    void brush();
    void activePerDay();
    void copy_data();
    void copy();
};

void TestScheduleModel::gridLayout_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("cursor");
    // clang-format off
    QTest::newRow("day names")        << 0  << 65 << QString()   << u"00:00"_s;
    QTest::newRow("00:00")            << 1  << 20 << u"00"_s     << u"00:00"_s;
    QTest::newRow("00:15")            << 2  << 8  << QString()   << u"00:15"_s;
    QTest::newRow("00:45")            << 4  << 8  << QString()   << u"00:45"_s;
    QTest::newRow("01:00")            << 5  << 20 << u"01"_s     << u"01:00"_s;
    QTest::newRow("09:30")            << 39 << 8  << QString()   << u"09:30"_s;
    QTest::newRow("23:00")            << 93 << 20 << u"23"_s     << u"23:00"_s;
    QTest::newRow("23:45")            << 96 << 8  << QString()   << u"23:45"_s;
    // clang-format on
}

void TestScheduleModel::gridLayout() {
    QFETCH(int, column);
    QFETCH(int, width);
    QFETCH(QString, header);
    QFETCH(QString, cursor);
    QCOMPARE(columnWidth(column), width);
    QCOMPARE(columnHeader(column), header);
    if (column > 0) QCOMPARE(cursorText(column), cursor);
    QCOMPARE(columnLeft(column + 1) - columnLeft(column), width);
}

void TestScheduleModel::shades_data() {
    QTest::addColumn<int>("sync");
    QTest::addColumn<int>("cell1");  // setup 1's cell
    QTest::addColumn<int>("cell2");
    QTest::addColumn<int>("shade1");
    QTest::addColumn<int>("shade2");
    const int W = int(CellShade::Inactive), R = int(CellShade::Active), Y = int(CellShade::Overlap),
              G = int(CellShade::Twilight);
    // clang-format off
    QTest::newRow("time server, 1 only")      << 0 << 1 << 0 << R << W;
    QTest::newRow("time server, 2 only")      << 0 << 0 << 1 << W << R;
    QTest::newRow("time server, both")        << 0 << 1 << 1 << R << Y;
    QTest::newRow("time server, neither")     << 0 << 0 << 0 << W << W;
    QTest::newRow("value 2 is inactive")      << 0 << 2 << 1 << W << R;
    QTest::newRow("twilight hides the cells") << 1 << 1 << 1 << G << G;
    QTest::newRow("twilight, empty cells")    << 1 << 0 << 0 << G << G;
    // clang-format on
}

void TestScheduleModel::shades() {
    QFETCH(int, sync);
    QFETCH(int, cell1);
    QFETCH(int, cell2);
    QFETCH(int, shade1);
    QFETCH(int, shade2);
    auto g = std::make_unique<GlobalBlock>();
    g->syncMode = sync;
    g->timeTable[0][cellIndex(37, 4)] = cell1;
    g->timeTable[1][cellIndex(37, 4)] = cell2;
    QCOMPARE(int(cellShade(*g, 0, 37, 4)), shade1);
    QCOMPARE(int(cellShade(*g, 1, 37, 4)), shade2);
    // The neighbours on the same day and in the same quarter hour are untouched.
    QCOMPARE(int(cellShade(*g, 1, 36, 4)), sync == 1 ? int(CellShade::Twilight) : 0);
    QCOMPARE(int(cellShade(*g, 1, 37, 5)), sync == 1 ? int(CellShade::Twilight) : 0);
}

void TestScheduleModel::brush_data() {
    QTest::addColumn<int>("start");              // every cell's value before painting
    QTest::addColumn<QList<Cell>>("path");       // press, then moves
    QTest::addColumn<int>("painted");            // the value painted
    QTest::addColumn<QList<Cell>>("rectangle");  // top-left, bottom-right of what changed
    // clang-format off
    QTest::newRow("press on red clears")   << 1 << QList<Cell>{{3, 2}, {6, 5}}          << 0 << QList<Cell>{{3, 2}, {6, 5}};
    QTest::newRow("press on white sets")   << 0 << QList<Cell>{{10, 7}, {8, 1}}         << 1 << QList<Cell>{{8, 1}, {10, 7}};
    QTest::newRow("press alone")           << 0 << QList<Cell>{{96, 7}}                 << 1 << QList<Cell>{{96, 7}, {96, 7}};
    QTest::newRow("shrunk keeps the rest") << 1 << QList<Cell>{{1, 1}, {4, 4}, {2, 2}}  << 0 << QList<Cell>{{1, 1}, {4, 4}};
    QTest::newRow("past the edge stops")   << 0 << QList<Cell>{{95, 6}, {120, 30}}      << 1 << QList<Cell>{{95, 6}, {96, 7}};
    // clang-format on
}

void TestScheduleModel::brush() {
    QFETCH(int, start);
    QFETCH(QList<Cell>, path);
    QFETCH(int, painted);
    QFETCH(QList<Cell>, rectangle);
    std::int32_t table[kCells];
    std::fill(std::begin(table), std::end(table), start);
    TableBrush b;
    QVERIFY(b.press(table, path[0].first, path[0].second));
    for (qsizetype i = 1; i < path.size(); ++i) b.move(table, path[i].first, path[i].second);
    b.release();
    QVERIFY(!b.painting());
    for (int c = 1; c < kColumns; ++c)
        for (int r = 1; r < kRows; ++r) {
            const bool inside = c >= rectangle[0].first && c <= rectangle[1].first &&
                                r >= rectangle[0].second && r <= rectangle[1].second;
            QCOMPARE(table[cellIndex(c - 1, r - 1)], inside ? painted : start);
        }
    // A move after the release paints nothing.
    b.move(table, 1, 1);
    if (!(rectangle[0] == Cell{1, 1})) QCOMPARE(table[cellIndex(0, 0)], start);
}

void TestScheduleModel::activePerDay() {
    auto g = std::make_unique<GlobalBlock>();
    TableBrush b;
    // A press on the fixed row or column changes nothing.
    QVERIFY(!b.press(g->timeTable[0], 0, 3));
    QVERIFY(!b.press(g->timeTable[0], 5, 0));
    QVERIFY(std::all_of(std::begin(g->timeTable[0]), std::end(g->timeTable[0]),
                        [](std::int32_t v) { return v == 0; }));
    fillTable(*g, 1, 1);
    g->timeTable[1][cellIndex(0, 6)] = 2;
    g->timeTable[1][cellIndex(95, 6)] = 0;
    QCOMPARE(activeQuarterHours(g->timeTable[1], 0), 96);
    QCOMPARE(activeQuarterHours(g->timeTable[1], 6), 94);
    QCOMPARE(activeQuarterHours(g->timeTable[0], 3), 0);
}

void TestScheduleModel::copy_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("expected");
    // clang-format off
    QTest::newRow("1 -> 2, counters 1 and 3") << 0 << 0x05  << 0x55;
    QTest::newRow("2 -> 1, counters 1 and 2") << 1 << 0x30  << 0x33;
    QTest::newRow("1 -> 2, none")             << 0 << 0xF0  << 0x00;
    QTest::newRow("2 -> 1, all")              << 1 << 0xF2  << 0xFF;
    // clang-format on
}

void TestScheduleModel::copy() {
    QFETCH(int, from);
    QFETCH(int, flags);
    QFETCH(int, expected);
    auto data = std::make_unique<SetupData>();
    loadDefaults(*data);
    GlobalBlock& g = data->global;
    g.counterFlags = flags;
    // Distinct areas, zones and tables in both setups, in several banks.
    for (int s = 0; s < 2; ++s) {
        data->setups[s].banks[0].alarmArea[3].matchPercent = 10 + s;
        data->setups[s].banks[2].mainArea[1].points[7] = 100 + s;
        for (int i = 0; i < 64; ++i) g.counterZones[64 * s + i] = std::uint8_t(s * 64 + i);
    }
    g.timeTable[0][5] = 0;
    g.timeTable[1][9] = 1;
    g.alarmReceiverPort = 4711;
    const GlobalBlock before = g;

    copyTimeZone(*data, from);

    const int to = 1 - from;
    QCOMPARE(g.counterFlags, expected);
    QCOMPARE(std::memcmp(&data->setups[0], &data->setups[1], sizeof(Setup)), 0);
    QCOMPARE(data->setups[to].banks[0].alarmArea[3].matchPercent, 10 + from);
    QCOMPARE(std::memcmp(g.counterZones + 64 * to, before.counterZones + 64 * from, 64), 0);
    QCOMPARE(std::memcmp(g.counterZones + 64 * from, before.counterZones + 64 * from, 64), 0);
    QCOMPARE(std::memcmp(g.timeTable, before.timeTable, sizeof g.timeTable), 0);
    QCOMPARE(g.alarmReceiverPort, 4711);
}

QTEST_APPLESS_MAIN(TestScheduleModel)
#include "tst_schedule_model.moc"
