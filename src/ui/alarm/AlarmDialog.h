#pragma once
// "Alarmparameter": how the device reports an alarm (relay, alarm code over
// TCP/IP to a receiver or a management system, CGI request, VDS protocol),
// the per-area relay and network switches, the alarm codes of every area of
// both setups, and the command that fetches an alarm picture. The dialog works
// on an edit copy of both setups and the global block: "OK" and "Übernehmen"
// write it back, "Abbruch" drops it.

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

#include "core/Prompts.h"
#include "i18n/MessageTable.h"
#include "setup/SetupData.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QWidget;

namespace quorva::alarm {
class CodeGrid;
}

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
    int selectedSetup() const { return m_setup; }
    int selectedSlot() const { return m_slot; }
    // The edit copy (what "OK" would write back, before the codes are generated).
    const SetupData& editCopy() const { return *m_edit; }

    void done(int result) override;

Q_SIGNALS:
    // "OK" or "Übernehmen" wrote the edit copy into the setup.
    void setupWritten();
    // The dialog closed, whichever way.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building.
    QWidget* buildLeftColumn();
    QWidget* buildAlarmCodesTab();
    QWidget* buildCodePage();
    QWidget* buildCgiPage();
    QWidget* buildVdsPage();
    QWidget* buildPictureTab();

    // Showing and refreshing.
    void takeEditCopy();
    void refresh();
    void loadCgiFields();
    void refillCodeGrids(bool keepCurrentHex = false);
    void applyManagementVisibility();
    GlobalBlock& global();
    AlarmArea& area();

    // Handlers.
    void selectSetup(int setup);
    void selectSlot(int slot);
    void reportingChosen(QAbstractButton* button);
    void networkAlarmChanged();
    void receiverIpKeyReleased();
    void receiverPortKeyReleased(int key);
    void baseAddressKeyReleased(int index);
    void managementSystemChosen(int item);
    void asciiKeyReleased(int column, int key);
    void hexKeyReleased(int column, int key);
    void clearCodeClicked();
    void copyPanelToggled(bool open);
    void copyClicked();
    void addCgiCommand();
    void apply();

    SetupData& m_data;
    const i18n::MessageTable& m_messages;
    Prompts& m_prompts;
    std::unique_ptr<SetupData> m_edit;
    std::function<void()> m_remoteIp;
    int m_setup = 0;
    int m_slot = 2;
    bool m_refreshing = false;
    QString m_lastValidIp;

    QButtonGroup* m_setupButtons = nullptr;
    QButtonGroup* m_slotButtons = nullptr;
    QLabel* m_areaLabel = nullptr;   // LMDSimpleLabel5
    QLabel* m_areaLabel2 = nullptr;  // LMDSimpleLabel7
    QLabel* m_kindLabel = nullptr;   // LMDSimpleLabel6
    QCheckBox* m_relayBreak = nullptr;
    QCheckBox* m_contactBreak = nullptr;
    QRadioButton* m_tcp = nullptr;
    QRadioButton* m_vds = nullptr;
    QRadioButton* m_cgiOn = nullptr;
    QRadioButton* m_cgiOff = nullptr;
    QCheckBox* m_switchRelay = nullptr;
    QCheckBox* m_evalContact = nullptr;
    QCheckBox* m_networkAlarm = nullptr;
    QCheckBox* m_videoStream = nullptr;

    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_port = nullptr;
    QGroupBox* m_managementGroup = nullptr;
    QGroupBox* m_cgiGroup = nullptr;
    QComboBox* m_system = nullptr;
    QComboBox* m_index = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_codePage = nullptr;
    QWidget* m_cgiPage = nullptr;
    QWidget* m_vdsPage = nullptr;

    alarm::CodeGrid* m_ascii = nullptr;
    alarm::CodeGrid* m_hex = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_copyToggle = nullptr;
    QWidget* m_copyPanel = nullptr;
    QComboBox* m_copyFrom = nullptr;
    std::array<QCheckBox*, 6> m_copyTo{};

    QCheckBox* m_login = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QComboBox* m_commands = nullptr;
    QLineEdit* m_cgiString = nullptr;

    QButtonGroup* m_receiverType = nullptr;
    QComboBox* m_clientAddress = nullptr;
    std::array<QLineEdit*, 3> m_base{};
    QCheckBox* m_sabotage = nullptr;
    QCheckBox* m_vdsAlarm = nullptr;
    QCheckBox* m_preAlarm = nullptr;
    QCheckBox* m_globalAlarm = nullptr;

    QCheckBox* m_objectFrame = nullptr;
    QLineEdit* m_pictureCommand = nullptr;
    QPushButton* m_remoteIpButton = nullptr;
};

}  // namespace quorva
