#pragma once
// Whether the program's setup holds changes that would be lost: it keeps the
// setup as it was last loaded from or sent to a device (and which device), and
// as it was last opened from or saved to a file (at start: the setup the
// program started with). The setup is at risk while it differs from both; the
// comparison is the one shown before a send, so the editor's selection and
// other state the device does not work with never count as a change.

#include <QString>
#include <QStringList>

#include <memory>

#include "setup/SetupData.h"
#include "setup/SetupDiff.h"

namespace quorva {

class SetupBaselines {
public:
    explicit SetupBaselines(const SetupData& atStart);
    ~SetupBaselines();

    // Loaded from or sent to the device at `device` (for example "host:port").
    void deviceSynced(const SetupData& setup, const QString& device);
    // Opened from or saved to a file.
    void fileSynced(const SetupData& setup);
    // Connected to `device`: what another device holds says nothing about it.
    void connectedTo(const QString& device);

    bool differsFromDevice(const SetupData& now) const;
    bool differsFromFile(const SetupData& now) const;
    bool atRisk(const SetupData& now) const {
        return differsFromDevice(now) && differsFromFile(now);
    }

    // What would be lost: against the device's setup when one is known,
    // otherwise against the file's.
    QStringList changes(const SetupData& now, const DiffWording& words = DiffWording()) const;

private:
    std::unique_ptr<SetupData> m_device;  // null: no device's setup known
    QString m_deviceName;
    std::unique_ptr<SetupData> m_file;
};

}  // namespace quorva
