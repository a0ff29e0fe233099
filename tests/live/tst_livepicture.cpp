// Decoding live pictures with libjpeg into reused images, and what the
// picture on screen carries (overlay data, status panels).

#include <turbojpeg.h>

#include <QSignalSpy>
#include <QTest>

#include "LiveFixtures.h"
#include "live/JpegDecoder.h"
#include "live/LivePicture.h"
#include "live/LiveReceiver.h"

using namespace Qt::StringLiterals;
using livefix::bytes;
using quorva::live::JpegDecoder;
using quorva::live::LiveLink;
using quorva::live::LivePicture;
using quorva::live::LiveReceiver;
using quorva::live::LiveStatus;

namespace {

// A JPEG of one flat colour, left half `left`, right half `right`.
QByteArray encode(int width, int height, QRgb left, QRgb right, int quality = 90,
                  int subsampling = TJSAMP_444, int flags = 0) {
    // Format_RGB888 matches TJPF_RGB below, so constBits() and bytesPerLine() go to the compressor
    // without conversion; the right half is overwritten from column width / 2, e.g. columns 32 to
    // 63 for width 64.
    QImage img(width, height, QImage::Format_RGB888);
    img.fill(QColor(left));
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) img.setPixel(x, y, right);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(tj, img.constBits(), width, int(img.bytesPerLine()), height,
                               TJPF_RGB, &out, &size, subsampling, quality, flags);
    // If compression fails, rc is non-zero and an empty array comes back; tjFree and tjDestroy run
    // on both paths.
    QByteArray jpeg =
        rc == 0 ? QByteArray(reinterpret_cast<const char*>(out), qsizetype(size)) : QByteArray();
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

// Colours match when every channel differs by less than 8, which leaves room for JPEG loss at the
// qualities used here.
bool near(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) < 8 && qAbs(qGreen(a) - qGreen(b)) < 8 &&
           qAbs(qBlue(a) - qBlue(b)) < 8;
}

// The four values go in the same order LiveStatus takes them, so a test can compare status() with
// LiveStatus{events, setup, relay, inputs}.
QByteArray statusElement(int events, int setup, int relay, int inputs) {
    return bytes({1, 6, 0x0A, events, setup, relay, inputs});
}

}  // namespace

class TestLivePicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesToRgb32();
    void reusesBuffers();
    void kindsOfJpeg_data();
    void kindsOfJpeg();
    void workingMemoryKeptAcrossPictures();
    void badPictureKeepsPrevious_data();
    void badPictureKeepsPrevious();
    void truncatedStreamStillShown();
    void analysisAndStatus();
    void editorBackground();
    void receiverToPicture();
};

void TestLivePicture::decodesToRgb32() {
    JpegDecoder d;
    // Two different halves show that each colour lands on its own side, not merely that some
    // colour came out.
    QVERIFY(d.decode(encode(64, 48, 0xC82828, 0x2850C8)));
    const QImage& img = d.image();
    QCOMPARE(img.size(), QSize(64, 48));
    QCOMPARE(img.format(), QImage::Format_RGB32);
    QVERIFY2(near(img.pixel(10, 20), 0xC82828), qPrintable(QString::number(img.pixel(10, 20), 16)));
    QVERIFY2(near(img.pixel(54, 20), 0x2850C8), qPrintable(QString::number(img.pixel(54, 20), 16)));
    // RGB32 pixels are also checked for full alpha, not just for the right colour.
    QCOMPARE(qAlpha(img.pixel(54, 20)), 255);
}

void TestLivePicture::reusesBuffers() {
    JpegDecoder d;
    const QByteArray a = encode(64, 48, 0xFF0000, 0x00FF00);
    const QByteArray b = encode(64, 48, 0x0000FF, 0xFFFFFF);
    QVERIFY(d.decode(a));
    const uchar* first = d.image().constBits();
    QVERIFY(d.decode(b));
    const uchar* second = d.image().constBits();
    // The second decode must not write into the first picture's buffer.
    QVERIFY(first != second);
    // The loop decodes a, b, a, b, so the last picture is b; it must sit in the second buffer
    // again with no new allocation, leaving the count at 2.
    for (int i = 0; i < 4; ++i) QVERIFY(d.decode(i % 2 ? b : a));
    QCOMPARE(d.allocations(), 2);
    QCOMPARE(d.image().constBits(), second);
    QVERIFY(near(d.image().pixel(5, 5), 0x0000FF));
    // A new size (32x16) cannot use the existing buffers, so the allocation count rises from 2 to
    // 3.
    QVERIFY(d.decode(encode(32, 16, 0xFF0000, 0xFF0000)));
    QCOMPARE(d.image().size(), QSize(32, 16));
    QCOMPARE(d.allocations(), 3);
}

void TestLivePicture::kindsOfJpeg_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("subsampling");
    QTest::addColumn<int>("flags");
    // clang-format off
    QTest::newRow("4:4:4")               << 64  << 48  << int(TJSAMP_444)  << 0;
    QTest::newRow("4:2:0 camera size")   << 720 << 576 << int(TJSAMP_420)  << 0;
    // 33x17 is not a whole number of 4:2:2 blocks (16x8), so the decoder has to handle partial
    // blocks at the right and bottom edges.
    QTest::newRow("4:2:2 odd size")      << 33  << 17  << int(TJSAMP_422)  << 0;
    QTest::newRow("grey")                << 64  << 48  << int(TJSAMP_GRAY) << 0;
    QTest::newRow("progressive 4:2:0")   << 720 << 576 << int(TJSAMP_420)  << int(TJFLAG_PROGRESSIVE);
    QTest::newRow("progressive grey")    << 35  << 9   << int(TJSAMP_GRAY) << int(TJFLAG_PROGRESSIVE);
    // clang-format on
}

// Baseline and multi-scan pictures, subsampled or grey, decode to the colours
// put in, one after another on the same decoder.
void TestLivePicture::kindsOfJpeg() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, subsampling);
    QFETCH(int, flags);
    const bool grey = subsampling == TJSAMP_GRAY;
    // Grey rows use grey test colours, because a single-channel JPEG cannot carry red or blue.
    const QRgb left = grey ? 0x303030 : 0xC82828;
    const QRgb right = grey ? 0xD0D0D0 : 0x2850C8;
    JpegDecoder d;
    for (int round = 0; round < 3; ++round) {
        QVERIFY2(d.decode(encode(width, height, left, right, 92, subsampling, flags)),
                 qPrintable(d.errorText()));
        const QImage& img = d.image();
        QCOMPARE(img.size(), QSize(width, height));
        // Each side is sampled one pixel in from its edge at mid-height; for the 35x9 row that is
        // x=1 and x=33 at y=4.
        const QRgb l = img.pixel(1, height / 2);
        const QRgb r = img.pixel(width - 2, height / 2);
        QVERIFY2(near(l, left), qPrintable(QString::number(l, 16)));
        QVERIFY2(near(r, right), qPrintable(QString::number(r, 16)));
        QCOMPARE(qAlpha(r), 255);
        // A baseline picture between them: the decoder's state carries over.
        QVERIFY(d.decode(encode(64, 48, 0x2020F0, 0x2020F0)));
    }
}

// The decompressor's working memory grows to what a picture size needs and
// is then kept: steady pictures take nothing more from the heap, a larger
// picture grows it once, and smaller ones after it fit.
void TestLivePicture::workingMemoryKeptAcrossPictures() {
    JpegDecoder d;
    const QByteArray a = encode(720, 576, 0x808080, 0x204060, 75, TJSAMP_420);
    const QByteArray b = encode(720, 576, 0x102030, 0xF0E0D0, 75, TJSAMP_420);
    QVERIFY(d.decode(a));
    QVERIFY(d.decode(b));
    // The count after two pictures of the steady size is the baseline, and the 20 alternating
    // decodes below must not raise it.
    const int settled = d.workingMemoryAllocations();
    QVERIFY(settled >= 1);
    for (int i = 0; i < 20; ++i) QVERIFY(d.decode(i % 2 ? a : b));
    QCOMPARE(d.workingMemoryAllocations(), settled);
    // Doubling the width and height and switching to 4:4:4 needs more working memory; the count
    // taken after decoding a again is the new baseline.
    QVERIFY(d.decode(encode(1440, 1152, 0x808080, 0x204060, 75, TJSAMP_444)));
    QVERIFY(d.decode(a));
    const int grown = d.workingMemoryAllocations();
    for (int i = 0; i < 10; ++i) QVERIFY(d.decode(i % 2 ? a : b));
    QCOMPARE(d.workingMemoryAllocations(), grown);
    // x=700 lies in a's right half (from x=360), and the last loop pass, i=9, decodes a, so its
    // right colour must be there.
    QVERIFY(near(d.image().pixel(700, 300), 0x204060));
}

void TestLivePicture::badPictureKeepsPrevious_data() {
    QTest::addColumn<QByteArray>("bad");
    const QByteArray good = encode(64, 48, 0x00FF00, 0x00FF00);
    QByteArray brokenBody = good;
    // Damage the scan header after the Huffman tables: a fatal error half-way.
    brokenBody.replace(brokenBody.indexOf("\xFF\xDA"), 4, QByteArray("\xFF\xDA\x00\x01", 4));
    // clang-format off
    QTest::newRow("empty")          << QByteArray();
    QTest::newRow("not a JPEG")     << QByteArray("hello, not a picture");
    // The first 20 bytes of a valid picture begin correctly but end before any picture data.
    QTest::newRow("header only")    << good.first(20);
    QTest::newRow("broken scan")    << brokenBody;
    // clang-format on
}

void TestLivePicture::badPictureKeepsPrevious() {
    QFETCH(QByteArray, bad);
    JpegDecoder d;
    // A good picture is decoded first, so the test can see that the failed decode leaves it in
    // place.
    QVERIFY(d.decode(encode(64, 48, 0x2020F0, 0x2020F0)));
    QVERIFY(!d.decode(bad));
    QVERIFY(!d.errorText().isEmpty());
    QCOMPARE(d.image().size(), QSize(64, 48));
    QVERIFY(near(d.image().pixel(40, 40), 0x2020F0));
    // The decoder is whole after the failure.
    QVERIFY2(d.decode(encode(40, 30, 0xF02020, 0xF02020, 90, TJSAMP_420)),
             qPrintable(d.errorText()));
    QCOMPARE(d.image().size(), QSize(40, 30));
    QVERIFY(near(d.image().pixel(20, 15), 0xF02020));
}

void TestLivePicture::truncatedStreamStillShown() {
    JpegDecoder d;
    const QByteArray jpeg = encode(64, 48, 0x808080, 0x808080);
    // Cutting the last 40 bytes drops the end marker and some scan data, yet decode still reports
    // success and gives a full-size image.
    QVERIFY2(d.decode(jpeg.first(jpeg.size() - 40)), qPrintable(d.errorText()));
    QCOMPARE(d.image().size(), QSize(64, 48));
}

// "JFIF" at offset 6 draws nothing and leaves the panels as they were; a
// "JPEG" picture without status element leaves them too.
void TestLivePicture::analysisAndStatus() {
    const QByteArray jpeg = encode(720, 576, 0x404040, 0x606060, 75);
    LivePicture live;
    QVERIFY(!live.hasStatus());

    const QByteArray cross = bytes({1, 7, 0x91, 2, 0, 50, 0, 40});
    // One picture carries both an overlay item and a status element, so both analysis() and
    // status() are filled from it.
    const QByteArray withStatus = livefix::embedAnalysis(jpeg, livefix::headerBlock(),
                                                         cross + statusElement(0x21, 2, 4, 0x80));
    QVERIFY2(live.show(withStatus), qPrintable(live.errorText()));
    QCOMPARE(live.image().size(), QSize(720, 576));
    QVERIFY(live.analysis().present());
    QCOMPARE(live.analysis().items().size(), 1u);
    // These are the same four values given to statusElement above.
    const LiveStatus expected{0x21, 2, 4, 0x80};
    QCOMPARE(live.status(), expected);

    QVERIFY(live.show(jpeg));  // plain JFIF from the encoder
    QVERIFY(!live.analysis().present());
    QVERIFY(live.analysis().items().empty());
    QCOMPARE(live.status(), expected);

    // The overlay is present again but without a status element: the items come back and the
    // panels keep their values.
    QVERIFY(live.show(livefix::embedAnalysis(jpeg, livefix::headerBlock(), cross)));
    QCOMPARE(live.analysis().items().size(), 1u);
    QCOMPARE(live.status(), expected);

    // A picture that does not decode changes neither the overlay nor the panels.
    QByteArray undecodable = livefix::framedPicture(5000, statusElement(0, 9, 0, 0));
    // show() returns false here, and the setup value 9 inside the picture must not reach status().
    QVERIFY(!live.show(undecodable));
    QCOMPARE(live.status(), expected);
    QCOMPARE(live.analysis().items().size(), 1u);

    QVERIFY(
        live.show(livefix::embedAnalysis(jpeg, livefix::headerBlock(), statusElement(0, 1, 0, 0))));
    // setupText() gives the setup value as text, so 1 becomes "1".
    QCOMPARE(live.status().setupText(), u"1"_s);
}

void TestLivePicture::editorBackground() {
    LivePicture live;
    // Before any picture is shown there is no background.
    QVERIFY(live.editorBackground().isNull());
    QVERIFY(live.show(encode(720, 576, 0xFF0000, 0x0000FF)));
    const QImage bg = live.editorBackground();
    // The 720x576 picture comes back scaled to 800x600, where the colour split is at x=400, so
    // x=100 is red and x=700 is blue.
    QCOMPARE(bg.size(), QSize(800, 600));
    QVERIFY(near(bg.pixel(100, 300), 0xFF0000));
    QVERIFY(near(bg.pixel(700, 300), 0x0000FF));
}

// A picture in many small chunks is decoded and counted once.
void TestLivePicture::receiverToPicture() {
    bool connected = true;
    int requests = 0;
    // This test only counts requests; with both timings at 600000 ms no time-out fires while it
    // runs.
    LiveReceiver receiver(LiveLink{[&] { return connected; }, [&](QByteArrayView) { ++requests; }},
                          {600000, 600000});
    LivePicture live;
    int shown = 0;
    connect(&receiver, &LiveReceiver::pictureComplete, this, [&](QByteArrayView picture) {
        if (live.show(picture)) {
            ++shown;
            receiver.noteFrameShown();
        }
    });
    QByteArray header = livefix::headerBlock();
    // Cell 3,40 is set in the header so that analysis().cellActive(3, 40) can be checked after the
    // picture arrives.
    livefix::setCell(header, 3, 40);
    const QByteArray picture = livefix::embedAnalysis(encode(720, 576, 0x101010, 0xF0F0F0, 80),
                                                      header, statusElement(4, 1, 0, 8));
    receiver.start();
    // The picture goes in 333-byte slices with a shorter last slice, the way a socket may split
    // it.
    for (qsizetype at = 0; at < picture.size(); at += 333)
        receiver.onData(
            QByteArrayView(picture).sliced(at, std::min<qsizetype>(333, picture.size() - at)));
    QCOMPARE(shown, 1);
    QCOMPARE(receiver.framesCounted(), 1);
    // One request comes from start() and one is sent at once after the picture completes.
    QCOMPARE(requests, 2);
    QVERIFY(live.analysis().cellActive(3, 40));
    // The values 4 and 8 given to statusElement are read back through eventActive(3) and
    // input2Active().
    QVERIFY(live.status().eventActive(3));
    QVERIFY(live.status().input2Active());
}

QTEST_MAIN(TestLivePicture)
#include "tst_livepicture.moc"
