// The analysis data parser and painter, on hand-made element lists.

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include "LiveFixtures.h"
#include "core/Text.h"
#include "live/AnalysisData.h"
#include "live/AnalysisPainter.h"

using namespace Qt::StringLiterals;
using livefix::bytes;
using quorva::live::AnalysisData;
using quorva::live::AnalysisPainter;
using quorva::live::DrawItem;
using quorva::live::LiveStatus;
using quorva::live::OverlayOptions;

namespace {

// Builds only the unframed part of a picture: the 936-byte header block with `elements` appended
// at 936. There is no length at 10..13 and no FF D9 end, yet the tests expect parse() to accept it
// when the identifier is "JPEG".
QByteArray withElements(const QByteArray& elements, const char* marker = "JPEG") {
    return livefix::headerBlock(marker) + elements;
}

// A compact, readable form of what the parser found.
QString describe(const AnalysisData& d) {
    QStringList parts;
    for (const DrawItem& item : d.items()) {
        // Only the low 24 bits are printed, zero-padded to six hex digits. Palette index 2
        // therefore reads "#00ff00" whatever the top byte of the colour holds.
        const QString colour = u"#%1"_s.arg(item.colour & 0xFFFFFF, 6, 16, QChar(u'0'));
        switch (item.kind) {
            case DrawItem::Kind::Polyline: {
                QString s = u"line "_s + colour;
                // Polyline points come from a separate store reached through d.points(item), not
                // from the item itself.
                for (const QPoint& p : d.points(item)) s += u" %1,%2"_s.arg(p.x()).arg(p.y());
                parts << s;
                break;
            }
            case DrawItem::Kind::Cross:
                parts << u"cross %1 %2,%3"_s.arg(colour).arg(item.pos.x()).arg(item.pos.y());
                break;
            case DrawItem::Kind::Text:
                // Sabotage-level labels get an " S" after their position, so a row's expected
                // string also pins down that flag.
                parts << u"text %1,%2%3 '%4'"_s.arg(item.pos.x())
                             .arg(item.pos.y())
                             .arg(item.sabotageLevel ? u" S"_s : QString())
                             .arg(d.text(item));
                break;
        }
    }
    // The status is optional and goes last, after all drawn items, whatever its place in the
    // element list.
    if (d.status()) {
        const LiveStatus& s = *d.status();
        parts
            << u"status %1 %2 %3 %4"_s.arg(s.eventBits).arg(s.setup).arg(s.relay).arg(s.inputBits);
    }
    return parts.join(u"; "_s);
}

// An unknown element of `span` bytes (2..256), to walk the list to an offset.
QByteArray filler(int span) {
    // Every element starts with marker byte 1 and a length L, and spans L + 1 bytes. Here L = span
    // − 1, so span 256 gives L = 255, the largest a byte holds. The 0x55 type is unknown, so the
    // parser only steps over it.
    QByteArray e(span, '\x11');
    e[0] = 1;
    e[1] = static_cast<char>(span - 1);
    e[2] = 0x55;
    return e;
}

QByteArray textElement(int cx, int cy, const QByteArray& text) {
    // L = text size + 4 counts L, the 0x10 type and the two cell coordinates. The label lands at 8
    // × cx, 8 × cy, so (10, 10) is drawn at (80, 80).
    return bytes({1, static_cast<int>(text.size() + 4), 0x10, cx, cy}) + text;
}

}  // namespace

// Qt Test runs each private slot as a test function. Where a slot has a _data twin, that twin
// fills one row per case and the test function QFETCHes the columns by name. The tests cover
// parsing element lists from picture bytes, the cell map, status panels, reuse of storage on
// reparse, and painting compared pixel for pixel against drawing each shape on its own.
class TestAnalysisData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void elements_data();
    void elements();
    void presence_data();
    void presence();
    void headerBlockBound_data();
    void headerBlockBound();
    void cellMap_data();
    void cellMap();
    void sabotagePositions_data();
    void sabotagePositions();
    void statusPanels_data();
    void statusPanels();
    void reparseReusesStorage();
    void paintOptions_data();
    void paintOptions();
    void paintShapes();
    void paintCellColumns();
    void paintNothingWithoutMarker();
    void paintMatchesShapeByShape_data();
    void paintMatchesShapeByShape();
    void widgetCellsMatchShapeByShape_data();
    void widgetCellsMatchShapeByShape();
    void labelsThatKeepChanging();
};

void TestAnalysisData::elements_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("skipped");

    // An eight-byte cross, L = 7, type 0x91, palette index 2, x = 50 and y = 40 as big-endian
    // 16-bit values. Later rows put it after broken elements to show that the walk goes on.
    const QByteArray cross = bytes({1, 7, 0x91, 2, 0, 50, 0, 40});
    // clang-format off
    QTest::newRow("0x80 cell outline")      << bytes({1, 6, 0x80, 2, 4, 3, 5, 0})            << u"line #00ff00 8,8 16,16"_s << 0;
    // With 0x81, cells (2, 2) and (5, 3) are expected at (8, 8) and (32, 16), that is 8 × cell − 8
    // on both axes. The 0x80 row above instead expects y = 8 × cell − 24, so (2, 4) gives (8, 8).
    QTest::newRow("0x81 coloured cells")    << bytes({1, 7, 0x81, 12, 2, 2, 5, 3, 0})        << u"line #0000ff 8,8 32,16"_s << 0;
    // L = 10 asks for two points; the last byte of the second is the end marker.
    QTest::newRow("0x90 L=10 two points")   << bytes({1, 10, 0x90, 9, 0, 100, 0, 120, 1, 44, 1, 0}) << u"line #ff0000 100,104 300,240"_s << 0;
    // The 0x90 row above expects raw coordinates with y lowered by 16: (100, 120) gives (100,
    // 104), and (300, 256) gives (300, 240). Its colour index 9 is red.
    QTest::newRow("0x91 cross palette")     << cross                                         << u"cross #00ff00 50,40"_s << 0;
    // Indices 9 and 20 both give red, and 15 gives white; the parser resolves each index to RGB.
    QTest::newRow("colour index 20 is red") << bytes({1, 7, 0x91, 20, 0, 50, 0, 40})         << u"cross #ff0000 50,40"_s << 0;
    QTest::newRow("colour index 15")        << bytes({1, 7, 0x91, 15, 0, 50, 0, 40})         << u"cross #ffffff 50,40"_s << 0;
    QTest::newRow("text")                   << textElement(10, 10, "Abcd")                   << u"text 80,80 'Abcd'"_s << 0;
    QTest::newRow("sabotage level text")    << textElement(20, 54, "12%")                    << u"text 160,432 S '12%'"_s << 0;
    // Text bytes are decoded as Windows-1252, so 0x80 becomes the euro sign, not a C1 control as
    // Latin-1 would give.
    QTest::newRow("text is Windows-1252")   << textElement(1, 2, "\x80 \xE4")                << u"text 8,16 '\u20AC \u00E4'"_s << 0;
    QTest::newRow("text ends at zero byte") << textElement(1, 2, QByteArray("ab\0cd", 5))    << u"text 8,16 'ab'"_s << 0;
    QTest::newRow("text at most 79 bytes")  << textElement(0, 0, QByteArray(100, 'x'))       << u"text 0,0 '"_s + QString(79, u'x') + u"'"_s << 0;
    // Status bytes map in order to eventBits, setup, relay and inputBits; 0x88 shows as 136.
    QTest::newRow("status")                 << bytes({1, 6, 0x0A, 5, 2, 4, 0x88})            << u"status 5 2 4 136"_s << 0;
    QTest::newRow("last status wins")       << bytes({1, 6, 0x0A, 5, 2, 4, 0x88, 1, 6, 0x0A, 1, 1, 0, 0}) << u"status 1 1 0 0"_s << 0;
    // A leading 0 stops the walk, so the cross after it is never read.
    QTest::newRow("marker 0 ends the list") << bytes({0, 7, 0x91, 2, 0, 50, 0, 40}) + cross  << QString() << 0;
    // An unknown type is stepped over by its length without counting as skipped. skippedElements
    // only rises for elements that do not fit.
    QTest::newRow("unknown type skipped")   << bytes({1, 4, 0x55, 9, 9}) + cross             << u"cross #00ff00 50,40"_s << 0;
    QTest::newRow("list in order")          << cross + textElement(10, 10, "a") + bytes({1, 6, 0x80, 1, 3, 2, 4}) << u"cross #00ff00 50,40; text 80,80 'a'; line #00ff00 0,0 8,8"_s << 0;
    // An outline too short for any point, and a label with no text, yield no item. Yet they still
    // let the walk go on to the cross.
    QTest::newRow("0x80 L=2 draws nothing") << bytes({1, 2, 0x80}) + cross                   << u"cross #00ff00 50,40"_s << 0;
    // L = 0 gives neither an item nor a skip.
    QTest::newRow("0x81 L=0 draws nothing") << bytes({1, 0, 0x81, 0}) << QString() << 0;
    QTest::newRow("text L=4 draws nothing") << bytes({1, 4, 0x10, 1, 1}) + cross             << u"cross #00ff00 50,40"_s << 0;
    // Hostile and broken lists: never past the end of the picture.
    QTest::newRow("L past the end")         << bytes({1, 255, 0x80, 2, 4, 3, 5})             << QString() << 1;
    // An element that overruns the data is counted once in skippedElements. Items parsed before it
    // are kept.
    QTest::newRow("L past end after good")  << cross + bytes({1, 200, 0x91, 2, 0, 50, 0, 40}) << u"cross #00ff00 50,40"_s << 1;
    QTest::newRow("text L past the end")    << bytes({1, 90, 0x10, 1, 1, 'a', 'b'})          << QString() << 1;
    QTest::newRow("cut after the marker")   << cross + bytes({1})                            << u"cross #00ff00 50,40"_s << 1;
    QTest::newRow("cut after L")            << cross + bytes({1, 3})                         << u"cross #00ff00 50,40"_s << 1;
    // When the second point's last byte is missing, the first point alone survives, and this is
    // not counted as a skip.
    QTest::newRow("0x90 last point cut")    << bytes({1, 10, 0x90, 9, 0, 100, 0, 120, 1, 44, 1}) << u"line #ff0000 100,104"_s << 0;
    QTest::newRow("cross cut by the end")   << bytes({1, 4, 0x91, 2, 0})                     << QString() << 1;
    QTest::newRow("status cut by the end")  << bytes({1, 3, 0x0A, 5})                        << QString() << 1;
    // 3000 bytes of 0x01 from offset 936 must end with no items and exactly one skip, not a read
    // past the data.
    QTest::newRow("chain of L=1")           << QByteArray(3000, '\x01')                      << QString() << 1;
    // clang-format on
}

void TestAnalysisData::elements() {
    QFETCH(QByteArray, list);
    QFETCH(QString, expected);
    QFETCH(int, skipped);
    AnalysisData d;
    QVERIFY(d.parse(withElements(list)));
    QCOMPARE(describe(d), expected);
    // skipped is checked in every row, so each row also fixes how many elements were dropped as
    // broken.
    QCOMPARE(d.skippedElements(), skipped);
}

void TestAnalysisData::presence_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<bool>("present");
    const QByteArray cross = bytes({1, 7, 0x91, 2, 0, 50, 0, 40});
    // clang-format off
    QTest::newRow("JPEG")            << withElements(cross, "JPEG") << true;
    QTest::newRow("JFIF")            << withElements(cross, "JFIF") << false;
    QTest::newRow("JPEg")            << withElements(cross, "JPEg") << false;
    QTest::newRow("empty")           << QByteArray()                << false;
    // The identifier is compared as all four bytes 6..9, case included. Nine bytes cut it short,
    // and "JPEg" or "JFIF" both count as absent.
    QTest::newRow("cut in marker")   << QByteArray("\xFF\xD8\xFF\xE0\0\0JPE", 9) << false;
    // Ten bytes up to the identifier are enough for present(). No length, cell map or end marker
    // is needed.
    QTest::newRow("marker only")     << QByteArray("\xFF\xD8\xFF\xE0\0\0JPEG", 10) << true;
    // clang-format on
}

void TestAnalysisData::presence() {
    QFETCH(QByteArray, picture);
    QFETCH(bool, present);
    AnalysisData d;
    QCOMPARE(d.parse(picture), present);
    QCOMPARE(d.present(), present);
    if (!present) {
        QVERIFY(d.items().empty());
        QVERIFY(!d.status().has_value());
    }
    // The cell map is 72 rows × 12 bytes = 864 bytes at offsets 68..931. It is only there when the
    // picture reaches 932 bytes.
    QCOMPARE(d.hasCellMap(), present && picture.size() >= 932);
}

void TestAnalysisData::headerBlockBound_data() {
    QTest::addColumn<int>("elementEnd");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("ends at 4096") << 4096 << true;
    QTest::newRow("ends at 4097") << 4097 << false;
}

// The analysis data never reaches past the 4096-byte header block, even when
// the picture goes on.
void TestAnalysisData::headerBlockBound() {
    QFETCH(int, elementEnd);
    QFETCH(bool, drawn);
    const QByteArray cross = bytes({1, 7, 0x91, 2, 0, 50, 0, 40});
    QByteArray list;
    int at = 936;
    // target is where the filler chain must end so that the eight-byte cross ends at elementEnd.
    // For 4096, target = 4088.
    const int target = elementEnd - int(cross.size());
    // Full 256-byte fillers walk from 936 while over 256 bytes remain. For 4096 that is 12 fillers
    // to 4008, then one of 80. The remainder is always at least 2, which filler() needs.
    while (target - at > 256) {
        list += filler(256);
        at += 256;
    }
    list += filler(target - at);
    // The 200 bytes of 0x01 after the cross lie past 4096 for the drawn row. Expecting zero skips
    // there shows the parser reads nothing beyond the block.
    list += cross + QByteArray(200, '\x01');
    AnalysisData d;
    d.parse(withElements(list));
    // At 4097 the cross's last byte falls outside the block, so it is dropped and counted as one
    // skip.
    QCOMPARE(d.items().size(), drawn ? 1u : 0u);
    QCOMPARE(d.skippedElements(), drawn ? 0 : 1);
}

void TestAnalysisData::cellMap_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("bit");
    // clang-format off
    QTest::newRow("first")            << 0  << 0  << 68  << 0x80;
    QTest::newRow("low bit of byte")  << 0  << 7  << 68  << 0x01;
    QTest::newRow("next byte")        << 0  << 8  << 69  << 0x80;
    QTest::newRow("row 1")            << 1  << 10 << 81  << 0x20;
    // Row 71, column 95 is byte 68 + 71 × 12 + 95 / 8 = 931, at the lowest bit. Column c sits at
    // bit 0x80 >> (c % 8) of byte 68 + 12 × row + c / 8.
    QTest::newRow("last")             << 71 << 95 << 931 << 0x01;
    // clang-format on
}

void TestAnalysisData::cellMap() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, offset);
    QFETCH(int, bit);
    QByteArray p = withElements({});
    // The block is all zero apart from the start bytes and the identifier, so this one byte sets
    // exactly one cell. The count below checks that no other cell reads as set.
    p[offset] = static_cast<char>(bit);
    AnalysisData d;
    d.parse(p);
    QVERIFY(d.hasCellMap());
    int active = 0;
    for (int r = 0; r < AnalysisData::kCellRows; ++r)
        for (int c = 0; c < AnalysisData::kCellColumns; ++c) active += d.cellActive(r, c);
    // The sum runs over the whole grid, which catches a mapping that sets a neighbour as well as,
    // or instead of, the right cell.
    QCOMPARE(active, 1);
    QVERIFY(d.cellActive(row, column));
}

void TestAnalysisData::sabotagePositions_data() {
    QTest::addColumn<int>("cx");
    QTest::addColumn<int>("cy");
    QTest::addColumn<bool>("sabotage");
    // clang-format off
    QTest::newRow("x 160")      << 20 << 1  << true;
    QTest::newRow("x 280")      << 35 << 1  << true;
    QTest::newRow("x 400")      << 50 << 1  << true;
    QTest::newRow("y 432")      << 1  << 54 << true;
    QTest::newRow("y 528")      << 1  << 66 << true;
    // Positions are checked in pixels (cell × 8), so y 544 sits between 528 and 560 yet does not
    // count.
    QTest::newRow("y 544 not")  << 1  << 68 << false;
    QTest::newRow("y 560")      << 1  << 70 << true;
    QTest::newRow("10,10 not")  << 10 << 10 << false;
    QTest::newRow("x 168 not")  << 21 << 53 << false;
    // clang-format on
}

void TestAnalysisData::sabotagePositions() {
    QFETCH(int, cx);
    QFETCH(int, cy);
    QFETCH(bool, sabotage);
    AnalysisData d;
    d.parse(withElements(textElement(cx, cy, "5")));
    QCOMPARE(d.items().size(), 1u);
    QCOMPARE(d.items()[0].sabotageLevel, sabotage);
    // The per-item flag set while parsing must agree with the static position check applied to the
    // same pixel position.
    QCOMPARE(AnalysisData::isSabotageLevelPosition(cx * 8, cy * 8), sabotage);
}

void TestAnalysisData::statusPanels_data() {
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("relay");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<QString>("eventColours");
    QTest::addColumn<QString>("io");
    // clang-format off
    QTest::newRow("all off")      << 0x00 << 0 << 0x00 << u"gggggg"_s << u"ggg"_s;
    QTest::newRow("event 1")      << 0x01 << 0 << 0x00 << u"rggggg"_s << u"ggg"_s;
    // Event k is red when bit k − 1 is set: 0x24 has bits 2 and 5, so events 3 and 6 are red.
    QTest::newRow("events 3, 6")  << 0x24 << 0 << 0x00 << u"ggrggr"_s << u"ggg"_s;
    // Bits 6 and 7 (0xC0) belong to no event, so all six stay grey.
    QTest::newRow("bits 7, 8")    << 0xC0 << 0 << 0x00 << u"gggggg"_s << u"ggg"_s;
    // The relay shows red for value 4 only; 5 leaves it grey.
    QTest::newRow("relay 4")      << 0x00 << 4 << 0x00 << u"gggggg"_s << u"ggr"_s;
    QTest::newRow("relay 5")      << 0x00 << 5 << 0x00 << u"gggggg"_s << u"ggg"_s;
    // Input 1 is bit 0x80 and input 2 is bit 0x08, each black when set. The other bits (0x77)
    // change nothing.
    QTest::newRow("in 1")         << 0x00 << 0 << 0x80 << u"gggggg"_s << u"bgg"_s;
    QTest::newRow("in 2")         << 0x00 << 0 << 0x08 << u"gggggg"_s << u"gbg"_s;
    QTest::newRow("other inputs") << 0x00 << 0 << 0x77 << u"gggggg"_s << u"ggg"_s;
    // clang-format on
}

void TestAnalysisData::statusPanels() {
    QFETCH(int, events);
    QFETCH(int, relay);
    QFETCH(int, inputs);
    QFETCH(QString, eventColours);
    QFETCH(QString, io);
    AnalysisData d;
    d.parse(withElements(bytes({1, 6, 0x0A, events, 7, relay, inputs})));
    QVERIFY(d.status().has_value());
    const LiveStatus& s = *d.status();
    // Any colour other than the three panel colours maps to '?', so an unexpected colour fails the
    // comparison.
    auto letter = [](const QColor& c) {
        if (c == QColor(QRgb(0xFF0000))) return u'r';
        if (c == QColor(QRgb(0x000000))) return u'b';
        if (c == QColor(QRgb(0x808080))) return u'g';
        return u'?';
    };
    QString got;
    for (int k = 1; k <= 6; ++k) got += letter(s.eventColour(k));
    QCOMPARE(got, eventColours);
    QString gotIo;
    gotIo += letter(s.input1Colour());
    gotIo += letter(s.input2Colour());
    gotIo += letter(s.relayColour());
    QCOMPARE(gotIo, io);
    QCOMPARE(s.setupText(), u"7"_s);
}

void TestAnalysisData::reparseReusesStorage() {
    const QByteArray p =
        withElements(bytes({1, 6, 0x80, 2, 4, 3, 5}) + textElement(3, 3, "abc") + bytes({0}));
    AnalysisData d;
    d.parse(p);
    // Addresses into the parser's point and text stores are taken after the first parse. Matching
    // them later shows that reparsing reuses those buffers.
    const QPoint* points = d.points(d.items()[0]).data();
    const char* text = d.textBytes(d.items()[1]).data();
    const QString first = describe(d);
    // Three reparses of the same bytes must give the same description, and the point and text
    // addresses from the first parse must still hold.
    for (int i = 0; i < 3; ++i) d.parse(p);
    QCOMPARE(describe(d), first);
    QCOMPARE(d.points(d.items()[0]).data(), points);
    QVERIFY(d.textBytes(d.items()[1]).data() == text);
    // A picture without the identifier must clear the items left from the earlier parse.
    d.parse(withElements({}, "JFIF"));
    QVERIFY(d.items().empty());
}

namespace {

// A scene with one of everything at known places.
QByteArray paintScene() {
    QByteArray p = withElements(
        // horizontal lime line from (8, 40) to (72, 40): cells (2, 8) .. (10, 8)
        bytes({1, 6, 0x80, 2, 8, 10, 8}) +
        // red cross at (300, 300), colour index 20
        bytes({1, 7, 0x91, 20, 1, 44, 1, 44}) +
        // blue 0x90 line from (400, 100) to (500, 100); L = 11 fits two points exactly
        bytes({1, 11, 0x90, 12, 1, 144, 0, 116, 1, 244, 0, 116}) +
        textElement(10, 10, "WWW") +  // (80, 80)
        textElement(20, 54, "WWW") +  // (160, 432): sabotage level
        bytes({0}));
    livefix::setCell(p, 5, 92);  // dot at (714..716, 41..43)
    livefix::setCell(p, 5, 93);  // column 93 is never drawn (x 722)
    livefix::setCell(p, 9, 2);   // nor is column 2 (x -6)
    livefix::setCell(p, 9, 3);   // but column 3 is (x 2)
    return p;
}

// The cells as the painter would draw them without its shortcuts: each dot
// an ellipse.
void drawDotsAsEllipses(QPainter& p, const AnalysisData& d) {
    // The 1-pixel pen around a 2 × 2 ellipse covers 3 × 3 pixels. This is why the checks below
    // look at 3 × 3 areas such as (714, 41).
    p.setPen(QPen(QColor(AnalysisPainter::kCellColour), 1));
    p.setBrush(QColor(AnalysisPainter::kCellColour));
    // The same layout as setCell is used to read the map, at 12 bytes per row with the most
    // significant bit for the lowest column. Column c's dot sits at x = 8c − 22 and row r's at y =
    // 8r + 1.
    const auto& cells = d.cellMap();
    for (int r = 0; r < AnalysisData::kCellRows; ++r)
        for (int c = AnalysisPainter::kFirstCellColumn; c <= AnalysisPainter::kLastCellColumn; ++c)
            if ((cells[std::size_t(r * 12 + c / 8)] >> (7 - c % 8)) & 1)
                p.drawEllipse(QRect(8 * c - 22, 8 * r + 1, 2, 2));
}

// Every other cell set, so that neighbouring dots differ.
QByteArray everyOtherCell() {
    // The trailing 0 ends the element list at once, so only the cells are drawn.
    QByteArray pic = livefix::headerBlock("JPEG") + bytes({0});
    for (int r = 0; r < AnalysisData::kCellRows; ++r)
        for (int c = 0; c < AnalysisData::kCellColumns; ++c)
            if ((r + c) % 2 == 0) livefix::setCell(pic, r, c);
    return pic;
}

// A widget that shows the cells, as the live view's overlay does.
class CellWidget : public QWidget {
public:
    // Only a reference is kept, so the AnalysisData passed in must outlive the widget.
    CellWidget(const AnalysisData& cells, QWidget* parent) : QWidget(parent), m_data(cells) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The options are cells, objects and sabotage in that order, so only the cells are
        // painted.
        m_painter.paint(p, m_data, OverlayOptions{true, false, false});
    }

private:
    const AnalysisData& m_data;
    const AnalysisPainter m_painter;
};

QImage blank() {
    // 723 × 581 is the surface the painter is tested against. The strip at x 719..722 holds where
    // a column-93 dot would land, and that strip is checked to stay empty.
    QImage img(723, 581, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    return img;
}

bool anyPixel(const QImage& img, const QRect& area, QRgb colour) {
    // The area is inclusive on all sides. Only fully opaque pixels match, so blended edge pixels
    // do not count as drawn.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == colour && qAlpha(img.pixel(x, y)) == 255)
                return true;
    return false;
}

}  // namespace

void TestAnalysisData::paintOptions_data() {
    QTest::addColumn<bool>("cells");
    QTest::addColumn<bool>("objects");
    QTest::addColumn<bool>("sabotage");
    // clang-format off
    QTest::newRow("none")                << false << false << false;
    QTest::newRow("cells only")          << true  << false << false;
    QTest::newRow("objects")             << false << true  << false;
    QTest::newRow("objects + sabotage")  << false << true  << true;
    QTest::newRow("sabotage alone")      << false << false << true;
    QTest::newRow("all")                 << true  << true  << true;
    // clang-format on
}

void TestAnalysisData::paintOptions() {
    QFETCH(bool, cells);
    QFETCH(bool, objects);
    QFETCH(bool, sabotage);
    AnalysisData d;
    d.parse(paintScene());
    QImage img = blank();
    {
        QPainter p(&img);
        AnalysisPainter().paint(p, d, OverlayOptions{cells, objects, sabotage});
    }
    // The column-92 dot at (714..716, 41..43) shows up exactly when cells are on.
    QCOMPARE(anyPixel(img, QRect(714, 41, 3, 3), AnalysisPainter::kCellColour), cells);
    // Column 93 would be drawn at x 722. The strip from 719 to the edge must stay empty with any
    // options.
    QVERIFY(!anyPixel(img, QRect(719, 0, 4, 581), AnalysisPainter::kCellColour));
    // (40, 40) lies on the lime outline from (8, 40) to (72, 40).
    QCOMPARE(anyPixel(img, QRect(40, 40, 1, 1), 0x00FF00), objects);
    QCOMPARE(anyPixel(img, QRect(80, 80, 40, 16), 0x000000), objects);
    QCOMPARE(anyPixel(img, QRect(80, 80, 40, 16), 0xFFFFFF), objects);
    // Black text at (160, 432) means the sabotage label was drawn. It needs objects as well as
    // sabotage, so sabotage alone draws nothing.
    QCOMPARE(anyPixel(img, QRect(160, 432, 40, 16), 0x000000), objects && sabotage);
    // The status element is for the panels, never drawn.
    QCOMPARE(img == blank(), !cells && !objects);
}

void TestAnalysisData::paintShapes() {
    AnalysisData d;
    d.parse(paintScene());
    QImage img = blank();
    {
        QPainter p(&img);
        AnalysisPainter().paint(p, d, OverlayOptions{false, true, false});
    }
    // The cross has arms reaching 2 pixels from its centre at (300, 300). The next pixel out (303,
    // 300) and the diagonal (301, 301) stay transparent.
    for (const QPoint& at :
         {QPoint(298, 300), QPoint(302, 300), QPoint(300, 298), QPoint(300, 302)})
        QCOMPARE(img.pixel(at) & 0xFFFFFF, 0xFF0000u);
    QCOMPARE(qAlpha(img.pixel(303, 300)), 0);
    QCOMPARE(qAlpha(img.pixel(301, 301)), 0);
    // The 0x90 line is one pixel thick at y 100 between x 400 and 500; y 101 stays clear.
    QCOMPARE(img.pixel(450, 100) & 0xFFFFFF, 0x0000FFu);
    QCOMPARE(qAlpha(img.pixel(450, 101)), 0);
}

// Columns 0-2 would fall left of the surface; shifted into view they must
// still not be drawn, while column 3 is.
void TestAnalysisData::paintCellColumns() {
    AnalysisData d;
    d.parse(paintScene());
    QImage img = blank();
    {
        QPainter p(&img);
        // The 30-pixel shift moves column 2's dot from x −6 to 24, inside the image. Its absence
        // is then seen as a choice of which columns to draw, not as clipping.
        p.translate(30, 0);
        AnalysisPainter().paint(p, d, OverlayOptions{true, false, false});
    }
    // Column 3 of row 9 lands at 8 × 3 − 22 + 30 = 32, y = 8 × 9 + 1 = 73.
    QVERIFY(anyPixel(img, QRect(32, 73, 3, 3), AnalysisPainter::kCellColour));
    QVERIFY(!anyPixel(img, QRect(20, 70, 10, 10), AnalysisPainter::kCellColour));
}

void TestAnalysisData::paintNothingWithoutMarker() {
    QByteArray p = paintScene();
    // Only the identifier changes; the cells and elements stay, and with all options on nothing
    // may be drawn.
    p.replace(6, 4, "JFIF");
    AnalysisData d;
    d.parse(p);
    QImage img = blank();
    {
        QPainter painter(&img);
        AnalysisPainter().paint(painter, d, OverlayOptions{true, true, true});
    }
    QCOMPARE(img, blank());
}

// Cells and labels are drawn in bulk where the painter is on the pixel grid;
// what the operator sees must be what drawing each dot as its ellipse and
// each label as its box and text gives.
void TestAnalysisData::paintMatchesShapeByShape_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("cellStep");  // every n-th cell set
    QTest::addColumn<QPoint>("shift");
    // clang-format off
    QTest::newRow("every cell, RGB32")             << int(QImage::Format_RGB32)  << 1 << QPoint(0, 0);
    QTest::newRow("every third cell, ARGB32")      << int(QImage::Format_ARGB32) << 3 << QPoint(0, 0);
    QTest::newRow("every other cell, premultiplied") << int(QImage::Format_ARGB32_Premultiplied) << 2 << QPoint(0, 0);
    QTest::newRow("every cell, shifted out of view") << int(QImage::Format_RGB32) << 1 << QPoint(-5, -3);
    QTest::newRow("every cell, shifted into view") << int(QImage::Format_RGB32)  << 1 << QPoint(30, 7);
    QTest::newRow("no cells, labels only")         << int(QImage::Format_RGB32)  << 0 << QPoint(0, 0);
    // clang-format on
}

void TestAnalysisData::paintMatchesShapeByShape() {
    QFETCH(int, format);
    QFETCH(int, cellStep);
    QFETCH(QPoint, shift);
    // Cells (20, 54) put "40%" at a sabotage-level position, so with sabotage on it is drawn as a
    // label like the others. All four texts are ASCII, so Latin-1 decoding below gives what
    // Windows-1252 would.
    const QList<std::pair<QPoint, QByteArray>> texts = {
        {{2, 3}, "Zone 1"}, {{40, 12}, "Fahrzeug"}, {{60, 40}, "Wg"}, {{20, 54}, "40%"}};
    QByteArray elements;
    for (const auto& [cell, text] : texts) elements += textElement(cell.x(), cell.y(), text);
    QByteArray pic = withElements(elements + bytes({0}));
    int n = 0;
    // n counts every cell in row-major order, so cellStep k sets every k-th cell of the grid; step
    // 0 sets none.
    for (int r = 0; r < AnalysisData::kCellRows; ++r)
        for (int c = 0; c < AnalysisData::kCellColumns; ++c)
            if (cellStep > 0 && n++ % cellStep == 0) livefix::setCell(pic, r, c);
    AnalysisData d;
    QVERIFY(d.parse(pic));

    const AnalysisPainter painter;
    QImage got(723, 581, QImage::Format(format));
    // darkGray is not a colour the painter uses, so any pixel it writes shows.
    got.fill(Qt::darkGray);
    // Kept to check that the reference actually drew something, so two untouched images cannot
    // pass as equal.
    const QImage background = got;
    QImage want = got;
    {
        QPainter p(&got);
        p.translate(shift);
        painter.paint(p, d, OverlayOptions{true, true, true});
    }
    {
        QPainter p(&want);
        p.translate(shift);
        drawDotsAsEllipses(p, d);
        // The reference uses the painter's own font, so box sizes and glyphs match only if the
        // painter measures with that same font.
        const QFontMetrics metrics(painter.textFont());
        p.setFont(painter.textFont());
        p.setPen(QColor(Qt::black));
        for (const auto& [cell, text] : texts) {
            const QString t = QString::fromLatin1(text);
            // The box starts at the label's pixel position and is as wide as the text's advance
            // and as high as the font's line height. It is filled white before the black text is
            // drawn.
            const QRect box(QPoint(8 * cell.x(), 8 * cell.y()),
                            QSize(metrics.horizontalAdvance(t), metrics.height()));
            p.fillRect(box, Qt::white);
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t);
        }
    }
    // If the reference drew nothing, the comparison below would prove nothing.
    QVERIFY(want != background);
    QCOMPARE(got, want);
}

// In a widget the painter writes into the window's image at the widget's
// place, and only inside the region being repainted: the dots must land
// there and nowhere else, as the ellipses would.
void TestAnalysisData::widgetCellsMatchShapeByShape_data() {
    QTest::addColumn<QPoint>("at");        // the widget in its window
    QTest::addColumn<QRegion>("repaint");  // in the window's coordinates
    // The window is larger than the 723 × 581 widget, so a moved widget still fits and stray dots
    // outside it would show.
    const QRegion whole(0, 0, 760, 620);
    // clang-format off
    QTest::newRow("whole window")          << QPoint(0, 0)  << whole;
    QTest::newRow("widget moved")          << QPoint(17, 9) << whole;
    QTest::newRow("part repainted")        << QPoint(17, 9) << QRegion(100, 50, 203, 141);
    QTest::newRow("two parts repainted")   << QPoint(17, 9) << (QRegion(100, 50, 203, 141) + QRegion(400, 300, 90, 90));
    // x 0..14 lies left of a widget placed at x 17. Nothing may be drawn, so got must stay all
    // darkGray.
    QTest::newRow("part outside the cells") << QPoint(17, 9) << QRegion(0, 0, 15, 620);
    // clang-format on
}

void TestAnalysisData::widgetCellsMatchShapeByShape() {
    QFETCH(QPoint, at);
    QFETCH(QRegion, repaint);
    AnalysisData d;
    QVERIFY(d.parse(everyOtherCell()));
    QWidget window;
    window.resize(760, 620);
    // Without a system background the window does not fill itself, so got keeps its darkGray
    // wherever no dot is drawn, like want.
    window.setAttribute(Qt::WA_NoSystemBackground);
    auto* cells = new CellWidget(d, &window);
    cells->setGeometry(QRect(at, QSize(723, 581)));
    window.show();  // a child of a window never shown is not painted
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Both images cover the whole window, pre-filled with the same grey.
    QImage got(window.size(), QImage::Format_RGB32);
    got.fill(Qt::darkGray);
    QImage want = got;
    // render() puts the region's top-left corner at the offset given.
    window.render(&got, repaint.boundingRect().topLeft(), repaint, QWidget::DrawChildren);
    {
        QPainter p(&want);
        // The reference is clipped to the repainted region and to the widget's rectangle, in
        // window coordinates, before moving into the widget's own coordinates.
        p.setClipRegion(repaint & QRegion(QRect(at, cells->size())));
        p.translate(at);
        drawDotsAsEllipses(p, d);
    }
    // Equality over the whole image checks both that the dots inside the region match the ellipses
    // and that nothing is written outside it.
    QCOMPARE(got, want);
}

// Labels that keep changing (an object's number, a level) take over the
// slots of older ones: a wide text after a narrow one in the same slot, and
// the other way round, must still show exactly its own box and text.
void TestAnalysisData::labelsThatKeepChanging() {
    const AnalysisPainter painter;
    const QFontMetrics metrics(painter.textFont());
    // One painter serves all 200 pictures while each AnalysisData is new. Anything the painter
    // carries from one paint to the next therefore meets texts that switch between long and short
    // on every third picture.
    for (int i = 0; i < 200; ++i) {
        // The long texts get wider as i grows, and the short ones differ in number of digits. Each
        // box width thus differs from the one drawn just before it.
        const QByteArray text = i % 3 == 0 ? "Fahrzeug mit Anhänger " + QByteArray::number(i)
                                           : "P" + QByteArray::number(i);
        AnalysisData d;
        // Cells (5, 7) give the box corner (40, 56) used for the reference.
        QVERIFY(d.parse(withElements(textElement(5, 7, text) + bytes({0}))));
        QImage got(723, 581, QImage::Format_RGB32);
        got.fill(Qt::darkGray);
        QImage want = got;
        {
            QPainter p(&got);
            painter.paint(p, d, OverlayOptions{false, true, false});
        }
        {
            QPainter p(&want);
            // The reference decodes the same bytes the way the parser does, so any non-ASCII byte
            // yields the same characters on both sides.
            const QString t = quorva::fromWin1252(text);
            const QRect box(QPoint(40, 56), QSize(metrics.horizontalAdvance(t), metrics.height()));
            p.fillRect(box, Qt::white);
            p.setFont(painter.textFont());
            p.setPen(QColor(Qt::black));
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, t);
        }
        // The failing text is printed, pointing to the iteration whose box or glyphs differ.
        QVERIFY2(got == want, text.constData());
    }
}

// The widget test shows a window, so the test program needs a GUI application object, which
// QTEST_MAIN provides when the widgets module is linked.
QTEST_MAIN(TestAnalysisData)
#include "tst_analysisdata.moc"
