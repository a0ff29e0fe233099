#pragma once
// The thermal camera dialog: switches the thermal camera mode on, chooses the
// camera's maker, the alarm suppression time and the FFC control of a FLIR
// camera. It works on a copy of the global block taken when it is shown.

#include <QDialog>

#include "setup/SetupData.h"

class QCheckBox;
class QComboBox;
class QGroupBox;

namespace quorva {

class ThermalDialog : public QDialog {
    Q_OBJECT
public:
    explicit ThermalDialog(SetupData& data, QWidget* parent = nullptr);

    const GlobalBlock& editCopy() const { return m_copy; }
    void apply();  // "Übernehmen"

Q_SIGNALS:
    // The image the main tool bar's thermal button is to show (12 on, 13 off).
    void thermalImageChanged(int image);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void refresh();
    void activeToggled(bool on);

    SetupData& m_data;
    GlobalBlock m_copy{};
    bool m_refreshing = false;
    QCheckBox* m_active = nullptr;
    QGroupBox* m_maker = nullptr;
    QGroupBox* m_ffc = nullptr;
    QComboBox* m_makerList = nullptr;
    QComboBox* m_suppressionList = nullptr;
    QCheckBox* m_ffcOn = nullptr;
    QComboBox* m_intervalList = nullptr;
};

}  // namespace quorva
