#pragma once
// A loopback peer for the SD requests, which are bare texts: it records what
// arrives ("SDDAT", "GETSD" and six digits) and answers through a responder.

#include <functional>

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace quorva::dvrtest {

class DvrPeer {
public:
    using Responder = std::function<void(DvrPeer& peer, const QByteArray& request)>;

    DvrPeer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            m_socket = m_server.nextPendingConnection();
            QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [this] { onRead(); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    void setResponder(Responder r) { m_responder = std::move(r); }

    QTcpSocket* socket() const { return m_socket; }
    void send(const QByteArray& bytes) {
        m_socket->write(bytes);
        m_socket->flush();
    }
    // Each piece on its own pass of the event loop, so the link sees
    // separate data events.
    void sendInPieces(const QByteArray& bytes, qsizetype step) {
        int i = 0;
        for (qsizetype at = 0; at < bytes.size(); at += step, ++i) {
            const QByteArray piece = bytes.mid(at, step);
            QTimer::singleShot(2 * i, m_socket, [this, piece] { send(piece); });
        }
    }

    QList<QByteArray> requests;

private:
    void onRead() {
        m_pending += m_socket->readAll();
        for (;;) {
            qsizetype n = 0;
            if (m_pending.startsWith("SDDAT"))
                n = 5;
            else if (m_pending.startsWith("GETSD") && m_pending.size() >= 11)
                n = 11;
            else if (m_pending.size() >= 16 && m_pending.startsWith("BF"))
                n = 16;
            if (n == 0) return;
            const QByteArray request = m_pending.left(n);
            m_pending.remove(0, n);
            requests.append(request);
            if (m_responder) m_responder(*this, request);
        }
    }

    QTcpServer m_server;
    QTcpSocket* m_socket = nullptr;
    QByteArray m_pending;
    Responder m_responder;
};

}  // namespace quorva::dvrtest
