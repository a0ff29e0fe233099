// Drives the device link through a whole conversation without a network, as
// a broken or hostile device would hold it: the input is a list of steps,
//
//   0 DATA    n (2 bytes, big-endian) and n bytes: one data event of the device
//   1 REPEAT  c: the last DATA bytes again, c + 1 more data events
//   2 TIME    the timers that are due run (every interval is 0, so all armed)
//   3 START   k: request kind k (kinds below) starts as its window starts it,
//             unless a request is under way
//   4 CLOSE   the device closes the connection, or reconnects if it is closed
//
// (the step is the byte modulo 5). Bytes may come before any request, between
// requests and after a reply. After each step the gathered bytes lie within
// the receive buffer, and no request ends more often than it was started.
// An input ends after 4 MiB of data or 16384 steps and data events.
// After the input every timer runs, the windows give up their streams, a
// closed link reconnects, and then a fresh request (a login, or a firmware
// version read for an input of odd length) answered correctly must end Done,
// and be the only request that ends. Any failure traps.
//
// The seeds (corpus_link/seed-*) are correct conversations of every kind,
// recorded from the stand-in device by make_link_seeds (this folder).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include <QCoreApplication>
#include <QList>

#include "core/DeviceFrames.h"
#include "core/DeviceLink.h"
#include "fuzz_link_conversation.h"

using namespace quorva;

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "fuzz_link_conversation";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = [] {
        // The plain event dispatcher: the fuzzer never waits, and GLib's
        // costs more per pass.
        qputenv("QT_NO_GLIB", "1");
        return new QCoreApplication(argc, argv);
    }();
    return *app;
}

Timings zeroTimings() {
    Timings t;
    t.replyTimeoutMs = 0;
    t.slowestLinkBytesPerSecond = 1 << 30;
    t.keepAlivePeriodMs = 0;
    t.keepAliveReplyMs = 0;
    t.dialogCloseMs = 0;
    t.resultWaitMs = 0;
    t.firmwareResultWaitMs = 0;
    t.notConnectedCloseMs = 0;
    t.logSilenceMs = 0;
    return t;
}

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "link conversation: %s\n", what);
    __builtin_trap();
}

// The windows' side of the streams: each ends at its end mark or size, or
// when the window's own silence timer gives up (here: on TIME).
struct Windows {
    DeviceLink& link;
    std::size_t logBytes = 0;
    std::uint32_t logAnnounced = 0;
    std::size_t pictureBytes = 0;
    std::uint8_t lastByte = 0;
    int scanStage = 0;

    explicit Windows(DeviceLink& l) : link(l) {
        link.setStreamHandler(StreamKind::EventLog, [this](std::span<const std::uint8_t> b) {
            for (std::uint8_t c : b) {
                if (logBytes < 3) logAnnounced = (logAnnounced << 8) | c;
                ++logBytes;
            }
            if (logBytes >= 3 && (logBytes >= 3 + logAnnounced || logAnnounced > 512 * 1024))
                link.pending().pendingLogRead = false;
        });
        auto jpeg = [this](bool PendingRequests::*flag) {
            return [this, flag](std::span<const std::uint8_t> b) {
                for (std::uint8_t c : b) {
                    const bool end = lastByte == 0xFF && c == 0xD9;
                    lastByte = c;
                    if (end || ++pictureBytes >= 200000) {
                        link.pending().*flag = false;
                        return;
                    }
                }
            };
        };
        link.setStreamHandler(StreamKind::LiveImage, jpeg(&PendingRequests::pendingLiveImage));
        link.setStreamHandler(StreamKind::DvrPicture, jpeg(&PendingRequests::pendingDvrPicture));
        link.setStreamHandler(StreamKind::DvrDatabase, [this](std::span<const std::uint8_t> b) {
            pictureBytes += b.size();
            if (pictureBytes >= 60000) link.pending().pendingDvrDatabase = false;
        });
        link.setCameraScanHandler({[this] { return scanStage == 2 ? 186 : 16; },
                                   [this](std::span<const std::uint8_t> r) {
                                       if (scanStage == 0 && r.size() >= 4 &&
                                           r[2] == kAcknowledge && r[3] == command::kCameraScan) {
                                           scanStage = 1;
                                           return;
                                       }
                                       if (scanStage == 1) return;
                                       link.pending().pendingCameraScan = false;
                                   }});
    }
    void start() {
        logBytes = 0;
        logAnnounced = 0;
        pictureBytes = 0;
        lastByte = 0;
        scanStage = 0;
    }
    // The windows' silence timers run out.
    void silence() {
        PendingRequests& p = link.pending();
        p.pendingLiveImage = false;
        p.pendingDvrPicture = false;
        p.pendingDvrDatabase = false;
        if (p.pendingCameraScan && scanStage == 1) {
            scanStage = 2;
            link.sendUnframed(QByteArrayView("BF\0\x81STOP", 8));
        } else if (p.pendingCameraScan) {
            p.pendingCameraScan = false;
        }
    }
};

struct Conversation {
    explicit Conversation(const Timings& timings = zeroTimings())
        : link([](std::span<const std::uint8_t>) { return DecodeStatus::Ok; }, timings) {
        for (std::size_t i = 0; i < image.size(); ++i) image[i] = std::uint8_t(i * 7);
        QObject::connect(&link, &DeviceLink::requestFinished, &link,
                         [this](LinkRequest r, LinkOutcome o) {
                             finished.append({r, o});
                             if (++ended[int(r)] > started[int(r)])
                                 fault("a request ended more often than it was started");
                         });
        attach();
    }
    DeviceLink link;
    Windows windows{link};
    QByteArray sent;  // what the link wrote since the last look
    int started[32] = {};
    int ended[32] = {};
    QList<std::pair<LinkRequest, LinkOutcome>> finished;
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(3000);

    void attach() {
        link.attachWriter([this](std::span<const std::uint8_t> b) {
            sent.append(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
            return true;
        });
    }
    void started_(LinkRequest r) { ++started[int(r)]; }

    // The link of the last input, made ready for the next as a new one would
    // be: building a link for every input (its buffers, socket and timers)
    // took half of the fuzzer's time. The connection closes, the timers that
    // are still due run out with nothing left to do, and what the link keeps
    // from one request to the next (the flags, the last command, the SD card
    // of the last login) starts afresh; every request sets the rest itself.
    void reset() {
        link.closeConnection();
        QCoreApplication::processEvents();
        link.pending() = PendingRequests{};
        link.setCurrentCommand(0);
        link.setDvrAvailable(false);
        windows.start();
        std::fill(std::begin(started), std::end(started), 0);
        std::fill(std::begin(ended), std::end(ended), 0);
        finished.clear();
        sent.clear();
        attach();
    }

    void start(int kind) {
        using namespace linkfuzz;
        PendingRequests& p = link.pending();
        // One request at a time: the windows wait for the one under way (the
        // transfer dialog is modal), so a start waits too.
        if (p.blocksKeepAlive()) return;
        windows.start();
        const RequestKind k = RequestKind(kind % int(RequestKind::Count));
        auto transfer = [&](bool PendingRequests::*flag, LinkRequest r,
                            std::optional<Frame> frame = std::nullopt) {
            if (frame) link.prepareFrame(*frame);
            p.*flag = true;
            if (link.isConnected()) started_(r);
            link.startPendingRequest();
        };
        switch (k) {
            case RequestKind::Login:
                started_(LinkRequest::Login);
                link.login("1234");
                break;
            case RequestKind::SetupLoad:
                transfer(&PendingRequests::pendingSetupLoad, LinkRequest::SetupLoad);
                break;
            case RequestKind::SetupSend:
                link.prepareSetupUpload(image);
                transfer(&PendingRequests::pendingSetupSend, LinkRequest::SetupSend);
                break;
            case RequestKind::NetworkRead:
                transfer(&PendingRequests::pendingNetworkRead, LinkRequest::NetworkRead,
                         commandFrame(command::kNetworkRead));
                break;
            case RequestKind::NetworkSend:
                transfer(&PendingRequests::pendingNetworkSend, LinkRequest::NetworkSend,
                         commandFrame(command::kNetworkSend));
                break;
            case RequestKind::NtpRead:
                transfer(&PendingRequests::pendingNtpRead, LinkRequest::NtpRead,
                         commandFrame(command::kNtpRead));
                break;
            case RequestKind::NtpSend:
                transfer(&PendingRequests::pendingNtpSend, LinkRequest::NtpSend,
                         commandFrame(command::kNtpSend));
                break;
            case RequestKind::MonitoringRead:
                transfer(&PendingRequests::pendingSettingsRead, LinkRequest::SettingsRead,
                         commandFrame(command::kMonitoringRead));
                break;
            case RequestKind::StreamingRead:
                transfer(&PendingRequests::pendingSettingsRead, LinkRequest::SettingsRead,
                         commandFrame(command::kStreamingRead));
                break;
            case RequestKind::MonitoringSend:
                transfer(&PendingRequests::pendingSettingsSend, LinkRequest::SettingsSend,
                         commandFrame(command::kMonitoringSend));
                break;
            case RequestKind::StreamingSend:
                transfer(&PendingRequests::pendingSettingsSend, LinkRequest::SettingsSend,
                         commandFrame(command::kStreamingSend));
                break;
            case RequestKind::PasswordChange:
                if (link.preparePasswordChange("1234", "5678")) {
                    if (link.isConnected()) started_(LinkRequest::PasswordChange);
                    link.startPendingRequest();
                }
                break;
            case RequestKind::TimeRead:
                transfer(&PendingRequests::pendingTimeRead, LinkRequest::TimeRead,
                         commandFrame(command::kTimeRead));
                break;
            case RequestKind::ClockSet:
                transfer(&PendingRequests::pendingClockSet, LinkRequest::ClockSet,
                         buildClockFrame(clockReading()));
                break;
            case RequestKind::CounterRead:
                transfer(&PendingRequests::pendingCounterRead, LinkRequest::CounterRead);
                break;
            case RequestKind::CounterClear:
                transfer(&PendingRequests::pendingCounterClear, LinkRequest::CounterClear,
                         commandFrame(command::kCounterClear));
                break;
            case RequestKind::Reset:
                transfer(&PendingRequests::pendingReset, LinkRequest::Reset, buildResetFrame());
                break;
            case RequestKind::FirmwareVersion:
                transfer(&PendingRequests::pendingFirmwareVersion, LinkRequest::FirmwareVersion,
                         commandFrame(command::kFirmwareVersion));
                break;
            case RequestKind::FirmwareUpload:
                link.prepareFirmwareUpload(image);
                transfer(&PendingRequests::pendingFirmwareUpload, LinkRequest::FirmwareUpload);
                break;
            case RequestKind::LogRead:
                link.startLogRead(QByteArrayView("GETLO03", 7));
                break;
            case RequestKind::LivePicture:
                p.pendingLiveImage = true;
                link.sendUnframed("Pic1");
                break;
            case RequestKind::DvrDatabase:
                p.pendingDvrPicture = false;
                p.pendingDvrDatabase = true;
                link.sendUnframed("SDDAT");
                break;
            case RequestKind::DvrPicture:
                p.pendingDvrDatabase = false;
                p.pendingDvrPicture = true;
                link.sendUnframed("GETSD000001");
                break;
            case RequestKind::CameraScan:
                p.pendingCameraScan = true;
                link.sendUnframed(QByteArrayView("BF\0\x81START", 9));
                break;
            case RequestKind::KeepAlive:
                link.keepAliveTick();
                break;
            case RequestKind::Temperature:
                link.prepareFrame(temperatureFrame());
                p.pendingTemperature = true;
                if (link.isConnected()) started_(LinkRequest::Temperature);
                link.sendFrame(int(kFrameSize));
                break;
            case RequestKind::Count:
                break;
        }
    }

    void time() {
        QCoreApplication::processEvents();
        windows.silence();
    }

    void checkInvariants() const {
        if (link.gatheredBytes() < 0 || std::size_t(link.gatheredBytes()) > kReceiveBufferSize)
            fault("gathered bytes outside the receive buffer");
    }

    // Every timer runs out, the windows give up, a closed link connects again;
    // then a fresh request must work.
    void freshRequest(bool firmwareVersion) {
        for (int i = 0; i < 4; ++i) time();
        if (!link.isConnected()) attach();
        finished.clear();
        sent.clear();
        started_(firmwareVersion ? LinkRequest::FirmwareVersion : LinkRequest::Login);
        const std::uint8_t cmd = firmwareVersion ? command::kFirmwareVersion : command::kLogin;
        if (firmwareVersion) {
            link.prepareFrame(linkfuzz::commandFrame(cmd));
            link.pending().pendingFirmwareVersion = true;
            link.startPendingRequest();
        } else {
            link.login("1234");
        }
        if (sent.size() != qsizetype(kFrameSize) || std::uint8_t(sent[3]) != cmd)
            fault("the fresh request's frame did not go out");
        QByteArray reply(firmwareVersion ? qsizetype(kFrameSize) : qsizetype(kHeaderSize), '\0');
        reply[0] = 'B';
        reply[1] = 'F';
        reply[2] = char(kAcknowledge);
        reply[3] = char(cmd);
        link.receiveBytes(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(reply.constData()), std::size_t(reply.size())));
        const LinkRequest want =
            firmwareVersion ? LinkRequest::FirmwareVersion : LinkRequest::Login;
        if (finished.size() != 1 || finished.first() != std::make_pair(want, LinkOutcome::Done))
            fault("a fresh request after the conversation did not end Done");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    application();
#ifdef QUORVA_FUZZ_REPLAY
    // The replay tests take each input on a link of its own.
    Conversation c;
#else
    static Conversation* const reused = new Conversation;
    Conversation& c = *reused;
    c.reset();
#endif
    linkfuzz::Steps steps(std::span<const std::uint8_t>(data, size));
    std::span<const std::uint8_t> last;
    // What one input may ask for: 4 MiB of data and 16384 steps and data
    // events, far more than the longest correct conversation (a counter read:
    // 389 kB in 374 events). Beyond it an input only costs time: after half
    // an hour the corpus held an input of 150,000 events, and its 1,100
    // inputs asked for 10 million events, 1.8 million within this bound.
    std::size_t delivered = 0;
    int work = 0;
    constexpr std::size_t kMostBytes = 4 * 1024 * 1024;
    constexpr int kMostWork = 16384;
    linkfuzz::Step s;
    while (steps.next(s)) {
        ++work;
        switch (s.op) {
            case linkfuzz::Op::Data:
                last = s.bytes;
                delivered += last.size();
                c.link.receiveBytes(last);
                break;
            case linkfuzz::Op::Repeat:
                for (int i = 0; i <= s.arg && delivered < kMostBytes && work < kMostWork; ++i) {
                    ++work;
                    delivered += last.size();
                    c.link.receiveBytes(last);
                }
                break;
            case linkfuzz::Op::Time:
                c.time();
                break;
            case linkfuzz::Op::Start:
                c.start(s.arg);
                break;
            case linkfuzz::Op::Close:
                if (c.link.isConnected())
                    c.link.closeConnection();
                else
                    c.attach();
                break;
        }
        c.checkInvariants();
        if (delivered >= kMostBytes || work >= kMostWork) break;
    }
    c.freshRequest(size % 2 == 1);
    c.checkInvariants();
    return 0;
}

#ifdef QUORVA_LINK_SEEDS
// make_link_seeds FOLDER: one conversation of every request kind with the
// stand-in device in-process, written as the steps of this target's input
// (FOLDER/seed-KIND). The device's bytes are recorded as they came, one DATA
// step per write; the link takes them as it would from the socket.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QThread>

#include "sim/DeviceCore.h"
#include "sim/Session.h"

namespace {

class Wire : public QIODevice {
public:
    Wire() { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    QList<QByteArray> chunks;

protected:
    qint64 readData(char*, qint64) override { return 0; }
    qint64 writeData(const char* data, qint64 size) override {
        chunks.append(QByteArray(data, qsizetype(size)));
        return size;
    }
};

const char* const kKindNames[] = {
    "login",          "setup-load",      "setup-send",       "network-read",    "network-send",
    "ntp-read",       "ntp-send",        "monitoring-read",  "streaming-read",  "monitoring-send",
    "streaming-send", "password-change", "time-read",        "clock-set",       "counter-read",
    "counter-clear",  "reset",           "firmware-version", "firmware-upload", "log-read",
    "live-picture",   "dvr-database",    "dvr-picture",      "camera-scan",     "keep-alive",
    "temperature"};
static_assert(std::size(kKindNames) == std::size_t(linkfuzz::RequestKind::Count));

QByteArray record(linkfuzz::RequestKind kind) {
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.fps = 10;
    o.sceneEvents = false;
    o.resultDelayMs = 0;
    o.discovery = false;
    o.cameraScanMs = 50;
    kvtsim::DeviceCore core(o);
    auto* wire = new Wire;
    auto* session = new kvtsim::Session(core, wire);
    Conversation c{Timings{}};
    linkfuzz::Writer w;
    // Everything the link sends goes to the device; what the device writes
    // is recorded and handed to the link, until neither has more to say.
    auto pump = [&] {
        bool any = false;
        for (;;) {
            if (!c.sent.isEmpty()) {
                const QByteArray out = std::exchange(c.sent, {});
                session->receive(out);
                any = true;
            }
            if (wire->chunks.isEmpty()) return any;
            const QByteArray in = wire->chunks.takeFirst();
            w.data(in);
            c.link.receiveBytes(std::span<const std::uint8_t>(
                reinterpret_cast<const std::uint8_t*>(in.constData()), std::size_t(in.size())));
            any = true;
        }
    };
    c.sent.clear();
    w.start(kind);
    c.start(int(kind));
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < 5000) {
        QCoreApplication::processEvents();
        if (pump()) quiet.restart();
        const PendingRequests& p = c.link.pending();
        if (kind == linkfuzz::RequestKind::CameraScan && p.pendingCameraScan &&
            c.windows.scanStage == 1 && quiet.elapsed() > 200) {
            w.time();
            c.time();
            quiet.restart();
            continue;
        }
        const bool streaming = p.pendingLogRead || p.pendingLiveImage || p.pendingDvrPicture ||
                               p.pendingDvrDatabase || p.pendingCameraScan;
        if (quiet.elapsed() > 300 && !streaming) break;
        QThread::msleep(2);
    }
    delete session;
    return w.out;
}

}  // namespace

int main(int argc, char** argv) {
    application();
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_link_seeds FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (int k = 0; k < int(linkfuzz::RequestKind::Count); ++k) {
        const QByteArray seed = record(linkfuzz::RequestKind(k));
        QFile f(dir.filePath(QStringLiteral("seed-%1").arg(QLatin1String(kKindNames[k]))));
        if (!f.open(QIODevice::WriteOnly) || f.write(seed) != seed.size()) return 1;
        std::printf("%-18s %8lld bytes\n", kKindNames[k], qlonglong(seed.size()));
    }
    return 0;
}
#endif
