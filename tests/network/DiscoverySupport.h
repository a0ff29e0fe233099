#pragma once
// Discovery tests share device records built byte by byte from the record
// layout (not by the client's decoder), and a UDP peer on loopback that plays
// the devices: it records every datagram it gets and answers as scripted.

#include <functional>

#include <QByteArray>
#include <QList>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace discovery_test {

// "KVT", number, a byte the client skips, the address, a skipped byte, the
// port, a skipped byte, the MAC address and the end mark.
inline QByteArray record(int number, std::array<int, 4> ip, int port, std::array<int, 6> mac,
                         int endMark = 3) {
    QByteArray r("KVT");
    r.append(char(number >> 8)).append(char(number));
    r.append(char(0x55));
    for (int b : ip) r.append(char(b));
    r.append(char(0x55));
    r.append(char(port >> 8)).append(char(port));
    r.append(char(0x55));
    for (int b : mac) r.append(char(b));
    r.append(char(endMark));
    return r;
}

class UdpPeer {
public:
    using Responder = std::function<QList<QByteArray>(const QByteArray& request)>;

    UdpPeer() {
        m_socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&m_socket, &QUdpSocket::readyRead, &m_socket, [this] {
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram dg = m_socket.receiveDatagram();
                received.append(dg.data());
                if (!m_responder) continue;
                for (const QByteArray& answer : m_responder(dg.data()))
                    m_socket.writeDatagram(answer, dg.senderAddress(), quint16(dg.senderPort()));
            }
        });
    }
    quint16 port() const { return m_socket.localPort(); }
    void setResponder(Responder r) { m_responder = std::move(r); }
    // Answers "Call_KVT" with these datagrams and nothing else.
    void answerSearch(const QList<QByteArray>& datagrams) {
        setResponder([datagrams](const QByteArray& request) {
            return request == "Call_KVT" ? datagrams : QList<QByteArray>{};
        });
    }
    int count(const QByteArray& prefix) const {
        int n = 0;
        for (const QByteArray& d : received) n += d.startsWith(prefix);
        return n;
    }

    QList<QByteArray> received;

private:
    QUdpSocket m_socket;
    Responder m_responder;
};

}  // namespace discovery_test
