// Feeds any bytes to one connection of the stand-in device, as a broken or
// hostile client would send them, so that such a client cannot crash a demo.
// The first byte of an input says how the rest arrives: 0 all at once, N in
// reads of N bytes. After every read the session holds less than one whole
// request and queues nothing; afterwards the same connection, once 1040 zero
// bytes have flushed whatever request was begun, answers a keep-alive, and a
// fresh connection answers a keep-alive and a firmware version read.
// The seeds (corpus_requests/seed-*, written by make_seeds.py) are correct
// requests of every kind the device serves.

#include <cstdint>

#include <QCoreApplication>
#include <QIODevice>

#include "sim/DeviceCore.h"
#include "sim/Session.h"

namespace {

// Takes what the session writes: counts it and keeps the newest bytes.
class Wire : public QIODevice {
public:
    Wire() { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    qint64 written = 0;
    QByteArray tail;

protected:
    qint64 readData(char*, qint64) override { return 0; }
    qint64 writeData(const char* data, qint64 size) override {
        written += size;
        tail.append(data, static_cast<qsizetype>(size));
        if (tail.size() > 8192) tail.remove(0, tail.size() - 4096);
        return size;
    }
};

constexpr qsizetype kLongestRequest = 1040;

QByteArray keepAlive() {
    QByteArray f(16, '\0');
    f[0] = 'B';
    f[1] = 'F';
    f[3] = static_cast<char>(128);
    f[4] = 'K';
    f[5] = 'A';
    return f;
}

kvtsim::DeviceCore& device() {
    static int argc = 1;
    static char name[] = "fuzz_sim_requests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static kvtsim::DeviceCore core([] {
        kvtsim::Options o;
        o.port = 0;
        o.udpPort = 0;
        o.fps = 1;  // one live picture a second to encode, not 25
        o.sceneEvents = false;
        o.resultDelayMs = 0;
        o.discovery = false;
        return o;
    }());
    return core;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    kvtsim::DeviceCore& core = device();
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    const qsizetype step = data[0] == 0 ? qMax<qsizetype>(1, bytes.size()) : data[0];

    auto* wire = new Wire;
    auto* session = new kvtsim::Session(core, wire);
    for (qsizetype at = 0; at < bytes.size() && !session->closed(); at += step) {
        session->receive(bytes.mid(at, step));
        if (session->pendingBytes() >= kLongestRequest || session->queuedPieces() != 0)
            __builtin_trap();
    }
    // The programming results that were due.
    QCoreApplication::processEvents();
    if (session->closed()) __builtin_trap();  // without a fault the device never hangs up

    session->receive(QByteArray(kLongestRequest, '\0'));
    const qint64 before = wire->written;
    session->receive(keepAlive());
    const QByteArray answer = wire->tail.right(qsizetype(wire->written - before));
    if (!answer.startsWith(QByteArrayView("BF\x06\x80KA", 6))) __builtin_trap();
    delete session;

    auto* freshWire = new Wire;
    auto* fresh = new kvtsim::Session(core, freshWire);
    QByteArray version(1040, '\0');
    version[0] = 'B';
    version[1] = 'F';
    version[3] = static_cast<char>(121);
    fresh->receive(keepAlive() + version);
    if (freshWire->written != 16 + 1040 || !freshWire->tail.startsWith("BF\x06\x80") ||
        freshWire->tail.mid(16, 4) != QByteArrayView("BF\x06\x79", 4))
        __builtin_trap();
    delete fresh;
    return 0;
}
