#pragma once
// The connection dialog: pick a device by address or host name and port,
// connect and disconnect, keep the list of known devices (Network.ini in the
// program folder) and show the PC's own name and address. It reports the
// link's socket events in its status bar; after a connection is made it
// opens the password dialog, and a successful login closes both.

#include <QDialog>
#include <QPointer>

#include "core/DeviceLink.h"
#include "core/Prompts.h"
#include "i18n/MessageTable.h"
#include "network/AddressList.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quorva {

class LinkReconnector;

class ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    // `messages` is this dialog's table; it and `prompts` must outlive the dialog.
    ConnectionDialog(DeviceLink& link, const i18n::MessageTable& messages, Prompts& prompts,
                     QString programFolder, QWidget* parent = nullptr);

    // The password dialog opened after a connection is made, and the discovery
    // window behind "KVT suchen". Until one is set the dialog does without it.
    void setLoginDialog(QDialog* dialog) { m_loginDialog = dialog; }
    // Makes a dropped connection again when the entry's "Automatisch
    // wiederverbinden" is on; a dropped connection is then reported by the
    // main window's status bar instead of a box. Until one is set, a dropped
    // connection always shows the box.
    void setReconnector(LinkReconnector* reconnector) { m_reconnector = reconnector; }
    void setDiscoveryDialog(QDialog* dialog);

    QString deviceAddress() const { return m_deviceAddress; }
    int devicePort() const { return m_devicePort; }
    const network::AddressList& addressList() const { return m_list; }

    // "Verbinden", "Trennen" and "PC INFO", as the buttons run them.
    void connectDevice();
    void disconnectDevice();
    // The program is ending: closes the connection without the box that
    // reports a lost one (the operator closed it on purpose).
    void closeForQuit();
    void showPcInfo();
    // What the discovery window's "IP-Adresse übernehmen" writes into the fields.
    void setAddressFields(const QString& ip, const QString& port);

    // A successful login and "Schließen" write the list to Network.ini. Any
    // other close (Esc, the title bar's close button) cancels: the file is
    // not written and the list goes back to what it was when the window opened.
    void done(int result) override;

Q_SIGNALS:
    // The main window's connection line (its status panel 0): set when the
    // connection is made or closed, and again with the device's video kind
    // appended after the login.
    void connectionLineChanged(const QString& text, quorva::StatusColour colour);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    QString entry(int n) const { return m_messages.at(n); }
    void setPanel(int panel, const QString& text, StatusColour colour);
    void setConnectButtons(bool connectEnabled, bool disconnectEnabled);

    void ipChanged(const QString& text);
    void portChanged(const QString& text);
    void applyPortField();

    void fillGrid();
    void gridCellChanged(int row, int column);
    void chooseRow(int row);
    // The grid's current row is the chosen entry, or there is none.
    void showChosenRow();
    // Typed over, or taken from the discovery window, the fields no longer
    // hold the chosen entry: it is chosen no longer.
    void fieldsEdited();
    void editToggled(bool on);
    void deleteEntry();
    void newEntry();
    void setColumnTitles();

    void onConnected(const QHostAddress& peer);
    void onConnectFailed(int errorCode, const QString& errorText);
    void onDisconnected();
    void onSocketError(const QString& errorText);
    void onLoginAccepted(const LoginReply& reply);

    DeviceLink& m_link;
    const i18n::MessageTable& m_messages;
    Prompts& m_prompts;
    QString m_programFolder;
    QPointer<QDialog> m_loginDialog;
    QPointer<QDialog> m_discoveryDialog;
    LinkReconnector* m_reconnector = nullptr;
    int m_chosenRow = -1;  // the list row the fields were last taken from
    // That row as it was taken (or last edited), to find it again in a list
    // read anew from Network.ini.
    network::AddressList::Row m_chosenEntry;

    QString m_deviceAddress;
    int m_devicePort = 0;
    QString m_connectionLine;
    bool m_panelStateShown = false;  // panel 0 holds a state text of a socket event
    network::AddressList m_list;
    network::AddressList m_listAtShow;  // what a cancel goes back to
    bool m_keepList = false;            // "Schließen" closes the window

    bool m_filling = false;     // the grid is being filled from the list
    bool m_committing = false;  // the grid moves its cursor to commit an edit
    bool m_settingPort = false;

    QLineEdit* m_ip = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_host = nullptr;
    QLabel* m_pcAddress = nullptr;
    QLabel* m_pcHost = nullptr;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_pcInfo = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_disconnect = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_search = nullptr;
    QCheckBox* m_reconnect = nullptr;  // "Automatisch wiederverbinden" of the chosen entry
    QLabel* m_panels[2] = {};
    bool m_rowJustChosen = false;
    bool m_quitting = false;
};

}  // namespace quorva
