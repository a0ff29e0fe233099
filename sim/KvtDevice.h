#pragma once
// kvtsim: a KVT device on loopback for development, end-to-end tests and
// trying QUORVA without hardware. One thread, event-driven; tests run it
// in-process and speak to it over real sockets.

#include <memory>

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

namespace kvtsim {

struct Options {
    QHostAddress listen{QHostAddress::LocalHost};
    quint16 port = 8181;           // 0 = any free port
    quint16 udpPort = 4576;        // 0 = any free port
    QByteArray password = "1234";  // default device password, documented in --help
    QByteArray masterPassword = "master";
    enum class Video { Mjpeg, Mpeg4, H264 } video = Video::Mjpeg;  // login reply byte 5: 17, 34, 51
    bool sd = true;    // login reply byte 4 = 128 when true
    QString stateDir;  // empty: state lives in memory only
    int fps = 10;      // live pictures per second the scene advances/serves
    bool verbose = false;
    int cameraScanMs = 15000;  // the long phase of the camera scan

    // Extensions.
    int deviceNumber = 1;       // in the discovery record and "Set_IP"
    int resultDelayMs = 150;    // acknowledgement to programming result
    bool requireLogin = false;  // refuse commands other than 119 and 128 before a login
    bool sceneEvents = true;    // the scene raises alarms, counts and writes the log
    // false: no UDP socket of its own; another device of the same process
    // answers discovery for it (answerDiscoveryFor).
    bool discovery = true;
};

class DeviceCore;

class Device : public QObject {
    Q_OBJECT
public:
    explicit Device(Options options, QObject* parent = nullptr);
    ~Device() override;
    bool start(QString* error = nullptr);  // binds TCP and UDP
    void stop();
    quint16 tcpPort() const;
    quint16 udpPort() const;
    // "NAME[:ARG]"; returns false and sets *error for an unknown name or bad ARG.
    bool addFault(const QString& text, QString* error = nullptr);
    void clearFaults();
    QByteArray setupImage() const;  // last uploaded image (fresh: the defaults' image, 9144 bytes)
    QByteArray password() const;
    QByteArray firmwareImage() const;  // last uploaded firmware bytes

    // Extensions for tests and tools.
    QByteArray firmwareHeader() const;     // what command 121 answers (64 bytes)
    QByteArray networkRecord() const;      // 35 bytes as command 115 answers
    QByteArray streamingRecord() const;    // 1024 bytes as command 161 answers
    QByteArray monitoringRecord() const;   // 9 bytes
    QByteArray ntpRecord() const;          // 103 bytes
    QByteArray counterData() const;        // 380944 bytes as command 171 sends
    QByteArray eventLog(int month) const;  // records of month 1-12, 16 bytes each
    QByteArray sdDatabase() const;         // 240004 bytes as "SDDAT" sends
    int eventBits() const;                 // alarm area bits of the last scene step
    int manualEvents() const;              // mask of the last command 175
    QString helpFaults() const;
    DeviceCore& core();
    // This device's discovery socket answers for `other` as well: a search
    // finds both, and "Set_IP" with `other`'s number changes `other`.
    void answerDiscoveryFor(Device& other);

Q_SIGNALS:
    void requestServed(const QString& line);  // one line per request (what --verbose prints)

private:
    std::unique_ptr<DeviceCore> m_core;
};

}  // namespace kvtsim
