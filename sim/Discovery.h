#pragma once
// UDP discovery: "Call_KVT" is answered with the device record, "Set_IP" for
// this device number changes the address the device reports.

#include <QHostAddress>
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

private:
    void onReadyRead();
    QByteArray deviceRecord() const;
    DeviceCore& m_core;
    QUdpSocket m_socket;
};

}  // namespace kvtsim
