#include "sim/DeviceSet.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace kvtsim {

DeviceSet::DeviceSet(const Options& first, int count) {
    for (int i = 0; i < count; ++i) {
        Options o = first;
        if (first.port != 0) o.port = static_cast<quint16>(first.port + i);
        o.deviceNumber = first.deviceNumber + i;
        // One device keeps the folder as given, so that a single device's
        // state stays where it always was.
        if (count > 1 && !first.stateDir.isEmpty())
            o.stateDir = QDir(first.stateDir).filePath(u"device-%1"_s.arg(o.deviceNumber));
        o.discovery = first.discovery && i == 0;
        m_devices.push_back(std::make_unique<Device>(o));
    }
    for (int i = 1; i < count; ++i)
        m_devices.front()->answerDiscoveryFor(*m_devices[std::size_t(i)]);
}

DeviceSet::~DeviceSet() = default;

bool DeviceSet::start(QString* error) {
    for (const auto& d : m_devices)
        if (!d->start(error)) {
            stop();
            return false;
        }
    return true;
}

void DeviceSet::stop() {
    for (const auto& d : m_devices) d->stop();
}

}  // namespace kvtsim
