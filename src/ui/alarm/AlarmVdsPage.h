#pragma once
// The page "VDS - Protokoll" of the alarm dialog (LMDTabSheet5): the three
// base addresses, the receiver type and the client address, written to the
// edit copy as they change. The sabotage switch and the per-setup switches
// exist but are not offered.

#include <QWidget>

#include <array>

#include "ui/alarm/AlarmEditCopy.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quorva::alarm {

class AlarmVdsPage : public QWidget {
    Q_OBJECT
public:
    explicit AlarmVdsPage(AlarmEditCopy& edit, QWidget* parent = nullptr);

    // Every control from the edit copy.
    void refresh();

Q_SIGNALS:
    // A control changed the edit copy: the dialog shows it again.
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void baseAddressKeyReleased(int index);

    AlarmEditCopy& m_edit;
    std::array<QLineEdit*, 3> m_base{};
    QButtonGroup* m_receiverType = nullptr;
    QComboBox* m_clientAddress = nullptr;
    QCheckBox* m_sabotage = nullptr;
    QCheckBox* m_vdsAlarm = nullptr;
    QCheckBox* m_preAlarm = nullptr;
    QCheckBox* m_globalAlarm = nullptr;
};

}  // namespace quorva::alarm
