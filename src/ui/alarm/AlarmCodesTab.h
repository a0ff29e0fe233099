#pragma once
// The tab "AlarmCodes" of the alarm dialog (LMDTabSheet3): the receiver's
// address and port, the management system that makes the codes, the CGI
// switch, and below them the page of the reporting method in use (alarm code,
// CGI or VDS). A management system hides the pages: it makes the codes itself.

#include <QWidget>

#include "core/Prompts.h"
#include "ui/alarm/AlarmEditCopy.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;

namespace quorva::alarm {

class AlarmCgiPage;
class AlarmCodePage;
class AlarmVdsPage;

class AlarmCodesTab : public QWidget {
    Q_OBJECT
public:
    AlarmCodesTab(AlarmEditCopy& edit, Prompts& prompts, QWidget* parent = nullptr);

    AlarmCodePage* codePage() const { return m_codePage; }
    AlarmCgiPage* cgiPage() const { return m_cgiPage; }
    AlarmVdsPage* vdsPage() const { return m_vdsPage; }

    // The index list: one item per index a management system knows.
    void addIndexes();
    // A new edit copy: its receiver address is the one a wrong octet goes back to.
    void startOver();
    // The CGI switch as the edit copy has it, while alarms go over TCP/IP.
    void showCgiSwitch();
    // The groups and the page that go with the reporting method, the receiver
    // and the management system, from the edit copy.
    void refresh();
    // The management system and index as the lists show them, into the edit copy.
    void storeManagement();

Q_SIGNALS:
    // A control changed the edit copy: the dialog shows it again.
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void receiverIpKeyReleased();
    void receiverPortKeyReleased(int key);
    void managementSystemChosen(int item);
    void cgiSwitched(bool on);

    AlarmEditCopy& m_edit;
    QString m_lastValidIp;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_port = nullptr;
    QGroupBox* m_managementGroup = nullptr;
    QComboBox* m_system = nullptr;
    QComboBox* m_index = nullptr;
    QGroupBox* m_cgiGroup = nullptr;
    QRadioButton* m_cgiOn = nullptr;
    QRadioButton* m_cgiOff = nullptr;
    QStackedWidget* m_pages = nullptr;
    AlarmCodePage* m_codePage = nullptr;
    AlarmCgiPage* m_cgiPage = nullptr;
    AlarmVdsPage* m_vdsPage = nullptr;
};

}  // namespace quorva::alarm
