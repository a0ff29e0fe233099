#pragma once
// The tab "KVT-Netzwerk" of the device settings window: the device's own
// address, mask, gateway, ports, MAC, DHCP, the MJPEG alarm streaming options
// and the LAN ports with their link indicators. It edits the window's network
// record in place; reading and sending are the window's.

#include <QWidget>

#include "network/DeviceSettings.h"
#include "ui/network/SettingsFields.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace quorva::network::ui {

class NetworkPage : public QWidget {
    Q_OBJECT
public:
    NetworkPage(NetworkSettings& settings, QWidget* parent = nullptr);

    // Every control from the record.
    void refresh();
    // After a read: MAC text, indicators, the LAN boxes enabled and checked.
    void showRead();
    // The values only the controls hold, into the record, before a send.
    void collect();

    QPushButton* sendButton() const { return m_send; }
    QPushButton* readButton() const { return m_read; }
    // The indicator colour of LAN 1 or 2 (green with a link, else black).
    QColor indicatorColour(int lan) const;

Q_SIGNALS:
    // The alarm streaming time changed: the streaming tab rebuilds its address.
    void alarmStreamingChanged();

private:
    void lanToggled(int which);

    NetworkSettings& m_s;
    AddressRow m_ip, m_mask, m_gateway, m_remote;
    QLineEdit* m_ports[4] = {};  // remote port, port 1, 2, 3
    QLineEdit* m_mac = nullptr;
    QCheckBox* m_dhcp = nullptr;
    QCheckBox* m_dark = nullptr;
    QComboBox* m_streamTime = nullptr;
    QCheckBox* m_lan[2] = {};
    QWidget* m_shape[2] = {};
    QPushButton* m_send = nullptr;
    QPushButton* m_read = nullptr;
    bool m_refreshing = false;
};

}  // namespace quorva::network::ui
