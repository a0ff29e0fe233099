#include "setup/SetupBaselines.h"

namespace quorva {

SetupBaselines::SetupBaselines(const SetupData& atStart)
    : m_file(std::make_unique<SetupData>(atStart)) {}

SetupBaselines::~SetupBaselines() = default;

void SetupBaselines::deviceSynced(const SetupData& setup, const QString& device) {
    if (m_device)
        *m_device = setup;
    else
        m_device = std::make_unique<SetupData>(setup);
    m_deviceName = device;
}

void SetupBaselines::fileSynced(const SetupData& setup) {
    *m_file = setup;
}

void SetupBaselines::connectedTo(const QString& device) {
    if (device == m_deviceName) return;
    m_device.reset();
    m_deviceName.clear();
}

bool SetupBaselines::differsFromDevice(const SetupData& now) const {
    return !m_device || !diffSetups(*m_device, now).isEmpty();
}

bool SetupBaselines::differsFromFile(const SetupData& now) const {
    return !diffSetups(*m_file, now).isEmpty();
}

QStringList SetupBaselines::changes(const SetupData& now, const DiffWording& words) const {
    return diffSetups(m_device ? *m_device : *m_file, now, words);
}

}  // namespace quorva
