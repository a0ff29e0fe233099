#pragma once
// Every control of the parameter pages and the field it edits, as data: the
// window builds its handlers and its refresh from this table, so a control
// cannot write one field and show another.

#include <QStringView>

#include <cstdint>
#include <span>

#include "setup/SetupData.h"

namespace quorva::editor {

// Pages of the parameter panel, in page order.
enum class PanelPage { Main, ObjectDetection, AreaAlarm, Sabotage, Counter };
inline constexpr int kPanelPages = 5;

enum class ControlKind {
    Check,      // check box: 1 checked, 0 not
    Toggle,     // toggle button: 1 down, 0 up
    Spin,       // spin edit: its value
    ScrollBar,  // scroll bar: its position
    TrackBar,   // track bar: its position
    Combo,      // combo box: the item index
    Radio,      // radio group: the item index
};

enum class AfterWrite {
    Refresh,      // the panels are refreshed
    NoRefresh,    // the binary filter bar writes and stays quiet
    MaxAreaRule,  // "max. Fläche": min is kept below it
    MinAreaRule,  // "min. Fläche": max is kept above it
};

enum class ValueList { None, ResetTimes, SabotageDelays };

struct PanelControl {
    QStringView name;
    ControlKind kind;
    PanelPage page;
    // The field in the selected record (or a global field); null when the
    // selected slot has no such field (a main area control with an alarm
    // area selected and the other way round).
    std::int32_t* (*field)(SetupData&);
    int minimum;
    int maximum;
    QStringView valueLabel = {};  // label showing the value, empty if none
    QStringView suffix = {};      // after the value: "%" or "s"
    int sizeBar = 0;              // 1..4: a size bar of the main area page (preview)
    AfterWrite after = AfterWrite::Refresh;
    ValueList list = ValueList::None;
};

std::span<const PanelControl> panelControls();
const PanelControl* panelControl(QStringView name);

// The page that shows the selected slot: the main area page for slots 0, 1,
// else by the alarm area's mode (object detection for any unknown mode).
PanelPage pageForSlot(SetupData& data);
// Whether an alarm area's mode is one whose page has its controls set.
bool modeKnown(int mode);

// Writes `value` (clamped to the control's range) into the control's field
// of the selected slot, with the size pair rule. False when the selected slot
// has no such field; `refresh` tells whether the panels follow.
bool writeControl(SetupData& data, const PanelControl& control, int value, bool* refresh = nullptr);
// The control's value from SetupData; false when the selected slot has none.
bool readControl(SetupData& data, const PanelControl& control, int* value);

}  // namespace quorva::editor
