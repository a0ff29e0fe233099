// bench_report: the commissioning report of the largest setup. Every area of
// both setups active with 50 vertices, every code, CGI command, dome record,
// tracking zone and counter zone filled, the device's settings records read,
// a plan that differs everywhere, and an 800 x 600 photograph-like picture.
// Counters: pdf_ms (content, drawing and PDF bytes), bytes and pages.
//
//   bench_report [--benchmark_min_time=...]

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>

#include "editor/CounterZones.h"
#include "report/ReportModel.h"
#include "report/ReportPainter.h"
#include "report/ReportTexts.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

void polygon(std::int32_t* points, std::int32_t& count, int cx, int cy, int r) {
    count = kMaxPoints;
    for (int i = 0; i < kMaxPoints; ++i) {
        const double a = 2 * M_PI * i / kMaxPoints;
        const double rr = r * (i % 2 ? 0.8 : 1.0);
        points[2 * i] = cx + int(rr * std::cos(a));
        points[2 * i + 1] = cy + int(rr * std::sin(a));
    }
}

void fill(std::uint8_t* field, int capacity, char c) {
    field[0] = std::uint8_t(capacity);
    for (int i = 1; i <= capacity; ++i) field[i] = std::uint8_t(c);
}

report::ReportSource largest() {
    report::ReportSource s;
    loadDefaults(s.setup);
    SetupData& d = s.setup;
    for (int set = 0; set < 2; ++set) {
        Bank& b = d.setups[set].banks[0];
        for (int k = 0; k < 2; ++k) {
            b.mainArea[k].active = 1;
            polygon(b.mainArea[k].points, b.mainArea[k].pointCount, 400, 300, 280 - 40 * k);
        }
        for (int m = 2; m < kSlots; ++m) {
            AlarmArea& a = b.alarmArea[m];
            a.active = 1;
            a.mode = 3 + m % 3;
            polygon(a.points, a.pointCount, 130 + 110 * (m - 2), 200 + 40 * set, 50);
            a.alarmCodeCount = kAlarmCodes;
            for (int c = 0; c < kAlarmCodes; ++c) a.alarmCode[c] = 0x30 + c;
            fill(d.global.cgiString[set][m - 2], 127, 'a' + char(m));
        }
        for (int z = 0; z < editor::kCounterZones; ++z) {
            editor::setCounterEnabled(d, set, z, true);
            editor::storeZone(d, set, z,
                              {QPoint(100 + 150 * z, 400), QPoint(200 + 150 * z, 400),
                               QPoint(200 + 150 * z, 500), QPoint(100 + 150 * z, 500)});
        }
    }
    for (int q = 0; q < 672; ++q) d.global.timeTable[0][q] = (q / 7) % 3 == 0;
    d.global.syncMode = 0;
    fill(d.global.cgiUser, 20, 'u');
    fill(d.global.cgiPassword, 20, 'p');
    for (auto& dome : d.global.dome) {
        fill(dome + 5, 20, 'd');
        fill(dome + 26, 20, 'q');
    }
    for (int z = 0; z < 256; ++z) d.global.zonePreset[z] = std::uint8_t(1 + z % 200);
    d.global.pictureCommandLength = 40;
    std::fill(std::begin(d.global.pictureCommand), std::end(d.global.pictureCommand), 'c');

    // A picture with detail everywhere, as a camera gives one.
    s.picture = QImage(kImageWidth, kImageHeight, QImage::Format_RGB32);
    for (int y = 0; y < kImageHeight; ++y)
        for (int x = 0; x < kImageWidth; ++x)
            s.picture.setPixel(x, y,
                               qRgb((x * 7 + y * 3) % 256, (x ^ y) % 256,
                                    int(128 + 100 * std::sin(x / 17.0) * std::cos(y / 23.0))));
    report::DeviceFacts facts;
    facts.name = u"Gate North"_s;
    facts.host = u"127.0.0.1"_s;
    facts.firmware = u"3.1.7"_s;
    s.device = facts;
    s.records.network = network::NetworkSettings{};
    s.records.streaming = network::StreamingSettings{};
    s.records.monitoring = network::MonitoringSettings{};
    s.records.ntp = network::NtpSettings{};
    SetupData plan;
    loadDefaults(plan);
    s.plan = plan;
    s.planName = u"plan.qrs"_s;
    s.made = QDateTime::currentDateTime();
    s.version = u"bench"_s;
    return s;
}

void BM_ReportPdf(benchmark::State& state) {
    const report::ReportSource source = largest();
    const auto language = report::builtInLanguage(u"de"_s);
    const report::ReportTexts texts(*language);
    QByteArray pdf;
    for (auto _ : state) {
        const report::Report content = report::buildReport(source, texts);
        pdf = report::reportPdf(content);
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["bytes"] = double(pdf.size());
    state.counters["pages"] = double(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "));
    if (pdf.isEmpty()) state.SkipWithError("no PDF");
}
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
