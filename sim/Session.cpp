#include "sim/Session.h"

#include <QRandomGenerator>

#include "core/ByteIO.h"
#include "sim/DeviceCore.h"

using namespace Qt::StringLiterals;

namespace kvtsim {
namespace {

constexpr int kHeader = 16;
constexpr int kFrame = 1040;
constexpr char kAck = 6;
constexpr int kNak = 21;
constexpr int kPieceGapMs = 3;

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

QString commandName(int cmd) {
    switch (cmd) {
        case 83:
            return u"setup upload"_s;
        case 96:
            return u"firmware upload"_s;
        case 107:
            return u"setup download"_s;
        case 112:
            return u"NTP write"_s;
        case 113:
            return u"NTP read"_s;
        case 114:
            return u"network write"_s;
        case 115:
            return u"network read"_s;
        case 116:
            return u"monitoring write"_s;
        case 117:
            return u"monitoring read"_s;
        case 118:
            return u"time read"_s;
        case 119:
            return u"login"_s;
        case 120:
            return u"password change"_s;
        case 121:
            return u"firmware version"_s;
        case 122:
            return u"clock"_s;
        case 128:
            return u"keep-alive"_s;
        case 129:
            return u"camera scan"_s;
        case 160:
            return u"streaming write"_s;
        case 161:
            return u"streaming read"_s;
        case 165:
            return u"temperature"_s;
        case 171:
            return u"counter download"_s;
        case 172:
            return u"counter clear"_s;
        case 174:
            return u"preset test"_s;
        case 175:
            return u"manual event"_s;
        case 191:
            return u"reset"_s;
        default:
            return u"unknown command"_s;
    }
}

int u8(const QByteArray& a, int i) {
    return i < a.size() ? static_cast<unsigned char>(a.at(i)) : 0;
}

}  // namespace

Session::Session(DeviceCore& core, QTcpSocket* socket, QObject* parent)
    : QObject(parent), m_core(core), m_socket(socket) {
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_peer = u"%1:%2"_s.arg(socket->peerAddress().toString()).arg(socket->peerPort());
    m_clock.start();
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_sendTimer, &QTimer::timeout, this, &Session::flushQueue);
    connect(socket, &QTcpSocket::readyRead, this, &Session::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &Session::onDisconnected);
    connect(&m_core, &DeviceCore::frameTick, this, &Session::servePicture);
    report(u"connected"_s);
}

Session::~Session() = default;

void Session::closeNow() {
    m_closed = true;
    if (m_socket) m_socket->abort();
    deleteLater();
}

void Session::onDisconnected() {
    if (m_closed) return;
    m_closed = true;
    report(u"disconnected"_s);
    if (m_loggedIn && m_core.options().sceneEvents) m_core.logEvent(LogCode::kPcSetup, 0);
    deleteLater();
}

void Session::report(const QString& what) {
    m_core.report(m_peer, what);
}

void Session::onReadyRead() {
    if (!m_socket || m_closed) return;
    m_in += m_socket->readAll();
    process();
}

void Session::process() {
    static const QByteArray tokens[] = {"Pic1", "GETLO", "SDDAT", "GETSD", "BF"};
    while (!m_in.isEmpty() && !m_closed) {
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
            if (m_in.size() < 7) return;
            const QByteArray req = m_in.left(7);
            m_in.remove(0, 7);
            handleLog(req);
        } else if (m_in.startsWith("SDDAT")) {
            m_in.remove(0, 5);
            const QByteArray& db = m_core.sd().database();
            if (m_core.faults().shortSdTable()) {
                report(u"SDDAT: picture table stops after 100000 bytes (fault short-sd-table)"_s);
                send(db.left(100000));
            } else {
                report(u"SDDAT: picture table, %1 bytes, %2 events"_s.arg(db.size()).arg(
                    m_core.sd().eventCount()));
                send(db);
            }
        } else if (m_in.startsWith("GETSD")) {
            if (m_in.size() < 11) return;
            const QByteArray req = m_in.left(11);
            m_in.remove(0, 11);
            handleSdPicture(req);
        } else if (m_in.startsWith("BF")) {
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
                if (m_in.size() < 9 && (QByteArray("START").startsWith(m_in.mid(4)) ||
                                        QByteArray("STOP").startsWith(m_in.mid(4))))
                    return;
            }
            const int length = carriesData(cmd) ? kFrame : kHeader;
            if (m_in.size() < length) return;
            const QByteArray frame = m_in.left(length);
            m_in.remove(0, length);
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

bool Session::reply(int cmd, QByteArray bytes) {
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
    send(bytes);
    return true;
}

void Session::handleFrame(const QByteArray& frame) {
    const int cmd = u8(frame, 3);
    const FaultSet& f = m_core.faults();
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
            if (f.noKeepAlive()) {
                report(u"keep-alive: not answered (fault no-keepalive)"_s);
                return;
            }
            if (reply(cmd, header(cmd).replace(4, 2, "KA")))
                report(u"keep-alive (128): answered"_s);
            return;
        case 122: {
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
            reply(cmd, header(cmd));
            return;
        }
        case 172:
            if (works) m_core.countersCleared();
            report(u"counter clear (172)"_s);
            reply(cmd, header(cmd));
            return;
        case 191:
            if (works) m_core.resetDevice();
            report(u"reset (191)"_s);
            reply(cmd, header(cmd));
            return;
        case 175:
            m_core.setManualEvents(u8(frame, 4));
            report(u"manual event (175): mask %1"_s.arg(u8(frame, 4)));
            return;
        case 174:
            report(
                u"preset test (174): dome %1, preset %2"_s.arg(u8(frame, 4) + 1).arg(u8(frame, 7)));
            return;
        default:
            report(u"unknown command %1: refused"_s.arg(cmd));
            reply(cmd, header(cmd, kNak));
            return;
    }
}

bool Session::dropNow(Transfer& t) {
    const int limit = m_core.faults().dropAfter();
    if (limit < 0 || t.served < limit) return false;
    report(u"%1: connection dropped after %2 blocks (fault drop-after:%2)"_s
               .arg(commandName(t.command))
               .arg(limit));
    closeNow();
    return true;
}

void Session::handleUpload(int cmd, const QByteArray& frame) {
    quorva::ByteReader r{QByteArrayView(frame)};
    const int block = r.be16At(12);
    if (block == 0) {
        Transfer t;
        t.command = cmd;
        r.seek(4);
        t.total = r.be24();
        t.blocks = static_cast<int>(t.total / 1024 + 1);
        m_upload = t;
    }
    if (!m_upload || m_upload->command != cmd || block != m_upload->next) {
        report(u"%1: block %2 out of order: refused"_s.arg(commandName(cmd)).arg(block));
        reply(cmd, header(cmd, kNak));
        return;
    }
    Transfer& t = *m_upload;
    if (dropNow(t)) return;
    const int limit = cmd == 83 ? 65535 : (1 << 24);
    if ((block + 1) * 1024 <= limit + 1024) t.data.append(frame.mid(kHeader, 1024));
    ++t.served;
    ++t.next;
    const bool last = t.next == t.blocks;
    report(u"%1 (%2): block %3/%4"_s.arg(commandName(cmd)).arg(cmd).arg(block + 1).arg(t.blocks));
    if (!reply(cmd, header(cmd))) return;
    if (!last || m_core.faults().refuse(cmd) || m_core.faults().garbage(cmd)) return;

    char result = m_core.faults().result();
    const QByteArray payload = t.data.left(static_cast<qsizetype>(t.total));
    m_upload.reset();
    if (result == '0') {
        QString error;
        const bool ok = cmd == 83 ? m_core.acceptSetupImage(payload, &error)
                                  : m_core.acceptFirmware(payload, &error);
        if (!ok) {
            result = '1';
            report(u"%1: rejected: %2"_s.arg(commandName(cmd), error));
        } else {
            report(u"%1: %2 bytes stored"_s.arg(commandName(cmd)).arg(payload.size()));
        }
    }
    sendResultLater(cmd, result);
}

void Session::sendResultLater(int cmd, char result) {
    // Apart from the acknowledgement, so that the client sees two replies.
    QTimer::singleShot(m_core.options().resultDelayMs, this, [this, cmd, result] {
        if (m_closed) return;
        QByteArray r = header(cmd);
        r[6] = result;
        report(u"%1: result \"%2\""_s.arg(commandName(cmd), QString(QChar::fromLatin1(result))));
        reply(cmd, r);
    });
}

void Session::handleDownload(int cmd, const QByteArray& frame) {
    quorva::ByteReader r{QByteArrayView(frame)};
    const int block = r.be16At(12);
    if (block == 0 || !m_download || m_download->command != cmd) {
        Transfer t;
        t.command = cmd;
        t.data = cmd == 107 ? m_core.setupImage() : m_core.counters().data();
        t.total = static_cast<std::uint32_t>(t.data.size());
        t.blocks = static_cast<int>(t.total / 1024 + 1);
        m_download = t;
    }
    Transfer& t = *m_download;
    if (dropNow(t)) return;
    QByteArray out = header(cmd);
    if (cmd == 107) {
        out[5] = static_cast<char>(t.total >> 8);
        out[6] = static_cast<char>(t.total);
    } else {
        out[4] = static_cast<char>(t.total >> 16);
        out[5] = static_cast<char>(t.total >> 8);
        out[6] = static_cast<char>(t.total);
    }
    out[12] = static_cast<char>(block >> 8);
    out[13] = static_cast<char>(block);
    QByteArray data = t.data.mid(static_cast<qsizetype>(block) * 1024, 1024);
    data.append(QByteArray(1024 - data.size(), '\0'));
    ++t.served;
    report(u"%1 (%2): block %3/%4"_s.arg(commandName(cmd)).arg(cmd).arg(block + 1).arg(t.blocks));
    reply(cmd, out + data);
}

void Session::handleWrite(int cmd, const QByteArray& frame) {
    const QByteArray data = frame.mid(kHeader, 1024);
    if (!reply(cmd, header(cmd))) return;
    const FaultSet& f = m_core.faults();
    if (f.refuse(cmd) || f.garbage(cmd)) {
        report(u"%1 (%2): refused"_s.arg(commandName(cmd)).arg(cmd));
        return;
    }
    char result = f.result();
    QString what;
    if (cmd == 120) {
        const int oldLength = std::min(u8(frame, 6), 10);
        const int newLength = std::min(u8(frame, 8), 10);
        const QByteArray fresh = data.left(newLength);
        const QByteArray old = data.mid(10, oldLength);
        if (result == '0' && !m_core.changePassword(old, fresh)) result = '1';
        what = result == '0' ? u"password changed"_s : u"password unchanged"_s;
    } else if (result == '0') {
        switch (cmd) {
            case 112:
                m_core.ntp() = data.left(103);
                break;
            case 114:
                m_core.network().applyWrite(data.left(28));
                break;
            case 116:
                m_core.monitoring() = data.left(9);
                break;
            case 160:
                m_core.streaming() = data;
                break;
        }
        m_core.recordsChanged();
        if (cmd == 112 && m_core.options().sceneEvents) m_core.logEvent(LogCode::kNtp, 1);
        what = u"stored"_s;
    } else {
        what = u"not stored"_s;
    }
    report(u"%1 (%2): acknowledged, %3"_s.arg(commandName(cmd)).arg(cmd).arg(what));
    sendResultLater(cmd, result);
}

void Session::handleRead(int cmd) {
    QByteArray out = header(cmd);
    QByteArray data(1024, '\0');
    switch (cmd) {
        case 113:
            data = fitted(m_core.ntp(), 1024);
            break;
        case 115:
            data = m_core.network().readReply();
            break;
        case 117:
            data = fitted(m_core.monitoring(), 1024);
            break;
        case 161:
            data = fitted(m_core.streaming(), 1024);
            break;
        case 121:
            data = fitted(m_core.firmwareHeader(), 1024);
            break;
        case 118: {
            const QDateTime t = m_core.localNow();
            data[0] = static_cast<char>(t.date().year() % 100);
            data[1] = static_cast<char>(t.date().month());
            data[2] = static_cast<char>(t.date().day());
            data[3] = static_cast<char>(t.time().hour());
            data[4] = static_cast<char>(t.time().minute());
            data[5] = static_cast<char>(t.time().second());
            // Year 99 is how the device says it has no time from a time server.
            if (m_core.faults().noTimeSync()) data[0] = 99;
            break;
        }
        case 165:
            out[6] = 16;
            data[0] = static_cast<char>(m_core.temperature());
            break;
    }
    report(u"%1 (%2): 1024 data bytes"_s.arg(commandName(cmd)).arg(cmd));
    reply(cmd, out + data);
}

void Session::handleLogin(const QByteArray& frame) {
    const int length = std::min(u8(frame, 6), 1024);
    const QByteArray given = frame.mid(kHeader, length);
    const FaultSet& f = m_core.faults();
    const bool ok = m_core.login(given) && !f.refuse(119) && !f.noReply(119) && !f.garbage(119);
    QByteArray out = header(119, ok ? kAck : kNak);
    if (ok) {
        out[4] = static_cast<char>(m_core.options().sd ? 128 : 0);
        const Options::Video v = m_core.options().video;
        out[5] = static_cast<char>(v == Options::Video::Mjpeg   ? 17
                                   : v == Options::Video::Mpeg4 ? 34
                                                                : 51);
        if (!m_loggedIn && m_core.options().sceneEvents) m_core.logEvent(LogCode::kPcSetup, 1);
        m_loggedIn = true;
    }
    report(u"login (119): %1"_s.arg(ok ? u"accepted"_s : u"wrong password, refused"_s));
    reply(119, out);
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
    reply(129, out);
}

void Session::handleLog(const QByteArray& req) {
    const int hi = u8(req, 5), lo = u8(req, 6);
    int month = 0;
    if (hi == '0' && lo >= '1' && lo <= '9') month = lo - '0';
    if (hi == 1 && lo >= '0' && lo <= '2') month = 10 + lo - '0';
    if (month == 0) {
        report(u"GETLO: no month in bytes %1, %2: empty log"_s.arg(hi).arg(lo));
        send(QByteArray(3, '\0'));
        return;
    }
    QByteArray stream = m_core.eventLog().stream(month);
    const int records = static_cast<int>((stream.size() - 3) / 16);
    if (m_core.faults().shortLog()) {
        stream.truncate(3 + (stream.size() - 3) / 2);
        report(u"GETLO month %1: %2 records announced, stream stops short (fault short-log)"_s
                   .arg(month)
                   .arg(records));
    } else {
        report(u"GETLO month %1: %2 records"_s.arg(month).arg(records));
    }
    send(stream);
}

void Session::handleSdPicture(const QByteArray& req) {
    const QByteArray digits = req.mid(5, 6);
    bool ok = true;
    for (char c : digits) ok &= c >= '0' && c <= '9';
    const int number = ok ? digits.left(2).toInt() * 3000 + digits.mid(2, 2).toInt() * 100 +
                                digits.mid(4, 2).toInt()
                          : -1;
    const QByteArray pic = number >= 0 && number < 30000 ? m_core.sdPicture(number) : QByteArray();
    if (pic.isEmpty()) {
        report(u"GETSD %1: no such picture, nothing sent"_s.arg(QString::fromLatin1(digits)));
        return;
    }
    if (m_core.faults().shortSdPicture()) {
        report(u"GETSD %1: picture %2 stops after %3 of %4 bytes (fault short-sd-picture)"_s
                   .arg(QString::fromLatin1(digits))
                   .arg(number)
                   .arg(pic.size() / 2)
                   .arg(pic.size()));
        send(pic.left(pic.size() / 2));
        return;
    }
    report(u"GETSD %1: picture %2, %3 bytes"_s.arg(QString::fromLatin1(digits))
               .arg(number)
               .arg(pic.size()));
    send(pic);
}

void Session::servePicture() {
    if (!m_pictureWanted || m_closed) return;
    const Frame* frame = m_core.liveFrame(m_lastFrame);
    if (!frame) return;  // the next frame tick brings a newer one
    m_pictureWanted = false;
    m_lastFrame = frame->sequence;
    QByteArray bytes = frame->bytes;
    QString what = u"Pic1: frame %1, %2 bytes"_s.arg(frame->sequence).arg(bytes.size());
    if (m_core.faults().badPicLength()) {
        const auto wrong = static_cast<std::uint32_t>(bytes.size() + 16);
        bytes[10] = static_cast<char>(wrong >> 24);
        bytes[11] = static_cast<char>(wrong >> 16);
        bytes[12] = static_cast<char>(wrong >> 8);
        bytes[13] = static_cast<char>(wrong);
        what += u", length field %1 (fault bad-pic-length)"_s.arg(wrong);
    }
    report(what);
    send(bytes);
}

void Session::send(const QByteArray& bytes) {
    if (!m_socket || m_closed || bytes.isEmpty()) return;
    const FaultSet& f = m_core.faults();
    const int delay = f.delayMs();
    const int split = f.splitBytes();
    if (delay == 0 && split == 0 && m_queue.empty()) {
        m_socket->write(bytes);
        return;
    }
    qint64 due = m_clock.elapsed() + delay;
    if (!m_queue.empty()) due = std::max(due, m_queue.back().due + (split ? kPieceGapMs : 0));
    const qsizetype piece = split ? split : bytes.size();
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        m_queue.push_back({due, bytes.mid(at, piece)});
        if (split) due += kPieceGapMs;
    }
    if (!m_sendTimer.isActive())
        m_sendTimer.start(
            static_cast<int>(std::max<qint64>(0, m_queue.front().due - m_clock.elapsed())));
}

void Session::flushQueue() {
    if (!m_socket || m_closed) {
        m_queue.clear();
        return;
    }
    // One piece per turn, so that pieces leave as separate segments.
    if (!m_queue.empty() && m_queue.front().due <= m_clock.elapsed()) {
        m_socket->write(m_queue.front().bytes);
        m_socket->flush();
        m_queue.pop_front();
    }
    if (!m_queue.empty())
        m_sendTimer.start(
            static_cast<int>(std::max<qint64>(0, m_queue.front().due - m_clock.elapsed())));
}

}  // namespace kvtsim
