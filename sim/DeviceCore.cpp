#include "sim/DeviceCore.h"

#include <cmath>

#include <QTcpSocket>

#include "sim/Session.h"

using namespace Qt::StringLiterals;

namespace kvtsim {
namespace {

enum Part : int {
    kPartSetup = 1,
    kPartPassword = 2,
    kPartRecords = 4,
    kPartFirmware = 8,
    kPartCounters = 16,
    kPartLog = 32,
    kPartSd = 64,
};

}  // namespace

DeviceCore::DeviceCore(Options options, QObject* parent)
    : QObject(parent),
      m_opt(std::move(options)),
      m_discovery(*this),
      m_maker({&m_scene, &m_view, [this](qint64 ms) { return statusAt(ms); },
               [this](qint64 ms) { return localAt(ms); }}),
      m_ring(m_maker, m_opt.fps),
      m_state(m_opt.stateDir) {
    const QDateTime now = QDateTime::currentDateTime();
    m_setupImage = defaultSetupImage(now);
    m_view = readSetupImage(m_setupImage).value_or(SetupView{});
    m_password = m_opt.password;
    const quint32 own = m_opt.listen.protocol() == QAbstractSocket::IPv4Protocol &&
                                m_opt.listen != QHostAddress(QHostAddress::AnyIPv4)
                            ? m_opt.listen.toIPv4Address()
                            : 0xC0A801F0;  // the address a device leaves the factory with
    m_network = NetworkRecord::initial(own, m_opt.port, mac());
    m_streaming = initialStreamingRecord();
    m_monitoring = initialMonitoringRecord();
    m_ntp = initialNtpRecord();
    m_firmwareHeader = initialFirmwareHeader();
    m_log.generate(now);
    m_counters.generate(now);
    m_sd.generate(now);
    loadState();

    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setSingleShot(true);
    connect(&m_tick, &QTimer::timeout, this, &DeviceCore::tick);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(1000);
    connect(&m_saveTimer, &QTimer::timeout, this, &DeviceCore::saveState);
    connect(&m_server, &QTcpServer::newConnection, this, &DeviceCore::onNewConnection);
}

DeviceCore::~DeviceCore() {
    stop();
}

bool DeviceCore::start(QString* error) {
    if (m_server.isListening()) return true;
    if (!m_state.ensure(error)) return false;
    if (!m_server.listen(m_opt.listen, m_opt.port)) {
        if (error)
            *error = u"TCP %1 port %2: %3"_s.arg(m_opt.listen.toString())
                         .arg(m_opt.port)
                         .arg(m_server.errorString());
        return false;
    }
    if (m_opt.discovery && !m_discovery.start(m_opt.listen, m_opt.udpPort, error)) {
        m_server.close();
        return false;
    }
    // Until the record is written or kept in the state folder it tells where
    // the device is actually reached.
    if (!m_networkIsOwn)
        m_network = NetworkRecord::initial(m_network.ownIpv4(), m_server.serverPort(), mac());
    if (m_opt.sceneEvents) logEvent(LogCode::kStreaming, 1);
    scheduleTick();
    return true;
}

void DeviceCore::stop() {
    m_tick.stop();
    m_server.close();
    m_discovery.stop();
    for (const QPointer<Session>& s : std::as_const(m_sessions))
        if (s) s->closeNow();
    m_sessions.clear();
    if (m_dirty) saveState();
}

quint16 DeviceCore::tcpPort() const {
    return m_server.isListening() ? m_server.serverPort() : 0;
}
quint16 DeviceCore::udpPort() const {
    return m_discovery.port();
}

void DeviceCore::report(const QString& peer, const QString& what) {
    Q_EMIT served(u"[%1] %2"_s.arg(peer, what));
}

void DeviceCore::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        auto* session = new Session(*this, socket, this);
        m_sessions.append(session);
        connect(session, &QObject::destroyed, this, [this] {
            m_sessions.removeIf([](const QPointer<Session>& p) { return p.isNull(); });
        });
    }
}

qint64 DeviceCore::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch() + m_clockOffsetMs;
}

QDateTime DeviceCore::localAt(qint64 ms) const {
    return QDateTime::fromMSecsSinceEpoch(ms);
}

void DeviceCore::setClockUtc(const QDateTime& utc) {
    m_clockOffsetMs = utc.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch();
    m_ring.clear();
}

bool DeviceCore::acceptSetupImage(const QByteArray& image, QString* error) {
    auto view = readSetupImage(image, error);
    if (!view) return false;
    m_setupImage = image;
    m_view = *view;
    m_ring.clear();
    m_zoneU.clear();
    logEvent(LogCode::kSetupProgrammed, 0);
    markDirty(kPartSetup);
    return true;
}

bool DeviceCore::changePassword(const QByteArray& oldOrMaster, const QByteArray& fresh) {
    if (fresh.isEmpty() || (oldOrMaster != m_password && oldOrMaster != m_opt.masterPassword))
        return false;
    m_password = fresh;
    markDirty(kPartPassword);
    return true;
}

void DeviceCore::setReportedIpv4(quint32 ip) {
    m_network.setOwnIpv4(ip);
    recordsChanged();
}

std::array<std::uint8_t, 6> DeviceCore::mac() const {
    return {0x02,
            0x4B,
            0x56,
            0x54,
            static_cast<std::uint8_t>(m_opt.deviceNumber >> 8),
            static_cast<std::uint8_t>(m_opt.deviceNumber)};
}

void DeviceCore::recordsChanged() {
    m_networkIsOwn = true;
    markDirty(kPartRecords);
}

bool DeviceCore::acceptFirmware(const QByteArray& image, QString* error) {
    if (!image.startsWith("KVT") || image.size() < 64) {
        if (error) *error = u"firmware image without its \"KVT\" header"_s;
        return false;
    }
    m_firmwareImage = image;
    m_firmwareHeader = programmedFirmwareHeader(image, localNow());
    markDirty(kPartFirmware);
    return true;
}

int DeviceCore::temperature() const {
    return 40 + static_cast<int>((nowMs() / 60000) % 5);
}

void DeviceCore::countersCleared() {
    m_counters.clear();
    markDirty(kPartCounters);
}

void DeviceCore::logEvent(std::uint8_t code, std::uint8_t state) {
    m_log.append(localNow(), code, state, static_cast<std::uint8_t>(temperature()));
    markDirty(kPartLog);
}

QByteArray DeviceCore::sdPicture(int number) {
    const auto when = m_sd.slotTime(number / 4);
    if (!when) return {};
    return m_maker.make(when->toMSecsSinceEpoch() + 400 * (number % 4),
                        static_cast<std::uint32_t>(number));
}

const Frame* DeviceCore::liveFrame(std::optional<std::uint32_t> lastSequence) {
    m_sinceViewer.start();
    m_viewer = true;
    const Frame& f = m_ring.frameAt(nowMs());
    if (f.bytes.isEmpty() || (lastSequence && *lastSequence == f.sequence)) return nullptr;
    return &f;
}

void DeviceCore::setManualEvents(int mask) {
    m_manual = mask & 0x3F;
}

void DeviceCore::resetDevice() {
    m_manual = 0;
    m_ring.clear();
    if (m_opt.sceneEvents) logEvent(LogCode::kStreaming, 1);
}

Status DeviceCore::statusAt(qint64 ms) const {
    const int setup = activeSetup(m_view, localAt(ms));
    Status s = areaStatus(detectedObjects(m_scene.objectsAt(ms), m_view, setup), m_view, setup);
    // A manual event counts while it is held: it shows only in current pictures.
    if (std::llabs(ms - nowMs()) < 2000) s.eventBits |= static_cast<std::uint8_t>(m_manual);
    s.inputs = static_cast<std::uint8_t>((m_scene.input1(ms) ? 0x80 : 0) |
                                         (m_scene.input2(ms) ? 0x08 : 0));
    return s;
}

void DeviceCore::scheduleTick() {
    // Just after the next frame falls due, so that a waiting "Pic1" gets it at once.
    const qint64 period = m_ring.periodMs();
    m_tick.start(static_cast<int>(period - nowMs() % period) + 1);
}

void DeviceCore::tick() {
    scheduleTick();
    const qint64 ms = nowMs();
    if (m_viewer && m_sinceViewer.elapsed() > 3000) m_viewer = false;
    if (m_viewer) {
        Q_EMIT frameTick();  // waiting requests get the frame now due
        m_ring.fillAhead(ms);
    }
    if (!m_opt.sceneEvents) return;

    const QDateTime local = localAt(ms);
    const int setup = activeSetup(m_view, local);
    if (setup != m_lastSetup) {
        if (m_lastSetup != -2) logEvent(LogCode::kSwitch, static_cast<std::uint8_t>(setup + 1));
        m_lastSetup = setup;
    }
    const auto detected = detectedObjects(m_scene.objectsAt(ms), m_view, setup);
    const Status status = areaStatus(detected, m_view, setup);
    const int bits = status.eventBits | m_manual;
    for (int k = 0; k < 6; ++k)
        if ((bits ^ m_lastBits) & (1 << k))
            logEvent(static_cast<std::uint8_t>(LogCode::kAlarmArea1 + k), (bits >> k) & 1);
    // An alarm that starts from quiet is stored on the SD card, at most one
    // event every ten seconds.
    if (bits && !m_lastBits && ms - m_lastSdEventMs >= 10000) {
        m_sd.addEvent(local, static_cast<std::uint8_t>(bits));
        m_lastSdEventMs = ms;
        markDirty(kPartSd);
    }
    m_lastBits = bits;

    const int inputs = (m_scene.input1(ms) ? 1 : 0) | (m_scene.input2(ms) ? 2 : 0);
    if (m_lastInputs >= 0) {
        if ((inputs ^ m_lastInputs) & 1) logEvent(LogCode::kInput1, inputs & 1);
        if ((inputs ^ m_lastInputs) & 2) logEvent(LogCode::kInput2, (inputs >> 1) & 1);
    }
    m_lastInputs = inputs;
    countZones(ms, local, setup, detected);
}

void DeviceCore::countZones(qint64 ms, const QDateTime& local, int setup,
                            const std::vector<SceneObject>& detected) {
    std::map<std::pair<int, int>, double> seen;
    if (setup < 0) {
        m_zoneU.clear();
        return;
    }
    for (int z = 0; z < 4; ++z) {
        if (!m_view.counterEnabled(setup, z)) continue;
        const auto zone = m_view.counterZone(setup, z);
        for (const SceneObject& o : detected) {
            const auto [u, v] = zoneCoordinates(zone, Scene::toPlane(o.centre));
            const auto key = std::make_pair(z, o.id);
            seen[key] = u;
            const auto prev = m_zoneU.find(key);
            if (prev == m_zoneU.end() || v < 0 || v > 1) continue;
            const int direction = zoneCrossing(prev->second, u);
            if (direction == 0) continue;
            const bool countIn = direction > 0;
            const std::size_t zi = static_cast<std::size_t>(z);
            if (ms - m_lastCountMs[zi] < m_view.counterDeadTime * 100LL) continue;
            m_lastCountMs[zi] = ms;
            m_counters.count(local, z, setup, countIn);
            markDirty(kPartCounters);
        }
    }
    m_zoneU = std::move(seen);
}

void DeviceCore::loadState() {
    if (!m_state.enabled()) return;
    if (auto img = m_state.read(u"setup.img"_s)) {
        if (auto view = readSetupImage(*img)) {
            m_setupImage = *img;
            m_view = *view;
        }
    }
    if (auto pw = m_state.read(u"password.bin"_s); pw && !pw->isEmpty()) m_password = *pw;
    if (auto n = m_state.read(u"network.bin"_s); n && n->size() == 35) {
        m_network.bytes = *n;
        m_networkIsOwn = true;
    }
    if (auto s = m_state.read(u"streaming.bin"_s); s && s->size() == kDataBytes) m_streaming = *s;
    if (auto s = m_state.read(u"monitoring.bin"_s); s && s->size() == 9) m_monitoring = *s;
    if (auto s = m_state.read(u"ntp.bin"_s); s && s->size() == 103) m_ntp = *s;
    if (auto s = m_state.read(u"firmware-header.bin"_s); s && s->size() == 64)
        m_firmwareHeader = *s;
    if (auto s = m_state.read(u"firmware.bin"_s)) m_firmwareImage = *s;
    if (auto s = m_state.read(u"counters.bin"_s)) m_counters.load(*s);
    if (auto s = m_state.read(u"eventlog.bin"_s)) m_log.load(*s);
    if (auto s = m_state.read(u"sd.bin"_s)) m_sd.load(*s);
}

void DeviceCore::markDirty(int parts) {
    if (!m_state.enabled()) return;
    m_dirty |= parts;
    if (!m_saveTimer.isActive()) m_saveTimer.start();
}

void DeviceCore::saveState() {
    const int d = m_dirty;
    m_dirty = 0;
    bool ok = true;
    if (d & kPartSetup) ok &= m_state.write(u"setup.img"_s, m_setupImage);
    if (d & kPartPassword) ok &= m_state.write(u"password.bin"_s, m_password);
    if (d & kPartRecords) {
        ok &= m_state.write(u"network.bin"_s, m_network.bytes);
        ok &= m_state.write(u"streaming.bin"_s, m_streaming);
        ok &= m_state.write(u"monitoring.bin"_s, m_monitoring);
        ok &= m_state.write(u"ntp.bin"_s, m_ntp);
    }
    if (d & kPartFirmware) {
        ok &= m_state.write(u"firmware-header.bin"_s, m_firmwareHeader);
        ok &= m_state.write(u"firmware.bin"_s, m_firmwareImage);
    }
    if (d & kPartCounters) ok &= m_state.write(u"counters.bin"_s, m_counters.data());
    if (d & kPartLog) ok &= m_state.write(u"eventlog.bin"_s, m_log.save());
    if (d & kPartSd) ok &= m_state.write(u"sd.bin"_s, m_sd.database());
    if (!ok) report(u"state"_s, u"could not write the state folder %1"_s.arg(m_opt.stateDir));
}

}  // namespace kvtsim
