#pragma once
// The device's state and its live behaviour, shared by every connection:
// setup, records, password, firmware, counters, log, SD card, clock, the
// scene with its event logic, the live frame ring, persistence.

#include <array>
#include <map>
#include <optional>

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

#include "sim/Counters.h"
#include "sim/Discovery.h"
#include "sim/EventLog.h"
#include "sim/Faults.h"
#include "sim/JpegRing.h"
#include "sim/KvtDevice.h"
#include "sim/Records.h"
#include "sim/Scene.h"
#include "sim/SdCard.h"
#include "sim/SetupStore.h"
#include "sim/StateDir.h"

namespace kvtsim {

class Session;

class DeviceCore : public QObject {
    Q_OBJECT
public:
    explicit DeviceCore(Options options, QObject* parent = nullptr);
    ~DeviceCore() override;

    bool start(QString* error);
    void stop();
    quint16 tcpPort() const;
    quint16 udpPort() const;
    const Options& options() const { return m_opt; }
    Discovery& discovery() { return m_discovery; }
    FaultSet& faults() { return m_faults; }
    void report(const QString& peer, const QString& what);

    // Clock: device time in ms since the epoch, and as local date and time.
    qint64 nowMs() const;
    QDateTime localAt(qint64 ms) const;
    QDateTime localNow() const { return localAt(nowMs()); }
    void setClockUtc(const QDateTime& utc);

    const QByteArray& setupImage() const { return m_setupImage; }
    const SetupView& setupView() const { return m_view; }
    bool acceptSetupImage(const QByteArray& image, QString* error);

    const QByteArray& password() const { return m_password; }
    bool login(const QByteArray& given) const { return given == m_password; }
    // The old password or the master password allows the change.
    bool changePassword(const QByteArray& oldOrMaster, const QByteArray& fresh);

    NetworkRecord& network() { return m_network; }
    quint32 reportedIpv4() const { return m_network.ownIpv4(); }
    void setReportedIpv4(quint32 ip);
    std::array<std::uint8_t, 6> mac() const;
    QByteArray& streaming() { return m_streaming; }
    QByteArray& monitoring() { return m_monitoring; }
    QByteArray& ntp() { return m_ntp; }
    void recordsChanged();

    const QByteArray& firmwareHeader() const { return m_firmwareHeader; }
    const QByteArray& firmwareImage() const { return m_firmwareImage; }
    bool acceptFirmware(const QByteArray& image, QString* error);

    int temperature() const;
    Counters& counters() { return m_counters; }
    void countersCleared();
    const EventLog& eventLog() const { return m_log; }
    void logEvent(std::uint8_t code, std::uint8_t state);
    const SdCard& sd() const { return m_sd; }
    // Picture 0..29999 of the SD card; empty when its slot holds no event.
    QByteArray sdPicture(int number);

    // A live frame newer than `lastSequence` if one is due, else nullptr
    // (frameTick() tells when to ask again).
    const Frame* liveFrame(std::optional<std::uint32_t> lastSequence);
    void setManualEvents(int mask);
    int manualEvents() const { return m_manual; }
    int eventBits() const { return m_lastBits; }
    void resetDevice();

Q_SIGNALS:
    void served(const QString& line);
    void frameTick();

private:
    void onNewConnection();
    void tick();
    void scheduleTick();
    Status statusAt(qint64 ms) const;
    void countZones(qint64 ms, const QDateTime& local, int setup,
                    const std::vector<SceneObject>& detected);
    void loadState();
    void markDirty(int parts);
    void saveState();

    Options m_opt;
    FaultSet m_faults;
    QTcpServer m_server;
    Discovery m_discovery;
    QList<QPointer<Session>> m_sessions;

    QByteArray m_setupImage;
    SetupView m_view;
    QByteArray m_password;
    NetworkRecord m_network;
    bool m_networkIsOwn = false;  // written by a client or kept from a previous run
    QByteArray m_streaming, m_monitoring, m_ntp;
    QByteArray m_firmwareHeader, m_firmwareImage;
    EventLog m_log;
    Counters m_counters;
    SdCard m_sd;
    qint64 m_clockOffsetMs = 0;

    Scene m_scene;
    PictureMaker m_maker;
    FrameRing m_ring;
    QTimer m_tick;
    QElapsedTimer m_sinceViewer;
    bool m_viewer = false;

    // Scene event state.
    int m_lastSetup = -2;
    int m_lastBits = 0;
    int m_manual = 0;
    int m_lastInputs = -1;
    qint64 m_lastSdEventMs = 0;
    std::map<std::pair<int, int>, double> m_zoneU;  // (zone, object) -> position across the zone
    std::array<qint64, 4> m_lastCountMs{};

    StateDir m_state;
    QTimer m_saveTimer;
    int m_dirty = 0;
};

}  // namespace kvtsim
