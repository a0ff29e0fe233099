// How the camera picture lies on the surface that shows it: at its own size
// when it differs by a few pixels, stretched over the whole surface when it
// really differs, the rest of the surface black.

#include <QImage>
#include <QPainter>
#include <QTest>

#include "live/PictureDraw.h"

using namespace quorva::live;

namespace {

// Every pixel different, so a shift or stretch by one pixel shows.
QImage gradient(const QSize& size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, x >> 8 | (y >> 8) << 4));
    return img;
}

}  // namespace

class TestPictureDraw : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placement_data();
    void placement();
    void nullPictureLeavesBlack();
};

void TestPictureDraw::placement_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("surface");
    QTest::addColumn<QRect>("expected");
    // clang-format off
    QTest::newRow("live picture on the live surface") << QSize(720, 576) << QRect(0, 0, 723, 581) << QRect(0, 0, 720, 576);
    QTest::newRow("same size")                        << QSize(723, 581) << QRect(0, 0, 723, 581) << QRect(0, 0, 723, 581);
    QTest::newRow("8 short both ways")                << QSize(715, 573) << QRect(0, 0, 723, 581) << QRect(0, 0, 715, 573);
    QTest::newRow("9 short: stretched")               << QSize(714, 576) << QRect(0, 0, 723, 581) << QRect(0, 0, 723, 581);
    QTest::newRow("a little larger: cut")             << QSize(728, 584) << QRect(0, 0, 723, 581) << QRect(0, 0, 728, 584);
    QTest::newRow("CIF: stretched")                   << QSize(352, 288) << QRect(0, 0, 723, 581) << QRect(0, 0, 723, 581);
    QTest::newRow("surface not at the origin")        << QSize(720, 576) << QRect(10, 20, 723, 581) << QRect(10, 20, 720, 576);
    // clang-format on
}

void TestPictureDraw::placement() {
    QFETCH(QSize, picture);
    QFETCH(QRect, surface);
    QFETCH(QRect, expected);
    QCOMPARE(pictureRect(picture, surface), expected);

    const QImage pic = gradient(picture);
    QImage canvas(surface.right() + 5, surface.bottom() + 5, QImage::Format_RGB32);
    canvas.fill(Qt::magenta);
    {
        QPainter p(&canvas);
        drawPicture(p, surface, pic);
    }
    // Nothing outside the surface is touched; inside it nothing is left unpainted.
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const bool inside = surface.contains(x, y);
            if ((canvas.pixel(x, y) == QColor(Qt::magenta).rgb()) != !inside)
                QFAIL(qPrintable(QString::asprintf("pixel %d,%d", x, y)));
        }
    const QRect shown = expected.intersected(surface);
    if (expected.size() == picture) {
        // Own size: the picture's pixels as they are, black around them.
        QCOMPARE(canvas.copy(shown), pic.copy(QRect(QPoint(0, 0), shown.size())));
        for (int y = surface.top(); y <= surface.bottom(); ++y)
            for (int x = surface.left(); x <= surface.right(); ++x)
                if (!shown.contains(x, y) && canvas.pixel(x, y) != qRgb(0, 0, 0))
                    QFAIL(qPrintable(QString::asprintf("pixel %d,%d not black", x, y)));
    } else {
        // Stretched: the corners come from the picture's corners.
        QCOMPARE(canvas.pixel(surface.topLeft()), pic.pixel(0, 0));
        QCOMPARE(canvas.pixel(surface.bottomRight()),
                 pic.pixel(picture.width() - 1, picture.height() - 1));
    }
}

void TestPictureDraw::nullPictureLeavesBlack() {
    QImage canvas(100, 80, QImage::Format_RGB32);
    canvas.fill(Qt::magenta);
    {
        QPainter p(&canvas);
        drawPicture(p, QRect(0, 0, 100, 80), QImage());
    }
    QImage black(100, 80, QImage::Format_RGB32);
    black.fill(Qt::black);
    QCOMPARE(canvas, black);
}

QTEST_MAIN(TestPictureDraw)
#include "tst_picturedraw.moc"
