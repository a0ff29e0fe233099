/*
 * Checks the core byte helpers. ByteReader and ByteWriter answer zero or false instead of reading
 * or writing past their buffer, and they mark the failure in ok(). The Windows-1252 conversion is
 * checked both ways. readAtMost takes no more than a limit of bytes from a file or a QBuffer. Each
 * slot builds its own buffers or temporary file, so the slots do not depend on one another or on
 * their order.
 */
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/BoundedRead.h"
#include "core/ByteIO.h"
#include "core/Text.h"

using namespace quorva;

class TestBytes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readerNeverRunsPastTheEnd();
    void writerNeverRunsPastTheEnd();
    void win1252_data();
    void win1252();
    void boundedRead_data();
    void boundedRead();
};

void TestBytes::readerNeverRunsPastTheEnd() {
    const std::uint8_t data[5] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    ByteReader r(data, 5);
    // be24 takes 12 34 56 and be16 takes 78 9A, which leaves the position at 5, the end, so the
    // next u8 has nothing left to read.
    QCOMPARE(r.be24(), 0x123456u);
    QVERIFY(r.ok());
    QCOMPARE(r.be16(), 0x789Au);
    QCOMPARE(r.u8(), 0u);  // past the end: zero, and the reader is marked
    QVERIFY(!r.ok());
    QCOMPARE(r.pos(), 5u);

    ByteReader le(data, 5);
    // le32 reads the first four bytes low byte first, giving 0x78563412. The second le32 would
    // need bytes 4 to 7, but only one byte is left.
    QCOMPARE(le.le32(), 0x78563412u);
    QCOMPARE(le.le32(), 0u);
    QVERIFY(!le.ok());
    QCOMPARE(le.pos(), 4u);  // a failed read does not move

    ByteReader s(data, 5);
    // skip, take and seek to 6 all reach past a buffer of 5. The At reads work from a given
    // offset: be16At(4) would need bytes 4 and 5, so it gives 0, while be16At(3) reads 78 9A. The
    // largest size_t offset must also give 0.
    QVERIFY(!s.skip(6));
    QVERIFY(s.take(6).empty());
    QVERIFY(!s.seek(6));
    QCOMPARE(s.be16At(4), 0u);
    QCOMPARE(s.be16At(3), 0x789Au);
    QCOMPARE(s.u8At(99), 0u);
    QCOMPARE(s.be16At(std::size_t(-1)), 0u);
}

void TestBytes::writerNeverRunsPastTheEnd() {
    // out holds six bytes but the writer gets only five, so out[5] must stay 0 to show that
    // nothing was written beyond the limit.
    std::uint8_t out[6] = {};
    ByteWriter w(out, 5);
    QVERIFY(w.be32(0xA1B2C3D4));
    QVERIFY(!w.be16(0xFFFF));  // does not fit: nothing written
    QVERIFY(!w.ok());
    // After be32 one byte is left. A write that fits still succeeds after an earlier refusal, even
    // though ok() stays false.
    QVERIFY(w.u8(0xEE));
    QCOMPARE(out[4], std::uint8_t(0xEE));
    QCOMPARE(out[5], std::uint8_t(0));
    QCOMPARE(out[0], std::uint8_t(0xA1));
    ByteWriter l(out, 6);
    // le16 stores the low byte first, so 0x0102 puts 0x02 into out[0].
    l.le16(0x0102);
    QCOMPARE(out[0], std::uint8_t(0x02));
    QVERIFY(!l.fill(0, 5));
}

void TestBytes::win1252_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("umlauts") << QByteArray("\xC4\xD6\xDC\xE4\xF6\xFC\xDF")
                             << QStringLiteral(u"ÄÖÜäöüß");
    QTest::newRow("euro and quotes")
        << QByteArray("\x80\x84\x93\x94\x96") << QStringLiteral(u"€„“”–");
    QTest::newRow("plain") << QByteArray("Z\xE4hlerst\xE4nde empfangen!")
                           << QStringLiteral(u"Zählerstände empfangen!");
}

void TestBytes::win1252() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(fromWin1252(bytes), text);
    QCOMPARE(toWin1252(text), bytes);
    // A character outside the code page becomes a single '?'.
    QCOMPARE(toWin1252(QStringLiteral(u"\u4E2D")), QByteArray("?"));
    // Every byte survives the way there and back, the five unused ones too.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    QCOMPARE(toWin1252(fromWin1252(all)), all);
    // Into a string that held a longer and a shorter text before: only this one.
    QString reused = QStringLiteral(u"a much longer text than any row's");
    // This overload fills a given string. The result must equal the row's text whether the string
    // held more characters before or fewer.
    fromWin1252(bytes, reused);
    QCOMPARE(reused, text);
    reused = QStringLiteral(u"x");
    fromWin1252(bytes, reused);
    QCOMPARE(reused, text);
    // Empty input still gives a non-null QString.
    QVERIFY(!fromWin1252(QByteArrayView("")).isNull());
}

void TestBytes::boundedRead_data() {
    QTest::addColumn<int>("fileBytes");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("skip");  // bytes read before
    // 8 << 20 is 8388608, so this limit is 8388609, far more than the 2000 bytes the file holds.
    QTest::newRow("small file, large limit") << 2000 << qint64(8 << 20) + 1 << 0;
    QTest::newRow("limit inside the file") << 2000 << qint64(1500) << 0;
    QTest::newRow("one more than the file") << 2000 << qint64(2001) << 0;
    QTest::newRow("exactly the file") << 2000 << qint64(2000) << 0;
    QTest::newRow("limit past a chunk, inside the file") << 300000 << qint64(200000) << 0;
    QTest::newRow("file of many chunks, huge limit") << 300000 << qint64(400000000) << 0;
    QTest::newRow("from the middle") << 2000 << qint64(5000) << 500;
    QTest::newRow("empty file") << 0 << qint64(100) << 0;
    // A limit of 0 makes want min(0, 10) = 0, so nothing is read.
    QTest::newRow("no limit") << 10 << qint64(0) << 0;
}

void TestBytes::boundedRead() {
    QFETCH(int, fileBytes);
    QFETCH(qint64, limit);
    QFETCH(int, skip);
    // want is the limit or the bytes left after skip, whichever is smaller. For "from the middle"
    // that is min(5000, 2000 - 500) = 1500.
    const int want = int(std::min<qint64>(limit, fileBytes - skip));
    QByteArray content(fileBytes, Qt::Uninitialized);
    // The pattern changes from byte to byte, so a byte read from the wrong place or out of order
    // fails the comparison.
    for (int i = 0; i < fileBytes; ++i) content[i] = char(i * 7 + i / 251);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("f")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (skip) QCOMPARE(file.read(skip).size(), skip);
    const QByteArray got = readAtMost(file, limit);
    QCOMPARE(got.size(), want);
    QCOMPARE(got, content.mid(skip, want));
    // Memory for what the file holds, not for the limit.
    QVERIFY2(got.capacity() <= qsizetype(fileBytes) + 1,
             qPrintable(QStringLiteral("capacity %1").arg(got.capacity())));

    // A buffer in memory reads the same.
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // The QBuffer is moved to the same start as the file, so both devices must give the same
    // bytes.
    if (skip) buffer.seek(skip);
    QCOMPARE(readAtMost(buffer, limit), content.mid(skip, want));
}

// The test needs no QCoreApplication, since nothing here uses an event loop.
QTEST_APPLESS_MAIN(TestBytes)
#include "tst_bytes.moc"
