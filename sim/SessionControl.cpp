// Login, keep-alive, the clock, reset, the manual events and preset test, and
// the camera scan.

#include <algorithm>

#include "core/ByteIO.h"
#include "sim/DeviceCore.h"
#include "sim/Session.h"
#include "sim/SessionFrames.h"

using namespace Qt::StringLiterals;

namespace kvtsim {

void Session::handleLogin(const QByteArray& frame) {
    const int length = std::min(u8(frame, 6), 1024);
    const QByteArray given = frame.mid(kHeader, length);
    const FaultSet& f = m_core.faults();
    const bool ok = m_core.login(given) && !f.refuse(119) && !f.noReply(119) && !f.garbage(119);
    QByteArray out = header(119, ok ? kAck : kNak);
    if (ok) {
        out[4] = static_cast<char>(m_core.options().sd && !f.sdFailed() ? 128 : 0);
        const Options::Video v = m_core.options().video;
        out[5] = static_cast<char>(f.videoLost()                ? 0
                                   : v == Options::Video::Mjpeg ? 17
                                   : v == Options::Video::Mpeg4 ? 34
                                                                : 51);
        if (!m_loggedIn && m_core.options().sceneEvents) m_core.logEvent(LogCode::kPcSetup, 1);
        m_loggedIn = true;
    }
    report(u"login (119): %1"_s.arg(ok ? u"accepted"_s : u"wrong password, refused"_s));
    reply(119, out);
}

void Session::handleKeepAlive() {
    if (m_core.faults().noKeepAlive()) {
        report(u"keep-alive: not answered (fault no-keepalive)"_s);
        return;
    }
    if (reply(128, header(128).replace(4, 2, "KA"))) report(u"keep-alive (128): answered"_s);
}

void Session::handleClock(const QByteArray& frame, bool works) {
    const int year = 2000 + u8(frame, 8);
    const QDateTime utc(QDate(year, u8(frame, 9), u8(frame, 11)),
                        QTime(u8(frame, 12), u8(frame, 13), u8(frame, 14)), Qt::UTC);
    quorva::ByteReader r{QByteArrayView(frame)};
    r.seek(15);
    const auto bias = static_cast<std::int32_t>(r.be32());
    QString what = u"clock (122): "_s;
    if (!utc.isValid()) {
        what += u"invalid date, clock unchanged"_s;
    } else if (works) {
        m_core.setClockUtc(utc);
        what += u"set to %1 UTC, bias %2 min"_s.arg(utc.toString(Qt::ISODate)).arg(bias);
    }
    report(what);
    reply(122, header(122));
}

void Session::handleReset(bool works) {
    if (works) m_core.resetDevice();
    report(u"reset (191)"_s);
    reply(191, header(191));
}

void Session::handleManualEvent(const QByteArray& frame) {
    m_core.setManualEvents(u8(frame, 4));
    report(u"manual event (175): mask %1"_s.arg(u8(frame, 4)));
}

void Session::handlePresetTest(const QByteArray& frame) {
    report(u"preset test (174): dome %1, preset %2"_s.arg(u8(frame, 4) + 1).arg(u8(frame, 7)));
}

void Session::handleScan(bool start) {
    if (start) {
        m_scan.emplace();
        m_scan->start();
        report(u"camera scan (129): START, acknowledged"_s);
        reply(129, header(129));
        return;
    }
    // Cameras turn up one by one over the scan; all three after its length.
    const qint64 elapsed = m_scan ? m_scan->elapsed() : 0;
    const int scanMs = std::max(1, m_core.options().cameraScanMs);
    const int found = m_scan ? static_cast<int>(std::min<qint64>(3, elapsed * 3 / scanMs)) : 0;
    m_scan.reset();
    struct Cam {
        int number;
        std::uint8_t ip[4], mac[6], second[4];
        std::uint8_t protocol;
    };
    static const Cam cams[3] = {
        {1, {192, 168, 1, 3}, {0x00, 0x40, 0x8C, 0x12, 0x34, 0x56}, {192, 168, 1, 1}, 2},
        {2, {192, 168, 1, 21}, {0x00, 0x0F, 0x7C, 0x0A, 0x0B, 0x0C}, {0, 0, 0, 0}, 1},
        {4660, {192, 168, 1, 22}, {0xAC, 0xCC, 0x8E, 0x01, 0x02, 0x03}, {192, 168, 1, 1}, 3},
    };
    QByteArray out(186, '\0');
    quorva::ByteWriter w(quorva::bytesOf(out));
    w.bytes("KVT", 3);
    w.u8(0);
    w.u8(static_cast<std::uint32_t>(found));
    w.u8(13);
    for (int i = 0; i < found; ++i) {
        const Cam& c = cams[i];
        w.le16(static_cast<std::uint32_t>(c.number));
        w.bytes(c.ip, 4);
        w.bytes(c.mac, 6);
        w.bytes(c.second, 4);
        w.u8(c.protocol);
        w.u8(13);
    }
    report(u"camera scan (129): STOP, %1 cameras after %2 ms"_s.arg(found).arg(elapsed));
    reply(129, out, {.length = 4, .lengthBytes = 1});  // the number of cameras
}

}  // namespace kvtsim
