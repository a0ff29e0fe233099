#pragma once
// What the program knows of the setup each device holds: the setup last
// loaded from it or sent to it in this run, kept by the device's address and
// port. "Setup senden" compares against it before sending. A send that did
// not end well leaves the device's setup unknown again.

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

#include "setup/SetupData.h"

namespace quorva {

class DeviceLink;

class DeviceSetupMemory : public QObject {
    Q_OBJECT
public:
    // `setup` is the program's setup, which a download replaces.
    DeviceSetupMemory(DeviceLink& link, const SetupData& setup, QObject* parent = nullptr);
    ~DeviceSetupMemory() override;

    // The setup the connected device holds, or nullptr when nothing is known.
    const SetupData* known() const;
    // Call when a send of the current setup starts.
    void sending();

private:
    QString peer() const;

    DeviceLink& m_link;
    const SetupData& m_setup;
    QHash<QString, std::shared_ptr<const SetupData>> m_known;
    std::shared_ptr<const SetupData> m_sending;
    QString m_sendingTo;
};

}  // namespace quorva
