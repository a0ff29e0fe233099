// Offscreen drawing of the week picture and the counter charts: the model
// built from the data plus one whole picture painted into an image (what a
// PNG export or a window repaint costs) and the same into an SVG document.
// The goal is under 50 ms for each picture.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <vector>

#include "charts/CounterChart.h"
#include "core/PictureFile.h"
#include "records/CounterSeries.h"
#include "schedule/WeekPicture.h"
#include "setup/SetupData.h"

namespace {

using namespace quorva;

// Both tables in use with a different pattern each day and every alarm area
// of both setups in use: every cell of the picture is coloured.
std::unique_ptr<SetupData> busySetup() {
    auto d = std::make_unique<SetupData>();
    loadDefaults(*d);
    d->global.syncMode = 0;
    for (int day = 0; day < schedule::kDays; ++day)
        for (int q = 0; q < schedule::kQuarterHours; ++q) {
            d->global.timeTable[0][schedule::cellIndex(q, day)] = (q / (day + 2)) % 2;
            d->global.timeTable[1][schedule::cellIndex(q, day)] = (q / (day + 3)) % 3 == 0;
        }
    for (int s = 0; s < 2; ++s)
        for (int slot = 2; slot < 8; ++slot) {
            d->setups[s].banks[0].alarmArea[slot] = d->setups[0].banks[0].alarmArea[2];
            d->setups[s].banks[0].alarmArea[slot].active = (slot + s) % 3 != 0;
        }
    return d;
}

// Every quarter hour of every day of both months counted, for every counter.
std::vector<std::uint8_t> busyCounters() {
    std::vector<std::uint8_t> b(kCounterDataSize, 0);
    b[kCounterMonthAOffset] = 12;
    b[kCounterMonthBOffset] = 11;
    std::uint32_t seed = 7;
    for (int c = 0; c < 4; ++c)
        for (int slot = 0; slot < 31 * 24 * 4; ++slot)
            for (int half = 0; half < 4; ++half) {
                const std::size_t o = std::size_t(c) * kCounterBlockSize + std::size_t(slot) * 32 +
                                      std::size_t(half) * 8;
                seed = seed * 1664525u + 1013904223u;
                b[o] = std::uint8_t(seed >> 26);
                b[o + 3] = std::uint8_t(240 + (half < 2 ? 12 : 11));
                b[o + 4] = std::uint8_t(seed >> 27);
            }
    return b;
}

void BM_WeekPicturePng(benchmark::State& state) {
    const auto data = busySetup();
    QImage image(schedule::weekPictureSize(), QImage::Format_RGB32);
    for (auto _ : state) {
        const schedule::WeekModel m = schedule::buildWeekModel(*data);
        QPainter p(&image);
        schedule::paintWeek(p, m, schedule::defaultWeekTexts());
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_WeekPicturePng)->Unit(benchmark::kMillisecond);

void BM_WeekPictureSvg(benchmark::State& state) {
    const auto data = busySetup();
    for (auto _ : state) {
        const schedule::WeekModel m = schedule::buildWeekModel(*data);
        const QByteArray svg =
            paintSvg(schedule::weekPictureSize(), QStringLiteral("Week"),
                     [&](QPainter& p) { schedule::paintWeek(p, m, schedule::defaultWeekTexts()); });
        benchmark::DoNotOptimize(svg.constData());
    }
}
BENCHMARK(BM_WeekPictureSvg)->Unit(benchmark::kMillisecond);

// Arg 0: per hour of a day, 1: per day of the month.
void BM_CounterChartPng(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = busyCounters();
    const CounterData counters(bytes);
    const CounterGrouping grouping =
        state.range(0) == 0 ? CounterGrouping::Hour : CounterGrouping::Day;
    charts::CounterChartPicture picture;
    QImage image(charts::CounterChartPicture::size(), QImage::Format_RGB32);
    int day = 0;
    for (auto _ : state) {
        // A new day each time, so that every run rebuilds the charts.
        picture.setData(
            counterChartData(counters, CounterMonth::A, 0, grouping, day, QDate(2026, 12, 13)));
        day = (day + 1) % kCounterDays;
        image.fill(Qt::white);
        QPainter p(&image);
        picture.paint(p);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CounterChartPng)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

void BM_CounterChartSvg(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = busyCounters();
    const CounterData counters(bytes);
    const CounterGrouping grouping =
        state.range(0) == 0 ? CounterGrouping::Hour : CounterGrouping::Day;
    charts::CounterChartPicture picture;
    int day = 0;
    for (auto _ : state) {
        picture.setData(
            counterChartData(counters, CounterMonth::A, 0, grouping, day, QDate(2026, 12, 13)));
        day = (day + 1) % kCounterDays;
        const QByteArray svg = paintSvg(charts::CounterChartPicture::size(), picture.heading(),
                                        [&](QPainter& p) { picture.paint(p); });
        benchmark::DoNotOptimize(svg.constData());
    }
}
BENCHMARK(BM_CounterChartSvg)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    // Texts are drawn: a GUI application, on no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
