/*
 * Device is the public QObject face of the simulator: it owns one DeviceCore, forwards start,
 * stop, fault control and each state query to it, and re-emits the core's served signal as
 * requestServed.
 */
#include "sim/KvtDevice.h"

#include "sim/DeviceCore.h"

namespace kvtsim {

Device::Device(Options options, QObject* parent)
    : QObject(parent), m_core(std::make_unique<DeviceCore>(std::move(options))) {
    connect(m_core.get(), &DeviceCore::served, this, &Device::requestServed);
}

// Defined here, where DeviceCore is a complete type, because the unique_ptr member must destroy
// it.
Device::~Device() = default;

bool Device::start(QString* error) {
    return m_core->start(error);
}
void Device::stop() {
    m_core->stop();
}
quint16 Device::tcpPort() const {
    return m_core->tcpPort();
}
quint16 Device::udpPort() const {
    return m_core->udpPort();
}
bool Device::addFault(const QString& text, QString* error) {
    return m_core->faults().add(text, error);
}
void Device::clearFaults() {
    m_core->faults().clear();
}
QByteArray Device::setupImage() const {
    return m_core->setupImage();
}
QByteArray Device::password() const {
    return m_core->password();
}
QByteArray Device::firmwareImage() const {
    return m_core->firmwareImage();
}
QByteArray Device::firmwareHeader() const {
    return m_core->firmwareHeader();
}
QByteArray Device::networkRecord() const {
    return m_core->network().bytes;
}
QByteArray Device::streamingRecord() const {
    return m_core->streaming();
}
QByteArray Device::monitoringRecord() const {
    return m_core->monitoring();
}
QByteArray Device::ntpRecord() const {
    return m_core->ntp();
}
QByteArray Device::counterData() const {
    return m_core->counters().data();
}
// Months outside 1-12 return an empty array instead of reaching records, which indexes without a
// check.
QByteArray Device::eventLog(int month) const {
    return month >= 1 && month <= 12 ? m_core->eventLog().records(month) : QByteArray();
}
QByteArray Device::sdDatabase() const {
    return m_core->sd().database();
}
int Device::eventBits() const {
    return m_core->eventBits();
}
int Device::manualEvents() const {
    return m_core->manualEvents();
}
QString Device::helpFaults() const {
    return FaultSet::helpText();
}
DeviceCore& Device::core() {
    return *m_core;
}
// Only a pointer to the other core is kept, so `other` must outlive this device while discovery
// runs.
void Device::answerDiscoveryFor(Device& other) {
    m_core->discovery().answerFor(other.core());
}

}  // namespace kvtsim
