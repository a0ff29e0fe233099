// The counts grouped for the charts, and the chart picture checked by pixels:
// a bar's height in the picture stands for its count. The count axis has
// whole-number ticks at round steps; a month has the days of its calendar.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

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

// The day the tests run on, as far as the charts know: month numbers up to
// 12 are taken from 2026.
const QDate kToday(2026, 12, 13);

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
    void daysOfTheMonth_data();
    void daysOfTheMonth();
    void countAxisSteps_data();
    void countAxisSteps();
    void axisTicksAreWholeAndBoundTheBars();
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
                         byHour ? CounterGrouping::Hour : CounterGrouping::Day, day, kToday);
    QCOMPARE(d.monthNumber, month == 0 ? 12 : 11);
    // December has 31 days, November 30.
    const int groups = byHour ? 24 : (month == 0 ? 31 : 30);
    for (const CounterSeries& s : d.counters) {
        QCOMPARE(int(s.in.size()), groups);
        QCOMPARE(int(s.out.size()), groups);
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
    QCOMPARE(
        firstDayWithCounts(bytes.view(), month == 0 ? CounterMonth::A : CounterMonth::B, setup),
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
    QTest::addColumn<int>("top");  // the top of the common scale: the tick at or above the tallest
    QTest::newRow("hour 09 In") << true << 0 << 9 << false << 60 << 120;
    QTest::newRow("hour 10 In") << true << 0 << 10 << false << 120 << 120;
    QTest::newRow("hour 09 Out") << true << 0 << 9 << true << 10 << 120;
    QTest::newRow("hour 11 none") << true << 0 << 11 << false << 0 << 120;
    QTest::newRow("day 5 In") << false << 0 << 4 << false << 180 << 200;
    QTest::newRow("day 7 counter 3 Out") << false << 2 << 6 << true << 90 << 200;
}

void TestCounterChart::barsStandForTheCounts() {
    QFETCH(bool, byHour);
    QFETCH(int, counter);
    QFETCH(int, group);
    QFETCH(bool, out);
    QFETCH(int, value);
    QFETCH(int, top);
    const test::CounterBytes bytes = test::chartFixture();
    charts::CounterChartPicture picture;
    picture.setData(counterChartData(bytes.view(), CounterMonth::A, 0,
                                     byHour ? CounterGrouping::Hour : CounterGrouping::Day,
                                     byHour ? 4 : 0, kToday));
    const QImage image = render(picture);
    const QRectF plot = picture.plotArea(counter);
    QVERIFY(plot.height() > 100);
    const QColor colour = out ? picture.outColour() : picture.inColour();
    const int x = int(picture.barTop(counter, group, out).x());
    QVERIFY(x > plot.left() && x < plot.right());
    const int height = barHeight(image, plot, x, colour);
    // The bar's share of the plot's height is the count's share of the scale,
    // to within two pixels.
    const double expected = plot.height() * value / top;
    QVERIFY2(std::abs(height - expected) <= 2.0,
             qPrintable(u"bar %1 px, expected %2 px"_s.arg(height).arg(expected)));
}

void TestCounterChart::emptyMonthDrawsNoBars() {
    const test::CounterBytes bytes(3, 2);
    charts::CounterChartPicture picture;
    picture.setData(
        counterChartData(bytes.view(), CounterMonth::B, 1, CounterGrouping::Day, 0, kToday));
    QCOMPARE(picture.heading(), u"Monat 2 (B), Setup 2"_s);
    const QImage image = render(picture);
    for (int c = 0; c < kCounters; ++c) {
        const QRect plot = picture.plotArea(c).toRect();
        for (int y = plot.top() + 1; y < plot.bottom() - 1; y += 3)
            for (int x = plot.left() + 1; x < plot.right() - 1; x += 3)
                QVERIFY(!isColour(image, {x, y}, picture.inColour()) &&
                        !isColour(image, {x, y}, picture.outColour()));
    }
}

// The device sends month numbers without a year: a month is the last one of
// its number up to today, so February after a leap day has 29 days.
void TestCounterChart::daysOfTheMonth_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("days");
    // clang-format off
    QTest::newRow("November")                    << 11 << QDate(2026, 12, 13) << 30;
    QTest::newRow("December, this year")         << 12 << QDate(2026, 12, 13) << 31;
    QTest::newRow("February 2028, leap year")    << 2  << QDate(2028, 3, 1)   << 29;
    QTest::newRow("February 2027")               << 2  << QDate(2027, 2, 28)  << 28;
    QTest::newRow("February in January: 2027's") << 2  << QDate(2028, 1, 15)  << 28;
    QTest::newRow("February in January: 2028's") << 2  << QDate(2029, 1, 15)  << 29;
    QTest::newRow("April")                       << 4  << QDate(2026, 12, 13) << 30;
    QTest::newRow("no month number")             << 0  << QDate(2026, 12, 13) << 31;
    QTest::newRow("a number that is no month")   << 13 << QDate(2026, 12, 13) << 31;
    // clang-format on
}

void TestCounterChart::daysOfTheMonth() {
    QFETCH(int, month);
    QFETCH(QDate, today);
    QFETCH(int, days);
    QCOMPARE(daysOfCounterMonth(month, today), days);
    // The chart by day has one column per day of that month, and the days
    // beyond it are not added in.
    test::CounterBytes bytes(month, 0);
    const CounterChartData d =
        counterChartData(bytes.view(), CounterMonth::A, 0, CounterGrouping::Day, 0, today);
    QCOMPARE(d.days, days);
    QCOMPARE(int(d.counters[0].in.size()), days);
    charts::CounterChartPicture picture;
    picture.setData(d);
    QCOMPARE(int(picture.categories().size()), days);
    QCOMPARE(picture.categories().constLast(), QString::number(days));
}

void TestCounterChart::countAxisSteps_data() {
    QTest::addColumn<int>("largest");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("step");
    // clang-format off
    QTest::newRow("empty")          << 0      << 1      << 1;
    QTest::newRow("one")            << 1      << 1      << 1;
    QTest::newRow("three")          << 3      << 3      << 1;
    QTest::newRow("seven")          << 7      << 8      << 2;
    QTest::newRow("ten")            << 10     << 10     << 2;
    QTest::newRow("fourteen")       << 14     << 15     << 5;
    QTest::newRow("120")            << 120    << 120    << 20;
    QTest::newRow("121")            << 121    << 150    << 50;
    QTest::newRow("180")            << 180    << 200    << 50;
    QTest::newRow("a month's most") << 190464 << 200000 << 50000;
    // clang-format on
}

void TestCounterChart::countAxisSteps() {
    QFETCH(int, largest);
    QFETCH(int, top);
    QFETCH(int, step);
    const CountAxis axis = countAxis(std::uint64_t(largest));
    QCOMPARE(int(axis.top), top);
    QCOMPARE(int(axis.step), step);
    QVERIFY(axis.ticks() <= 7);
}

// The axis of the chart itself: ticks on whole numbers a round step apart,
// the top a tick at or above the tallest bar and the tick below it under that
// bar, each label the value of its tick, and the drawn grid lines where the
// ticks are. Counts chosen so that quarters of the largest would not be whole
// (14: 3.5, 7, 10.5).
void TestCounterChart::axisTicksAreWholeAndBoundTheBars() {
    test::CounterBytes bytes(12, 0);
    bytes.set(CounterMonth::A, 0, 0, 0, 3, 0, 14, 0);
    bytes.set(CounterMonth::A, 1, 0, 0, 4, 0, 10, 0);
    bytes.set(CounterMonth::A, 2, 0, 0, 5, 0, 0, 3);
    charts::CounterChartPicture picture;
    picture.setData(
        counterChartData(bytes.view(), CounterMonth::A, 0, CounterGrouping::Hour, 0, kToday));
    QCOMPARE(int(picture.axis().top), 15);
    QCOMPARE(int(picture.axis().step), 5);
    QCOMPARE(picture.tickLabels(), (QStringList{u"0"_s, u"5"_s, u"10"_s, u"15"_s}));
    const QImage image = render(picture);
    for (int c = 0; c < kCounters; ++c) {
        // Every bar's count lies below the top.
        for (const std::uint32_t v : picture.data().counters[std::size_t(c)].in)
            QVERIFY(v <= picture.axis().top);
        // A grid line at the ticks 5 and 10, a third and two thirds up, in a
        // column left of hour 0's bars.
        const QRectF plot = picture.plotArea(c);
        const int x = int(plot.left() + 0.05 * plot.width() / 24) + 1;
        for (const double share : {1.0 / 3, 2.0 / 3}) {
            const int y = int(std::round(plot.bottom() - plot.height() * share));
            QVERIFY2(
                image.pixelColor(x, y) != Qt::white && (image.pixelColor(x, y - 3) == Qt::white ||
                                                        image.pixelColor(x, y + 3) == Qt::white),
                qPrintable(u"counter %1, share %2"_s.arg(c + 1).arg(share)));
        }
    }
}

QTEST_MAIN(TestCounterChart)
#include "tst_counter_chart.moc"
