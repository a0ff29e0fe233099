// Block transfers through DeviceLink next to the same transfers done by a
// plain blocking-socket loop, both against one stand-in device in the same
// run. The device runs on its own thread so that the blocking loop can wait
// on its socket.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "core/ByteIO.h"
#include "core/DeviceLink.h"
#include "core/SetupData.h"
#include "core/SetupImage.h"
#include "sim/KvtDevice.h"

using namespace quorva;
using namespace Qt::StringLiterals;

namespace {

struct DeviceThread {
    DeviceThread() {
        thread.start();
        QObject context;
        context.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &context,
            [this] {
                kvtsim::Options o;
                o.port = 0;
                o.udpPort = 0;
                // The result must come apart from the last acknowledgement: the link
                // takes one reply per data event. 1 ms is added to both sides alike.
                o.resultDelayMs = 1;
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

struct LinkClient {
    LinkClient() : link(setup, Timings{}) {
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
    bool run() {
        link.startPendingRequest();
        loop.exec();
        return outcome == LinkOutcome::Done;
    }
    SetupData setup;
    QEventLoop loop;
    DeviceLink link;
    LinkOutcome outcome = LinkOutcome::NoReply;
};

void BM_Link_SetupPush(benchmark::State& state) {
    LinkClient c;
    for (auto _ : state) {
        c.link.prepareSetupUpload(bytesOf(setupImage()));
        c.link.pending().pendingSetupSend = true;
        if (!c.run()) state.SkipWithError(qPrintable(u"push failed: %1"_s.arg(int(c.outcome))));
    }
}

void BM_Link_SetupPull(benchmark::State& state) {
    LinkClient c;
    for (auto _ : state) {
        c.link.pending().pendingSetupLoad = true;
        if (!c.run()) state.SkipWithError("pull failed");
    }
}

void BM_Link_CounterPull(benchmark::State& state) {
    LinkClient c;
    for (auto _ : state) {
        c.link.pending().pendingCounterRead = true;
        if (!c.run()) state.SkipWithError("counter pull failed");
    }
}

void BM_Link_FirmwareUpload(benchmark::State& state) {
    LinkClient c;
    for (auto _ : state) {
        c.link.prepareFirmwareUpload(bytesOf(firmwareImage()));
        c.link.pending().pendingFirmwareUpload = true;
        c.run();  // the result may be "not 0" for a synthetic image; the transfer is what counts
    }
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

void BM_Blocking_SetupPush(benchmark::State& state) {
    BlockingClient c;
    for (auto _ : state)
        if (!c.upload(83, setupImage())) state.SkipWithError("push failed");
}

void BM_Blocking_SetupPull(benchmark::State& state) {
    BlockingClient c;
    for (auto _ : state)
        if (!c.download(107)) state.SkipWithError("pull failed");
}

void BM_Blocking_CounterPull(benchmark::State& state) {
    BlockingClient c;
    for (auto _ : state)
        if (!c.download(171)) state.SkipWithError("counter pull failed");
}

void BM_Blocking_FirmwareUpload(benchmark::State& state) {
    BlockingClient c;
    for (auto _ : state)
        if (!c.upload(96, firmwareImage())) state.SkipWithError("firmware upload failed");
}

}  // namespace

BENCHMARK(BM_Link_SetupPush)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blocking_SetupPush)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Link_SetupPull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blocking_SetupPull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Link_CounterPull)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Blocking_CounterPull)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Link_FirmwareUpload)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Blocking_FirmwareUpload)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DeviceThread device;
    g_device = &device;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_device = nullptr;
    return 0;
}
