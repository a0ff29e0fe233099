#pragma once
// A peer on loopback that plays the device as a test scripts it: it collects
// the link's requests frame by frame and answers each through a responder.

#include <functional>

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace quorva::test {

// A reply header: ack byte, echoed command and any further bytes; `size` 16
// or 1040.
inline QByteArray replyFrame(int ack, int cmd,
                             std::initializer_list<std::pair<int, int>> bytes = {}, int size = 16) {
    QByteArray r(size, '\0');
    r[2] = char(ack);
    r[3] = char(cmd);
    for (const auto& [at, value] : bytes) r[at] = char(value);
    return r;
}

class ScriptedPeer {
public:
    using Responder = std::function<void(const QByteArray& request)>;
    using PeerResponder = std::function<void(ScriptedPeer& peer, const QByteArray& request)>;

    ScriptedPeer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            m_socket = m_server.nextPendingConnection();
            ++connections;
            m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [this] { onRead(); });
            QObject::connect(m_socket, &QTcpSocket::disconnected, m_socket,
                             [this] { closed = true; });
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    void setResponder(Responder r) { m_responder = std::move(r); }
    void setResponder(PeerResponder r) {
        m_responder = [this, r = std::move(r)](const QByteArray& request) { r(*this, request); };
    }

    void send(const QByteArray& bytes) {
        m_socket->write(bytes);
        m_socket->flush();
    }
    // Each piece leaves on its own pass of the event loop, a few
    // milliseconds apart, so the link sees them as separate data events.
    void sendInPieces(const QByteArray& bytes, int pieces) {
        const qsizetype step = (bytes.size() + pieces - 1) / pieces;
        int i = 0;
        for (qsizetype at = 0; at < bytes.size(); at += step, ++i) {
            const QByteArray piece = bytes.mid(at, step);
            QTimer::singleShot(3 * i, m_socket, [this, piece] { send(piece); });
        }
    }
    void drop() { m_socket->abort(); }
    QTcpSocket* socket() const { return m_socket; }

    QList<QByteArray> requests;
    int connections = 0;
    bool closed = false;

private:
    // The link sends 16-byte headers for downloads and keep-alive, 1040-byte
    // frames for everything else.
    static qsizetype frameLength(quint8 cmd) {
        return cmd == 107 || cmd == 171 || cmd == 128 ? 16 : 1040;
    }
    void onRead() {
        m_pending += m_socket->readAll();
        while (m_pending.size() >= 16) {
            const qsizetype n = frameLength(quint8(m_pending[3]));
            if (m_pending.size() < n) return;
            const QByteArray request = m_pending.left(n);
            m_pending.remove(0, n);
            requests.append(request);
            if (m_responder) m_responder(request);
        }
    }

    QTcpServer m_server;
    QTcpSocket* m_socket = nullptr;
    QByteArray m_pending;
    Responder m_responder;
};

}  // namespace quorva::test
