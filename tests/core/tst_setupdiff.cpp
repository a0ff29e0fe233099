// The setup comparison: one edit per field family, and the lines it gives.

#include <QTest>

#include "setup/SetupData.h"
#include "setup/SetupDiff.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

using Edit = void (*)(SetupData&);

// Writes one counter-zone corner as big-endian 16-bit x and y; a setup spans 64 bytes, a zone 16
// and a corner 4, so setup 1, zone 1, corner 0 starts at byte 80.
void setZoneCorner(SetupData& d, int setup, int zone, int corner, int x, int y) {
    std::uint8_t* at = d.global.counterZones + 64 * setup + 16 * zone + 4 * corner;
    at[0] = std::uint8_t(x >> 8);
    at[1] = std::uint8_t(x);
    at[2] = std::uint8_t(y >> 8);
    at[3] = std::uint8_t(y);
}

// One row: the QTest name, an edit made to a copy of the defaults, and the lines diffSetups must
// give for it.
struct Case {
    const char* name;
    Edit edit;
    QStringList lines;
};

// clang-format off
const Case kCases[] = {
    {"equal", [](SetupData&) {}, {}},
    {"area polygon: a point moved", [](SetupData& d) {
         // The diff counts from 1: alarmArea[2] prints as alarm area 1 and pair index 2 as point
         // 3.
         d.setups[0].banks[0].alarmArea[2].points[4] = 700;  // point 3 x
     }, {u"setup 1 / alarm area 1 / point 3: (745,545) -> (700,545)"_s}},
    {"area polygon: drawn where there was none", [](SetupData& d) {
         AlarmArea& a = d.setups[1].banks[0].alarmArea[3];
         // A new polygon gives one line for the count and one line per point, each with "none" as
         // its old value.
         a.pointCount = 2; a.points[0] = 10; a.points[1] = 20; a.points[2] = 30; a.points[3] = 40;
     }, {u"setup 2 / alarm area 2 / polygon: 0 points -> 2 points"_s,
         u"setup 2 / alarm area 2 / point 1: none -> (10,20)"_s,
         u"setup 2 / alarm area 2 / point 2: none -> (30,40)"_s}},
    {"area polygon: points beyond the count do not count", [](SetupData& d) {
         // Index 20 lies beyond the 4 points (8 ints) in use, so nothing is reported.
         d.setups[0].banks[0].alarmArea[2].points[20] = 123;
     }, {}},
    {"parameter", [](SetupData& d) {
         d.setups[1].banks[0].alarmArea[4].areaSensitivity = 8;
     }, {u"setup 2 / alarm area 3 / sensitivity: 6 -> 8"_s}},
    {"parameter of a reference object", [](SetupData& d) {
         // referenceObject[1] is named the background reference.
         d.setups[0].banks[0].mainArea[0].referenceObject[1].sensitivity = 9;
     }, {u"setup 1 / main area 1 / background reference sensitivity: 7 -> 9"_s}},
    {"editor state is left out", [](SetupData& d) {
         // Neither hotCorner nor the current slot is compared.
         d.setups[0].banks[0].mainArea[0].referenceObject[0].hotCorner = 2;
         d.currentSlot = 4;
     }, {}},
    {"time table cells merged into a run", [](SetupData& d) {
         // Cells are indexed quarter * 7 + day, with day 0 being Monday; quarters 24 to 34 end at
         // 08:45 and merge into one line.
         for (int q = 24; q < 35; ++q) d.global.timeTable[1][q * 7 + 0] = 1;  // Mon 06:00-08:45
         d.global.timeTable[0][95 * 7 + 6] = 0;                             // Sun 23:45
     }, {u"setup 1 / time table / Sun 23:45-24:00: on -> off"_s,
         u"setup 2 / time table / Mon 06:00-08:45: off -> on"_s}},
    {"alarm code", [](SetupData& d) {
         AlarmArea& a = d.setups[0].banks[0].alarmArea[7];
         // Codes print as hex bytes in list order.
         a.alarmCode[0] = 0x41; a.alarmCode[1] = 0x0D; a.alarmCodeCount = 2;
     }, {u"setup 1 / alarm area 6 / alarm code: none -> 41 0D"_s}},
    {"tracking zone", [](SetupData& d) {
         // Index 17 is printed as zone 18 at row 2, column 2, and zoneDome 1 as dome 2.
         d.global.zonePreset[17] = 5; d.global.zoneDome[17] = 1;
     }, {u"tracking zone 18 (row 2, column 2): none -> dome 2 preset 5"_s}},
    {"counter zone", [](SetupData& d) {
         // Setup index 1 and zone index 1 print as setup 2, counter zone 2.
         setZoneCorner(d, 1, 1, 0, 310, 205);
     }, {u"setup 2 / counter zone 2 corner 1: (0,0) -> (310,205)"_s}},
    {"counter enabled", [](SetupData& d) { d.global.counterFlags = 1 << 6; },
     {u"setup 2 / counter 3: off -> on"_s}},
    {"global flag", [](SetupData& d) { d.global.alarmOverTcp = 0; },
     {u"alarm over TCP/IP: on -> off"_s}},
    {"global address", [](SetupData& d) { d.global.alarmReceiverIp[3] = 9; },
     {u"alarm receiver address: 192.168.1.254 -> 192.168.1.9"_s}},
    {"a password is not shown", [](SetupData& d) {
         // This line carries no old and new values, so reversing the comparison yields the same
         // line.
         d.global.cgiPassword[0] = 3; d.global.cgiPassword[1] = 'a';
     }, {u"CGI password: changed"_s}},
    {"grouped by setup and area, setup before global", [](SetupData& d) {
         // The edits are made out of order; the expected lines are sorted by setup, then by area,
         // with global fields last.
         d.global.syncMode = 0;
         d.setups[1].banks[0].mainArea[1].active = 1;
         d.setups[0].banks[0].alarmArea[3].mode = 5;
         d.setups[0].banks[0].alarmArea[2].detectionCount = 4;
     }, {u"setup 1 / alarm area 1 / detections: 2 -> 4"_s,
         u"setup 1 / alarm area 2 / mode: object detection -> sabotage"_s,
         u"setup 2 / main area 2 / active: off -> on"_s,
         u"setup switching: twilight switch -> time server"_s}},
};
// clang-format on

}  // namespace

class TestSetupDiff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows carry only an index, since the Edit and its line list stay in kCases.
    void edits_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kCases)); ++i) QTest::newRow(kCases[i].name) << i;
    }
    void edits() {
        QFETCH(int, index);
        const Case& c = kCases[index];
        SetupData before;
        loadDefaults(before);
        // after starts as a copy, so only the row's edit differs.
        SetupData after = before;
        c.edit(after);
        QCOMPARE(diffSetups(before, after), c.lines);
        // The other way round every line turns over.
        QStringList back;
        for (const QString& line : c.lines) {
            // Swaps the values on either side of " -> " after the last ": "; a line without the
            // arrow stays as it is.
            const qsizetype colon = line.lastIndexOf(u": "_s);
            const QStringList values = line.mid(colon + 2).split(u" -> "_s);
            back << (values.size() == 2 ? line.left(colon + 2) + values[1] + u" -> "_s + values[0]
                                        : line);
        }
        QCOMPARE(diffSetups(after, before), back);
    }
};

QTEST_GUILESS_MAIN(TestSetupDiff)
#include "tst_setupdiff.moc"
