#pragma once
// The page "Alarmcode über TCP/IP" of the alarm dialog (LMDTabSheet1): the
// selected area's alarm code as an ASCII and a HEX row, "Löschen", and the
// panel that copies the code to other areas of the same setup. The rows edit
// the code in the edit copy at once.

#include <QWidget>

#include <array>

#include "core/Prompts.h"
#include "ui/alarm/AlarmEditCopy.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorva::alarm {

class CodeGrid;

class AlarmCodePage : public QWidget {
    Q_OBJECT
public:
    AlarmCodePage(AlarmEditCopy& edit, Prompts& prompts, QWidget* parent = nullptr);

    // The selected area's name beside the title.
    void setAreaText(const QString& text);
    // Both rows from the selected area's code; `keepCurrentHex` leaves the HEX
    // cell with the caret as it was typed.
    void refill(bool keepCurrentHex = false);
    // A new edit copy: the caret to the first cell of both rows, which are refilled.
    void startOver();
    void closeCopyPanel();
    // Another area was chosen: an open copy panel starts again from it.
    void areaChosen();

Q_SIGNALS:
    // Codes were copied to other areas: the dialog shows the copy again.
    void edited();

private:
    void asciiKeyReleased(int column, int key);
    void hexKeyReleased(int column, int key);
    void clearClicked();
    void copyPanelToggled(bool open);
    void copyClicked();

    AlarmEditCopy& m_edit;
    Prompts& m_prompts;
    QLabel* m_areaLabel = nullptr;  // LMDSimpleLabel7
    CodeGrid* m_ascii = nullptr;
    CodeGrid* m_hex = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_copyToggle = nullptr;
    QWidget* m_copyPanel = nullptr;
    QComboBox* m_copyFrom = nullptr;
    std::array<QCheckBox*, 6> m_copyTo{};
};

}  // namespace quorva::alarm
