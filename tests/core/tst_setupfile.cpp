/*
 * Tests the setup file format and its reader and writer. buildSetupFile lays out a header, both
 * setups, the global block and a bitmap picture, each after a 32-bit little-endian length. The
 * kXxxLengthAt constants give where those lengths sit, so tests can read them, patch them with
 * putLe32 or cut the file around them. parseSetupFile must refuse a bad file with a "setup file: "
 * message and leave the setup and picture it was given as they were, while a good file, even one
 * with short setups, replaces only the bytes it carries. decodeBitmap is checked against bitmaps
 * built by hand, and a failed writeSetupFile must keep the earlier file.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <QDir>

#include "core/ByteIO.h"
#include "setup/Bitmap.h"
#include "setup/SetupFile.h"

using namespace quorva;

namespace {

// A fixed time keeps the header bytes the same on every run.
const QDateTime kWhen(QDate(2016, 2, 3), QTime(9, 5, 7));
// The header length field (4 bytes) plus the 39-byte header: the setup length sits at byte 43.
constexpr int kSetupLengthAt = 4 + 39;
// Then one setup length and two 26816-byte setups: 43 + 4 + 53632 = 53679.
constexpr int kGlobalLengthAt = kSetupLengthAt + 4 + 2 * 26816;
// Then the global length and its 8020 bytes: 53679 + 4 + 8020 = 61703.
constexpr int kPictureLengthAt = kGlobalLengthAt + 4 + 8020;

SetupData defaults() {
    SetupData d;
    loadDefaults(d);
    return d;
}

// Horizontal neighbours always differ in red and vertical ones in green, so a row or column that
// is out by one shows in a compare.
QImage testPicture(int w = 800, int h = 600) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return img;
}

// Writes v, low byte first, into the four bytes at at.
void putLe32(QByteArray& a, int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) a[at + i] = static_cast<char>(v >> (8 * i));
}

// A bitmap of the given depth and row order, built by hand.
QByteArray handMadeBitmap(const QImage& img, int bits, bool topDown) {
    const int w = img.width(), h = img.height();
    // Rows are padded to whole 4-byte words: 13 pixels take 40 bytes at 24 bits (39 rounded up),
    // 52 bytes at 32 bits and 16 bytes at 8 bits.
    const int stride = ((w * bits + 31) / 32) * 4;
    const int paletteBytes = bits == 8 ? 256 * 4 : 0;
    // Pixels follow the 14-byte file header, the 40-byte info header and, at 8 bits, 256 four-byte
    // palette entries.
    const int offset = 14 + 40 + paletteBytes;
    // Zero-filled so that the padding seek jumps over stays zero.
    QByteArray out(offset + stride * h, '\0');
    ByteWriter o(bytesOf(out));
    o.u8('B');
    o.u8('M');
    // The file size, a zero reserved word, then the offset of the pixels.
    o.le32(static_cast<std::uint32_t>(out.size()));
    o.le32(0);
    o.le32(static_cast<std::uint32_t>(offset));
    o.le32(40);
    o.le32(static_cast<std::uint32_t>(w));
    // A negative height marks a top-down bitmap.
    o.le32(static_cast<std::uint32_t>(topDown ? -h : h));
    o.le16(1);
    o.le16(static_cast<std::uint32_t>(bits));
    // No compression, the pixel byte count, equal resolutions on both axes and zero colour counts.
    o.le32(0);
    o.le32(static_cast<std::uint32_t>(stride * h));
    o.le32(2835);
    o.le32(2835);
    o.le32(0);
    o.le32(0);
    if (bits == 8)
        for (int i = 0; i < 256; ++i) {  // a grey ramp
            o.u8(static_cast<std::uint32_t>(i));
            o.u8(static_cast<std::uint32_t>(i));
            o.u8(static_cast<std::uint32_t>(i));
            o.u8(0);
        }
    for (int row = 0; row < h; ++row) {
        // A bottom-up file stores the image's last row first.
        const int y = topDown ? row : h - 1 - row;
        o.seek(static_cast<std::size_t>(offset + row * stride));
        for (int x = 0; x < w; ++x) {
            const QRgb p = img.pixel(x, y);
            if (bits == 8) {
                // The grey ramp palette maps each grey index back to that same grey.
                o.u8(static_cast<std::uint32_t>(qGray(p)));
            } else {
                // Pixel bytes are blue, green, red, with a zero fourth byte at 32 bits.
                o.u8(static_cast<std::uint32_t>(qBlue(p)));
                o.u8(static_cast<std::uint32_t>(qGreen(p)));
                o.u8(static_cast<std::uint32_t>(qRed(p)));
                if (bits == 32) o.u8(0);
            }
        }
    }
    return out;
}

}  // namespace

class TestSetupFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headerForThirdOfFebruary2016();
    void writeThenReadRestoresEverything();
    void hostileFilesChangeNothing_data();
    void hostileFilesChangeNothing();
    void shortSetupLengthReplacesOnlyItsBytes();
    void bitmapVariants_data();
    void bitmapVariants();
    void saveFailureKeepsThePreviousFile();
};

void TestSetupFile::headerForThirdOfFebruary2016() {
    const QByteArray f = buildSetupFile(defaults(), blankPicture(), kWhen);
    // The 4-byte length 39, then nine bytes the test fixes for kWhen, then 30 zeros to fill the
    // header: 43 bytes in all.
    const QByteArray expected = QByteArray::fromHex(
                                    "27000000"
                                    "020400"
                                    "1002030905 07") +
                                QByteArray(30, '\0');
    QCOMPARE(f.left(43).toHex(), expected.toHex());
    ByteReader r(f);
    r.seek(kSetupLengthAt);
    // The setup length gives one setup's size, though both setups follow it.
    QCOMPARE(r.le32(), 26816u);
    r.seek(kGlobalLengthAt);
    QCOMPARE(r.le32(), 8020u);
    r.seek(kPictureLengthAt);
    const std::uint32_t n = r.le32();
    // The picture must end exactly at the end of the file.
    QCOMPARE(qsizetype(kPictureLengthAt + 4 + n), f.size());
    QCOMPARE(f.mid(kPictureLengthAt + 4, 2), QByteArray("BM"));
}

void TestSetupFile::writeThenReadRestoresEverything() {
    SetupData src = defaults();
    // Values in a bank other than 0, reserved words and unused bytes must survive the file as
    // well.
    src.setups[1].banks[3].alarmArea[0].minObjectCount = 9;  // reserved storage survives
    src.setups[0].banks[0].mainArea[0].referenceObject[1].reserved = 0x7F000000;
    // Mode 0 is kept as stored, not replaced.
    src.setups[1].banks[0].alarmArea[6].mode = 0;  // out of range: kept as it is
    src.global.globalReserve[144] = 0xEE;
    src.global.unused[1] = 0x55;
    src.global.cgiString[0][3][5] = 'q';
    src.currentSetup = 1;
    src.currentSlot = 6;
    const QImage pic = testPicture();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.qrs"));
    QVERIFY(writeSetupFile(path, src, pic, kWhen).ok());

    SetupData d;
    QImage back;
    const SetupFileResult r = readSetupFile(path, d, back);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QVERIFY(std::memcmp(d.setups, src.setups, sizeof d.setups) == 0);
    QVERIFY(std::memcmp(&d.global, &src.global, sizeof d.global) == 0);
    // Reading resets the selection to 0, although src had setup 1 and slot 6.
    QCOMPARE(d.currentSetup, 0);
    QCOMPARE(d.currentSlot, 0);
    QCOMPARE(d.currentBank, 0);
    QCOMPARE(back.size(), pic.size());
    // Compared in one format, since the test does not fix the format of the picture that is read
    // back.
    QCOMPARE(back.convertToFormat(QImage::Format_RGB32), pic);
}

// Each broken file is refused with a message, and neither the setup nor the
// picture in memory changes.
void TestSetupFile::hostileFilesChangeNothing_data() {
    QTest::addColumn<int>("patchAt");  // -1: no patch
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("keep");  // bytes of the file kept; -1: all
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("message");
    const int lengthErr = int(SetupFileError::LengthBeyondLimit);
    const int shortErr = int(SetupFileError::Truncated);
    const int picErr = int(SetupFileError::BadPicture);
    // clang-format off
    QTest::newRow("header length 40")     << 0 << 40u << -1 << lengthErr << QStringLiteral("header length 40 exceeds 39");
    QTest::newRow("header length huge")   << 0 << 0xFFFFFFF0u << -1 << lengthErr << QStringLiteral("exceeds 39");
    QTest::newRow("setup length 26817")   << kSetupLengthAt << 26817u << -1 << lengthErr << QStringLiteral("setup length 26817 exceeds 26816");
    QTest::newRow("global length 9000")   << kGlobalLengthAt << 9000u << -1 << lengthErr << QStringLiteral("global block length 9000 exceeds 8020");
    // A length of 2147483648 is refused as a bad picture, while 2000000 passes that check and
    // fails as Truncated, so the limit lies between them.
    QTest::newRow("picture 2 GiB")        << kPictureLengthAt << 0x80000000u << -1 << picErr << QStringLiteral("picture length 2147483648 exceeds");
    QTest::newRow("picture beyond file")  << kPictureLengthAt << 2000000u << -1 << shortErr << QStringLiteral("only");
    // Overwrites the bitmap's first four bytes, including its "BM".
    QTest::newRow("picture is no bitmap") << kPictureLengthAt + 4 << 0x11223344u << -1 << picErr << QStringLiteral("no bitmap");
    QTest::newRow("empty file")           << -1 << 0u << 0 << shortErr << QStringLiteral("header length");
    // Cut at byte 30047, past the end of setup 1 at 26863 and inside setup 2.
    QTest::newRow("cut in setup 2")       << -1 << 0u << kSetupLengthAt + 4 + 30000 << shortErr << QStringLiteral("setups");
    // Cut 96 bytes into the global block, just after its length field.
    QTest::newRow("cut in global block")  << -1 << 0u << kGlobalLengthAt + 100 << shortErr << QStringLiteral("global block");
    // Cut right at the picture length field, so its four bytes are missing.
    QTest::newRow("cut before picture")   << -1 << 0u << kPictureLengthAt << shortErr << QStringLiteral("picture length");
    QTest::newRow("cut in picture")       << -1 << 0u << kPictureLengthAt + 1000 << shortErr << QStringLiteral("picture length");
    // clang-format on
}

void TestSetupFile::hostileFilesChangeNothing() {
    QFETCH(int, patchAt);
    QFETCH(quint32, value);
    QFETCH(int, keep);
    QFETCH(int, error);
    QFETCH(QString, message);
    SetupData other = defaults();
    // other differs from d in several fields, so any field copied before the error would show in
    // the memcmp.
    other.setups[0].banks[0].alarmArea[3].pointCount = 17;
    other.global.syncMode = 0;
    // A 64x48 picture keeps the built file small, so a picture length of 2000000 runs past its
    // end.
    QByteArray f = buildSetupFile(other, testPicture(64, 48), kWhen);
    if (patchAt >= 0) putLe32(f, patchAt, value);
    if (keep >= 0) f.truncate(keep);

    SetupData d = defaults();
    d.setups[1].banks[0].mainArea[1].track = 2;
    d.currentSlot = 3;
    // Snapshots taken before parsing, to compare with afterwards.
    const SetupData before = d;
    QImage pic = blankPicture();
    const QImage picBefore = pic;
    const SetupFileResult r = parseSetupFile(f, d, pic);
    QCOMPARE(int(r.error), error);
    QVERIFY2(r.message.contains(message), qPrintable(r.message));
    QVERIFY(r.message.startsWith(QStringLiteral("setup file: ")));
    QVERIFY(std::memcmp(&d, &before, sizeof d) == 0);
    QCOMPARE(pic, picBefore);
}

void TestSetupFile::shortSetupLengthReplacesOnlyItsBytes() {
    // A file whose setups are 8 bytes long replaces the first two ints of each.
    QByteArray f;
    ByteWriter w(nullptr, 0);
    const QByteArray bmp = encodeBitmap(testPicture(8, 8));
    // Room for the header length and header, setup length 8, two 8-byte setups, global length 4,
    // one global int, the picture length and the bitmap.
    f.resize(4 + 39 + 4 + 8 + 8 + 4 + 4 + 4 + bmp.size());
    ByteWriter o(bytesOf(f));
    o.le32(39);
    o.fill(0, 39);
    // One length serves both setups: 8 bytes each, so ints 11 and 12 go to setup 1 and 21 and 22
    // go to setup 2.
    o.le32(8);
    o.le32(11);
    o.le32(12);
    o.le32(21);
    o.le32(22);
    // A 4-byte global block replaces only its first int, relayBreakContact; alarmOverTcp keeps its
    // default of 1.
    o.le32(4);
    o.le32(1);  // relayBreakContact
    o.le32(static_cast<std::uint32_t>(bmp.size()));
    o.bytes(bmp);
    QVERIFY(o.ok());
    SetupData d = defaults();
    QImage pic;
    QVERIFY(parseSetupFile(f, d, pic).ok());
    const ReferenceObject& r0 = d.setups[0].banks[0].mainArea[0].referenceObject[0];
    QCOMPARE(r0.corners[0], 11);
    QCOMPARE(r0.corners[1], 12);
    // corners[2] lies beyond the 8 bytes and keeps its default 300.
    QCOMPARE(r0.corners[2], 300);
    QCOMPARE(d.setups[1].banks[0].mainArea[0].referenceObject[0].corners[1], 22);
    QCOMPARE(d.global.relayBreakContact, 1);
    QCOMPARE(d.global.alarmOverTcp, 1);
    QCOMPARE(pic.size(), QSize(8, 8));
}

void TestSetupFile::bitmapVariants_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<bool>("topDown");
    QTest::newRow("24-bit bottom-up") << 24 << false;
    QTest::newRow("24-bit top-down") << 24 << true;
    QTest::newRow("32-bit bottom-up") << 32 << false;
    QTest::newRow("32-bit top-down") << 32 << true;
    QTest::newRow("8-bit palette bottom-up") << 8 << false;
    QTest::newRow("8-bit palette top-down") << 8 << true;
}

void TestSetupFile::bitmapVariants() {
    QFETCH(int, bits);
    QFETCH(bool, topDown);
    const QImage src = testPicture(13, 7);  // odd width: rows are padded
    const QByteArray bmp = handMadeBitmap(src, bits, topDown);
    QString why;
    const QImage img = decodeBitmap(bmp, &why);
    QVERIFY2(!img.isNull(), qPrintable(why));
    QCOMPARE(img.size(), src.size());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            // An 8-bit file keeps only the grey level, so the expected pixel is the source's grey
            // in every channel.
            const QRgb want = bits == 8 ? qRgb(qGray(src.pixel(x, y)), qGray(src.pixel(x, y)),
                                               qGray(src.pixel(x, y)))
                                        : src.pixel(x, y);
            // The top byte is masked off, since 24-bit and 8-bit files carry no alpha.
            QCOMPARE(img.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF);
        }
    // Our own writer's output reads back the same.
    QCOMPARE(decodeBitmap(encodeBitmap(src)), src);
}

void TestSetupFile::saveFailureKeepsThePreviousFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.qrs"));
    // A good first save whose bytes are kept for comparison after the failing saves.
    QVERIFY(writeSetupFile(path, defaults(), blankPicture(), kWhen).ok());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    // A folder that does not exist cannot take the temporary file.
    const SetupFileResult r = writeSetupFile(dir.filePath(QStringLiteral("missing/x.qrs")),
                                             defaults(), blankPicture(), kWhen);
    // Failing to create the file in a missing folder is reported as Io.
    QCOMPARE(r.error, SetupFileError::Io);
    // A write that fails half-way (here: the file size limit, as a full disk
    // would) leaves the old file whole and no temporary file behind.
    struct rlimit old_limit;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // SIGXFSZ would otherwise end the test process at the limit; while it is ignored, the write
    // call fails and writeSetupFile can report it.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // A 100000-byte limit cuts the write short, since the file with an 800x600 picture is larger.
    small.rlim_cur = 100000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    SetupData changed = defaults();
    changed.global.syncMode = 0;
    const SetupFileResult r2 = writeSetupFile(path, changed, testPicture(), kWhen);
    // The limit and the handler are restored before any QCOMPARE can leave the test early.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(r2.error, SetupFileError::Io);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    // Only keep.qrs remains: no partly written temporary file is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.qrs")});
}

QTEST_GUILESS_MAIN(TestSetupFile)
#include "tst_setupfile.moc"
