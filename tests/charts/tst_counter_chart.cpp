// The counts grouped for the charts, and the chart picture checked by pixels:
// a bar's height in the picture stands for its count.

#include <QApplication>
#include <QChart>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "charts/CounterChart.h"
#include "charts/CounterFixture.h"
#include "records/CounterSeries.h"

using namespace quorva;
using namespace Qt::StringLiterals;

namespace {

QImage render(charts::CounterChartPicture& picture) {
    QImage image(charts::CounterChartPicture::size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    picture.paint(p);
    return image;
}

bool isColour(const QImage& image, QPoint p, const QColor& c) {
    if (!image.rect().contains(p)) return false;
    const QColor got = image.pixelColor(p);
    return std::abs(got.red() - c.red()) < 8 && std::abs(got.green() - c.green()) < 8 &&
           std::abs(got.blue() - c.blue()) < 8;
}

// Height in pixels of the bar of colour `c` that stands at column x on the
// chart's plot area floor.
int barHeight(const QImage& image, const QRectF& plot, int x, const QColor& c) {
    int y = int(plot.bottom()) - 1;
    while (y > plot.top() - 2 && !isColour(image, {x, y}, c)) --y;  // above the axis line
    const int bottom = y;
    while (y > plot.top() - 2 && isColour(image, {x, y}, c)) --y;
    return bottom - y;
}

}  // namespace

class TestCounterChart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void series_data();
    void series();
    void firstDay_data();
    void firstDay();
    void barsStandForTheCounts_data();
    void barsStandForTheCounts();
    void emptyMonthDrawsNoBars();
};

void TestCounterChart::series_data() {
    QTest::addColumn<int>("month");  // 0 A, 1 B
    QTest::addColumn<int>("setup");
    QTest::addColumn<bool>("byHour");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    // clang-format off
    QTest::newRow("hour: two quarters add")    << 0 << 0 << true  << 4 << 0 << 9  << 60  << 10;
    QTest::newRow("hour: next hour")           << 0 << 0 << true  << 4 << 0 << 10 << 120 << 0;
    QTest::newRow("hour: other day left out")  << 0 << 0 << true  << 6 << 0 << 9  << 0   << 0;
    QTest::newRow("hour: counter 3")           << 0 << 0 << true  << 6 << 2 << 14 << 30  << 90;
    QTest::newRow("hour: setup 2 apart")       << 0 << 1 << true  << 4 << 0 << 9  << 999 << 0;
    QTest::newRow("hour: wrong marker")        << 0 << 0 << true  << 1 << 1 << 3  << 0   << 0;
    QTest::newRow("day: the day's hours add")  << 0 << 0 << false << 0 << 0 << 4  << 180 << 10;
    QTest::newRow("day: counter 3 day 7")      << 0 << 0 << false << 0 << 2 << 6  << 30  << 90;
    QTest::newRow("day: nothing on day 6")     << 0 << 0 << false << 0 << 0 << 5  << 0   << 0;
    QTest::newRow("day: month B")              << 1 << 0 << false << 0 << 1 << 19 << 7   << 0;
    QTest::newRow("day: month B, not A's")     << 1 << 0 << false << 0 << 0 << 4  << 0   << 0;
    // clang-format on
}

void TestCounterChart::series() {
    QFETCH(int, month);
    QFETCH(int, setup);
    QFETCH(bool, byHour);
    QFETCH(int, day);
    QFETCH(int, counter);
    QFETCH(int, group);
    QFETCH(int, in);
    QFETCH(int, out);
    const test::CounterBytes bytes = test::chartFixture();
    const CounterChartData d =
        counterChartData(bytes.view(), month == 0 ? CounterMonth::A : CounterMonth::B, setup,
                         byHour ? CounterGrouping::Hour : CounterGrouping::Day, day);
    QCOMPARE(d.monthNumber, month == 0 ? 12 : 11);
    for (const CounterSeries& s : d.counters) {
        QCOMPARE(int(s.in.size()), byHour ? 24 : 31);
        QCOMPARE(int(s.out.size()), byHour ? 24 : 31);
    }
    QCOMPARE(int(d.counters[std::size_t(counter)].in[std::size_t(group)]), in);
    QCOMPARE(int(d.counters[std::size_t(counter)].out[std::size_t(group)]), out);
}

void TestCounterChart::firstDay_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("day");
    QTest::newRow("A setup 1: day 5, not day 2's wrong marker") << 0 << 0 << 4;
    QTest::newRow("A setup 2") << 0 << 1 << 4;
    QTest::newRow("B setup 1") << 1 << 0 << 19;
    QTest::newRow("B setup 2: none, day 1") << 1 << 1 << 0;
}

void TestCounterChart::firstDay() {
    QFETCH(int, month);
    QFETCH(int, setup);
    QFETCH(int, day);
    const test::CounterBytes bytes = test::chartFixture();
    QCOMPARE(firstDayWithCounts(bytes.view(), month == 0 ? CounterMonth::A : CounterMonth::B,
                                setup),
             day);
}

// Counter 1 on day 5 by the hour: 09:00 In 60, 10:00 In 120 (the tallest of
// all four charts, so the top of the common scale), Out 10 at 09:00. Counter 3
// on day 7 by the day: In 30, Out 90.
void TestCounterChart::barsStandForTheCounts_data() {
    QTest::addColumn<bool>("byHour");
    QTest::addColumn<int>("counter");
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("out");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("tallest");  // the top of the common scale
    QTest::newRow("hour 09 In") << true << 0 << 9 << false << 60 << 120;
    QTest::newRow("hour 10 In") << true << 0 << 10 << false << 120 << 120;
    QTest::newRow("hour 09 Out") << true << 0 << 9 << true << 10 << 120;
    QTest::newRow("hour 11 none") << true << 0 << 11 << false << 0 << 120;
    QTest::newRow("day 5 In") << false << 0 << 4 << false << 180 << 180;
    QTest::newRow("day 7 counter 3 Out") << false << 2 << 6 << true << 90 << 180;
}

void TestCounterChart::barsStandForTheCounts() {
    QFETCH(bool, byHour);
    QFETCH(int, counter);
    QFETCH(int, group);
    QFETCH(bool, out);
    QFETCH(int, value);
    QFETCH(int, tallest);
    const test::CounterBytes bytes = test::chartFixture();
    charts::CounterChartPicture picture;
    picture.setData(counterChartData(bytes.view(), CounterMonth::A, 0,
                                     byHour ? CounterGrouping::Hour : CounterGrouping::Day,
                                     byHour ? 4 : 0));
    const QImage image = render(picture);
    QChart* chart = picture.chart(counter);
    const QRectF plot = chart->plotArea().translated(chart->pos());
    QVERIFY(plot.height() > 100);
    const QColor colour = out ? picture.outColour() : picture.inColour();
    const int x = int(picture.barTop(counter, group, out).x());
    QVERIFY(x > plot.left() && x < plot.right());
    const int height = barHeight(image, plot, x, colour);
    // The bar's share of the plot's height is the count's share of the scale,
    // to within two pixels.
    const double expected = plot.height() * value / tallest;
    QVERIFY2(std::abs(height - expected) <= 2.0,
             qPrintable(u"bar %1 px, expected %2 px"_s.arg(height).arg(expected)));
}

void TestCounterChart::emptyMonthDrawsNoBars() {
    const test::CounterBytes bytes(3, 2);
    charts::CounterChartPicture picture;
    picture.setData(counterChartData(bytes.view(), CounterMonth::B, 1, CounterGrouping::Day, 0));
    QCOMPARE(picture.heading(), u"Monat 2 (B), Setup 2"_s);
    const QImage image = render(picture);
    for (int c = 0; c < kCounters; ++c) {
        QChart* chart = picture.chart(c);
        const QRect plot = chart->plotArea().translated(chart->pos()).toRect();
        for (int y = plot.top() + 1; y < plot.bottom() - 1; y += 3)
            for (int x = plot.left() + 1; x < plot.right() - 1; x += 3)
                QVERIFY(!isColour(image, {x, y}, picture.inColour()) &&
                        !isColour(image, {x, y}, picture.outColour()));
    }
}

QTEST_MAIN(TestCounterChart)
#include "tst_counter_chart.moc"
