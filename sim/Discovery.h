#pragma once
// UDP discovery: "Call_KVT" is answered with the device record, "Set_IP" for
// this device number changes the address the device reports.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QUdpSocket>

namespace kvtsim {

class DeviceCore;

class Discovery : public QObject {
    Q_OBJECT
public:
    explicit Discovery(DeviceCore& core, QObject* parent = nullptr);
    bool start(const QHostAddress& address, quint16 port, QString* error);
    void stop();
    quint16 port() const { return m_socket.localPort(); }
    // Devices of the same process without a socket of their own: a search
    // is answered with their records too, "Set_IP" reaches the one numbered.
    void answerFor(DeviceCore& other) { m_others.append(&other); }

private:
    void onReadyRead();
    static QByteArray deviceRecord(const DeviceCore& core);
    DeviceCore& m_core;
    QList<DeviceCore*> m_others;
    QUdpSocket m_socket;
};

}  // namespace kvtsim
