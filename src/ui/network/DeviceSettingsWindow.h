#pragma once
// The device settings window ("Netzwerkverbindungen"): the device's own
// network settings, its streaming camera, the monitoring addresses with the
// camera scan, and its time server settings and clock, each read from and
// sent to the connected device by commands of their own. The values live in
// this window for the whole run, apart from the setup.

#include <array>
#include <utility>

#include <QDialog>

#include "core/DeviceLink.h"
#include "core/Prompts.h"
#include "core/Timings.h"
#include "i18n/MessageTable.h"
#include "network/CameraList.h"
#include "network/CameraScan.h"
#include "network/DeviceSettings.h"
#include "network/StreamingRecord.h"

class QLabel;
class QPushButton;
class QTabWidget;

namespace quorva {

class TransferDialog;

namespace i18n {
class TextTargets;
}

namespace network::ui {
class NetworkPage;
class StreamingPage;
class MonitoringPage;
class TimeServerPage;
}  // namespace network::ui

class DeviceSettingsWindow : public QDialog {
    Q_OBJECT
public:
    enum class Tab { Network, Streaming, Monitoring, TimeServer };

    // `messages` is this window's table, `transferMessages` the transfer
    // dialog's (its entry 1 reports a missing connection). camera.txt and
    // NTPServer.ini are looked for in `programFolder`.
    DeviceSettingsWindow(DeviceLink& link, TransferDialog& transfer,
                         const i18n::MessageTable& messages,
                         const i18n::MessageTable& transferMessages, Prompts& prompts,
                         QString programFolder, const Timings& timings, QWidget* parent = nullptr);
    ~DeviceSettingsWindow() override;

    // Shows the window modally on `tab` (the time zone editor's "Setup" opens
    // it on the time server tab, the alarm dialog's "Remote IP" on the network tab).
    // Opened while connected, the window reads the tab shown from the device,
    // and each other tab when it is first shown, as "Daten auslesen" does.
    void showOnTab(Tab tab);
    void selectTab(Tab tab);
    Tab currentTab() const;
    // The running text's caption comes from the language file.
    void attachTexts(i18n::TextTargets& targets);

    // The buttons' commands.
    void readNetwork();
    void sendNetwork();
    void readStreaming();
    void sendStreaming();
    void readMonitoring();
    void sendMonitoring();
    void startScan();
    void readNtp();
    void sendNtp();
    void readTime();

    const network::NetworkSettings& networkSettings() const { return m_network; }
    const network::MonitoringSettings& monitoringSettings() const { return m_monitoring; }
    const network::NtpSettings& ntpSettings() const { return m_ntp; }
    const network::CameraList& cameraList() const { return m_cameras; }
    network::CameraScan& cameraScan() { return *m_scan; }
    QString statusText() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString entry(int n) const { return m_messages.at(n); }
    void request(const Frame& frame, bool PendingRequests::*flag);
    void setStatus(int entry);
    // True when `tab`'s values may go to the device: they were read from it
    // (or sent to it) since the window opened and the connection was made,
    // or the operator says to send them anyway.
    bool maySend(Tab tab);
    void forgetReads();
    // The frame and pending flag of `tab`'s "Daten auslesen".
    static std::pair<Frame, bool PendingRequests::*> readRequest(Tab tab);
    // Reads the tab shown if this opening reads on showing and has not read
    // it yet; waits while the transfer dialog is busy with another request.
    void readShownTab();
    void dropWaitingRead();

    DeviceLink& m_link;
    TransferDialog& m_transfer;
    const i18n::MessageTable& m_messages;
    const i18n::MessageTable& m_transferMessages;
    Prompts& m_prompts;
    QString m_programFolder;

    network::NetworkSettings m_network;
    network::MonitoringSettings m_monitoring;
    network::NtpSettings m_ntp;
    network::CameraList m_cameras;
    network::CameraScan* m_scan = nullptr;

    QTabWidget* m_tabs = nullptr;
    network::ui::NetworkPage* m_networkPage = nullptr;
    network::ui::StreamingPage* m_streamingPage = nullptr;
    network::ui::MonitoringPage* m_monitoringPage = nullptr;
    network::ui::TimeServerPage* m_timePage = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_status = nullptr;
    // Per tab: the values on screen are what the connected device holds.
    std::array<bool, 4> m_fromDevice{};
    // This opening began connected: each tab is read when first shown.
    bool m_readOnShowing = false;
    // Per tab: this opening has asked the device for its values.
    std::array<bool, 4> m_readThisOpening{};
    // The flag of a read on showing whose transfer dialog is not shown yet.
    bool PendingRequests::*m_waitingRead = nullptr;
    Tab m_sending = Tab::Network;  // the tab whose settings send runs
};

}  // namespace quorva
