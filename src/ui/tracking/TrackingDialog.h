#pragma once
// The tracking window: which dome preset each zone of the camera picture
// stands for, how the domes follow objects, their home positions, and how
// the domes are reached. Zone clicks and "aktiv" go into SetupData at once;
// everything else when "Übernehmen && Schließen" is pressed.

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>

#include "setup/SetupData.h"
#include "setup/TrackingRules.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace quorva {

namespace tracking {
class ZoneMap;
}

class TrackingDialog : public QDialog {
    Q_OBJECT
public:
    explicit TrackingDialog(SetupData& data, QWidget* parent = nullptr);

    // Where the window takes its background from when it is shown (the area
    // editor's camera picture).
    void setPictureSource(std::function<QImage()> source) { m_pictureSource = std::move(source); }

    const tracking::PositionEntry& positionEntry() const { return m_entry; }
    int selectedDome() const { return m_dome; }
    bool accessView() const { return m_accessView; }
    tracking::ZoneMap* zoneMap() const { return m_map; }

    void digit(int d);
    void clearEntry();
    void zoneClicked(int zone);
    void selectDome(int dome);
    void toggleView();
    void applyAndClose();  // "Übernehmen && Schließen"

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct DomeControls {
        QGroupBox* group = nullptr;
        std::array<QLineEdit*, 4> ip{};
        QLineEdit* port = nullptr;
        QCheckBox* login = nullptr;
        QLineEdit* user = nullptr;
        QLineEdit* password = nullptr;
    };

    void buildWindow();
    QWidget* buildTrackingView();
    void buildDomeGroup(int dome, QWidget* parent);
    void load();
    void activeToggled(bool on);
    void updateEnabled();
    void modeChanged();
    void showEntry();
    void showHome();
    void updatePreview();

    SetupData& m_data;
    std::function<QImage()> m_pictureSource;
    tracking::PositionEntry m_entry;
    int m_dome = 0;
    bool m_accessView = false;
    bool m_loading = false;
    std::array<int, 2> m_homePreset{};
    std::array<int, 2> m_homeTime{};

    tracking::ZoneMap* m_map = nullptr;
    QCheckBox* m_active = nullptr;
    QCheckBox* m_alarmDependent = nullptr;
    QComboBox* m_domeType = nullptr;
    QPushButton* m_viewButton = nullptr;
    QGroupBox* m_control = nullptr;
    QGroupBox* m_typeGroup = nullptr;
    QGroupBox* m_modeGroup = nullptr;
    std::array<QRadioButton*, 3> m_modes{};
    QGroupBox* m_distanceGroup = nullptr;
    QSlider* m_distance = nullptr;
    QGroupBox* m_domeGroup = nullptr;
    std::array<QRadioButton*, 2> m_domes{};
    QGroupBox* m_homeGroup = nullptr;
    QLineEdit* m_preset = nullptr;
    QComboBox* m_time = nullptr;
    QGroupBox* m_entryGroup = nullptr;
    QLineEdit* m_entryField = nullptr;
    std::array<DomeControls, 2> m_domeControls{};
};

}  // namespace quorva
