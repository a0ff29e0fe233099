#pragma once
// The counter page of the area editor (LMDTabSheet5): the "aktiv" box, the
// four counter boxes of the selected setup, the dead time bar, the month
// totals of the last counter read in two lists (setup 1 and setup 2), the
// "csv-Datei speichern" box and the read and clear buttons. The boxes and
// the bar write SetupData at once; the buttons only ask, the window decides.

#include <QWidget>

#include <array>
#include <cstdint>

#include "setup/SetupData.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QSlider;
class QToolButton;
class QTreeWidget;

namespace quorva::editor {

class CounterPage : public QWidget {
    Q_OBJECT

public:
    CounterPage(SetupData& setup, QWidget* parent);

    // Sets the page from SetupData (dead time, "aktiv", counter boxes).
    void refreshCounterView();
    // The refresh of the whole panel: the dead time and "aktiv" only.
    void refreshBasics();
    // Which zones are drawn: the counter boxes of the selected setup.
    std::array<bool, 4> zonesShown() const;

    // The totals of the last counter read and the month shown of them (0 A, 1 B).
    void setTotals(const std::array<std::uint32_t, 32>& totals) { m_totals = totals; }
    const std::array<std::uint32_t, 32>& totals() const { return m_totals; }
    void showMonth(int month);
    // The month buttons' captions from the hidden month list: item month - 1,
    // or item 12 (A) / 13 (B) for a month of 0 or above 12.
    void setMonthCaptions(int monthA, int monthB);
    bool csvWanted() const;
    QString clearTitle() const;
    QString clearText() const;

Q_SIGNALS:
    // A counter box changed: zone `zone` is loaded again and drawn.
    void counterBoxChanged(int zone);
    // "aktiv" changed the flags: the zones are drawn again.
    void flagsChanged();
    void readRequested();
    void clearRequested();

private:
    void aktivToggled(bool on);
    void setGroupsEnabled(bool on);

    SetupData& m_data;
    std::array<std::uint32_t, 32> m_totals{};
    QCheckBox* m_aktiv = nullptr;
    QGroupBox* m_counterGroup = nullptr;
    QGroupBox* m_deadTimeGroup = nullptr;
    std::array<QCheckBox*, 4> m_boxes{};
    QSlider* m_deadTime = nullptr;
    QLabel* m_deadTimeValue = nullptr;
    std::array<QToolButton*, 2> m_monthButtons{};
    std::array<QTreeWidget*, 2> m_lists{};
    QListWidget* m_months = nullptr;
    QCheckBox* m_csv = nullptr;
    QLabel* m_clearTitle = nullptr;
    QLabel* m_clearText = nullptr;
};

}  // namespace quorva::editor
