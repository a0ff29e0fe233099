// Block transfers through DeviceLink next to the same transfers done by a
// plain blocking-socket loop, both against one stand-in device in the same
// run. The device runs on its own thread so that the blocking loop can wait
// on its socket.
//
// Every transfer is a ping-pong of one small frame and one reply per block,
// so its time is mostly the two thread wake-ups per block, not the bytes.
// What such a wake-up costs depends on where the scheduler has put the two
// threads: on one core it is a plain task switch, on two cores it is a
// cross-core wake-up of a core that may have gone idle, which on a virtual
// machine means leaving the guest's halt and can take several times as long.
// The placement is decided afresh in every run and can change within one, so
// the same loop measured 25 ms in one repetition and 55 ms in the next, and
// a ratio between two loops measured minutes apart could come out anywhere
// from 0.3 to 1.8. Hence:
//   * the device thread and the client (the benchmark's own thread) stay on
//     fixed cores for the whole run: by default the first two cores the
//     process may use, one each; --device_cpu=N / --client_cpu=N choose
//     others, -1 leaves a thread to the scheduler;
//   * the BM_Pair_* benchmarks run the link and the blocking loop
//     alternately, one transfer each per iteration, and report the median of
//     the per-pair ratios, so that whatever the machine does meanwhile falls
//     on both alike; judge on these, with --benchmark_repetitions;
//   * no fixed iteration counts: each benchmark runs long enough for its
//     median to settle (--benchmark_min_time raises that further).
// Both sides set TCP_NODELAY and send each frame with one write, and the
// device writes each reply in one piece, so neither Nagle's algorithm nor
// delayed acknowledgements come into the exchange.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/ByteIO.h"
#include "core/DeviceLink.h"
#include "setup/SetupData.h"
#include "setup/SetupImage.h"
#include "sim/KvtDevice.h"
#include "support/PairedTimes.h"

using namespace quorva;
using namespace Qt::StringLiterals;

namespace {

// Pins the calling thread to one core; -1 leaves it where the scheduler likes.
bool pinToCpu(int cpu) {
    if (cpu < 0) return true;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

struct DeviceThread {
    explicit DeviceThread(int cpu) {
        thread.start();
        QObject context;
        context.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &context,
            [this, cpu] {
                pinned = pinToCpu(cpu);
                kvtsim::Options o;
                o.port = 0;
                o.udpPort = 0;
                // The link keeps a result that arrives right behind the last
                // acknowledgement, so the device need not hold it back. A timer
                // here would add its own wake-up, late by a varying amount on a
                // busy machine, to every upload of both loops.
                o.resultDelayMs = 0;
                o.fps = 1;
                o.sceneEvents = false;
                device = std::make_unique<kvtsim::Device>(o);
                device->start();
                port = device->tcpPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~DeviceThread() {
        QObject context;
        context.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &context, [this] { device.reset(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    QThread thread;
    std::unique_ptr<kvtsim::Device> device;
    quint16 port = 0;
    bool pinned = false;
};

DeviceThread* g_device = nullptr;

const QByteArray& setupImage() {
    static const QByteArray image = [] {
        SetupData d;
        loadDefaults(d);
        return encodeSetupImage(d, QDateTime(QDate(2024, 1, 1), QTime(12, 0))).bytes;
    }();
    return image;
}

const QByteArray& firmwareImage() {
    static const QByteArray image = [] {
        QByteArray f(500000, '\0');
        for (int i = 0; i < f.size(); ++i) f[i] = char(i * 31);
        return f;
    }();
    return image;
}

// --- through DeviceLink ---------------------------------------------------

// A keep-alive exchange falling into a measured transfer would be timed with
// it; the run is far shorter than this period.
Timings benchTimings() {
    Timings t;
    t.keepAlivePeriodMs = 3600 * 1000;
    return t;
}

struct LinkClient {
    LinkClient() : link(quorva::setupImageReader(setup), benchTimings()) {
        loadDefaults(setup);
        QObject::connect(&link, &DeviceLink::connected, &loop, &QEventLoop::quit);
        QObject::connect(&link, &DeviceLink::requestFinished, &loop,
                         [this](LinkRequest, LinkOutcome o) {
                             outcome = o;
                             loop.quit();
                         });
        link.connectToDevice(u"127.0.0.1"_s, g_device->port);
        loop.exec();
    }
    LinkOutcome run() {
        outcome = LinkOutcome::NoReply;
        link.startPendingRequest();
        loop.exec();
        return outcome;
    }
    SetupData setup;
    QEventLoop loop;
    DeviceLink link;
    LinkOutcome outcome = LinkOutcome::NoReply;
};

// One transfer each; false when it did not go through.
bool linkSetupPush(LinkClient& c) {
    c.link.prepareSetupUpload(bytesOf(setupImage()));
    c.link.pending().pendingSetupSend = true;
    return c.run() == LinkOutcome::Done;
}

bool linkSetupPull(LinkClient& c) {
    c.link.pending().pendingSetupLoad = true;
    return c.run() == LinkOutcome::Done;
}

bool linkCounterPull(LinkClient& c) {
    c.link.pending().pendingCounterRead = true;
    return c.run() == LinkOutcome::Done;
}

bool linkFirmwareUpload(LinkClient& c) {
    c.link.prepareFirmwareUpload(bytesOf(firmwareImage()));
    c.link.pending().pendingFirmwareUpload = true;
    // The device may refuse to program a synthetic image: the transfer is what counts.
    const LinkOutcome o = c.run();
    return o == LinkOutcome::Done || o == LinkOutcome::ResultFailed;
}

// --- a plain blocking-socket loop ------------------------------------------

struct BlockingClient {
    BlockingClient() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(g_device->port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~BlockingClient() { ::close(fd); }
    bool sendAll(const std::uint8_t* p, std::size_t n) {
        while (n) {
            const ssize_t k = ::send(fd, p, n, 0);
            if (k <= 0) return false;
            p += k;
            n -= std::size_t(k);
        }
        return true;
    }
    bool recvExact(std::uint8_t* p, std::size_t n) {
        while (n) {
            const ssize_t k = ::recv(fd, p, n, 0);
            if (k <= 0) return false;
            p += k;
            n -= std::size_t(k);
        }
        return true;
    }
    bool upload(std::uint8_t cmd, const QByteArray& data) {
        const auto total = std::uint32_t(data.size());
        const int blocks = int(total / 1024) + 1;
        for (int b = 0; b < blocks; ++b) {
            frame.fill(0);
            frame[0] = 'B';
            frame[1] = 'F';
            frame[3] = cmd;
            frame[4] = cmd == 96 ? std::uint8_t(total >> 16) : 0;
            frame[5] = std::uint8_t(total >> 8);
            frame[6] = std::uint8_t(total);
            frame[12] = std::uint8_t(b >> 8);
            frame[13] = std::uint8_t(b);
            const qsizetype off = qsizetype(b) * 1024;
            const qsizetype n =
                std::min<qsizetype>(1024, std::max<qsizetype>(0, data.size() - off));
            if (n > 0) std::memcpy(frame.data() + 16, data.constData() + off, std::size_t(n));
            if (!sendAll(frame.data(), 1040) || !recvExact(reply.data(), 16)) return false;
            if (reply[2] != 6 || reply[3] != cmd) return false;
        }
        return recvExact(reply.data(), 16);  // the programming result
    }
    bool download(std::uint8_t cmd) {
        int blocks = 1;
        for (int b = 0; b < blocks; ++b) {
            std::array<std::uint8_t, 16> h{'B', 'F', 0, cmd};
            h[12] = std::uint8_t(b >> 8);
            h[13] = std::uint8_t(b);
            if (!sendAll(h.data(), 16) || !recvExact(reply.data(), 1040)) return false;
            if (b == 0) {
                const std::uint32_t len = cmd == 107 ? (reply[5] << 8 | reply[6])
                                                     : (reply[4] << 16 | reply[5] << 8 | reply[6]);
                blocks = int(len / 1024) + 1;
            }
        }
        return true;
    }
    int fd = -1;
    bool ok = false;
    std::array<std::uint8_t, 1040> frame{};
    std::array<std::uint8_t, 1040> reply{};
};

bool blockingSetupPush(BlockingClient& c) {
    return c.upload(83, setupImage());
}
bool blockingSetupPull(BlockingClient& c) {
    return c.download(107);
}
bool blockingCounterPull(BlockingClient& c) {
    return c.download(171);
}
bool blockingFirmwareUpload(BlockingClient& c) {
    return c.upload(96, firmwareImage());
}

struct Transfer {
    const char* name;
    bool (*link)(LinkClient&);
    bool (*blocking)(BlockingClient&);
};

// clang-format off
const Transfer kTransfers[] = {
    {"SetupPush",      linkSetupPush,      blockingSetupPush},       //   9 blocks up
    {"SetupPull",      linkSetupPull,      blockingSetupPull},       //   9 blocks down
    {"CounterPull",    linkCounterPull,    blockingCounterPull},     // 373 blocks down
    {"FirmwareUpload", linkFirmwareUpload, blockingFirmwareUpload},  // 489 blocks up
};
// clang-format on

void runLink(benchmark::State& state, const Transfer& t) {
    LinkClient c;
    for (auto _ : state)
        if (!t.link(c))
            state.SkipWithError(qPrintable(
                u"%1 through the link failed: outcome %2"_s.arg(QLatin1StringView(t.name))
                    .arg(int(c.outcome))));
}

void runBlocking(benchmark::State& state, const Transfer& t) {
    BlockingClient c;
    if (!c.ok) state.SkipWithError("blocking client could not connect");
    for (auto _ : state)
        if (!t.blocking(c)) state.SkipWithError("blocking transfer failed");
}

// The two loops alternately (see PairedTimes). Counters: link_ms and
// blocking_ms, the medians of each loop's transfers, and ratio, the median of
// link / blocking over the pairs.
void runPair(benchmark::State& state, const Transfer& t) {
    LinkClient lc;
    BlockingClient bc;
    if (!bc.ok) state.SkipWithError("blocking client could not connect");
    bench::PairedTimes pair;
    for (auto _ : state) {
        if (!pair.run([&] { return t.link(lc); }, [&] { return t.blocking(bc); })) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    pair.report(state, "link", "blocking");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // By default the device and the client each get a core of their own, as
    // a real device has its own processor; under `taskset -c N` both share N.
    int deviceCpu = -1, clientCpu = -1;
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        std::vector<int> cpus;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
        if (!cpus.empty()) {
            deviceCpu = cpus.front();
            clientCpu = cpus.size() > 1 ? cpus[1] : cpus.front();
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        auto value = [&](std::string_view key, int& out) {
            if (!arg.starts_with(key)) return false;
            out = std::atoi(arg.data() + key.size());
            return true;
        };
        if (!value("--device_cpu=", deviceCpu) && !value("--client_cpu=", clientCpu)) {
            std::fprintf(stderr,
                         "unknown argument %s (besides the --benchmark_* flags: "
                         "--device_cpu=N --client_cpu=N)\n",
                         argv[i]);
            return 1;
        }
    }
    if (!pinToCpu(clientCpu)) {
        std::fprintf(stderr, "cannot pin the client to cpu %d\n", clientCpu);
        return 1;
    }
    DeviceThread device(deviceCpu);
    if (!device.pinned) {
        std::fprintf(stderr, "cannot pin the device to cpu %d\n", deviceCpu);
        return 1;
    }
    g_device = &device;
    benchmark::AddCustomContext("device_cpu", std::to_string(deviceCpu));
    benchmark::AddCustomContext("client_cpu", std::to_string(clientCpu));
    for (const Transfer& t : kTransfers) {
        const std::string name(t.name);
        benchmark::RegisterBenchmark(("BM_Link_" + name).c_str(), runLink, t)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Blocking_" + name).c_str(), runBlocking, t)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Pair_" + name).c_str(), runPair, t)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_device = nullptr;
    return 0;
}
