#pragma once
// A raw client for the stand-in device's tests: plain sockets, bytes built by
// hand from the protocol tables, and event-loop waits (the device runs in the
// same thread).

#include <functional>
#include <initializer_list>
#include <utility>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

#include <turbojpeg.h>

#include "sim/KvtDevice.h"

namespace simtest {

// Free ports, quick results, a short camera scan, and a quiet scene unless a
// test wants the live events.
inline kvtsim::Options testOptions() {
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.fps = 25;
    o.cameraScanMs = 300;
    o.resultDelayMs = 40;
    o.sceneEvents = false;
    return o;
}

inline bool spin(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(2);
    }
    return true;
}

// A request frame: "B", "F", then the given header bytes; 1024 data bytes
// follow unless headerOnly.
inline QByteArray frame(int cmd, std::initializer_list<std::pair<int, int>> bytes = {},
                        const QByteArray& data = {}, bool headerOnly = false) {
    QByteArray f(headerOnly ? 16 : 1040, '\0');
    f[0] = 'B';
    f[1] = 'F';
    f[3] = static_cast<char>(cmd);
    for (const auto& [at, value] : bytes) f[at] = static_cast<char>(value);
    if (!headerOnly) f.replace(16, data.size(), data);
    return f;
}

inline QByteArray blockRequest(int cmd, int block) {
    return frame(cmd, {{12, block >> 8}, {13, block & 0xFF}}, {}, true);
}

inline int u8(const QByteArray& a, int i) {
    return static_cast<unsigned char>(a.at(i));
}
inline quint32 be32(const QByteArray& a, int i) {
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(a.constData()) + i);
}
inline int be16(const QByteArray& a, int i) {
    return (u8(a, i) << 8) | u8(a, i + 1);
}

class RawClient {
public:
    explicit RawClient(quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            ++reads;
            buffer += socket.readAll();
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
        spin([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000);
    }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& bytes) { socket.write(bytes); }
    // Exactly n bytes, or what came within ms.
    QByteArray read(qsizetype n, int ms = 3000) {
        spin([&] { return buffer.size() >= n; }, ms);
        const QByteArray out = buffer.left(n);
        buffer.remove(0, out.size());
        return out;
    }
    // Whatever arrives within ms.
    QByteArray collect(int ms) {
        QTest::qWait(ms);
        const QByteArray out = buffer;
        buffer.clear();
        return out;
    }
    QByteArray request(const QByteArray& req, qsizetype n, int ms = 3000) {
        send(req);
        return read(n, ms);
    }
    bool login(const QByteArray& password) {
        const QByteArray r =
            request(frame(119, {{6, static_cast<int>(password.size())}}, password), 16);
        return r.size() == 16 && u8(r, 2) == 6 && u8(r, 3) == 119;
    }
    // A whole picture after "Pic1" or "GETSD": header, then its length field.
    QByteArray picture(int ms = 3000) {
        const QByteArray head = read(14, ms);
        if (head.size() < 14) return head;
        return head + read(static_cast<qsizetype>(be32(head, 10)) - 14, ms);
    }
    bool waitDisconnected(int ms) {
        return spin([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, ms);
    }

    QTcpSocket socket;
    QByteArray buffer;
    int reads = 0;
};

// Width and height of a JPEG decoded by libjpeg-turbo; {0, 0} when it does not decode.
inline std::pair<int, int> decodeJpeg(const QByteArray& jpeg) {
    tjhandle h = tjInitDecompress();
    int w = 0, ht = 0, sub = 0, cs = 0;
    std::pair<int, int> out{0, 0};
    auto* src = reinterpret_cast<const unsigned char*>(jpeg.constData());
    if (tjDecompressHeader3(h, src, static_cast<unsigned long>(jpeg.size()), &w, &ht, &sub, &cs) ==
        0) {
        std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * ht * 3);
        if (tjDecompress2(h, src, static_cast<unsigned long>(jpeg.size()), rgb.data(), w, 0, ht,
                          TJPF_RGB, 0) == 0)
            out = {w, ht};
    }
    tjDestroy(h);
    return out;
}

struct Element {
    int type;
    QByteArray bytes;  // the whole element, marker first
};

// Walks the element list from offset 936; false if it runs past the 4096-byte
// analysis block or has an element shorter than its header.
inline bool parseElements(const QByteArray& pic, QList<Element>* out) {
    int at = 936;
    while (true) {
        if (at >= 4096 || at >= pic.size()) return false;
        if (u8(pic, at) == 0) return true;
        if (at + 3 > 4096) return false;
        const int length = u8(pic, at + 1);
        if (length < 2 || at + length + 1 > 4096) return false;
        out->append({u8(pic, at + 2), pic.mid(at, length + 1)});
        at += length + 1;
    }
}

}  // namespace simtest
