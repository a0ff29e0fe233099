#pragma once
// What the live view and toolbox tests share: a device link connected to a
// loopback peer that records every byte it receives and sends what the test
// tells it, and live pictures made of real JPEGs with analysis data.

#include <turbojpeg.h>

#include <memory>

#include <QByteArray>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "core/DeviceLink.h"
#include "i18n/MessageTable.h"
#include "live/LiveFixtures.h"
#include "live/LiveReceiver.h"
#include "setup/SetupData.h"
#include "setup/SetupImage.h"
#include "support/ScriptedPrompts.h"

namespace vidtest {

using namespace Qt::StringLiterals;

// A JPEG of two flat halves.
inline QByteArray encodeJpeg(int width, int height, QRgb left, QRgb right) {
    QImage img(width, height, QImage::Format_RGB888);
    img.fill(QColor(left));
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) img.setPixel(x, y, right);
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(tj, img.constBits(), width, int(img.bytesPerLine()), height,
                               TJPF_RGB, &out, &size, TJSAMP_444, 90, 0);
    QByteArray jpeg =
        rc == 0 ? QByteArray(reinterpret_cast<const char*>(out), qsizetype(size)) : QByteArray();
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

inline QByteArray statusElement(int events, int setup, int relay, int inputs) {
    return livefix::bytes({1, 6, 0x0A, events, setup, relay, inputs});
}

inline QByteArray textElement(int cx, int cy, const QByteArray& text) {
    return livefix::bytes({1, static_cast<int>(text.size() + 4), 0x10, cx, cy}) + text;
}

// A live picture as the device sends it: analysis data in the header block.
inline QByteArray livePicture(const QByteArray& elements, QRgb left = 0x404040,
                              QRgb right = 0x404040, QByteArray header = livefix::headerBlock()) {
    return livefix::embedAnalysis(encodeJpeg(720, 576, left, right), std::move(header), elements);
}

// A picture with "JFIF" at offset 6: shown, but without analysis data, even
// though its header carries a status element. The length field is also the
// JFIF revision (bytes 11, 12), so the picture is made 0x00010200 + `minor`
// bytes long to read as revision 1.x, as a real JFIF picture does.
inline QByteArray jfifPicture(QRgb colour = 0x303030) {
    const QByteArray jpeg = encodeJpeg(720, 576, colour, colour);
    const qsizetype total = 0x00010200 + 1;
    QByteArray header = livefix::headerBlock("JFIF");
    header += statusElement(0x3F, 9, 4, 0x88);
    header.append(total - (jpeg.size() - 2) - header.size(), '\0');
    livefix::putBe16(header, 4, static_cast<std::uint32_t>(header.size() - 4));
    QByteArray p = header + jpeg.mid(2);
    livefix::putBe32(p, 10, static_cast<std::uint32_t>(p.size()));
    return p;
}

// The device end of the connection.
class Peer {
public:
    Peer() { m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }

    bool accept() {
        if (!m_server.hasPendingConnections() && !m_server.waitForNewConnection(5000)) return false;
        m_socket.reset(m_server.nextPendingConnection());
        QObject::connect(m_socket.get(), &QTcpSocket::readyRead, m_socket.get(),
                         [this] { received += m_socket->readAll(); });
        return true;
    }
    void send(const QByteArray& bytes) {
        m_socket->write(bytes);
        m_socket->flush();
    }
    // Each piece written on its own; the link may still read several at once.
    void sendInPieces(const QByteArray& bytes, int piece) {
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            m_socket->write(bytes.mid(at, piece));
            m_socket->flush();
        }
    }
    void close() { m_socket->close(); }
    int requests() const { return int(received.count("Pic1")); }

    QByteArray received;

private:
    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_socket;
};

inline quorva::i18n::MessageTable vidTable() {
    quorva::i18n::MessageTable t(10);
    for (int i = 0; i < 10; ++i) t.set(i, u"V%1"_s.arg(i));
    return t;
}

// A link to the peer with its time-outs out of the way, and short live timings.
struct Rig {
    Rig() : link(quorva::setupImageReader(*setup), linkTimings()) {}

    static quorva::Timings linkTimings() {
        quorva::Timings t;
        t.keepAlivePeriodMs = 3600 * 1000;
        return t;
    }

    bool connect() {
        QSignalSpy connected(&link, &quorva::DeviceLink::connected);
        link.connectToDevice(u"127.0.0.1"_s, peer.port());
        return peer.accept() && (connected.count() > 0 || connected.wait(5000));
    }

    std::unique_ptr<quorva::SetupData> setup = std::make_unique<quorva::SetupData>();
    quorva::DeviceLink link;
    Peer peer;
    quorva::i18n::MessageTable messages = vidTable();
    quorva::test::ScriptedPrompts prompts;
    quorva::live::LiveTimings timings{200, 50};
};

}  // namespace vidtest
