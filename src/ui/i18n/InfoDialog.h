#pragma once
// The information dialog: program name and version, the maker's logo and
// name, the PC's operating system and the connected device's temperature,
// which it asks for once each time it is shown.

#include <optional>

#include <QDialog>
#include <QPixmap>
#include <QTimer>

#include "core/DeviceLink.h"

class QLabel;
class QPushButton;

namespace quorva {

class InfoDialog : public QDialog {
    Q_OBJECT
public:
    // `temperatureDelayMs` is how long after showing the device is asked.
    InfoDialog(DeviceLink& link, QString programFolder, int temperatureDelayMs,
               QWidget* parent = nullptr);

    bool temperatureRequestPending() const { return m_timer.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildWindow();
    void requestTemperature();

    DeviceLink& m_link;
    QString m_programFolder;
    QTimer m_timer;
    QPixmap m_builtInLogo;

    QLabel* m_logo = nullptr;         // Image2
    QLabel* m_version = nullptr;      // LMDLabel2
    QLabel* m_system = nullptr;       // LMDLabel5
    QLabel* m_temperature = nullptr;  // LMDLabel6
    QPushButton* m_close = nullptr;
};

}  // namespace quorva
