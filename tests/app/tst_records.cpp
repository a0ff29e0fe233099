// The event log request, receiver and decoder, and the counter data export:
// the cases the device and the operator rely on, as tables.

#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "records/CounterExport.h"
#include "records/EventLog.h"

using namespace quorva;
using namespace Qt::StringLiterals;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds one 16-byte log record: the given values fill bytes from 0 upward, byte 15 is the T value
// (7 unless given), and every other byte is 0. In logLines the values read as year, month, day,
// hour, minute, second, byte 6, event code and event value, as the expected texts show.
Bytes record(std::initializer_list<int> first, int t = 7) {
    Bytes r(16, 0);
    int i = 0;
    for (int v : first) r[std::size_t(i++)] = std::uint8_t(v);
    r[15] = std::uint8_t(t);
    return r;
}

// A log reply: 24-bit length L, then the records, padded or cut to L bytes.
Bytes logStream(const std::vector<Bytes>& records, int length = -1) {
    Bytes body;
    for (const Bytes& r : records) body.insert(body.end(), r.begin(), r.end());
    // With no length given, L is the records' size; a longer L pads the body with 0xAA and a
    // shorter one cuts it, e.g. three records (48 bytes) with L = 40 keep two whole records and 8
    // bytes of the third.
    const std::size_t L = length < 0 ? body.size() : std::size_t(length);
    body.resize(L, 0xAA);
    // The length goes first as three bytes, most significant first: L = 40 gives 00 00 28.
    Bytes s{std::uint8_t(L >> 16), std::uint8_t(L >> 8), std::uint8_t(L)};
    s.insert(s.end(), body.begin(), body.end());
    return s;
}

// Decodes one record with logLine; when logLine reports it wrote nothing, the result is the text
// "<skipped>".
QByteArray line(const Bytes& r) {
    bool written = false;
    const QByteArray l = logLine(std::span<const std::uint8_t, 16>(r.data(), 16), &written);
    return written ? l : QByteArrayLiteral("<skipped>");
}

// Counter data with one entry set: counter c, setup s, day d (0-based),
// hour h, quarter q of month half m.
struct CounterBytes {
    Bytes data = Bytes(kCounterDataSize, 0);
    // The month A and month B numbers sit at their own offsets; the csv prints the chosen half's
    // number in its month column.
    CounterBytes(int monthA, int monthB) {
        data[kCounterMonthAOffset] = std::uint8_t(monthA);
        data[kCounterMonthBOffset] = std::uint8_t(monthB);
    }
    // Each counter has a block of kCounterBlockSize bytes with 32 bytes per quarter hour in day,
    // hour, quarter order; month B's half is the second 16 bytes and each setup takes 8, so only s
    // 0 and 1 fit. Example: c 1, d 4, h 9, q 2, s 0 in month A gives kCounterBlockSize +
    // ((4*24+9)*4+2)*32 = kCounterBlockSize + 13504.
    void set(CounterMonth m, int c, int s, int d, int h, int q, int in, int out, int marker) {
        const std::size_t o = std::size_t(c) * kCounterBlockSize +
                              std::size_t((d * 24 + h) * 4 + q) * 32 +
                              (m == CounterMonth::B ? 16 : 0) + std::size_t(s) * 8;
        // In and out take two bytes each, low byte first, with the marker at o + 3 between them; o
        // + 2, o + 6 and o + 7 stay 0.
        data[o] = std::uint8_t(in);
        data[o + 1] = std::uint8_t(in >> 8);
        data[o + 3] = std::uint8_t(marker);
        data[o + 4] = std::uint8_t(out);
        data[o + 5] = std::uint8_t(out >> 8);
    }
    CounterData view() const { return CounterData(data); }
};

}  // namespace

class TestRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logRequestBytes_data();
    void logRequestBytes();
    void receiverAddsUpPieces_data();
    void receiverAddsUpPieces();
    void logLines_data();
    void logLines();
    void logTextCountsWholeRecords_data();
    void logTextCountsWholeRecords();

    void markerDecidesWhatCounts_data();
    void markerDecidesWhatCounts();
    void csvLineOfOneHour();
    void csvFileShape();
    void fileNamesOfOneRun();
    void failedWriteLeavesNothing();
};

void TestRecords::logRequestBytes_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<QByteArray>("bytes");
    // Months 1 to 9 follow GETLO as two digits; the rows for 10 and 12 expect a \x01 byte and one
    // digit, and months 0 and 13 give an empty request.
    QTest::newRow("March") << 3 << QByteArray("GETLO03");
    // The literal is split after \x01 so the following "0" is not read into the hex escape.
    QTest::newRow("October") << 10
                             << QByteArray(
                                    "GETLO\x01"
                                    "0");
    QTest::newRow("December") << 12
                              << QByteArray(
                                     "GETLO\x01"
                                     "2");
    QTest::newRow("January") << 1 << QByteArray("GETLO01");
    QTest::newRow("no month 0") << 0 << QByteArray();
    QTest::newRow("no month 13") << 13 << QByteArray();
}

void TestRecords::logRequestBytes() {
    QFETCH(int, month);
    QFETCH(QByteArray, bytes);
    QCOMPARE(logRequest(month), bytes);
}

void TestRecords::receiverAddsUpPieces_data() {
    QTest::addColumn<QList<int>>("pieces");  // sizes of the data events
    QTest::addColumn<int>("length");         // announced L
    QTest::addColumn<int>("sent");           // bytes the device sends (-1: 3 + L)
    QTest::addColumn<QList<int>>("states");  // receiver state after each piece
    // clang-format off
    const int W = int(LogReceiver::State::Waiting), C = int(LogReceiver::State::Complete),
              E = int(LogReceiver::State::Empty), O = int(LogReceiver::State::Overflow);
    // Each piece is the next slice of the stream: 10 + 10 + 15 = 35 = 3 + 32, so only the last
    // piece completes it.
    QTest::newRow("32 bytes in 10, 10, 15") << QList<int>{10, 10, 15} << 32 << -1 << QList<int>{W, W, C};
    QTest::newRow("all at once")            << QList<int>{35}         << 32 << -1 << QList<int>{C};
    // The three length bytes may arrive one at a time; the receiver keeps waiting until L is whole
    // and its body is in.
    QTest::newRow("length in pieces")       << QList<int>{1, 1, 1, 32} << 32 << -1 << QList<int>{W, W, W, C};
    // L = 0 with just the three length bytes ends as Empty, not Complete.
    QTest::newRow("announced 0")            << QList<int>{3}           << 0  << 3  << QList<int>{E};
    // 0x7FFFF0 is announced but only 600000 bytes are sent; after the first 300000 the receiver
    // still waits, so the announcement alone is not refused, and the second piece takes it into
    // Overflow.
    QTest::newRow("more than the buffer")   << QList<int>{300000, 300000} << 0x7FFFF0 << 600000 << QList<int>{W, O};
    // 262147 + 262144 = 3 + 524288, so a 524288-byte body fits and completes.
    QTest::newRow("full buffer fits")       << QList<int>{262147, 262144} << 524288 << -1 << QList<int>{W, C};
    // clang-format on
}

void TestRecords::receiverAddsUpPieces() {
    QFETCH(QList<int>, pieces);
    QFETCH(int, length);
    QFETCH(int, sent);
    QFETCH(QList<int>, states);
    // The stream is the three length bytes, most significant first, then zeros; sent replaces 3 +
    // L when the device sends a different number of bytes than announced.
    Bytes s{std::uint8_t(length >> 16), std::uint8_t(length >> 8), std::uint8_t(length)};
    s.resize(std::size_t(sent < 0 ? 3 + length : sent), 0);
    // The window starts each read; the command-line tool feeds a fresh
    // receiver without it.
    for (const bool started : {true, false}) {
        LogReceiver fresh;
        if (started) fresh.start();
        std::size_t at = 0;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const auto n = std::size_t(pieces[i]);
            QCOMPARE(int(fresh.add(std::span<const std::uint8_t>(s).subspan(at, n))), states[i]);
            at += n;
        }
        // A complete read must hold exactly the three length bytes plus L body bytes, equal to
        // what was sent.
        if (fresh.state() == LogReceiver::State::Complete) {
            QCOMPARE(fresh.stream().size(), std::size_t(3 + length));
            QVERIFY(std::equal(s.begin(), s.begin() + 3 + length, fresh.stream().begin()));
        }
    }
    // A further receiver takes the same pieces, whatever state they end in, to show that start()
    // then clears both the count and the state.
    LogReceiver r;
    r.start();
    std::size_t at = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const auto n = std::size_t(pieces[i]);
        r.add(std::span<const std::uint8_t>(s).subspan(at, n));
        at += n;
    }
    // A new read starts from nothing.
    r.start();
    QCOMPARE(r.received(), std::size_t(0));
    QCOMPARE(r.state(), LogReceiver::State::Waiting);
}

void TestRecords::logLines_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("expected");
    // Each row carries the 16 record bytes as a QByteArray so the test table can hold them.
    auto row = [](const char* name, const Bytes& r, const char* text) {
        QTest::newRow(name) << QByteArray(reinterpret_cast<const char*>(r.data()), 16)
                            << QByteArray(text);
    };
    // clang-format off
    row("worked line",   record({16, 12, 10, 15, 34, 56, 0, 33, 1}), "2016-12-10 15:34:56 -> (T = 07 )  Alarm Event Area 1: on");
    row("area 6 off",    record({24, 1, 2, 3, 4, 5, 0, 38, 0}, 40),  "2024-01-02 03:04:05 -> (T = 40 )  Alarm Event Area 6: off");
    row("input 1 open",  record({24, 1, 2, 3, 4, 5, 0, 17, 9}),      "2024-01-02 03:04:05 -> (T = 07 )  Input #1: open");
    row("input 2 closed",record({24, 1, 2, 3, 4, 5, 0, 18, 0}),      "2024-01-02 03:04:05 -> (T = 07 )  Input #2: closed");
    row("switch 0",      record({24, 1, 2, 3, 4, 5, 0, 48, 0}),      "2024-01-02 03:04:05 -> (T = 07 )  Switch: Setup 0");
    row("switch 2",      record({24, 1, 2, 3, 4, 5, 0, 48, 2}),      "2024-01-02 03:04:05 -> (T = 07 )  Switch: Setup 2");
    // Switch value 5 gets no setup text after "Switch: ", just as an unknown event code leaves the
    // whole event text empty.
    row("switch 5",      record({24, 1, 2, 3, 4, 5, 0, 48, 5}),      "2024-01-02 03:04:05 -> (T = 07 )  Switch: ");
    row("streaming",     record({24, 1, 2, 3, 4, 5, 0, 64, 0}),      "2024-01-02 03:04:05 -> (T = 07 )  Streaming: failed");
    row("ntp",           record({24, 1, 2, 3, 4, 5, 0, 80, 1}),      "2024-01-02 03:04:05 -> (T = 07 )  NTP Server: sync");
    row("pc logout",     record({24, 1, 2, 3, 4, 5, 0, 128, 0}),     "2024-01-02 03:04:05 -> (T = 07 )  PC-Setup: logout");
    row("programmed",    record({24, 1, 2, 3, 4, 5, 0, 144, 1}),     "2024-01-02 03:04:05 -> (T = 07 )  Setup programmed ");
    row("unknown code",  record({24, 1, 2, 3, 4, 5, 0, 99, 1}),      "2024-01-02 03:04:05 -> (T = 07 )  ");
    row("three digits",  record({116, 1, 2, 3, 4, 5, 0, 33, 1}, 100), "20116-01-02 03:04:05 -> (T = 100 )  Alarm Event Area 1: on");
    // Records that are all 0xFF, have 255 as year or T, or have byte 6 at 9 or byte 14 at 6 on its
    // own are not written.
    row("empty record",  Bytes(16, 0xFF),                             "<skipped>");
    row("year 255",      record({255, 1, 2, 3, 4, 5, 0, 33, 1}),     "<skipped>");
    row("T 255",         record({24, 1, 2, 3, 4, 5, 0, 33, 1}, 255), "<skipped>");
    row("byte 6 set",    record({24, 1, 2, 3, 4, 5, 9, 33, 1}),      "<skipped>");
    row("byte 14 set",   [] { Bytes r = record({24, 1, 2, 3, 4, 5, 0, 33, 1}); r[14] = 6; return r; }(), "<skipped>");
    // Byte 6 at 9 together with byte 14 at 6 yields the buffer-full line instead, and this wins
    // even over a record that is otherwise all 0xFF.
    row("buffer full",   [] { Bytes r = record({24, 1, 2, 3, 4, 5, 9, 0, 0}); r[14] = 6; return r; }(),  "!!! LOG BUFFER FULL !!! ");
    row("full, empty",   [] { Bytes r(16, 0xFF); r[6] = 9; r[14] = 6; return r; }(),                     "!!! LOG BUFFER FULL !!! ");
    // clang-format on
}

void TestRecords::logLines() {
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, expected);
    QCOMPARE(line(Bytes(record.begin(), record.end())), expected);
}

void TestRecords::logTextCountsWholeRecords_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("lines");
    const Bytes a = record({16, 12, 10, 15, 34, 56, 0, 33, 1});
    // Only whole 16-byte records become lines: L 40 and 47 give two, 48 gives three, 15 gives
    // none, and the rest is dropped.
    QTest::newRow("L = 32") << 32 << 2;
    QTest::newRow("L = 40: two records, 8 bytes left over") << 40 << 2;
    QTest::newRow("L = 47") << 47 << 2;
    QTest::newRow("L = 48") << 48 << 3;
    QTest::newRow("L = 15") << 15 << 0;
}

void TestRecords::logTextCountsWholeRecords() {
    QFETCH(int, length);
    QFETCH(int, lines);
    const Bytes a = record({16, 12, 10, 15, 34, 56, 0, 33, 1});
    const Bytes s = logStream({a, a, a}, length);
    const QByteArray text = logText(s);
    QCOMPARE(text.count('\n'), lines);
    // Every line is the same decoded record ending in a newline, so the text is that line repeated
    // lines times.
    QCOMPARE(
        text,
        QByteArray("2016-12-10 15:34:56 -> (T = 07 )  Alarm Event Area 1: on\n").repeated(lines));
}

void TestRecords::markerDecidesWhatCounts_data() {
    QTest::addColumn<int>("monthA");
    QTest::addColumn<int>("marker");
    QTest::addColumn<bool>("counts");
    // In these rows an entry counts only when its marker is 240 plus month A: 252 for month 12,
    // 240 for month 0, while 251, 241 and 0 do not; for month 20 that sum is 260, beyond a byte,
    // so the stored 260 % 256 = 4 must not count either.
    QTest::newRow("252 in month 12") << 12 << 252 << true;
    QTest::newRow("251 in month 12") << 12 << 251 << false;
    QTest::newRow("0 in month 12") << 12 << 0 << false;
    QTest::newRow("240 in month 0") << 0 << 240 << true;
    QTest::newRow("241 in month 0") << 0 << 241 << false;
    QTest::newRow("month 20: no marker fits") << 20 << 260 % 256 << false;
}

void TestRecords::markerDecidesWhatCounts() {
    QFETCH(int, monthA);
    QFETCH(int, marker);
    QFETCH(bool, counts);
    // Month B is 11; the entry at counter 1, setup 0, day 4, hour 9, quarter 2 gets in 5, out 2 in
    // month A, and in 40, out 30 with marker 251 in month B.
    CounterBytes d(monthA, 11);
    d.set(CounterMonth::A, 1, 0, 4, 9, 2, 5, 2, marker);
    // The same entry in month B's half with month B's marker is month B's alone.
    d.set(CounterMonth::B, 1, 0, 4, 9, 2, 40, 30, 251);
    // Totals are indexed by month, counter, setup and in or out; the month B values count in every
    // row, and the sum over all totals shows nothing else is added.
    const CounterTotals t = d.view().totals();
    QCOMPARE(t[std::size_t(totalsIndex(CounterMonth::A, 1, 0, false))], counts ? 5u : 0u);
    QCOMPARE(t[std::size_t(totalsIndex(CounterMonth::A, 1, 0, true))], counts ? 2u : 0u);
    QCOMPARE(t[std::size_t(totalsIndex(CounterMonth::B, 1, 0, false))], 40u);
    QCOMPARE(t[std::size_t(totalsIndex(CounterMonth::B, 1, 0, true))], 30u);
    std::uint32_t sum = 0;
    for (std::uint32_t v : t) sum += v;
    QCOMPARE(sum, (counts ? 7u : 0u) + 70u);
    // In the file an entry that does not count is written as 0.
    const QByteArray csv = d.view().csv(CounterMonth::A);
    // Counter 1 prints as 2 and day 4 as 5, then hour 9, the four quarter ins and the four quarter
    // outs; quarter 2 is the third of each, hence 0;0;5;0 and 0;0;2;0, or all zeros when the
    // marker does not count.
    const QByteArray expected = QByteArray("\n2;0;") + QByteArray::number(monthA) +
                                (counts ? ";5;9;0;0;5;0;0;0;2;0\n" : ";5;9;0;0;0;0;0;0;0;0\n");
    QVERIFY2(csv.contains(expected), expected.constData());
}

void TestRecords::csvLineOfOneHour() {
    CounterBytes d(12, 11);
    // Quarters 0 to 3 of counter 2, setup 1, day 6, hour 13 get ins 100 to 103 and outs 200 to
    // 203.
    for (int q = 0; q < 4; ++q) d.set(CounterMonth::A, 2, 1, 6, 13, q, 100 + q, 200 + q, 252);
    // The same hour of setup 1 and of month B must not leak into the line.
    d.set(CounterMonth::A, 2, 0, 6, 13, 0, 9, 9, 252);
    d.set(CounterMonth::B, 2, 1, 6, 13, 0, 9, 9, 251);
    const QList<QByteArray> lines = d.view().csv(CounterMonth::A).split('\n');
    // Header, then counter, setup, day, hour in that nesting.
    const int index = 1 + ((2 * 2 + 1) * 31 + 6) * 24 + 13;
    // Counter and day print one-based (3, 7) while setup and hour print as stored; month B's line
    // holds only its own quarter 0 value of 9, in and out.
    QCOMPARE(lines.at(index), QByteArray("3;1;12;7;13;100;101;102;103;200;201;202;203"));
    QCOMPARE(d.view().csv(CounterMonth::B).split('\n').at(index),
             QByteArray("3;1;11;7;13;9;0;0;0;9;0;0;0"));
}

void TestRecords::csvFileShape() {
    const CounterBytes d(3, 2);
    const QByteArray csv = d.view().csv(CounterMonth::B);
    // Every line ends in a newline, the last one too, so the newline count equals
    // kCounterLinesPerFile, and no line ends in a carriage return.
    QCOMPARE(csv.count('\n'), kCounterLinesPerFile);
    QVERIFY(csv.endsWith('\n'));
    QVERIFY(!csv.contains('\r'));
    QVERIFY(
        csv.startsWith("\"Z\xE4hler\";\"Setup\";\"Monat\";\"Tag\";\"Stunde\";\"In 0\";\"In 15\";"
                       "\"In 30\";\"In 45\";\"Out 0\";\"Out 15\";\"Out 30\";\"Out 45\"\n"));
    // Days the month does not have are there, with zeros.
    QVERIFY(csv.contains("\n4;1;2;31;23;0;0;0;0;0;0;0;0\n"));
    QVERIFY(csv.contains("\n1;0;2;1;0;0;0;0;0;0;0;0;0\n"));
}

void TestRecords::fileNamesOfOneRun() {
    // One stamp serves every file of a run; the month number before "--" is not padded, while the
    // date runs day_month_year and each day, month and time part has two digits.
    const CounterStamp stamp = counterStamp(QDateTime(QDate(2016, 12, 10), QTime(15, 34, 56)));
    QCOMPARE(counterFileName(12, stamp), u"12-- 10_12_2016 - 15_34_56.csv"_s);
    QCOMPARE(counterFileName(1, stamp), u"1-- 10_12_2016 - 15_34_56.csv"_s);
    const CounterStamp early = counterStamp(QDateTime(QDate(2009, 3, 4), QTime(5, 6, 7)));
    QCOMPARE(counterFileName(0, early), u"0-- 04_03_2009 - 05_06_07.csv"_s);
}

void TestRecords::failedWriteLeavesNothing() {
    QTemporaryDir dir;
    // The target's folder does not exist, so the write must fail with an error text and leave no
    // entry of any kind in the directory.
    const QString target = dir.filePath(u"no-such-folder/out.csv"_s);
    QString error;
    QVERIFY(!writeWholeFile(target, "x", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // A write into an existing folder then succeeds, and the file holds exactly the bytes given.
    QVERIFY(writeWholeFile(dir.filePath(u"out.csv"_s), "abc\n", &error));
    QFile f(dir.filePath(u"out.csv"_s));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("abc\n"));
}

// QTEST_GUILESS_MAIN runs these tests with a QCoreApplication, with no widgets needed.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
