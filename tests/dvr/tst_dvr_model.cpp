// The SD table model: ring position and order, the calendar index, picture
// numbers and requests, and the two receivers fed in pieces.

#include <QtTest>

#include "dvr/DvrDatabase.h"
#include "dvr/DvrFixtures.h"
#include "dvr/DvrView.h"

using namespace quorva::dvr;
using namespace quorva::dvrtest;
using namespace Qt::StringLiterals;

class TestDvrModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ringPosition_data();
    void ringPosition();
    void chronologicalOrder();
    void yearsInOrderOfFirstOccurrence_data();
    void yearsInOrderOfFirstOccurrence();
    void monthsAndDays();
    void dayWrappingRoundTheRing();
    void moreThanHundredYearChanges();
    void yearComingBackSharesItsCalendar();
    void yearText_data();
    void yearText();
    void pictureNumbers_data();
    void pictureNumbers();
    void pictureRequest_data();
    void pictureRequest();
    void databaseInPieces_data();
    void databaseInPieces();
    void databaseStartsAfresh();
    void picture_data();
    void picture();
    void pictureAbandonedDiscardsUntilNextRequest();
    void headerBlockBoundedByPicture_data();
    void headerBlockBoundedByPicture();
};

void TestDvrModel::ringPosition_data() {
    QTest::addColumn<int>("t1");
    QTest::addColumn<int>("t2");
    QTest::addColumn<int>("t3");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("oldest");
    // clang-format off
    QTest::newRow("1 20 0")        << 1   << 20 << 0  << 5000   << 1250;
    QTest::newRow("zero")          << 0   << 0  << 0  << 0      << 0;
    QTest::newRow("last picture")  << 9   << 29 << 99 << 29999  << 7499;
    // A position of 7 rounds down to slot 1.
    QTest::newRow("not a multiple of 4") << 0 << 0 << 7 << 7    << 1;
    // The bytes allow positions past the last picture; the slot stays in the ring.
    QTest::newRow("past the ring") << 255 << 99 << 99 << 774999 << 6249;
    // clang-format on
}

void TestDvrModel::ringPosition() {
    QFETCH(int, t1);
    QFETCH(int, t2);
    QFETCH(int, t3);
    TableBuilder t;
    t.setTrailer(t1, t2, t3);
    const DvrDatabase db(t.span());
    QFETCH(int, position);
    QFETCH(int, oldest);
    QCOMPARE(db.ringPosition(), position);
    QCOMPARE(db.oldestSlot(), oldest);
}

void TestDvrModel::chronologicalOrder() {
    TableBuilder t;
    t.setTrailer(1, 20, 0);
    const DvrDatabase db(t.span());
    QList<int> order;
    // chronologicalSlot maps the i-th position in time order to a slot. It runs from the oldest
    // slot, 1250, up to 7499, then from 0 to 1249.
    for (int i = 0; i < kSlots; ++i) order << db.chronologicalSlot(i);
    QList<int> expected;
    for (int s = 1250; s <= 7499; ++s) expected << s;
    for (int s = 0; s <= 1249; ++s) expected << s;
    QCOMPARE(order, expected);
}

using YearRows = QList<QList<int>>;  // {year, first, last}

void TestDvrModel::yearsInOrderOfFirstOccurrence_data() {
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<YearRows>("years");
    // With no valid year byte anywhere, no year entry is made.
    QTest::newRow("all empty") << TableBuilder().bytes() << YearRows{};
    QTest::newRow("year bytes 100 and above")
        << TableBuilder().record(0, 100, 1, 1).record(1, 200, 1, 1).record(2, 255, 1, 1).bytes()
        << YearRows{};
    // Five records from slot 10 make 2016 span slots 10 to 14. Three records from slot 15 then
    // make 2017 span 15 to 17.
    QTest::newRow("2016 then 2017")
        << TableBuilder(10).run(10, 5, 16, 12, 30).run(15, 3, 17, 1, 2).bytes()
        << YearRows{{16, 10, 14}, {17, 15, 17}};
    // The chronological order starts at the oldest slot, not at slot 0.
    QTest::newRow("wrapped ring, 2017 in slots 0..")
        << TableBuilder(7000).run(7000, 500, 16, 11, 1).run(0, 20, 17, 1, 1).bytes()
        << YearRows{{16, 7000, 7499}, {17, 0, 19}};
    // Years are not merged: the sequence 16, 15, 16 gives three entries, in the order they appear.
    QTest::newRow("a year coming back opens an entry")
        << TableBuilder().run(0, 2, 16, 5, 1).run(2, 2, 15, 5, 1).run(4, 2, 16, 5, 2).bytes()
        << YearRows{{16, 0, 1}, {15, 2, 3}, {16, 4, 5}};
    QTest::newRow("empty slots between keep the year open")
        << TableBuilder().run(0, 2, 16, 5, 1).run(5, 2, 16, 5, 1).bytes() << YearRows{{16, 0, 6}};
}

void TestDvrModel::yearsInOrderOfFirstOccurrence() {
    QFETCH(QByteArray, table);
    const DvrIndex index = DvrIndex::build(DvrDatabase(bytesOf(table)));
    YearRows got;
    for (const DvrYear& y : index.years()) got << QList<int>{y.year, y.first, y.last};
    QFETCH(YearRows, years);
    QCOMPARE(got, years);
}

void TestDvrModel::monthsAndDays() {
    // March 2016 only: days 3 and 17, then 5 April after 5 March in 2017.
    TableBuilder t(100);
    // Slots 100 to 103 are 3 March and 104 to 109 are 17 March, so March 2016 spans slots 100 to
    // 109.
    t.run(100, 4, 16, 3, 3).run(104, 6, 16, 3, 17);
    t.run(110, 2, 17, 3, 5).run(112, 3, 17, 4, 5);
    const DvrIndex index = DvrIndex::build(DvrDatabase(t.span()));
    QCOMPARE(index.years().size(), std::size_t(2));

    const DvrYear& y16 = index.years()[0];
    // Only March is marked present among the twelve months of 2016.
    for (int m = 1; m <= 12; ++m) QCOMPARE(y16.month(m).present, m == 3);
    QCOMPARE(y16.newestMonth(), 3);
    QCOMPARE(y16.newestDay(3), 17);
    QCOMPARE(y16.firstDay(3), 3);
    QCOMPARE(y16.month(3).first, 100);
    QCOMPARE(y16.month(3).last, 109);
    QCOMPARE(y16.day(3, 3).first, 100);
    QCOMPARE(y16.day(3, 3).last, 103);
    QCOMPARE(y16.day(3, 17).first, 104);
    QCOMPARE(y16.day(3, 17).last, 109);
    QVERIFY(!y16.day(3, 4).present);

    // The same day of the month in the next month is a day of its own.
    const DvrYear& y17 = index.years()[1];
    QCOMPARE(y17.day(3, 5).first, 110);
    QCOMPARE(y17.day(3, 5).last, 111);
    QCOMPARE(y17.day(4, 5).first, 112);
    QCOMPARE(y17.day(4, 5).last, 114);
    QCOMPARE(y17.month(3).last, 111);
    QCOMPARE(y17.month(4).first, 112);
}

void TestDvrModel::dayWrappingRoundTheRing() {
    TableBuilder t(7400);
    // Slots 7400 to 7489 are 8 June. Slots 7490 to 7499 and then 0 to 9 are 9 June, so that day's
    // last slot is lower than its first.
    t.run(7400, 90, 16, 6, 8).run(7490, 20, 16, 6, 9);
    const DvrIndex index = DvrIndex::build(DvrDatabase(t.span()));
    QCOMPARE(index.years().size(), std::size_t(1));
    const DvrGroup& day = index.years()[0].day(6, 9);
    QCOMPARE(day.first, 7490);
    QCOMPARE(day.last, 9);
    std::vector<int> expected;
    for (int s = 7490; s <= 7499; ++s) expected.push_back(s);
    for (int s = 0; s <= 9; ++s) expected.push_back(s);
    // groupSlots walks forward from first, through the wrap, to last.
    QCOMPARE(groupSlots(day), expected);
    QCOMPARE(index.years()[0].day(6, 8).last, 7489);
}

void TestDvrModel::moreThanHundredYearChanges() {
    // 150 year changes: the first 100 entries are kept as they came.
    TableBuilder t;
    // (i/2)%2 switches the year every two records: slots 0 and 1 are year 20, slots 2 and 3 are
    // year 21, and so on. That gives 150 runs over 300 slots.
    for (int i = 0; i < 300; ++i) t.record(i, (i / 2) % 2 ? 21 : 20, 1, 1 + i % 28);
    const DvrIndex index = DvrIndex::build(DvrDatabase(t.span()));
    QCOMPARE(index.years().size(), std::size_t(kMaxYears));
    for (int e = 0; e < kMaxYears; ++e) {
        QCOMPARE(index.years()[e].year, e % 2 ? 21 : 20);
        // Entry e covers slots 2e and 2e+1. Runs beyond kMaxYears get no entry.
        QCOMPARE(index.years()[e].first, 2 * e);
        QCOMPARE(index.years()[e].last, 2 * e + 1);
    }
}

void TestDvrModel::yearComingBackSharesItsCalendar() {
    // 2016 in May, 2015, 2016 again in June: both 2016 entries list the
    // days of both runs, and 2015 only its own.
    TableBuilder t;
    t.run(0, 2, 16, 5, 1).run(2, 2, 15, 5, 1).run(4, 2, 16, 6, 2);
    const DvrIndex index = DvrIndex::build(DvrDatabase(t.span()));
    QCOMPARE(index.years().size(), std::size_t(3));
    // Both 2016 entries give 1 May as slots 0 to 3, which takes in the two 2015 records with the
    // same date that follow.
    for (const std::size_t e : {std::size_t(0), std::size_t(2)}) {
        const DvrYear& y = index.years()[e];
        QCOMPARE(y.year, 16);
        QCOMPARE(y.firstMonth(), 5);
        QCOMPARE(y.newestMonth(), 6);
        QCOMPARE(y.day(5, 1).first, 0);
        QCOMPARE(y.day(5, 1).last, 3);
        QCOMPARE(y.day(6, 2).first, 4);
        QCOMPARE(y.day(6, 2).last, 5);
    }
    const DvrYear& y15 = index.years()[1];
    QCOMPARE(y15.newestMonth(), 5);
    // The 2015 entry's 1 May covers only its own slots, 2 and 3.
    QCOMPARE(y15.day(5, 1).first, 2);
    QCOMPARE(y15.day(5, 1).last, 3);
    QVERIFY(!y15.month(6).present);
}

void TestDvrModel::yearText_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("text");
    // The year byte is printed as 2000 plus its value, so 5 becomes 2005.
    QTest::newRow("5") << 5 << u"2005"_s;
    QTest::newRow("0") << 0 << u"2000"_s;
    QTest::newRow("9") << 9 << u"2009"_s;
    QTest::newRow("10") << 10 << u"2010"_s;
    QTest::newRow("16") << 16 << u"2016"_s;
    QTest::newRow("99") << 99 << u"2099"_s;
}

void TestDvrModel::yearText() {
    QFETCH(int, year);
    QFETCH(QString, text);
    QCOMPARE(::yearText(year), text);
}

void TestDvrModel::pictureNumbers_data() {
    QTest::addColumn<int>("firstSlot");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("picture");
    // Item 0 of slot 7499 is picture 4*7499 = 29996.
    QTest::newRow("slot 7499") << 7499 << 0 << 29996;
    QTest::newRow("first slot") << 0 << 0 << 0;
    // Slot 7490 plus 10 items is 7500, which wraps to slot 0 and picture 0.
    QTest::newRow("item past 7499 wraps to slot 0") << 7490 << 10 << 0;
    QTest::newRow("item two past 7499") << 7499 << 2 << 4;
    // Slot 1250 plus 3 is slot 1253, whose first picture is 5012.
    QTest::newRow("middle") << 1250 << 3 << 5012;
}

void TestDvrModel::pictureNumbers() {
    QFETCH(int, firstSlot);
    QFETCH(int, item);
    QFETCH(int, picture);
    QCOMPARE(eventPictureNumber(firstSlot, item), picture);
}

void TestDvrModel::pictureRequest_data() {
    QTest::addColumn<int>("picture");
    QTest::addColumn<QByteArray>("request");
    // The request carries the number as three two-digit fields. For example, 29999 = 9*3000 +
    // 29*100 + 99 gives 09 29 99, and 4938 = 1*3000 + 19*100 + 38 gives 01 19 38.
    QTest::newRow("29999") << 29999 << QByteArray("GETSD092999");
    QTest::newRow("0") << 0 << QByteArray("GETSD000000");
    QTest::newRow("29996") << 29996 << QByteArray("GETSD092996");
    QTest::newRow("3000") << 3000 << QByteArray("GETSD010000");
    QTest::newRow("4938") << 4938 << QByteArray("GETSD011938");
    QTest::newRow("99") << 99 << QByteArray("GETSD000099");
}

void TestDvrModel::pictureRequest() {
    QFETCH(int, picture);
    QFETCH(QByteArray, request);
    QCOMPARE(::pictureRequest(picture), request);
}

void TestDvrModel::databaseInPieces_data() {
    QTest::addColumn<int>("piece");
    QTest::addColumn<int>("extra");  // bytes sent behind the table
    QTest::newRow("one chunk") << kDatabaseSize << 0;
    QTest::newRow("1460-byte pieces") << 1460 << 0;
    QTest::newRow("200000 then the rest") << 200000 << 0;
    // Bytes after the table arrive in the same piece that completes it. They must not be copied
    // into the table or cause a second completion.
    QTest::newRow("bytes behind the table ignored") << 65536 << 100;
    QTest::newRow("odd pieces with extra") << 7777 << 3;
}

void TestDvrModel::databaseInPieces() {
    QFETCH(int, piece);
    QFETCH(int, extra);
    TableBuilder t(1250);
    t.run(1250, 10, 16, 3, 3);
    // The trailing bytes are 0x7F, so any that leaked into the table would change the compared
    // bytes.
    const QByteArray sent = t.bytes() + QByteArray(extra, '\x7F');
    DatabaseReceiver r;
    r.start();
    int completions = 0;
    for (qsizetype at = 0; at < sent.size(); at += piece) {
        // Checked before every piece, so completion may only come with the last piece. Summing
        // feed's return values then shows it was reported exactly once.
        QVERIFY(!r.complete());
        completions += r.feed(bytesOf(sent.mid(at, piece)));
    }
    QCOMPARE(completions, 1);
    QVERIFY(r.complete());
    const QByteArray got(reinterpret_cast<const char*>(r.bytes().data()), kDatabaseSize);
    QCOMPARE(got, t.bytes());
}

void TestDvrModel::databaseStartsAfresh() {
    DatabaseReceiver r;
    r.start();
    QVERIFY(r.feed(bytesOf(QByteArray(kDatabaseSize, '\x05'))));
    // A second start() drops the finished table. The count goes back to 0, and the next table
    // overwrites the old bytes from the first byte.
    r.start();
    QVERIFY(!r.complete());
    QCOMPARE(r.received(), 0);
    QVERIFY(r.feed(bytesOf(QByteArray(kDatabaseSize - 1, '\x06') + '\x07')));
    QCOMPARE(int(r.bytes()[0]), 6);
    QCOMPARE(int(r.bytes()[kDatabaseSize - 1]), 7);
}

using Results = QList<int>;  // PictureReceiver::Result per chunk

void TestDvrModel::picture_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<Results>("results");
    QTest::addColumn<QByteArray>("picture");  // expected after the last chunk; empty: none
    using R = PictureReceiver::Result;
    const QByteArray p = markedPicture(5000);
    const QByteArray jfif = markedPicture(300, "JFIF");
    const QByteArray zeroLength = markedPicture(400, "JPEG", 0);
    const QByteArray tooLong = markedPicture(500, "JPEG", 100001);
    QByteArray noEnd = markedPicture(600);
    // Zeroing the last byte of the 600-byte picture removes its end of image. In notStart, byte 1
    // is cleared instead, so the start of image is spoiled.
    noEnd[599] = 0;
    QByteArray notStart = p;
    notStart[1] = 0;

    QTest::newRow("whole") << QList<QByteArray>{p} << Results{int(R::Complete)} << p;
    QTest::newRow("in pieces") << QList<QByteArray>{p.left(5), p.mid(5, 9), p.mid(14, 3000),
                                                    p.mid(3014)}
                               << Results{int(R::Waiting), int(R::Waiting), int(R::Waiting),
                                          int(R::Complete)}
                               << p;
    QTest::newRow("JFIF is a start too")
        << QList<QByteArray>{jfif} << Results{int(R::Complete)} << jfif;
    QTest::newRow("length 0 starts over, next chunk is collected from the start")
        << QList<QByteArray>{zeroLength, p} << Results{int(R::StartOver), int(R::Complete)} << p;
    // A length field above 100000 is refused the same way as 0. The following picture is then
    // collected from its start.
    QTest::newRow("length above 100000 starts over")
        << QList<QByteArray>{tooLong, p} << Results{int(R::StartOver), int(R::Complete)} << p;
    QTest::newRow("no end of image at the length waits")
        << QList<QByteArray>{noEnd} << Results{int(R::Waiting)} << QByteArray();
    // 600 + 99401 = 100001 bytes without an end of image passes the 100000-byte bound. The
    // receiver starts over and then collects p afresh.
    QTest::newRow("no end of image within 100000 bytes starts over")
        << QList<QByteArray>{noEnd, QByteArray(99401, '\0'), p}
        << Results{int(R::Waiting), int(R::StartOver), int(R::Complete)} << p;
    QTest::newRow("no start of image waits")
        << QList<QByteArray>{notStart} << Results{int(R::Waiting)} << QByteArray();
    QTest::newRow("the length field arriving last")
        << QList<QByteArray>{p.left(12), p.mid(12)} << Results{int(R::Waiting), int(R::Complete)}
        << p;
}

void TestDvrModel::picture() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(Results, results);
    QFETCH(QByteArray, picture);
    PictureReceiver r;
    // A picture left in the buffer by an earlier request must not count.
    r.start();
    r.feed(bytesOf(markedPicture(900)));
    r.start();
    Results got;
    for (const QByteArray& c : chunks) got << int(r.feed(bytesOf(c)));
    QCOMPARE(got, results);
    QCOMPARE(r.picture().toByteArray(), picture);
}

void TestDvrModel::pictureAbandonedDiscardsUntilNextRequest() {
    using R = PictureReceiver::Result;
    PictureReceiver r;
    r.start();
    // 150000 + 50000 bytes with no picture start still only wait. The 200001st byte makes the
    // receiver give up on the reply.
    QCOMPARE(r.feed(bytesOf(QByteArray(150000, '\x01'))), R::Waiting);
    QCOMPARE(r.feed(bytesOf(QByteArray(50000, '\x01'))), R::Waiting);
    QCOMPARE(r.feed(bytesOf(QByteArray(1, '\x01'))), R::Abandoned);
    // A whole picture arriving late belongs to the abandoned reply.
    const QByteArray p = markedPicture(700);
    QCOMPARE(r.feed(bytesOf(p)), R::Ignored);
    QVERIFY(r.picture().isEmpty());
    // Only a new start() makes the receiver accept pictures again.
    r.start();
    QCOMPARE(r.feed(bytesOf(p)), R::Complete);
    QCOMPARE(r.picture().toByteArray(), p);
}

void TestDvrModel::headerBlockBoundedByPicture_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("block");
    // The header block is the first 4096 bytes of the picture, or the whole picture if it is
    // shorter.
    QTest::newRow("short picture") << 1000 << 1000;
    QTest::newRow("exactly 4096") << 4096 << 4096;
    QTest::newRow("long picture") << 60000 << 4096;
}

void TestDvrModel::headerBlockBoundedByPicture() {
    QFETCH(int, length);
    const QByteArray p = markedPicture(length);
    QFETCH(int, block);
    QCOMPARE(headerBlock(p).size(), block);
    QCOMPARE(headerBlock(p), p.left(block));
}

QTEST_GUILESS_MAIN(TestDvrModel)
#include "tst_dvr_model.moc"
