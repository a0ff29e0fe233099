// The live view's progress fill: how far it fills, what it keeps its value
// within, and that it repaints only when the filled pixels change.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include "ui/common/FillBar.h"

using quorva::widgets::FillBar;

namespace {

class CountingBar : public FillBar {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        FillBar::paintEvent(e);
    }
};

// Inner width 100: the frame takes one pixel on each side.
constexpr int kWidth = 102;

void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

}  // namespace

class TestFillBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fill_data();
    void fill();
    void repaintsOnlyForOtherPixels();
    void quietRunsAreNotDrawn();
    void drawsWhatItFills();
};

void TestFillBar::fill_data() {
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("keptValue");
    QTest::addColumn<int>("keptMaximum");
    QTest::addColumn<int>("filled");
    // clang-format off
    QTest::newRow("empty")             << 1000 << 0     << 0    << 1000 << 0;
    QTest::newRow("half")              << 1000 << 500   << 500  << 1000 << 50;
    QTest::newRow("under one pixel")   << 1000 << 9     << 9    << 1000 << 0;
    QTest::newRow("full")              << 1000 << 1000  << 1000 << 1000 << 100;
    QTest::newRow("beyond maximum")    << 1000 << 5000  << 1000 << 1000 << 100;
    QTest::newRow("negative")          << 1000 << -3    << 0    << 1000 << 0;
    QTest::newRow("maximum 0 is 1")    << 0    << 0     << 0    << 1    << 0;
    QTest::newRow("large picture")     << 100000 << 99999 << 99999 << 100000 << 99;
    QTest::newRow("int range")         << INT32_MAX << INT32_MAX - 1 << INT32_MAX - 1 << INT32_MAX << 99;
    // clang-format on
}

void TestFillBar::fill() {
    QFETCH(int, maximum);
    QFETCH(int, value);
    FillBar bar;
    bar.resize(kWidth, 14);
    bar.setMaximum(maximum);
    bar.setValue(value);
    QTEST(bar.value(), "keptValue");
    QTEST(bar.maximum(), "keptMaximum");
    QTEST(bar.filledWidth(), "filled");
}

void TestFillBar::repaintsOnlyForOtherPixels() {
    CountingBar bar;
    bar.resize(kWidth, 14);
    bar.setMaximum(1000);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    settle();
    const int before = bar.paints;
    // Ten bytes are a tenth of a pixel: nothing to repaint.
    for (int v = 1; v < 10; ++v) bar.setValue(v);
    settle();
    QCOMPARE(bar.paints, before);
    bar.setValue(10);
    settle();
    QCOMPARE(bar.paints, before + 1);
    // Many changes between two repaints make one repaint.
    for (int v = 20; v <= 500; v += 20) bar.setValue(v);
    settle();
    QCOMPARE(bar.paints, before + 2);
}

// A run of progress shorter than the quiet time is not drawn; its value is
// kept all the same, and a longer run is drawn from then on.
void TestFillBar::quietRunsAreNotDrawn() {
    CountingBar bar;
    bar.resize(kWidth, 14);
    bar.setMaximum(1000);
    bar.setQuietMs(60000);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    settle();
    const int before = bar.paints;
    for (int v = 100; v <= 1000; v += 100) bar.setValue(v);
    QCOMPARE(bar.value(), 1000);
    settle();
    QCOMPARE(bar.paints, before);
    bar.setValue(0);
    settle();
    QCOMPARE(bar.paints, before);

    bar.setQuietMs(20);
    bar.setValue(100);
    settle();
    QCOMPARE(bar.paints, before);
    QElapsedTimer run;
    run.start();
    while (run.elapsed() < 25) QTest::qWait(5);
    bar.setValue(200);
    settle();
    QCOMPARE(bar.paints, before + 1);
    QCOMPARE(bar.paintedWidth(), 20);
    // Back at 0 is drawn at once, and a new run is quiet again.
    bar.setValue(0);
    settle();
    QCOMPARE(bar.paints, before + 2);
    bar.setValue(300);
    settle();
    QCOMPARE(bar.paints, before + 2);
}

void TestFillBar::drawsWhatItFills() {
    FillBar bar;
    bar.resize(kWidth, 14);
    QPalette pal = bar.palette();
    pal.setColor(QPalette::Highlight, Qt::red);
    pal.setColor(QPalette::Base, Qt::white);
    bar.setPalette(pal);
    bar.setMaximum(4);
    bar.setValue(1);
    const QImage shot = bar.grab().toImage();
    QCOMPARE(shot.pixelColor(1, 7), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(25, 7), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(26, 7), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(100, 7), QColor(Qt::white));
    QCOMPARE(shot.pixel(0, 7), pal.color(QPalette::Dark).rgb());
    QCOMPARE(shot.pixel(101, 7), pal.color(QPalette::Light).rgb());
}

QTEST_MAIN(TestFillBar)
#include "tst_fillbar.moc"
