// Cost of one live picture: decode + parse + paint of a typical 720 x 576
// picture (~60 KB) against a bare TurboJPEG decode of the same bytes, our
// decode alone against the same bare decode (which of decode and painting
// holds the difference), and the analysis data parser alone.

#include <benchmark/benchmark.h>
#include <time.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "live/AnalysisData.h"
#include "live/AnalysisPainter.h"
#include "live/JpegDecoder.h"
#include "live/LivePicture.h"
#include "live/PictureDraw.h"
#include "support/PairedTimes.h"

namespace {

using quorva::live::AnalysisData;
using quorva::live::AnalysisPainter;
using quorva::live::drawPicture;
using quorva::live::JpegDecoder;
using quorva::live::LivePicture;
using quorva::live::OverlayOptions;

constexpr int kWidth = 720;
constexpr int kHeight = 576;
constexpr qsizetype kTargetBytes = 60000;

// A camera-like scene: sky gradient, a road, buildings, parked cars and
// sensor noise, so that the encoder has real detail to spend bytes on.
QImage scene() {
    QImage img(kWidth, kHeight, QImage::Format_RGB888);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(120, 150, 190));
    sky.setColorAt(0.5, QColor(200, 200, 190));
    sky.setColorAt(1, QColor(70, 70, 70));
    p.fillRect(img.rect(), sky);
    for (int i = 0; i < 14; ++i)
        p.fillRect(20 + i * 50, 120 + (i * 37) % 90, 42, 220, QColor(90 + i * 9, 80 + i * 5, 70));
    for (int i = 0; i < 9; ++i) {
        p.setBrush(QColor(30 + i * 25, 40, 160 - i * 12));
        p.drawRoundedRect(40 + i * 75, 420 + (i % 3) * 30, 60, 30, 8, 8);
    }
    p.end();
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        uchar* line = img.scanLine(y);
        for (int x = 0; x < kWidth * 3; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int v = line[x] + int((seed >> 24) % 13) - 6;
            line[x] = static_cast<uchar>(std::clamp(v, 0, 255));
        }
    }
    return img;
}

QByteArray compress(const QImage& img, int quality) {
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, img.constBits(), img.width(), int(img.bytesPerLine()), img.height(), TJPF_RGB,
                &out, &size, TJSAMP_420, quality, 0);
    QByteArray jpeg(reinterpret_cast<const char*>(out), qsizetype(size));
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

void put(QByteArray& a, std::initializer_list<int> bytes) {
    for (int b : bytes) a.append(static_cast<char>(b));
}

// What the device sends for a busy scene: a status element, object outlines,
// coloured area outlines, pixel polylines, crosses and labels, some of them
// sabotage levels; and a few hundred active cells.
QByteArray elementList() {
    QByteArray e;
    put(e, {1, 6, 0x0A, 0x05, 1, 4, 0x80});
    for (int o = 0; o < 10; ++o) {  // 0x80 outlines of 8 cells
        put(e, {1, 18, 0x80});
        for (int k = 0; k < 8; ++k) put(e, {5 + o * 8 + (k % 4), 10 + o * 5 + k / 4 * 3});
    }
    for (int o = 0; o < 6; ++o) {  // 0x81 area outlines of 6 cells
        put(e, {1, 15, 0x81, 2 + o});
        for (int k = 0; k < 6; ++k) put(e, {10 + o * 12 + k, 20 + (k % 2) * 10});
    }
    for (int o = 0; o < 4; ++o) {  // 0x90 tracks of 6 points
        put(e, {1, 27, 0x90, 9 + o});
        for (int k = 0; k < 6; ++k) {
            const int x = 100 + o * 120 + k * 15, y = 200 + k * 20 + o * 10;
            put(e, {x >> 8, x & 0xFF, y >> 8, y & 0xFF});
        }
    }
    for (int o = 0; o < 6; ++o) put(e, {1, 7, 0x91, 11, 0, 80 + o * 90, 1, 20 + o * 5});
    const char* labels[] = {"Zone 1", "Zone 2", "Zone 3", "Person", "Fahrzeug", "Objekt 7"};
    for (int o = 0; o < 6; ++o) {
        const QByteArray text(labels[o]);
        put(e, {1, int(text.size()) + 4, 0x10, 4 + o * 14, 6 + o * 4});
        e += text;
    }
    for (int o = 0; o < 6; ++o) {  // sabotage levels
        const QByteArray text = QByteArray::number(10 * o) + "%";
        put(e, {1, int(text.size()) + 4, 0x10, 20 + (o % 3) * 15, 54 + o * 2});
        e += text;
    }
    put(e, {0});
    return e;
}

QByteArray livePicture() {
    const QImage img = scene();
    // The quality whose picture comes closest to the typical 60 KB.
    QByteArray jpeg;
    int best = 0;
    qsizetype bestDiff = -1;
    for (int q = 30; q <= 98; ++q) {
        const qsizetype diff = std::abs(compress(img, q).size() - kTargetBytes);
        if (bestDiff < 0 || diff < bestDiff) bestDiff = diff, best = q;
    }
    jpeg = compress(img, best);

    QByteArray header(936, '\0');
    header[0] = char(0xFF), header[1] = char(0xD8), header[2] = char(0xFF), header[3] = char(0xE0);
    header.replace(6, 4, "JPEG");
    for (int i = 0; i < 300; ++i) {
        const int row = (i * 7) % 72, col = 3 + (i * 13) % 90;
        header[68 + row * 12 + col / 8] =
            char(header[68 + row * 12 + col / 8] | (0x80 >> (col % 8)));
    }
    header += elementList();
    header.append(4096 - header.size(), '\0');
    header[4] = char((4096 - 4) >> 8), header[5] = char((4096 - 4) & 0xFF);
    QByteArray picture = header + jpeg.mid(2);
    const auto n = static_cast<std::uint32_t>(picture.size());
    for (int i = 0; i < 4; ++i) picture[10 + i] = char(n >> (24 - 8 * i));
    return picture;
}

const QByteArray& picture() {
    static const QByteArray p = livePicture();
    return p;
}

// The CPU time of this thread around each piece of a pair: on a machine
// shared with others the wall clock also counts the time other processes
// held the core, and a longer piece is interrupted more often. Reported as
// cpu_ratio beside the pair's own (wall clock) ratio.
class PairCpu {
public:
    template <typename Work>
    auto a(Work&& work) {
        return timed(m_a, work);
    }
    template <typename Work>
    auto b(Work&& work) {
        return timed(m_b, work);
    }
    void report(benchmark::State& state) const {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < std::min(m_a.size(), m_b.size()); ++i)
            if (m_b[i] > 0) ratios.push_back(double(m_a[i]) / double(m_b[i]));
        state.counters["cpu_ratio"] = quorva::bench::median(ratios);
    }

private:
    static long long now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1000000000LL + t.tv_nsec;
    }
    template <typename Work>
    static auto timed(std::vector<long long>& into, Work& work) {
        const long long start = now();
        const auto r = work();
        into.push_back(now() - start);
        return r;
    }
    std::vector<long long> m_a, m_b;
};

// The bare decode: one TurboJPEG call into a reused buffer.
struct BareDecoder {
    BareDecoder() : tj(tjInitDecompress()), out(std::size_t(kWidth) * kHeight * 4) {}
    ~BareDecoder() { tjDestroy(tj); }
    void decode(const QByteArray& pic) {
        tjDecompress2(tj, reinterpret_cast<const unsigned char*>(pic.constData()),
                      static_cast<unsigned long>(pic.size()), out.data(), kWidth, kWidth * 4,
                      kHeight, TJPF_BGRX, 0);
        benchmark::DoNotOptimize(out.data());
    }
    tjhandle tj;
    std::vector<unsigned char> out;
};

// One frame of the live view as the window paints it: decode into the reused
// image, parse once, draw the picture onto the 723 x 581 surface and every
// overlay over it.
struct LiveFrame {
    LiveFrame() : surface(723, 581, QImage::Format_RGB32) {}
    void show(const QByteArray& pic) {
        live.show(pic);
        QPainter p(&surface);
        drawPicture(p, surface.rect(), live.image());
        painter.paint(p, live.analysis(), all);
        p.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
    LivePicture live;
    const AnalysisPainter painter;
    QImage surface;
    const OverlayOptions all{true, true, true};
};

void BM_BareTurboJpegDecode(benchmark::State& state) {
    const QByteArray& pic = picture();
    BareDecoder bare;
    for (auto _ : state) bare.decode(pic);
    state.counters["picture_bytes"] = double(pic.size());
}
BENCHMARK(BM_BareTurboJpegDecode)->Unit(benchmark::kMillisecond);

// For comparison: what loading through Qt's image reader costs.
void BM_QImageLoadFromData(benchmark::State& state) {
    const QByteArray& pic = picture();
    for (auto _ : state) {
        QImage img;
        img.loadFromData(pic, "JPEG");
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_QImageLoadFromData)->Unit(benchmark::kMillisecond);

// Our decode alone: the live view's decoder (libjpeg with its kept working
// memory) into its reused image, nothing parsed or painted.
void BM_OurDecode(benchmark::State& state) {
    const QByteArray& pic = picture();
    JpegDecoder ours;
    for (auto _ : state) {
        ours.decode(pic);
        benchmark::DoNotOptimize(ours.image().constBits());
    }
}
BENCHMARK(BM_OurDecode)->Unit(benchmark::kMillisecond);

// Our decode and the bare one alternately: where the pair below loses
// against the bare decode, this ratio says how much of it is the decode.
void BM_Pair_OurDecode(benchmark::State& state) {
    const QByteArray& pic = picture();
    BareDecoder bare;
    JpegDecoder ours;
    quorva::bench::PairedTimes pair;
    PairCpu cpu;
    for (auto _ : state)
        pair.run([&] { return cpu.a([&] { return ours.decode(pic); }); },
                 [&] {
                     return cpu.b([&] {
                         bare.decode(pic);
                         return true;
                     });
                 });
    pair.report(state, "ours", "bare");
    cpu.report(state);
}
BENCHMARK(BM_Pair_OurDecode)->Unit(benchmark::kMillisecond);

void BM_DecodeParsePaint(benchmark::State& state) {
    const QByteArray& pic = picture();
    LiveFrame frame;
    for (auto _ : state) frame.show(pic);
    state.counters["items"] = double(frame.live.analysis().items().size());
}
BENCHMARK(BM_DecodeParsePaint)->Unit(benchmark::kMillisecond);

// The bare decode and a whole frame alternately (see PairedTimes): counters
// frame_ms and bare_ms (medians) and ratio, the median of frame / bare over
// the pairs, and cpu_ratio, the same in CPU time. Judge on this one.
void BM_Pair_DecodeParsePaint(benchmark::State& state) {
    const QByteArray& pic = picture();
    BareDecoder bare;
    LiveFrame frame;
    quorva::bench::PairedTimes pair;
    PairCpu cpu;
    for (auto _ : state)
        pair.run(
            [&] {
                return cpu.a([&] {
                    frame.show(pic);
                    return true;
                });
            },
            [&] {
                return cpu.b([&] {
                    bare.decode(pic);
                    return true;
                });
            });
    pair.report(state, "frame", "bare");
    cpu.report(state);
}
BENCHMARK(BM_Pair_DecodeParsePaint)->Unit(benchmark::kMillisecond);

// The picture alone onto the surface: 0 as the window draws it now (its own
// size, black strips), 1 stretched smoothly as the window drew it before,
// 2 stretched without smoothing.
void BM_PaintPicture(benchmark::State& state) {
    LivePicture live;
    live.show(picture());
    QImage surface(723, 581, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&surface);
        if (state.range(0) == 0) {
            drawPicture(p, surface.rect(), live.image());
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform, state.range(0) == 1);
            p.drawImage(surface.rect(), live.image());
        }
        p.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_PaintPicture)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(1)->Arg(2);

// The overlay alone: 0 everything, 1 the cells, 2 outlines, crosses and texts.
void BM_PaintOverlayOnly(benchmark::State& state) {
    LivePicture live;
    live.show(picture());
    const AnalysisPainter painter;
    QImage surface(723, 581, QImage::Format_RGB32);
    surface.fill(Qt::black);
    const OverlayOptions options{state.range(0) != 2, state.range(0) != 1, state.range(0) != 1};
    for (auto _ : state) {
        QPainter p(&surface);
        painter.paint(p, live.analysis(), options);
        p.end();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_PaintOverlayOnly)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(1)->Arg(2);

void BM_ParseAnalysisData(benchmark::State& state) {
    const QByteArray& pic = picture();
    AnalysisData data;
    for (auto _ : state) {
        data.parse(pic);
        benchmark::DoNotOptimize(data.items().data());
    }
    state.counters["items"] = double(data.items().size());
}
BENCHMARK(BM_ParseAnalysisData)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Fonts for the labels need a GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
