#pragma once
// The tab "Time-Sync Server" of the device settings window: the device's NTP
// servers, own server address, update interval, GMT offset and summer time,
// and the device's clock as it reads it.

#include <QWidget>

#include "network/DeviceSettings.h"
#include "ui/network/SettingsFields.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quorva::network::ui {

class TimeServerPage : public QWidget {
    Q_OBJECT
public:
    TimeServerPage(NtpSettings& settings, QWidget* parent = nullptr);

    void refresh();
    // The controls that hold values of their own, into the record, before a send.
    void collect();
    // The server list's names (cut to 32 characters), e.g. for NTPServer.ini.
    std::array<QString, kServerRows> serverNames() const;
    void setServerNames(const std::array<QString, kServerRows>& names, int rows);

    // The time display: empty while a read runs, then the time or the no-sync text.
    void clearTime();
    void showTime(const DeviceTime& t, const QString& noSyncText);
    QString timeText() const;
    QColor timeBackground() const;
    QColor timeForeground() const;

    QPushButton* sendButton() const { return m_send; }
    QPushButton* readButton() const { return m_read; }
    QPushButton* timeButton() const { return m_time; }

private:
    void ownServerToggled(bool on);
    void setTimeColours(const QColor& background, const QColor& text);

    NtpSettings& m_s;
    QCheckBox* m_own = nullptr;
    AddressRow m_ownIp;
    QTableWidget* m_servers = nullptr;
    QPushButton* m_editServers = nullptr;
    QComboBox* m_interval = nullptr;
    QComboBox* m_offset = nullptr;
    QCheckBox* m_dst = nullptr;
    QLabel* m_clock = nullptr;
    QColor m_clockBackground;
    QColor m_clockText;
    QPushButton* m_time = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_read = nullptr;
    bool m_refreshing = false;
};

}  // namespace quorva::network::ui
