// The firmware header, the checks an image passes before the question, the
// question, the stamp of the programming time and the block count; the
// information dialog's texts and temperature frame.

#include <QTest>

#include "core/ByteIO.h"
#include "firmware/FirmwareImage.h"
#include "i18n/InfoTexts.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::firmware;

namespace {

// A header laid out byte by byte: release "3.1.7", created 13.07.2016,
// programmed 05.08.16 14:03:09 when `flag` is 1.
QByteArray headerBytes(int flag = 1, qsizetype size = 64) {
    // The buffer is zero-filled, so gaps in the header and bytes past 45 are 0. A size of 1024
    // mimics the header inside a version answer.
    QByteArray h(size, '\0');
    h.replace(0, 3, "KVT");
    h.replace(15, 5, "3.1.7");
    h[20] = 20;
    h[21] = 16;
    h[22] = 7;
    h[23] = 13;
    h[39] = char(flag);
    const char stamp[6] = {5, 8, 16, 14, 3, 9};
    h.replace(40, 6, QByteArray(stamp, 6));
    return h;
}

}  // namespace

class TestFirmware : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void check_data();
    void check();
    void question();
    void stamp();
    void blocks_data();
    void blocks();
    void frames();
    void infoTexts();
};

void TestFirmware::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("programmed");  // empty: not programmed
    // clang-format off
    QTest::newRow("programmed")     << headerBytes(1)       << true  << u"3.1.7"_s << u"13.07.2016"_s << u"05.08.16      14:03:09"_s;
    QTest::newRow("byte 39 is 0")   << headerBytes(0)       << true  << u"3.1.7"_s << u"13.07.2016"_s << QString();
    QTest::newRow("byte 39 is 2")   << headerBytes(2)       << true  << u"3.1.7"_s << u"13.07.2016"_s << QString();
    // A 1024-byte buffer decodes like a 64-byte header, so the extra trailing bytes are ignored.
    QTest::newRow("version answer") << headerBytes(1, 1024) << true  << u"3.1.7"_s << u"13.07.2016"_s << u"05.08.16      14:03:09"_s;
    QTest::newRow("no magic")       << QByteArray(64, 'K') << false << QString() << QString() << QString();
    // Too short to hold "KVT", so decoding fails.
    QTest::newRow("KV only")        << QByteArray("KV")    << false << QString() << QString() << QString();
    // Three bytes are enough: fields beyond them read as zeros, giving five NUL characters,
    // 00.00.0000 and no programmed time.
    QTest::newRow("magic alone")    << QByteArray("KVT")   << true  << QString(5, QChar(0)) << u"00.00.0000"_s << QString();
    // clang-format on
}

void TestFirmware::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, release);
    QFETCH(QString, created);
    QFETCH(QString, programmed);
    const auto h = decodeFirmwareHeader(bytesOf(bytes));
    QCOMPARE(h.has_value(), valid);
    if (!h) return;
    QCOMPARE(releaseText(*h), release);
    QCOMPARE(createdText(*h), created);
    // A missing programmed time compares as an empty string, matching the empty column.
    QCOMPARE(programmedText(*h).value_or(QString()), programmed);
}

void TestFirmware::check_data() {
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<int>("result");
    // Valid headers with flag 0 at a chosen size, so only the size limits decide the result.
    const auto sized = [](qsizetype n) { return headerBytes(0, n); };
    // clang-format off
    QTest::newRow("64 bytes")      << sized(64)      << int(ImageCheck::Ok);
    QTest::newRow("500000 bytes")  << sized(500000)  << int(ImageCheck::Ok);
    QTest::newRow("63 bytes")      << headerBytes(0).left(63) << int(ImageCheck::TooShort);
    QTest::newRow("500001 bytes")  << sized(500001)  << int(ImageCheck::TooLong);
    QTest::newRow("no magic")      << QByteArray(2048, 'x') << int(ImageCheck::NoMagic);
    // An empty image reports NoMagic rather than TooShort, while the 63-byte image that has the
    // magic reports TooShort.
    QTest::newRow("empty")         << QByteArray()   << int(ImageCheck::NoMagic);
    // clang-format on
}

void TestFirmware::check() {
    QFETCH(QByteArray, image);
    QFETCH(int, result);
    QCOMPARE(int(checkImage(bytesOf(image))), result);
}

void TestFirmware::question() {
    const auto h = decodeFirmwareHeader(bytesOf(headerBytes()));
    // Fixed spacing: three newlines after the first key, three spaces before the file name and the
    // release, four before the date.
    QCOMPARE(programmingQuestion({u"F2"_s, u"F3"_s, u"F4"_s, u"F5"_s}, u"new.bin"_s, *h),
             u"F2\n\n\nF3   new.bin\n\nF4   3.1.7\n\nF5    13.07.2016"_s);
}

void TestFirmware::stamp() {
    QByteArray image = headerBytes(0, 2048);
    // A marker at byte 46 would reveal a write one byte past the stamp.
    image[46] = 'z';
    const QByteArray before = image;
    stampProgrammingTime(bytesOf(image), QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6)));
    // 04:05:06 on 03.02.2031 gives the flag 1 followed by day 3, month 2, year 31, hour 4, minute
    // 5, second 6.
    QCOMPARE(image.mid(39, 7), QByteArray("\x01\x03\x02\x1F\x04\x05\x06", 7));
    // Nothing else changes.
    QCOMPARE(image.left(39), before.left(39));
    QCOMPARE(image.mid(46), before.mid(46));
    // An image too short for its header is left alone.
    QByteArray shortImage("KVT");
    // Three bytes cannot hold bytes 39 to 45, so stamping leaves the image unchanged.
    stampProgrammingTime(bytesOf(shortImage), QDateTime(QDate(2031, 2, 3), QTime(4, 5, 6)));
    QCOMPARE(shortImage, QByteArray("KVT"));
}

void TestFirmware::blocks_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("blocks");
    // The count is length/1024 + 1: 1023 gives 1, an exact 1024 still gives 2, and 500000 gives
    // 488 + 1 = 489.
    QTest::newRow("64") << 64 << 1;
    QTest::newRow("1023") << 1023 << 1;
    QTest::newRow("1024") << 1024 << 2;
    QTest::newRow("2048") << 2048 << 3;
    QTest::newRow("100000") << 100000 << 98;
    QTest::newRow("500000") << 500000 << 489;
}

void TestFirmware::blocks() {
    QFETCH(int, length);
    QFETCH(int, blocks);
    QCOMPARE(uploadBlockCount(std::size_t(length)), blocks);
}

void TestFirmware::frames() {
    // Frame{} starts zeroed, so only the bytes set here differ.
    Frame version{};
    version[0] = 'B';
    version[1] = 'F';
    version[3] = 121;
    QVERIFY(buildVersionFrame() == version);
    Frame temperature{};
    temperature[0] = 'B';
    temperature[1] = 'F';
    temperature[3] = 165;
    temperature[6] = 16;
    QVERIFY(i18n::buildTemperatureFrame() == temperature);
}

void TestFirmware::infoTexts() {
    // The major number is followed by a dot, then the minor and patch digits with no separator:
    // {3,1,7} gives V3.17.
    QCOMPARE(i18n::versionLabel({2, 4, 0}), u"V2.40"_s);
    QCOMPARE(i18n::versionLabel({3, 1, 7}), u"V3.17"_s);
    QCOMPARE(i18n::temperatureLabel(41), u"41 °C"_s);
    QCOMPARE(i18n::temperatureLabel(255), u"255 °C"_s);
    // A missing temperature gives the placeholder, while 255 shows that the full unsigned byte
    // range is printed.
    QCOMPARE(i18n::temperatureLabel(std::nullopt), u"-- °C"_s);
}

QTEST_GUILESS_MAIN(TestFirmware)
#include "tst_firmware.moc"
