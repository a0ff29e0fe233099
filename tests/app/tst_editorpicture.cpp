/*
 * Checks how editor pictures are loaded, saved and placed. The chosen filter, not the file name,
 * picks the decoder: a bitmap loads at its own size, a JPEG is stretched to 800 x 600. Unreadable
 * or missing files give a null image and an error text. Saving round-trips a bitmap exactly and
 * writes a JPEG. A table maps main-window sizes to the sizes placeWindows gives the editor, alarm
 * and time-zone windows.
 */
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include "editor/EditorPicture.h"
#include "setup/Bitmap.h"

using namespace quorva;
using namespace Qt::StringLiterals;

class TestEditorPicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filterDecidesTheDecoder();
    void unreadableFilesLeaveNothing();
    void saveBothKinds();
    void placement_data();
    void placement();
};

namespace {
// Each pixel differs by column and row, so an exact round-trip comparison catches shifted pixels;
// values wrap past 255, e.g. x = 300 gives red 44.
QImage gradient(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    return img;
}
// QVERIFY here returns from this helper only, so a failed open does not stop the calling test.
void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Encodes in memory so JPEG bytes can be written under a .bmp name.
QByteArray jpegOf(const QImage& img) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter(&b, "jpeg").write(img);
    return out;
}
}  // namespace

void TestEditorPicture::filterDecidesTheDecoder() {
    QTemporaryDir dir;
    const QImage big = gradient(1024, 768);
    // A bitmap is taken unscaled; a JPEG is stretched to 800 x 600 whatever its name.
    write(dir.filePath(u"a.bmp"_s), encodeBitmap(big));
    // JPEG bytes under a bitmap name: the Jpg and Jpeg filters must still decode them.
    write(dir.filePath(u"b.bmp"_s), jpegOf(big));
    QString error;
    QCOMPARE(loadEditorPicture(dir.filePath(u"a.bmp"_s), PictureFilter::Bmp, &error).size(),
             QSize(1024, 768));
    QCOMPARE(loadEditorPicture(dir.filePath(u"b.bmp"_s), PictureFilter::Jpg, &error).size(),
             QSize(800, 600));
    QCOMPARE(loadEditorPicture(dir.filePath(u"b.bmp"_s), PictureFilter::Jpeg, &error).size(),
             QSize(800, 600));
    // A JPEG chosen with the bitmap filter is no bitmap.
    QVERIFY(loadEditorPicture(dir.filePath(u"b.bmp"_s), PictureFilter::Bmp, &error).isNull());
    QVERIFY(!error.isEmpty());
}

void TestEditorPicture::unreadableFilesLeaveNothing() {
    QTemporaryDir dir;
    write(dir.filePath(u"junk.jpg"_s), QByteArray(500, 'x'));
    QString error;
    QVERIFY(loadEditorPicture(dir.filePath(u"junk.jpg"_s), PictureFilter::Jpg, &error).isNull());
    QVERIFY(!error.isEmpty());
    // Cleared so the next check proves a missing file sets the error anew.
    error.clear();
    QVERIFY(loadEditorPicture(dir.filePath(u"none.bmp"_s), PictureFilter::Bmp, &error).isNull());
    QVERIFY(!error.isEmpty());
}

void TestEditorPicture::saveBothKinds() {
    QTemporaryDir dir;
    const QImage pic = gradient(800, 600);
    QString error;
    QVERIFY(saveEditorPicture(pic, dir.filePath(u"p.bmp"_s), PictureFilter::Bmp, &error));
    // Exact equality holds only because a bitmap is lossless; the JPEG is checked just for its FF
    // D8 start marker.
    QCOMPARE(loadEditorPicture(dir.filePath(u"p.bmp"_s), PictureFilter::Bmp, &error), pic);
    QVERIFY(saveEditorPicture(pic, dir.filePath(u"p.jpg"_s), PictureFilter::Jpg, &error));
    QFile f(dir.filePath(u"p.jpg"_s));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(2), QByteArray("\xFF\xD8"));
    // The folder "no" does not exist, so the save must fail.
    QVERIFY(!saveEditorPicture(pic, dir.filePath(u"no/p.bmp"_s), PictureFilter::Bmp, &error));
}

void TestEditorPicture::placement_data() {
    QTest::addColumn<QSize>("main");
    QTest::addColumn<QSize>("editor");
    QTest::addColumn<QSize>("alarm");
    QTest::addColumn<QSize>("timeZones");
    // Each row: main size, then expected editor, alarm and time-zone sizes. In the first and last
    // rows every width is the main width less 15; the larger rows stop at 1290 and 1270.
    QTest::newRow("1000 x 700") << QSize(1000, 700) << QSize(985, 582) << QSize(985, 617)
                                << QSize(985, 652);
    QTest::newRow("large") << QSize(1600, 900) << QSize(1290, 690) << QSize(1270, 617)
                           << QSize(1270, 652);
    QTest::newRow("edges") << QSize(1290, 784) << QSize(1290, 690) << QSize(1270, 617)
                           << QSize(1270, 652);
    QTest::newRow("just below") << QSize(1269, 616) << QSize(1254, 498) << QSize(1254, 498)
                                << QSize(1254, 498);
}

void TestEditorPicture::placement() {
    QFETCH(QSize, main);
    QFETCH(QSize, editor);
    QFETCH(QSize, alarm);
    QFETCH(QSize, timeZones);
    const WindowPlacement p = placeWindows(main);
    QCOMPARE(p.editor, editor);
    QCOMPARE(p.alarm, alarm);
    QCOMPARE(p.timeZones, timeZones);
}

QTEST_GUILESS_MAIN(TestEditorPicture)
#include "tst_editorpicture.moc"
