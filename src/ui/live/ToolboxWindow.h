#pragma once
// The toolbox: the device's events 1..6 raised by hand for as long as a
// button is held, and a PTZ dome sent to a preset position to test it. Each
// gesture sends one frame at once; nothing is waited for.

#include <array>

#include <QDialog>

#include "live/ToolboxFrames.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quorva {

class DeviceLink;

class ToolboxWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr QRgb kIndicatorRed = 0xFF0000;
    static constexpr QRgb kIndicatorGrey = 0x808080;

    ToolboxWindow(DeviceLink& link, QWidget* parent = nullptr);

    // "->": the preset of the edit field on the chosen dome.
    void presetTest();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void send(const Frame& frame);
    void setIndicator(int button, QRgb colour);
    void eventPressed(int button);
    void eventReleased(int button);

    DeviceLink& m_link;
    std::array<QPushButton*, live::kManualEvents> m_events{};
    std::array<QLabel*, live::kManualEvents> m_indicators{};
    QRadioButton* m_dome1 = nullptr;
    QRadioButton* m_dome2 = nullptr;
    QLineEdit* m_preset = nullptr;
    QPushButton* m_presetButton = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace quorva
