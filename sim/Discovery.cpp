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

QByteArray Discovery::deviceRecord(const DeviceCore& core) {
    QByteArray r(21, '\0');
    quorva::ByteWriter w(quorva::bytesOf(r));
    w.bytes("KVT", 3);
    w.be16(static_cast<std::uint32_t>(core.options().deviceNumber));
    w.u8(13);
    w.be32(core.reportedIpv4());
    w.u8(0);
    w.be16(core.tcpPort());
    w.u8(0);
    const auto mac = core.mac();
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
            // One datagram per device, as separate devices would answer.
            m_socket.writeDatagram(deviceRecord(m_core), dg.senderAddress(),
                                   static_cast<quint16>(dg.senderPort()));
            for (const DeviceCore* other : std::as_const(m_others))
                m_socket.writeDatagram(deviceRecord(*other), dg.senderAddress(),
                                       static_cast<quint16>(dg.senderPort()));
            m_core.report(peer, u"Call_KVT: device record sent"_s);
        } else if (data.startsWith("Set_IP") && data.size() >= 12) {
            quorva::ByteReader r{QByteArrayView(data)};
            r.skip(6);
            const int number = r.be16();
            const quint32 ip = r.be32();
            DeviceCore* target = number == m_core.options().deviceNumber ? &m_core : nullptr;
            for (DeviceCore* other : std::as_const(m_others))
                if (!target && other->options().deviceNumber == number) target = other;
            if (!target) {
                m_core.report(peer,
                              u"Set_IP for device %1: not this device, no answer"_s.arg(number));
                continue;
            }
            target->setReportedIpv4(ip);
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
