#include "sim/Discovery.h"

#include <QNetworkDatagram>

#include "core/ByteIO.h"
#include "sim/DeviceCore.h"

using namespace Qt::StringLiterals;

namespace kvtsim {

Discovery::Discovery(DeviceCore& core, QObject* parent) : QObject(parent), m_core(core) {
    connect(&m_socket, &QUdpSocket::readyRead, this, &Discovery::onReadyRead);
}

bool Discovery::start(const QHostAddress& address, quint16 port, QString* error) {
    if (m_socket.bind(address, port)) return true;
    if (error) *error = u"UDP port %1: %2"_s.arg(port).arg(m_socket.errorString());
    return false;
}

void Discovery::stop() {
    m_socket.close();
}

QByteArray Discovery::deviceRecord() const {
    QByteArray r(21, '\0');
    quorva::ByteWriter w(quorva::bytesOf(r));
    w.bytes("KVT", 3);
    w.be16(static_cast<std::uint32_t>(m_core.options().deviceNumber));
    w.u8(13);
    w.be32(m_core.reportedIpv4());
    w.u8(0);
    w.be16(m_core.tcpPort());
    w.u8(0);
    const auto mac = m_core.mac();
    w.bytes(mac.data(), mac.size());
    w.u8(3);
    return r;
}

void Discovery::onReadyRead() {
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram dg = m_socket.receiveDatagram(20000);
        const QByteArray data = dg.data();
        const QString peer = u"udp %1:%2"_s.arg(dg.senderAddress().toString()).arg(dg.senderPort());
        if (data.startsWith("Call_KVT")) {
            m_socket.writeDatagram(deviceRecord(), dg.senderAddress(),
                                   static_cast<quint16>(dg.senderPort()));
            m_core.report(peer, u"Call_KVT: device record sent"_s);
        } else if (data.startsWith("Set_IP") && data.size() >= 12) {
            quorva::ByteReader r{QByteArrayView(data)};
            r.skip(6);
            const int number = r.be16();
            const quint32 ip = r.be32();
            if (number != m_core.options().deviceNumber) {
                m_core.report(peer,
                              u"Set_IP for device %1: not this device, no answer"_s.arg(number));
                continue;
            }
            m_core.setReportedIpv4(ip);
            QByteArray answer(10, '\0');
            quorva::ByteWriter w(quorva::bytesOf(answer));
            w.bytes("KVT", 3);
            w.be16(static_cast<std::uint32_t>(number));
            w.u8(13);
            w.be32(ip);
            m_socket.writeDatagram(answer, dg.senderAddress(),
                                   static_cast<quint16>(dg.senderPort()));
            m_core.report(peer, u"Set_IP: now reporting %1"_s.arg(QHostAddress(ip).toString()));
        } else {
            m_core.report(peer, u"ignored datagram of %1 bytes"_s.arg(data.size()));
        }
    }
}

}  // namespace kvtsim
