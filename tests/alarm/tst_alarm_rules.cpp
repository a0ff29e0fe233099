// The rules of the alarm dialog without a window: the code grids' key rules,
// the code invariant and its repair on reading, code generation per
// management system, copying codes, the receiver address, port and base
// address corrections, the bounded texts and Cgi.ini.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include "alarm/AlarmCodes.h"
#include "alarm/CgiIni.h"
#include "core/ByteIO.h"
#include "setup/AlarmRules.h"
#include "setup/SetupFile.h"
#include "setup/SetupImage.h"

using namespace quorva;
using namespace quorva::alarm;
using namespace Qt::StringLiterals;

namespace {

// Keys in a typed sequence that are no characters.
constexpr QChar kBackspace = u'\b';
constexpr QChar kDeleteAll = u'\x7f';  // the cell's text selected and deleted
constexpr QChar kShift = u'^';         // Shift released after a capital
constexpr QChar kTab = u'\t';

// The area starts zero-initialised, and setCode then writes the code into it.
AlarmArea freshArea(const QByteArray& code) {
    AlarmArea a{};
    setCode(a, code);
    return a;
}

// Maps a typed character to the Qt key the grid sees. An ASCII letter maps by its upper-case
// offset, so 'c' becomes Key_A + 2 = Key_C. Non-ASCII characters such as 'é', '€' or '¶' become
// Key_unknown.
int keyFor(QChar c) {
    if (c == kBackspace) return Qt::Key_Backspace;
    if (c == kDeleteAll) return Qt::Key_Delete;
    if (c == kShift) return Qt::Key_Shift;
    if (c == kTab) return Qt::Key_Tab;
    if (c.isLetter() && c.unicode() < 128) return Qt::Key_A + (c.toUpper().unicode() - 'A');
    if (c.isDigit()) return Qt::Key_0 + c.digitValue();
    if (c == u' ') return Qt::Key_Space;
    return Qt::Key_unknown;
}

// Types `keys` into the ASCII grid as its cells do: the caret sits at the end
// of the cell, a character is appended to what the cell shows and the cell
// keeps its last one, Backspace removes the last character, Tab moves on
// before its release arrives.
int typeAscii(AlarmArea& a, int column, const QString& keys) {
    // The cell text is read again for every key, so each key starts from what the grid shows after
    // the previous one.
    for (QChar k : keys) {
        // A typed character is an edit even where it leaves the text as it
        // was; Backspace and Delete are edits only where they remove something.
        const QString shown = asciiCellText(a.alarmCode[column]);
        QString text = shown;
        bool edited = true;
        if (k == kBackspace || k == kDeleteAll) {
            // Backspace drops the last character, while Delete empties the whole cell.
            k == kBackspace ? text.chop(1) : text.clear();
            // Backspace on an empty cell changes nothing, so it does not count as an edit.
            edited = text != shown;
        } else if (k == kShift) {
            edited = false;
        } else if (k == kTab) {
            // Tab never moves past the last column. The text passed on is then the new cell's
            // content.
            column = std::min(column + 1, kCodeColumns - 1);
            text = asciiCellText(a.alarmCode[column]);
            edited = false;
        } else {
            text = trimAsciiCell(text + k);
        }
        // asciiKeyReleased writes the code. Only the column it returns is kept here.
        column = asciiKeyReleased(a, column, text, keyFor(k), edited).column;
    }
    return column;
}

// The same for the HEX grid; a cell that was not refilled keeps what was typed.
int typeHex(AlarmArea& a, int column, const QString& keys, QString* lastCell = nullptr) {
    // Unlike the ASCII grid, the typed text is carried from key to key. So "12" builds up over two
    // keys before it becomes a byte.
    QString text = hexCellText(a.alarmCode[column]);
    for (QChar k : keys) {
        if (k == kBackspace)
            text.chop(1);
        else if (k == kDeleteAll)
            text.clear();
        else
            text = trimHexCell(text + k);
        const GridStep step = hexKeyReleased(a, column, text, keyFor(k));
        // A refill or a column change replaces the typed text with what the grid would show. In
        // the row "123", the move to column 1 after "12" leaves an empty cell, and '3' then ends
        // as "3".
        if (step.refillCurrent || step.column != column)
            text = hexCellText(a.alarmCode[step.column]);
        column = step.column;
    }
    if (lastCell) *lastCell = text;
    return column;
}

QByteArray codeOf(const AlarmArea& a) {
    return codeBytes(a);
}

SetupData defaults() {
    SetupData d;
    loadDefaults(d);
    return d;
}

// Reads a big-endian 16-bit value. The casts to uint8_t stop bytes of 0x80 and above from
// sign-extending, so 0x02 0x10 gives 528.
int be16(const QByteArray& b, int at) {
    return (static_cast<std::uint8_t>(b[at]) << 8) | static_cast<std::uint8_t>(b[at + 1]);
}

}  // namespace

// Each _data slot feeds rows to the slot of the same name. Every grid and normalise row also
// checks that the code is left whole.
class TestAlarmRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void asciiGrid_data();
    void asciiGrid();
    void hexGrid_data();
    void hexGrid();
    void cellTexts_data();
    void cellTexts();
    void normalise_data();
    void normalise();
    void generatedCode_data();
    void generatedCode();
    void generateCodesCoversBothSetups();
    void copyCodeTouchesOnlyTargets();
    void receiverIp_data();
    void receiverIp();
    void receiverPort_data();
    void receiverPort();
    void baseAddress_data();
    void baseAddress();
    void boundedTexts();
    void reportingPages();
    void fileBringsBrokenAlarmFields();
    void imageBringsBrokenAlarmFields();
    void cgiIni_data();
    void cgiIni();
};

// clang-format off
void TestAlarmRules::asciiGrid_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("endColumn");
    // With 38 bytes, column 38 is the first free cell.
    const QByteArray a38(38, 'a');
    // Each capital is followed by its Shift release, and each letter moves the caret one column,
    // so "ABC" ends at column 3.
    QTest::newRow("A B C")                  << QByteArray()        << 0  << u"A^B^C^"_s      << QByteArray("ABC")   << 3;
    // Emptying cell 1 ends the code there, so the bytes behind it are lost too.
    QTest::newRow("delete cell 1 ends code")<< QByteArray("ABC")   << 1  << QString(kDeleteAll) << QByteArray("A") << 1;
    QTest::newRow("backspace twice")        << QByteArray("ABC")   << 2  << u"\b\b"_s        << QByteArray("A")     << 0;
    QTest::newRow("backspace at column 0")  << QByteArray("A")     << 0  << u"\b\b"_s        << QByteArray()        << 0;
    // A cell showing a control byte's name is replaced by the typed character, because the cell
    // keeps only its last one.
    QTest::newRow("typed over a name")      << QByteArray("\r")    << 0  << u"c"_s           << QByteArray("c")     << 1;
    QTest::newRow("shift keeps cr")         << QByteArray("\rX")   << 0  << u"^"_s           << QByteArray("\rX")   << 0;
    QTest::newRow("tab keeps nul and moves once") << QByteArray("\0X", 2) << 0 << u"\t"_s   << QByteArray("\0X", 2) << 1;
    // Shift and Tab are no edits, so a byte shown as ¶ keeps its value.
    QTest::newRow("byte 200 survives keys") << QByteArray("\xC8")  << 0  << u"^\t"_s         << QByteArray("\xC8")  << 1;
    QTest::newRow("typed pilcrow is B6")    << QByteArray("\xC8")  << 0  << u"¶"_s           << QByteArray("\xB6")  << 1;
    QTest::newRow("blank")                  << QByteArray()        << 0  << u" "_s           << QByteArray(" ")     << 1;
    // Characters are stored as their Windows-1252 bytes, so é is E9 and € is 80.
    QTest::newRow("ANSI characters")        << QByteArray()        << 0  << u"é€"_s          << QByteArray("\xE9\x80") << 2;
    // Typing behind the end of the code changes nothing, but the caret still moves on.
    QTest::newRow("behind the end is lost") << QByteArray("AB")    << 5  << u"Z"_s           << QByteArray("AB")    << 6;
    // At column 38, each key overwrites the same cell and only the last one, 'c', stays.
    QTest::newRow("stays at column 38")     << a38                 << 38 << u"bc"_s          << a38 + "c"          << 38;
}
// clang-format on

void TestAlarmRules::asciiGrid() {
    QFETCH(QByteArray, before);
    QFETCH(int, column);
    QFETCH(QString, keys);
    QFETCH(QByteArray, after);
    QFETCH(int, endColumn);
    AlarmArea a = freshArea(before);
    QCOMPARE(typeAscii(a, column, keys), endColumn);
    QCOMPARE(codeOf(a), after);
    QVERIFY(codeIsWhole(a));
}

// clang-format off
void TestAlarmRules::hexGrid_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("endColumn");
    QTest::addColumn<QString>("cell");  // what the cell under the caret shows at the end
    const QByteArray b38(38, 'b');
    // Two hex digits complete a byte and move the caret on, leaving the new cell empty.
    QTest::newRow("0 d is 13")              << QByteArray()     << 0  << u"0d"_s      << QByteArray("\r")  << 1  << u""_s;
    // One digit already writes its byte, but the caret stays for a second digit.
    QTest::newRow("one digit stays")        << QByteArray()     << 0  << u"7"_s       << QByteArray("\x07") << 0 << u"7"_s;
    QTest::newRow("three digits shift")     << QByteArray()     << 0  << u"123"_s     << QByteArray("\x12\x03") << 1 << u"3"_s;
    QTest::newRow("41 42 43")               << QByteArray()     << 0  << u"414243"_s  << QByteArray("ABC") << 3  << u""_s;
    QTest::newRow("lower case letters")     << QByteArray()     << 0  << u"fe"_s      << QByteArray("\xFE") << 1 << u""_s;
    QTest::newRow("backspace to empty")     << QByteArray("AB") << 1  << u"\b\b"_s    << QByteArray("A")   << 0  << u"41"_s;
    QTest::newRow("backspace at column 0")  << QByteArray("A")  << 0  << u"\b\b"_s    << QByteArray()      << 0  << u""_s;
    QTest::newRow("delete empties a cell")  << QByteArray("ABC")<< 1  << QString(kDeleteAll) << QByteArray("A") << 1 << u""_s;
    // A non-hex key changes no byte, and the cell is refilled with "41".
    QTest::newRow("G only refills")         << QByteArray("A")  << 0  << u"g"_s       << QByteArray("A")   << 0  << u"41"_s;
    // In the last column the caret cannot move on, so the cell still shows "EE".
    QTest::newRow("to the last column")     << b38              << 38 << u"ffee"_s    << b38 + "\xFF\xEE" << 39 << u"EE"_s;
    // The full cell "62" plus 'f' is cut to its last two digits, "2F".
    QTest::newRow("typed into a full cell") << QByteArray("b")  << 0  << u"f"_s       << QByteArray("\x2F") << 1 << u""_s;
}
// clang-format on

void TestAlarmRules::hexGrid() {
    QFETCH(QByteArray, before);
    QFETCH(int, column);
    QFETCH(QString, keys);
    QFETCH(QByteArray, after);
    QFETCH(int, endColumn);
    QFETCH(QString, cell);
    AlarmArea a = freshArea(before);
    QString last;
    QCOMPARE(typeHex(a, column, keys, &last), endColumn);
    QCOMPARE(codeOf(a), after);
    QCOMPARE(last, cell);
    QVERIFY(codeIsWhole(a));
}

void TestAlarmRules::cellTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("ascii");
    QTest::addColumn<QString>("hex");
    // Control bytes show their names and 32..126 show themselves. The HEX text is always two
    // upper-case digits.
    QTest::newRow("nul") << 0 << u"nul"_s << u"00"_s;
    QTest::newRow("cr") << 13 << u"cr"_s << u"0D"_s;
    QTest::newRow("us") << 31 << u"us"_s << u"1F"_s;
    QTest::newRow("blank") << 32 << u" "_s << u"20"_s;
    QTest::newRow("!") << 33 << u"!"_s << u"21"_s;
    QTest::newRow("~") << 126 << u"~"_s << u"7E"_s;
    // 127 and every byte above it show as ¶ in the ASCII grid.
    QTest::newRow("del") << 127 << u"¶"_s << u"7F"_s;
    QTest::newRow("200") << 200 << u"¶"_s << u"C8"_s;
    // Values outside 0..255 give empty texts in both grids.
    QTest::newRow("no byte") << 256 << QString() << QString();
    QTest::newRow("negative") << -1 << QString() << QString();
}

void TestAlarmRules::cellTexts() {
    QFETCH(int, code);
    QFETCH(QString, ascii);
    QFETCH(QString, hex);
    QCOMPARE(asciiCellText(code), ascii);
    QCOMPARE(hexCellText(code), hex);
}

// clang-format off
void TestAlarmRules::normalise_data() {
    QTest::addColumn<QList<int>>("entries");  // leading entries; the rest stays 256
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("fillRestWith");    // entries behind the list
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("changed");
    // A whole code with the right count is left as it is, so normaliseCode returns false.
    QTest::newRow("whole")               << QList<int>{65, 66}     << 2    << 256 << QByteArray("AB")  << false;
    // The count is never trusted: 200 and 1 both become 3, the number of leading byte entries.
    QTest::newRow("count 200")           << QList<int>{65, 66, 67} << 200  << 256 << QByteArray("ABC") << true;
    QTest::newRow("count short")         << QList<int>{65, 66, 67} << 1    << 256 << QByteArray("ABC") << true;
    QTest::newRow("negative count")      << QList<int>{}           << -7   << 256 << QByteArray()      << true;
    // Forty byte entries with count 0 give a 40-byte code, because the count is derived from the
    // entries.
    QTest::newRow("count 0, all bytes")  << QList<int>{}           << 0    << 9   << QByteArray(40, 9) << true;
    // The first entry outside 0..255 ends the code, even when valid bytes follow it.
    QTest::newRow("hole ends code")      << QList<int>{65, 300, 66}<< 3    << 256 << QByteArray("A")   << true;
    QTest::newRow("negative entry")      << QList<int>{65, -1, 66} << 3    << 256 << QByteArray("A")   << true;
}
// clang-format on

void TestAlarmRules::normalise() {
    QFETCH(QList<int>, entries);
    QFETCH(int, count);
    QFETCH(int, fillRestWith);
    QFETCH(QByteArray, code);
    QFETCH(bool, changed);
    AlarmArea a{};
    for (int n = 0; n < kAlarmCodes; ++n)
        a.alarmCode[n] = n < entries.size() ? entries[n] : fillRestWith;
    a.alarmCodeCount = count;
    QCOMPARE(normaliseCode(a), changed);
    QCOMPARE(codeOf(a), code);
    // After normalising, the stored count equals the length of the code read back.
    QCOMPARE(qsizetype(a.alarmCodeCount), code.size());
    QVERIFY(codeIsWhole(a));
}

// clang-format off
void TestAlarmRules::generatedCode_data() {
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("index");  // as the list shows it, 1..64
    QTest::addColumn<int>("area");
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("none")            << 0 << 5  << 1 << QByteArray();
    QTest::newRow("idip 12 area 5")  << 5 << 12 << 5 << QByteArray("TRIGGER,12,4,1");
    QTest::newRow("idip 1 area 1")   << 5 << 1  << 1 << QByteArray("TRIGGER,1,1,1");
    QTest::newRow("DiViCro 10 area 1") << 4 << 10 << 1 << QByteArray("TRIGGER,10,1,1");
    QTest::newRow("DiViCro area 3")  << 4 << 9  << 3 << QByteArray("TRIGGER,9,3,1");
    // The QRS rows fit (index − 1) × 6 + area as three digits. Seetec 2, area 3 gives 1 × 6 + 3 =
    // 9, and Nuuo 64, area 6 gives 384.
    QTest::newRow("Seetec 2 area 3") << 2 << 2  << 3 << QByteArray("QRS009");
    QTest::newRow("Milestone 1 area 1") << 1 << 1 << 1 << QByteArray("QRS001");
    QTest::newRow("Nuuo 64 area 6")  << 9 << 64 << 6 << QByteArray("QRS384");
    QTest::newRow("TCW pulse 7 area 2") << 7 << 7 << 2 << QByteArray("QRS038");
    // Index 200 gives the same code as 64 with area 6.
    QTest::newRow("index beyond list") << 2 << 200 << 6 << QByteArray("QRS384");
    // An unknown system number yields a QRS code.
    QTest::newRow("system beyond list") << 12 << 1 << 2 << QByteArray("QRS002");
}
// clang-format on

void TestAlarmRules::generatedCode() {
    QFETCH(int, system);
    QFETCH(int, index);
    QFETCH(int, area);
    QFETCH(QByteArray, code);
    // The rows give the index as shown, 1..64, and the call takes it zero-based.
    QCOMPARE(alarm::generatedCode(system, index - 1, area), code);
}

void TestAlarmRules::generateCodesCoversBothSetups() {
    SetupData d = defaults();
    d.setups[1].banks[0].alarmArea[6] = freshArea(QByteArray(40, 'x'));
    d.setups[0].banks[0].alarmArea[0].alarmCodeCount = 5;  // reserved record
    const SetupData before = d;

    // With system 0, generateCodes must leave the whole SetupData byte-identical, which memcmp
    // checks.
    d.global.managementSystem = 0;
    generateCodes(d);
    QVERIFY(std::memcmp(&d, &before, sizeof d) == 0);

    // Shown index 12 is stored as 11. Slots 6 and 7 get the same code, and slot 0's reserved count
    // of 5 stays.
    d.global.managementSystem = 5;
    d.global.managementIndex = 11;
    generateCodes(d);
    for (int i = 0; i < 2; ++i) {
        const Bank& b = d.setups[i].banks[0];
        QCOMPARE(codeOf(b.alarmArea[6]), QByteArray("TRIGGER,12,4,1"));
        QCOMPARE(codeOf(b.alarmArea[2]), QByteArray("TRIGGER,12,1,1"));
        QCOMPARE(codeOf(b.alarmArea[7]), QByteArray("TRIGGER,12,4,1"));
        for (int slot = 2; slot < kSlots; ++slot) QVERIFY(codeIsWhole(b.alarmArea[slot]));
    }
    QCOMPARE(d.setups[0].banks[0].alarmArea[0].alarmCodeCount, 5);

    d.global.managementSystem = 2;
    d.global.managementIndex = 1;
    generateCodes(d);
    QCOMPARE(codeOf(d.setups[1].banks[0].alarmArea[4]), QByteArray("QRS009"));
    // The old 40-byte code is replaced by the shorter one, and entry 6 behind "QRS009" is cleared.
    QCOMPARE(d.setups[1].banks[0].alarmArea[6].alarmCode[6], kNoAlarmCode);
}

void TestAlarmRules::copyCodeTouchesOnlyTargets() {
    SetupData d = defaults();
    Bank& b = d.setups[0].banks[0];
    const QByteArray codes[6] = {"one", "two", "three", "four", "five", "six"};
    for (int a = 0; a < 6; ++a) b.alarmArea[a + 2] = freshArea(codes[a]);
    d.setups[1].banks[0] = b;
    // The mask selects slots 3 and 5 as targets of slot 2's code. The other slots, and setup 1's
    // identical bank, must stay as they were.
    copyCode(b, 2, (1u << 3) | (1u << 5));
    const QByteArray expected[6] = {"one", "one", "three", "one", "five", "six"};
    for (int a = 0; a < 6; ++a) {
        QCOMPARE(codeOf(b.alarmArea[a + 2]), expected[a]);
        QCOMPARE(codeOf(d.setups[1].banks[0].alarmArea[a + 2]), codes[a]);
    }
}

// clang-format off
void TestAlarmRules::receiverIp_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("lastValid");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("restored");
    // The twelve digits hold four octets of three digits each.
    QTest::newRow("valid")           << u"010000000001"_s << u"192168001254"_s << u"010000000001"_s << true  << -1;
    // An octet above 255 brings back all the last valid digits, and restoredOctet names the bad
    // octet.
    QTest::newRow("300 in octet 2")  << u"192300001254"_s << u"192168001254"_s << u"192168001254"_s << false << 1;
    QTest::newRow("256 in octet 4")  << u"192168001256"_s << u"192168001254"_s << u"192168001254"_s << false << 3;
    // With two bad octets, the first one, 0, is reported.
    QTest::newRow("two bad octets")  << u"999168999254"_s << u"192168001254"_s << u"192168001254"_s << false << 0;
    // Blanks count as 0 digits, so "19_" becomes 190 and "__1" becomes 001.
    QTest::newRow("blanks become 0") << u"19_168__1254"_s << u"192168001254"_s << u"190168001254"_s << true  << -1;
    QTest::newRow("255 is an octet") << u"255255255255"_s << u"000000000000"_s << u"255255255255"_s << true  << -1;
}
// clang-format on

void TestAlarmRules::receiverIp() {
    QFETCH(QString, typed);
    QFETCH(QString, lastValid);
    QFETCH(QString, digits);
    QFETCH(bool, valid);
    QFETCH(int, restored);
    const ReceiverIpEdit r = correctReceiverIp(typed, lastValid);
    QCOMPARE(r.digits, digits);
    QCOMPARE(r.valid, valid);
    QCOMPARE(r.restoredOctet, restored);
    // Every octet must equal its three digits, and the digits must come back unchanged from
    // receiverIpDigits.
    for (int o = 0; o < 4; ++o) QCOMPARE(r.octets[o], digits.mid(3 * o, 3).toInt());
    const std::int32_t octets[4] = {r.octets[0], r.octets[1], r.octets[2], r.octets[3]};
    QCOMPARE(receiverIpDigits(octets), digits);
}

void TestAlarmRules::receiverPort_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("8080") << u"8080"_s << 8080;
    // An empty text gives port 0.
    QTest::newRow("empty") << QString() << 0;
    // Values above 65535 are clamped, even a string too long for any integer.
    QTest::newRow("70000") << u"70000"_s << 65535;
    QTest::newRow("65535") << u"65535"_s << 65535;
    QTest::newRow("no number") << u"8o"_s << 81;
    QTest::newRow("too long for any integer") << u"99999999999999999999999"_s << 65535;
    // A negative value becomes 0.
    QTest::newRow("negative") << u"-5"_s << 0;
}

void TestAlarmRules::receiverPort() {
    QFETCH(QString, text);
    QFETCH(int, port);
    QCOMPARE(correctReceiverPort(text), port);
}

void TestAlarmRules::baseAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << QString() << 0 << u"0"_s;
    QTest::newRow("1A") << u"1A"_s << 26 << u"1A"_s;
    QTest::newRow("ff") << u"ff"_s << 255 << u"FF"_s;
    // The shown text is upper-case hex without leading zeros.
    QTest::newRow("05 loses its zero") << u"05"_s << 5 << u"5"_s;
    // 7 is the old value passed to parseBaseAddress, and it is kept when the text is no hex.
    QTest::newRow("no hex keeps the old value") << u"G"_s << 7 << u"7"_s;
}

void TestAlarmRules::baseAddress() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(QString, shown);
    const int v = parseBaseAddress(text, 7);
    QCOMPARE(v, value);
    QCOMPARE(baseAddressText(v), shown);
}

void TestAlarmRules::boundedTexts() {
    SetupData d = defaults();
    GlobalBlock& g = d.global;
    // The defaults bring the picture command GET_APIC.
    QCOMPARE(pictureCommandText(g), u"GET_APIC"_s);
    std::memset(g.pictureCommand, 'Z', sizeof g.pictureCommand);
    // Ä is stored as byte C4, the length is 8, and a NUL follows the text even over the 'Z' fill.
    storePictureCommand(g, u"GET_ÄPIC"_s);
    QCOMPARE(g.pictureCommandLength, 8);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.pictureCommand), 9),
             QByteArray("GET_\xC4PIC\0", 9));
    QCOMPARE(int(g.pictureCommand[39]), 0);
    // The command holds 40 bytes, so 50 characters are cut to 40.
    storePictureCommand(g, QString(50, u'x'));
    QCOMPARE(g.pictureCommandLength, 40);
    // A length beyond 40, as a file may bring, still reads as only 40 characters.
    g.pictureCommandLength = 90;  // as a file may bring it
    QCOMPARE(pictureCommandText(g), QString(40, u'x'));

    std::memset(g.cgiUser, 'u', sizeof g.cgiUser);
    // The first byte is the length. A name holds at most 20 characters, so 30 are stored as 20.
    storeCountedText(g.cgiUser, kCgiNameBytes, QString(30, u'n'));
    QCOMPARE(int(g.cgiUser[0]), 20);
    QCOMPARE(countedText(g.cgiUser, kCgiNameBytes), QString(20, u'n'));
    storeCountedText(g.cgiUser, kCgiNameBytes, u"abc"_s);
    QCOMPARE(countedText(g.cgiUser, kCgiNameBytes), u"abc"_s);
    // Storing a shorter text leaves the old bytes behind it, and only the length limits what is
    // read.
    QCOMPARE(char(g.cgiUser[4]), 'n');  // the bytes behind the text stay
    g.cgiPassword[0] = 200;
    QCOMPARE(countedText(g.cgiPassword, kCgiNameBytes).size(), 20);
    // A CGI string holds at most 127 characters.
    storeCountedText(g.cgiString[1][5], kCgiStringBytes, QString(200, u's'));
    QCOMPARE(int(g.cgiString[1][5][0]), 127);

    g.cgiString[0][2][0] = 255;
    // clampAlarmTexts cuts each length field to its limit in place. A length already within range,
    // like cgiUser's 3, stays.
    clampAlarmTexts(g);
    QCOMPARE(g.pictureCommandLength, 40);
    QCOMPARE(int(g.cgiPassword[0]), 20);
    QCOMPARE(int(g.cgiString[0][2][0]), 127);
    QCOMPARE(int(g.cgiUser[0]), 3);
}

void TestAlarmRules::reportingPages() {
    GlobalBlock g{};
    // TCP with CGI turns on alarmOverTcp and shows the CGI page.
    setReporting(g, Reporting::TcpWithCgi);
    QCOMPARE(reportingPage(g), ReportingPage::Cgi);
    QCOMPARE(g.alarmOverTcp, 1);
    g.managementSystem = 3;
    // Plain TCP clears cgiCommandOn but keeps the chosen management system.
    setReporting(g, Reporting::Tcp);
    QCOMPARE(reportingPage(g), ReportingPage::AlarmCodes);
    QCOMPARE(g.cgiCommandOn, 0);
    QCOMPARE(g.managementSystem, 3);
    // VDS clears the management system and both TCP flags.
    setReporting(g, Reporting::Vds);
    QCOMPARE(reportingPage(g), ReportingPage::Vds);
    QCOMPARE(g.managementSystem, 0);
    QCOMPARE(g.alarmOverTcp, 0);
    QCOMPARE(g.cgiCommandOn, 0);
}

// A setup file that was damaged, or written by something else: the codes of
// the alarm areas and the length fields are repaired on reading, the reserved
// records and the text bytes themselves are kept.
void TestAlarmRules::fileBringsBrokenAlarmFields() {
    SetupData src = defaults();
    AlarmArea& a = src.setups[1].banks[0].alarmArea[4];
    // Count 1000 and the entry 999 at position 3 must read back as "ABC".
    setCode(a, "ABC");
    a.alarmCodeCount = 1000;
    a.alarmCode[3] = 999;
    src.setups[0].banks[0].alarmArea[0].alarmCodeCount = 77;  // reserved: left alone
    src.setups[0].banks[2].alarmArea[3].alarmCodeCount = -4;  // reserved bank
    src.global.cgiUser[0] = 200;
    std::memset(src.global.cgiUser + 1, 'u', 20);
    src.global.cgiString[1][5][0] = 255;
    src.global.cgiString[1][5][127] = 'q';
    src.global.pictureCommandLength = -3;
    // An empty picture is written, so only the setup data is round-tripped.
    const QByteArray bytes = buildSetupFile(src, QImage(), QDateTime::currentDateTime());

    SetupData d = defaults();
    QImage picture;
    QVERIFY(parseSetupFile(bytes, d, picture).ok());
    const AlarmArea& back = d.setups[1].banks[0].alarmArea[4];
    QCOMPARE(codeOf(back), QByteArray("ABC"));
    QVERIFY(codeIsWhole(back));
    // Reserved records keep their counts as written, even 77 and −4.
    QCOMPARE(d.setups[0].banks[0].alarmArea[0].alarmCodeCount, 77);
    QCOMPARE(d.setups[0].banks[2].alarmArea[3].alarmCodeCount, -4);
    QCOMPARE(int(d.global.cgiUser[0]), 20);
    QCOMPARE(countedText(d.global.cgiUser, kCgiNameBytes), QString(20, u'u'));
    QCOMPARE(int(d.global.cgiString[1][5][0]), 127);
    QCOMPARE(char(d.global.cgiString[1][5][127]), 'q');
    // A negative picture command length reads as 0, while its 40 bytes are kept unchanged.
    QCOMPARE(d.global.pictureCommandLength, 0);
    QVERIFY(std::memcmp(d.global.pictureCommand, src.global.pictureCommand, 40) == 0);
}

void TestAlarmRules::imageBringsBrokenAlarmFields() {
    SetupData src = defaults();
    setCode(src.setups[0].banks[0].alarmArea[3], "xyz");
    QByteArray b = encodeSetupImage(src, QDateTime::currentDateTime()).bytes;
    // Setup 1, slot 3 (an object detection area): its count byte says 200.
    const int seg = be16(b, 528 + 2 * 3);
    // The 'E' and 'G' checks prove that the offsets read through be16 land on segment starts
    // before any byte is patched.
    QCOMPARE(b[seg], 'E');
    b[seg + 262] = static_cast<char>(200);
    const int global = be16(b, 268);
    QCOMPARE(b[global], 'G');
    b[global + 2312] = static_cast<char>(99);             // cgiUser length
    b[global + 2354 + 128 * 7] = static_cast<char>(250);  // cgiString of setup 2, area 2

    SetupData d = defaults();
    // Out-of-range fields must not make decoding fail; the status is still Ok.
    QCOMPARE(decodeSetupImage(bytesOf(b), d), DecodeStatus::Ok);
    const AlarmArea& a = d.setups[0].banks[0].alarmArea[3];
    // The count is out of range and decodes as 0: no code, rather than 40
    // bytes of which only three were meant.
    QCOMPARE(a.alarmCodeCount, 0);
    // A count of 0 still leaves a whole code.
    QVERIFY(codeIsWhole(a));
    QCOMPARE(int(d.global.cgiUser[0]), 20);
    QCOMPARE(int(d.global.cgiString[1][1][0]), 127);
}

void TestAlarmRules::cgiIni_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("longest");
    // The first line is 14 characters and the second is shorter, so 14 is the longest.
    QTest::newRow("two lines") << QByteArray("/cgi-bin/a?x=1\r\n/cgi-bin/b\xE4\r\n") << 2
                               << u"/cgi-bin/a?x=1"_s << 14;
    QTest::newRow("no line end") << QByteArray("only") << 1 << u"only"_s << 4;
    // A 500-byte line is cut to kMaxCgiCommandLength and still counts as a command.
    QTest::newRow("long line cut") << QByteArray(500, 'L') + "\nnext" << 2
                                   << QString(kMaxCgiCommandLength, u'L') << kMaxCgiCommandLength;
    QByteArray many;
    for (int i = 0; i < 5000; ++i) many += "c" + QByteArray::number(i) + "\n";
    // A longest length of 4 shows that only lines before "c1000" are taken.
    QTest::newRow("many lines") << many << kMaxCgiCommands << u"c0"_s << 4;
    QByteArray binary(4096, '\0');
    // Every byte value occurs, control bytes included.
    for (int i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 37) % 256);
    // 37 is odd, so exactly one byte in 256 is a line end: 16 ends, 17 lines.
    QTest::newRow("binary") << binary << 17 << QString() << kMaxCgiCommandLength;
    // One line of 1 MiB without an end: cut by the byte limit, so no command.
    QTest::newRow("huge") << QByteArray(1 << 20, 'h') << 0 << QString() << 0;
    QTest::newRow("empty") << QByteArray() << 0 << QString() << 0;
}

void TestAlarmRules::cgiIni() {
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(int, longest);
    QTemporaryDir dir;
    QFile f(cgiIniPath(dir.path()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const QStringList commands = readCgiCommands(f.fileName());
    QCOMPARE(commands.size(), count);
    // Rows with an empty first leave the first command unchecked.
    if (!first.isEmpty()) QCOMPARE(commands.first(), first);
    int most = 0;
    for (const QString& c : commands) {
        most = std::max<int>(most, static_cast<int>(c.size()));
        // No command may keep a character below 0x20, whatever bytes the file held.
        for (QChar ch : c) QVERIFY(ch.unicode() >= 0x20);
    }
    QCOMPARE(most, longest);
    // A file that does not exist gives an empty list.
    QVERIFY(readCgiCommands(dir.filePath(u"missing.ini"_s)).isEmpty());
}

QTEST_GUILESS_MAIN(TestAlarmRules)
#include "tst_alarm_rules.moc"
