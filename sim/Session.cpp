/*
 * Serves one client connection of the simulated device. Incoming bytes collect in m_in, and
 * process cuts them into requests (BF frames and short text tokens) and hands them to the
 * handlers. Every reply goes back out through reply, send and transmit. On the way out, configured
 * faults can drop, garble, refuse or trickle a reply, and a per-connection chaos plan can split or
 * delay it or end the connection after it. Anything not written at once goes into m_queue with a
 * due time and is drained one piece per turn by the single-shot m_sendTimer. m_closed stops
 * further reading and sending once the session is ending.
 */
#include "sim/Session.h"

#include <algorithm>

#include <sys/socket.h>

#include <QRandomGenerator>

#include "sim/DeviceCore.h"
#include "sim/SessionFrames.h"

using namespace Qt::StringLiterals;

namespace kvtsim {
namespace {

// A full frame: the 16-byte header plus 1024 data bytes.
constexpr int kFrame = 1040;
// Gap in ms between the pieces of a split reply.
constexpr int kPieceGapMs = 3;
// Between the bytes of a trickled reply.
constexpr int kTrickleGapMs = 1000;

// Commands whose 1024 data bytes carry something; the others are answered
// on their 16-byte header, and the zero data bytes that may follow are
// skipped.
bool carriesData(int cmd) {
    switch (cmd) {
        case 83:
        case 96:
        case 112:
        case 114:
        case 116:
        case 119:
        case 120:
        case 122:
        case 160:
            return true;
        default:
            return false;
    }
}

}  // namespace

Session::Session(DeviceCore& core, QIODevice* wire, QObject* parent)
    : QObject(parent), m_core(core), m_socket(wire) {
    // The wire becomes a child, so it is destroyed with the session.
    wire->setParent(this);
    if (QAbstractSocket* socket = tcp()) {
        // Low delay turns off Nagle's algorithm, so small replies and split pieces leave without
        // waiting to be coalesced.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_peer = u"%1:%2"_s.arg(socket->peerAddress().toString()).arg(socket->peerPort());
        connect(socket, &QAbstractSocket::disconnected, this, &Session::onDisconnected);
    } else {
        m_peer = u"local"_s;
    }
    m_clock.start();
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_sendTimer, &QTimer::timeout, this, &Session::flushQueue);
    connect(wire, &QIODevice::readyRead, this, &Session::onReadyRead);
    // servePicture also runs on every frame tick of the core, not only on a Pic1 request.
    connect(&m_core, &DeviceCore::frameTick, this, &Session::servePicture);
    report(u"connected"_s);
    if (const auto seed = m_core.faults().chaosSeed()) {
        // The chaos plan is built from the seed and the ordinal the fault set hands out for this
        // connection.
        const std::uint64_t ordinal = m_core.faults().nextConnection();
        m_chaos.emplace(*seed, ordinal);
        report(u"chaos:%1, connection %2: %3"_s.arg(*seed).arg(ordinal).arg(
            m_chaos->rate() ? u"one reply in %1 spoilt"_s.arg(m_chaos->rate()) : u"left alone"_s));
    }
}

Session::~Session() = default;

void Session::closeNow() {
    // Set before the abort so that a disconnected signal raised by it is taken as the session's
    // own end and is not reported.
    m_closed = true;
    if (QAbstractSocket* socket = tcp())
        socket->abort();
    else if (m_socket)
        m_socket->close();
    deleteLater();
}

void Session::onDisconnected() {
    if (m_closed) {
        deleteLater();  // after an orderly end of its own (chaos)
        return;
    }
    m_closed = true;
    report(u"disconnected"_s);
    // When scene events are on, a logged-in client leaving is logged as a PC setup event.
    if (m_loggedIn && m_core.options().sceneEvents) m_core.logEvent(LogCode::kPcSetup, 0);
    deleteLater();
}

void Session::report(const QString& what) {
    m_core.report(m_peer, what);
}

void Session::onReadyRead() {
    if (!m_socket || m_closed) return;
    receive(m_socket->readAll());
}

void Session::receive(const QByteArray& bytes) {
    if (m_closed) return;
    m_in += bytes;
    process();
}

void Session::process() {
    static const QByteArray tokens[] = {"Pic1", "GETLO", "SDDAT", "GETSD", "BF"};
    while (!m_in.isEmpty() && !m_closed) {
        // Drops up to m_skipZeros zero bytes. If the buffer runs out while skipping, the rest of
        // the count carries over to the next chunk; a non-zero byte ends the skip. For example,
        // 500 zeros alone leave 524 still to skip, while 500 zeros followed by "Pic1" end the
        // skip.
        if (m_skipZeros > 0) {
            qsizetype n = 0;
            while (n < m_in.size() && n < m_skipZeros && m_in.at(n) == 0) ++n;
            m_in.remove(0, n);
            m_skipZeros = (n > 0 && m_in.isEmpty()) ? m_skipZeros - static_cast<int>(n) : 0;
            continue;
        }
        if (m_in.startsWith("Pic1")) {
            m_in.remove(0, 4);
            m_garbageBytes = 0;
            m_pictureWanted = true;
            servePicture();
        } else if (m_in.startsWith("GETLO")) {
            // GETLO requests are 7 bytes, so wait until all of them are here.
            if (m_in.size() < 7) return;
            const QByteArray req = m_in.left(7);
            m_in.remove(0, 7);
            handleLog(req);
        } else if (m_in.startsWith("SDDAT")) {
            m_in.remove(0, 5);
            handleSdTable();
        } else if (m_in.startsWith("GETSD")) {
            // GETSD requests are 11 bytes.
            if (m_in.size() < 11) return;
            const QByteArray req = m_in.left(11);
            m_in.remove(0, 11);
            handleSdPicture(req);
        } else if (m_in.startsWith("BF")) {
            // The command code is byte 3, so at least 4 bytes are needed to choose the frame
            // length.
            if (m_in.size() < 4) return;
            const int cmd = u8(m_in, 3);
            if (cmd == 129) {
                // The scan messages are short: "START" or "STOP" behind the code.
                if (m_in.size() >= 8 && m_in.mid(4, 4) == "STOP") {
                    m_in.remove(0, 8);
                    handleScan(false);
                    continue;
                }
                if (m_in.size() >= 9 && m_in.mid(4, 5) == "START") {
                    m_in.remove(0, 9);
                    handleScan(true);
                    continue;
                }
                // A buffer that could still become STOP or START waits for more bytes, even one of
                // only 4 bytes; anything else is read as an ordinary header frame.
                if (m_in.size() < 9 && (QByteArray("START").startsWith(m_in.mid(4)) ||
                                        QByteArray("STOP").startsWith(m_in.mid(4))))
                    return;
            }
            const int length = carriesData(cmd) ? kFrame : kHeader;
            if (m_in.size() < length) return;
            const QByteArray frame = m_in.left(length);
            m_in.remove(0, length);
            // Header-only commands may arrive as full frames, and their 1024 trailing zeros are
            // then skipped rather than read as garbage.
            if (length == kHeader) m_skipZeros = kFrame - kHeader;
            m_garbageBytes = 0;
            handleFrame(frame);
        } else {
            bool prefix = false;
            for (const QByteArray& t : tokens)
                prefix |= m_in.size() < t.size() && t.startsWith(m_in);
            if (prefix) return;
            // Not the start of any request: skip a byte and look again.
            if (m_garbageBytes++ == 0)
                report(u"skipping bytes that start no request (first 0x%1)"_s.arg(
                    u8(m_in, 0), 2, 16, QLatin1Char('0')));
            m_in.remove(0, 1);
        }
    }
}

QByteArray Session::header(int cmd, int ack) {
    QByteArray h(kHeader, '\0');
    h[0] = 'B';
    h[1] = 'F';
    h[2] = static_cast<char>(ack);
    h[3] = static_cast<char>(cmd);
    return h;
}

// Faults apply in order. No-reply drops the reply and is the only false return. Garbage replaces
// every byte but keeps bytes 2 and 3 from reading as acknowledgement and echo by chance. Refuse
// and wrong-echo then overwrite those two bytes.
bool Session::reply(int cmd, QByteArray bytes, const ReplyFields& fields) {
    const FaultSet& f = m_core.faults();
    if (f.noReply(cmd)) {
        report(u"%1: no reply (fault no-reply:%2)"_s.arg(commandName(cmd)).arg(cmd));
        return false;
    }
    if (f.garbage(cmd)) {
        for (auto& b : bytes) b = static_cast<char>(QRandomGenerator::global()->bounded(256));
        if (bytes.size() > 3) {
            if (u8(bytes, 2) == kAck) bytes[2] = 0;
            if (u8(bytes, 3) == cmd) bytes[3] = static_cast<char>(cmd + 1);
        }
    }
    if (bytes.size() > 3) {
        if (f.refuse(cmd)) bytes[2] = static_cast<char>(kNak);
        if (f.wrongEcho(cmd)) bytes[3] = static_cast<char>(cmd + 1);
    }
    if (f.trickle(cmd) && m_socket && !m_closed) {
        report(
            u"%1: reply of %2 bytes sent a byte a second (fault trickle:%3)"_s.arg(commandName(cmd))
                .arg(bytes.size())
                .arg(cmd));
        qint64 due = m_clock.elapsed();
        // Trickled bytes start no earlier than one second after the last queued piece, which keeps
        // them in order behind earlier replies.
        if (!m_queue.empty()) due = std::max(due, m_queue.back().due + kTrickleGapMs);
        for (qsizetype i = 0; i < bytes.size(); ++i, due += kTrickleGapMs)
            m_queue.push_back({due, bytes.mid(i, 1)});
        if (!m_sendTimer.isActive())
            m_sendTimer.start(
                static_cast<int>(std::max<qint64>(0, m_queue.front().due - m_clock.elapsed())));
        return true;
    }
    send(bytes, fields);
    return true;
}

void Session::handleFrame(const QByteArray& frame) {
    const int cmd = u8(frame, 3);
    const FaultSet& f = m_core.faults();
    // Before login only login (119) and keep-alive (128) are served. Commands 174 and 175 are
    // refused without any reply, and all others get a NAK.
    if (m_core.options().requireLogin && !m_loggedIn && cmd != 119 && cmd != 128) {
        report(u"%1 (%2) before login: refused"_s.arg(commandName(cmd)).arg(cmd));
        if (cmd != 174 && cmd != 175) reply(cmd, header(cmd, kNak));
        return;
    }
    // A device that refuses, stays silent or babbles has not done the work.
    const bool works = !f.refuse(cmd) && !f.noReply(cmd) && !f.garbage(cmd);
    switch (cmd) {
        case 83:
        case 96:
            handleUpload(cmd, frame);
            return;
        case 107:
        case 171:
            handleDownload(cmd, frame);
            return;
        case 112:
        case 114:
        case 116:
        case 120:
        case 160:
            handleWrite(cmd, frame);
            return;
        case 113:
        case 115:
        case 117:
        case 118:
        case 121:
        case 161:
        case 165:
            handleRead(cmd);
            return;
        case 119:
            handleLogin(frame);
            return;
        case 128:
            handleKeepAlive();
            return;
        case 122:
            handleClock(frame, works);
            return;
        case 172:
            handleCounterClear(works);
            return;
        case 191:
            handleReset(works);
            return;
        case 175:
            handleManualEvent(frame);
            return;
        case 174:
            handlePresetTest(frame);
            return;
        default:
            report(u"unknown command %1: refused"_s.arg(cmd));
            reply(cmd, header(cmd, kNak));
            return;
    }
}

void Session::sendResultLater(int cmd, char result) {
    // Apart from the acknowledgement, so that the client sees two replies.
    QTimer::singleShot(m_core.options().resultDelayMs, this, [this, cmd, result] {
        if (m_closed) return;
        QByteArray r = header(cmd);
        r[6] = result;
        report(u"%1: result \"%2\""_s.arg(commandName(cmd), QString(QChar::fromLatin1(result))));
        // The result sits at byte 6, and the fields give the chaos plan the offsets of the
        // acknowledgement and result bytes.
        reply(cmd, r, {.ack = 2, .result = 6});
    });
}

void Session::send(const QByteArray& bytes, const ReplyFields& fields) {
    if (!m_socket || m_closed || bytes.isEmpty()) return;
    if (!m_chaos) {
        transmit(bytes, 0, false);
        return;
    }
    const ChaosPlan plan = m_chaos->plan(bytes, fields);
    if (plan.mischief != Mischief::None)
        report(u"chaos %1: reply of %2 bytes: %3"_s.arg(mischiefName(plan.mischief))
                   .arg(bytes.size())
                   .arg(plan.note));
    // With several pieces, each one is queued so that they leave as separate writes.
    const bool own = plan.pieces.size() > 1;
    for (const QByteArray& piece : plan.pieces) transmit(piece, plan.delayMs, own);
    if (plan.end == ChaosPlan::End::Open) return;
    // With nothing queued, the connection ends at once. Otherwise an empty piece carrying the end
    // is queued at the last due time, so the end follows the bytes already waiting.
    if (m_queue.empty()) {
        endConnection(plan.end);
        return;
    }
    m_queue.push_back({m_queue.back().due, {}, plan.end});
}

void Session::transmit(const QByteArray& bytes, int extraDelayMs, bool own) {
    const FaultSet& f = m_core.faults();
    const int delay = f.delayMs() + extraDelayMs;
    const int split = f.splitBytes();
    // Writes directly only when nothing is queued, so a reply never overtakes bytes still waiting.
    if (delay == 0 && split == 0 && !own && m_queue.empty()) {
        m_socket->write(bytes);
        return;
    }
    qint64 due = m_clock.elapsed() + delay;
    // With split 100, a 1040-byte frame queues ten 100-byte pieces and one 40-byte piece, 3 ms
    // apart. They start no earlier than the delay and after the last queued piece.
    if (!m_queue.empty()) due = std::max(due, m_queue.back().due + (split ? kPieceGapMs : 0));
    const qsizetype piece = split ? split : bytes.size();
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        m_queue.push_back({due, bytes.mid(at, piece)});
        if (split) due += kPieceGapMs;
    }
    // A running timer is left alone, because it already serves the front piece.
    if (!m_sendTimer.isActive())
        m_sendTimer.start(
            static_cast<int>(std::max<qint64>(0, m_queue.front().due - m_clock.elapsed())));
}

void Session::endConnection(ChaosPlan::End end) {
    if (!m_socket || m_closed) return;
    m_queue.clear();
    QAbstractSocket* socket = tcp();
    // Non-TCP wires are always just closed. Turning SO_LINGER on with a zero timeout makes the
    // close send a reset.
    if (!socket || end == ChaosPlan::End::Reset) {
        // No lingering: closing sends a reset instead of the orderly end.
        const ::linger hard{1, 0};
        if (socket)
            ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                         sizeof hard);
        closeNow();
        return;
    }
    // An orderly end after what was written; the socket's disconnected
    // signal then ends the session.
    m_closed = true;
    socket->disconnectFromHost();
    // If the socket is already unconnected, the session is also deleted here.
    if (socket->state() == QAbstractSocket::UnconnectedState) deleteLater();
}

void Session::flushQueue() {
    // Pieces left over when the session is ending are dropped.
    if (!m_socket || m_closed) {
        m_queue.clear();
        return;
    }
    // One piece per turn, so that pieces leave as separate segments.
    if (!m_queue.empty() && m_queue.front().due <= m_clock.elapsed()) {
        const Piece piece = std::move(m_queue.front());
        m_queue.pop_front();
        if (!piece.bytes.isEmpty()) {
            m_socket->write(piece.bytes);
            // Flushing hands each piece to the system at once, so it is not joined with the next.
            if (QAbstractSocket* socket = tcp()) socket->flush();
        }
        // A piece carrying an end closes the connection after its bytes, and endConnection clears
        // the rest of the queue.
        if (piece.end != ChaosPlan::End::Open) {
            endConnection(piece.end);
            return;
        }
    }
    // The timer is single-shot, so it is re-armed for the front piece, including one that is not
    // yet due.
    if (!m_queue.empty())
        m_sendTimer.start(
            static_cast<int>(std::max<qint64>(0, m_queue.front().due - m_clock.elapsed())));
}

}  // namespace kvtsim
