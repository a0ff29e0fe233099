#pragma once
// "Alarmparameter": how the device reports an alarm (relay, alarm code over
// TCP/IP to a receiver or a management system, CGI request, VDS protocol),
// the per-area relay and network switches, the alarm codes of every area of
// both setups, and the command that fetches an alarm picture. The dialog works
// on an edit copy of both setups and the global block: "OK" and "Übernehmen"
// write it back, "Abbruch" drops it. The left column (setup and area choice,
// global and area switches, the buttons) is the dialog's own; each tab and
// each reporting page is a class of its own under ui/alarm.

#include <QDialog>

#include <functional>

#include "core/Prompts.h"
#include "i18n/MessageTable.h"
#include "setup/SetupData.h"
#include "ui/alarm/AlarmEditCopy.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace quorva::alarm {
class AlarmCodesTab;
class AlarmPicturePage;
}  // namespace quorva::alarm

namespace quorva {

class AlarmDialog : public QDialog {
    Q_OBJECT
public:
    // `programFolder` holds Cgi.ini, read once here.
    AlarmDialog(SetupData& setup, const i18n::MessageTable& messages, Prompts& prompts,
                const QString& programFolder, QWidget* parent = nullptr);
    ~AlarmDialog() override;

    // "Remote IP" opens the device network settings on their network tab;
    // the button stays disabled until someone handles it.
    void setRemoteIpHandler(std::function<void()> handler);

    // The dialog's selection: setup 0/1 and alarm area slot 2..7.
    int selectedSetup() const { return m_edit.setup; }
    int selectedSlot() const { return m_edit.slot; }
    // The edit copy (what "OK" would write back, before the codes are generated).
    const SetupData& editCopy() const { return *m_edit.data; }

    void done(int result) override;

Q_SIGNALS:
    // "OK" or "Übernehmen" wrote the edit copy into the setup.
    void setupWritten();
    // The dialog closed, whichever way.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildLeftColumn();

    // Showing and refreshing.
    void takeEditCopy();
    void refresh();
    GlobalBlock& global() { return m_edit.global(); }
    AlarmArea& area() { return m_edit.area(); }

    // Handlers.
    void selectSetup(int setup);
    void selectSlot(int slot);
    void reportingChosen(QAbstractButton* button);
    void networkAlarmChanged();
    void apply();

    SetupData& m_data;
    const i18n::MessageTable& m_messages;
    alarm::AlarmEditCopy m_edit;
    std::function<void()> m_remoteIp;

    QButtonGroup* m_setupButtons = nullptr;
    QButtonGroup* m_slotButtons = nullptr;
    QLabel* m_areaLabel = nullptr;  // LMDSimpleLabel5
    QLabel* m_kindLabel = nullptr;  // LMDSimpleLabel6
    QCheckBox* m_relayBreak = nullptr;
    QCheckBox* m_contactBreak = nullptr;
    QRadioButton* m_tcp = nullptr;
    QRadioButton* m_vds = nullptr;
    QCheckBox* m_switchRelay = nullptr;
    QCheckBox* m_evalContact = nullptr;
    QCheckBox* m_networkAlarm = nullptr;
    QCheckBox* m_videoStream = nullptr;

    QTabWidget* m_tabs = nullptr;
    alarm::AlarmCodesTab* m_codesTab = nullptr;
    alarm::AlarmPicturePage* m_picturePage = nullptr;
};

}  // namespace quorva
