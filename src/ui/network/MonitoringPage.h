#pragma once
// The tab "Monitoring" of the device settings window: the camera and recorder
// addresses the device monitors and forwards to, and the camera scan with its
// running text and result grid.

#include <QTimer>
#include <QWidget>

#include "network/CameraScan.h"
#include "network/DeviceSettings.h"
#include "ui/network/SettingsFields.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace quorva::network::ui {

class MonitoringPage : public QWidget {
    Q_OBJECT
public:
    MonitoringPage(MonitoringSettings& settings, QWidget* parent = nullptr);

    void refresh();
    // Column titles of the scan grid (texts 3-8 of the window's table) and the
    // row numbers.
    void setGridTitles(const QStringList& titles);
    void clearGrid();
    void showScanResult(const QList<ScanEntry>& entries);
    void setTickerVisible(bool visible);
    // The first line of the running text, from the language file.
    void setTickerText(const QString& text);

    QPushButton* sendButton() const { return m_send; }
    QPushButton* readButton() const { return m_read; }
    QPushButton* scanButton() const { return m_scan; }
    QTableWidget* grid() const { return m_grid; }

Q_SIGNALS:
    // A camera address octet changed: the streaming tab rebuilds its address.
    void cameraAddressChanged();

private:
    void tick();

    MonitoringSettings& m_s;
    AddressRow m_camera, m_recorder;
    QPushButton* m_send = nullptr;
    QPushButton* m_read = nullptr;
    QPushButton* m_scan = nullptr;
    QLabel* m_ticker = nullptr;
    QString m_tickerText = QStringLiteral("Scanne Netzwerk");
    int m_tickerOffset = 0;
    QTimer m_tickerTimer;
    QTableWidget* m_grid = nullptr;
};

}  // namespace quorva::network::ui
