// End to end: live pictures from the stand-in device over loopback TCP,
// received, decoded and parsed by the same feed quorva-cli live runs. The
// device runs in a thread of its own, so it does not take time from the
// receiving side. Reports the pictures per second received next to the
// device's configured and measured serving rate.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "core/DeviceLink.h"
#include "live/LiveFeed.h"
#include "setup/SetupData.h"
#include "setup/SetupImage.h"
#include "sim/KvtDevice.h"

using namespace Qt::StringLiterals;

namespace {

// A kvtsim device living in its own thread.
class DeviceThread {
public:
    // The thread starts before the context moves onto it, and the setup lambda runs there through
    // a blocking queued call. The device, its sockets and its connection therefore belong to the
    // device thread, and the constructor returns only once ok() and port() are set. Port 0 lets
    // the system pick a free port, which tcpPort() reads back.
    explicit DeviceThread(int fps) {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this, fps] {
                kvtsim::Options o;
                o.port = 0;
                o.udpPort = 0;
                o.fps = fps;
                o.sceneEvents = false;
                m_device = new kvtsim::Device(o);
                m_ok = m_device->start();
                m_port = m_device->tcpPort();
                // The receiver is the device itself, so the lambda runs in the device thread.
                // m_served is atomic because served() reads it from the benchmark thread. Only
                // served lines containing "Pic1" count.
                QObject::connect(m_device, &kvtsim::Device::requestServed, m_device,
                                 [this](const QString& line) {
                                     if (line.contains(u"Pic1"_s)) ++m_served;
                                 });
            },
            Qt::BlockingQueuedConnection);
    }
    // The device is deleted in its own thread while that thread still runs its event loop.
    // Quitting first would leave the blocking call with no loop to run it.
    ~DeviceThread() {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_device; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool ok() const { return m_ok; }
    quint16 port() const { return m_port; }
    int served() const { return m_served.load(); }

private:
    QThread m_thread;
    QObject m_context;
    kvtsim::Device* m_device = nullptr;
    bool m_ok = false;
    quint16 m_port = 0;
    std::atomic<int> m_served{0};
};

// Runs the loop until done() holds or ms milliseconds pass; the single-shot timer quits the loop
// at the deadline. done() is checked after every return because other handlers quit the same loop.
// The result is done() as it stands at the end.
bool waitFor(QEventLoop& loop, int ms, const std::function<bool()>& done) {
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(ms);
    while (!done() && giveUp.isActive()) loop.exec();
    return done();
}

void BM_LiveEndToEnd(benchmark::State& state) {
    const int fps = static_cast<int>(state.range(0));
    // Pictures per iteration are twice the device rate, kept within 50 to 400. For example, 10 fps
    // gives 50, 100 gives 200 and 1000 gives 400.
    const int frames = std::clamp(fps * 2, 50, 400);
    DeviceThread device(fps);
    if (!device.ok()) {
        state.SkipWithError("kvtsim did not start");
        return;
    }
    quorva::SetupData setup;
    quorva::DeviceLink link(quorva::setupImageReader(setup), quorva::Timings{});
    QEventLoop loop;
    bool loggedIn = false;
    // The login goes out as soon as the connection is up, and its acceptance quits the loop that
    // waitFor runs.
    QObject::connect(&link, &quorva::DeviceLink::connected, &loop, [&] { link.login("1234"); });
    QObject::connect(&link, &quorva::DeviceLink::loginAccepted, &loop, [&] {
        loggedIn = true;
        loop.quit();
    });
    link.connectToDevice(u"127.0.0.1"_s, device.port());
    if (!waitFor(loop, 5000, [&] { return loggedIn; })) {
        state.SkipWithError("no login");
        return;
    }
    quorva::live::LiveFeed feed(link);
    // Each shown picture checks the count; at the target the feed stops and the loop returns,
    // which ends the wait inside the iteration.
    QObject::connect(&feed, &quorva::live::LiveFeed::pictureShown, &loop, [&] {
        if (feed.stats().frames >= frames) {
            feed.stop();
            loop.quit();
        }
    });

    quorva::live::LiveFeedStats total;
    // Only the last iteration's starting count is kept, so the served difference below covers one
    // run. Iterations(1) makes that the whole measurement.
    int servedBefore = 0;
    qint64 servedNs = 0;
    for (auto _ : state) {
        feed.resetStats();
        servedBefore = device.served();
        QElapsedTimer clock;
        clock.start();
        feed.start();
        if (!waitFor(loop, 60000, [&] { return feed.stats().frames >= frames; })) {
            state.SkipWithError("pictures stopped coming");
            return;
        }
        // This is wall time from start() to the last needed picture, measured here rather than
        // taken from the feed's own stats.
        servedNs += clock.nsecsElapsed();
        const auto& s = feed.stats();
        total.frames += s.frames;
        total.waitNs += s.waitNs;
        total.decodeNs += s.decodeNs;
        total.parseNs += s.parseNs;
        total.elapsedNs += s.elapsedNs;
    }
    const double n = total.frames;
    state.counters["frames"] = n;
    state.counters["client_fps"] = n / (double(total.elapsedNs) / 1e9);
    state.counters["device_fps_set"] = fps;
    // Pictures served in the last run over the mean iteration time. For example, 120 served in 2 s
    // gives 60.
    state.counters["device_fps_served"] =
        double(device.served() - servedBefore) / (double(servedNs) / 1e9 / state.iterations());
    // These are per-picture means over all iterations: wait and decode in milliseconds, parse in
    // microseconds.
    state.counters["wait_ms"] = double(total.waitNs) / n / 1e6;
    state.counters["decode_ms"] = double(total.decodeNs) / n / 1e6;
    state.counters["parse_us"] = double(total.parseNs) / n / 1e3;
}

BENCHMARK(BM_LiveEndToEnd)
    ->ArgName("device_fps")
    ->Arg(10)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(250)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The application object must exist before any benchmark runs, since the link, feed and timers
    // use Qt event loops.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
