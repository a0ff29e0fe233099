#pragma once
// The main window: menus, tool bar and status bar; it owns nothing but its
// widgets and starts every other window. The setup, the link and the texts
// live in the Session it is given.

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/LazyWindow.h"
#include "core/DeviceLink.h"
#include "core/Prompts.h"
#include "editor/EditorPicture.h"
#include "i18n/LanguageSet.h"
#include "setup/SetupBaselines.h"
#include "setup/SetupData.h"

class QDialog;
class QLabel;
class QAction;
class QMenu;
class QToolButton;
class QScrollArea;

namespace quorva {

struct Session;
class AreaEditor;
class ConnectionDialog;
class TransferDialog;
class PasswordDialog;
class ChangePasswordDialog;
class LiveWindow;
class ToolboxWindow;
class DeviceSettingsWindow;
class AlarmDialog;
class SendDiffDialog;
class HistoryMenu;
class ReportActions;
namespace i18n {
class Relabeler;
}

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The windows the main window starts; each is built when first reached.
    struct Windows {
        WindowHandle<AreaEditor> draw;
        WindowHandle<ConnectionDialog> net;
        WindowHandle<TransferDialog> send;
        WindowHandle<PasswordDialog> pass;
        WindowHandle<ChangePasswordDialog> cpass;
        WindowHandle<LiveWindow> vid;
        WindowHandle<ToolboxWindow> toolbox;
        WindowHandle<DeviceSettingsWindow> netconf;
        WindowHandle<QDialog> firmware;   // FirmwareDialog
        WindowHandle<QDialog> info;       // InfoDialog
        WindowHandle<QDialog> discovery;  // DeviceSearchDialog
        WindowHandle<AlarmDialog> alarm;
        WindowHandle<SendDiffDialog> sendDiff;
    };

    MainWindow(Session& session, Prompts& prompts, i18n::Relabeler& relabeler,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    void setWindows(const Windows& windows);
    // The connection dialog's line goes to status panel 0 (when it is built).
    void followConnectionDialog(ConnectionDialog& net);

    // The commands of the menus and the tool bar.
    void openSetupFile();
    void saveSetupFile();
    void loadPicture();
    void savePicture();
    void connectDevice();
    void disconnectDevice();
    void sendSetup();
    void loadSetup();
    void changePassword();
    void resetDevice();
    void setDeviceClock();
    void toggleEditor();
    void showLiveView();
    void showToolbox();
    void showNetworkSettings();
    void showFirmware();
    void showDiscovery();
    void showInfo();
    void editAlarmParameters();
    void loadDefaultsCommand();
    void chooseLanguage();

    // The texts of the status bar panels 0-2.
    QString statusText(int panel) const;
    QColor statusColour(int panel) const;
    // Rebuilds the title from message entry 0 (and the file name after an
    // open), with "*" while the setup holds changes neither sent nor saved.
    void updateTitle(const QString& fileName = {});
    // Whether the setup differs both from what the device was last known to
    // hold and from what was last opened or saved (compared again whenever the
    // history records a change and whenever a baseline moves).
    bool setupAtRisk() const { return m_atRisk; }
    void refreshSetupAtRisk();
    // After a language file was applied: the title and the texts taken from
    // message entries are set again.
    void languageApplied();
    // The thermal button's picture follows thermalActive.
    void updateThermalButton();
    // Image 12 (on) or 13 (off) on the thermal button, as a window asks.
    void setThermalImage(int image);
    // Enables menu item `item` (none when empty) and tool button `button`
    // (none when 0) and lets both run `command`: the windows created after
    // the main window hook themselves in this way.
    void setCommand(const QString& item, int button, const std::function<void()>& command);
    // Where the area editor is shown (placed by the main window's size).
    QRect editorFrameGeometry() const;
    // The DVR tool button and the "Log File speichern" menu.
    bool dvrVisible() const;
    // "Rückgängig", "Wiederholen" and the history list of the "Bearbeiten" menu.
    HistoryMenu* historyMenu() const { return m_historyMenu; }
    // Runs when the counter export timer fires after a counter download.
    void setCounterExportHook(std::function<void()> hook) { m_counterExport = std::move(hook); }

Q_SIGNALS:
    void setupReplaced();
    // A month item (1..12) of "Log File speichern".
    void logRequested(int month);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void buildHistoryMenu(QMenu& edit);
    void buildToolBar();
    void buildStatusBar();
    void connectLink();
    QString mainText(int entry) const;
    QString linkText(const LinkText& text) const;
    void setStatus(int panel, const QString& text, StatusColour colour);
    void setPanelColour(int panel, StatusColour colour);
    void showTransferDialog();
    // Downloads the connected device's setup into `into` (which starts as a
    // copy of the program's setup), leaving the program's setup alone. True
    // when the image was read whole.
    bool readDeviceSetup(SetupData& into);
    void endDeviceSetupRead();
    void afterWholeSetupChange();
    void placeEditor();
    QToolButton* addToolButton(int number, int image, QAction* action);
    void setDvrVisible(bool visible);
    // Before the setup is closed, replaced or meant for another device: asks
    // "Senden / Speichern / Verwerfen / Abbrechen" when changes would be lost.
    // True when the action may go on.
    bool settleUnsentChanges();

    Session& m_session;
    Prompts& m_prompts;
    i18n::Relabeler& m_relabeler;
    Windows m_windows;
    QWidget* m_central = nullptr;
    QScrollArea* m_editorFrame = nullptr;

    QLabel* m_panels[3] = {};
    StatusColour m_panelColours[3] = {};
    QToolButton* m_thermalButton = nullptr;
    QIcon m_thermalPictures[2];  // on and off, made once: each one made anew stayed held
    QToolButton* m_dvrButton = nullptr;
    QMenu* m_logMenu = nullptr;
    HistoryMenu* m_historyMenu = nullptr;
    QHash<QToolButton*, QAction*> m_toolBarHolders;
    QLabel* m_questionLabels[4] = {};  // Label1..Label4: reset and clock questions
    QTimer m_counterTimer;
    std::unique_ptr<SetupBaselines> m_baselines;
    std::unique_ptr<SetupData> m_sending;  // the setup of the send under way
    bool m_atRisk = false;
    QString m_fileName;  // the setup file last opened, for the title
    QString m_peer;      // address:port of the device connected to
    std::function<void()> m_counterExport;
    // "Bericht als PDF…" and "Drucken…".
    std::unique_ptr<ReportActions> m_report;
    // Set while "Setup senden" reads the device's setup into a copy: the
    // download is not the program's and its end is not announced.
    bool m_readingDeviceSetup = false;
};

}  // namespace quorva
