#include "editor/PanelMap.h"

#include <algorithm>
#include <array>

#include "editor/AreaRules.h"

namespace quorva::editor {
namespace {

MainArea* mainOf(SetupData& d) {
    return currentRecord(d).main;
}
AlarmArea* alarmOf(SetupData& d) {
    return currentRecord(d).alarm;
}

// The field accessors, one per row; a macro keeps the rows readable.
#define MAIN_FIELD(expr)                \
    [](SetupData& d) -> std::int32_t* { \
        MainArea* m = mainOf(d);        \
        return m ? &m->expr : nullptr;  \
    }
#define ALARM_FIELD(expr)               \
    [](SetupData& d) -> std::int32_t* { \
        AlarmArea* a = alarmOf(d);      \
        return a ? &a->expr : nullptr;  \
    }
#define GLOBAL_FIELD(name) [](SetupData& d) -> std::int32_t* { return &d.global.name; }

using K = ControlKind;
using P = PanelPage;
using A = AfterWrite;
using L = ValueList;

// clang-format off
const std::array kControls = {
    // Main area page
    PanelControl{u"LMDScrollBar1", K::ScrollBar, P::Main, MAIN_FIELD(referenceObject[0].maxSizePercent), 100, 500, u"LMDSimpleLabel10", u"%", 1},
    PanelControl{u"LMDScrollBar2", K::ScrollBar, P::Main, MAIN_FIELD(referenceObject[0].minSizePercent), 10, 100, u"LMDSimpleLabel12", u"%", 2},
    PanelControl{u"LMDSpinEdit1",  K::Spin,      P::Main, MAIN_FIELD(referenceObject[0].sensitivity), 1, 10},
    PanelControl{u"LMDScrollBar3", K::ScrollBar, P::Main, MAIN_FIELD(referenceObject[1].maxSizePercent), 100, 500, u"LMDSimpleLabel20", u"%", 3},
    PanelControl{u"LMDScrollBar4", K::ScrollBar, P::Main, MAIN_FIELD(referenceObject[1].minSizePercent), 10, 100, u"LMDSimpleLabel22", u"%", 4},
    PanelControl{u"LMDSpinEdit2",  K::Spin,      P::Main, MAIN_FIELD(referenceObject[1].sensitivity), 1, 10},
    PanelControl{u"LMDCheckBox1",  K::Check,     P::Main, MAIN_FIELD(evalMaxSize), 0, 1},
    PanelControl{u"LMDCheckBox2",  K::Check,     P::Main, MAIN_FIELD(shadowFilter), 0, 1},
    PanelControl{u"LMDCheckBox3",  K::Check,     P::Main, MAIN_FIELD(morphing), 0, 1},
    PanelControl{u"LMDCheckBox4",  K::Check,     P::Main, MAIN_FIELD(statistics), 0, 1},
    PanelControl{u"LMDTrackBar7",  K::TrackBar,  P::Main, MAIN_FIELD(binaryFilter), 0, 5, {}, {}, 0, A::NoRefresh},
    PanelControl{u"LMDTrackBar2",  K::TrackBar,  P::Main, MAIN_FIELD(disturbanceSize), 10, 90, u"LMDSimpleLabel32", u"%"},
    PanelControl{u"LMDRadioGroup1", K::Radio,    P::Main, MAIN_FIELD(track), 0, 2},

    // Object detection page
    PanelControl{u"LMDSpinEdit3",  K::Spin,     P::ObjectDetection, ALARM_FIELD(detectionCount), 1, 5},
    PanelControl{u"LMDCheckBox5",  K::Check,    P::ObjectDetection, ALARM_FIELD(personFilter), 0, 1},
    PanelControl{u"LMDTrackBar3",  K::TrackBar, P::ObjectDetection, ALARM_FIELD(matchPercent), 10, 100, u"LMDSimpleLabel34", u"%"},
    PanelControl{u"LMDSpeedButton7",  K::Toggle, P::ObjectDetection, ALARM_FIELD(directions[0]), 0, 1},
    PanelControl{u"LMDSpeedButton8",  K::Toggle, P::ObjectDetection, ALARM_FIELD(directions[1]), 0, 1},
    PanelControl{u"LMDSpeedButton9",  K::Toggle, P::ObjectDetection, ALARM_FIELD(directions[2]), 0, 1},
    PanelControl{u"LMDSpeedButton10", K::Toggle, P::ObjectDetection, ALARM_FIELD(directions[3]), 0, 1},
    PanelControl{u"LMDSpeedButton11", K::Toggle, P::ObjectDetection, ALARM_FIELD(directions[4]), 0, 1},
    PanelControl{u"LMDSpeedButton12", K::Toggle, P::ObjectDetection, ALARM_FIELD(directions[5]), 0, 1},
    PanelControl{u"LMDSpeedButton13", K::Toggle, P::ObjectDetection, ALARM_FIELD(directions[6]), 0, 1},
    PanelControl{u"LMDSpeedButton14", K::Toggle, P::ObjectDetection, ALARM_FIELD(directions[7]), 0, 1},
    PanelControl{u"LMDCheckBox6",  K::Check,    P::ObjectDetection, ALARM_FIELD(referenceArea), 0, 1},
    PanelControl{u"LMDComboBox1",  K::Combo,    P::ObjectDetection, ALARM_FIELD(internalResetTime), 0, 11, {}, {}, 0, A::Refresh, L::ResetTimes},
    PanelControl{u"LMDComboBox2",  K::Combo,    P::ObjectDetection, GLOBAL_FIELD(relayResetTime), 0, 11, {}, {}, 0, A::Refresh, L::ResetTimes},
    PanelControl{u"LMDCheckBox7",  K::Check,    P::ObjectDetection, ALARM_FIELD(switchRelay), 0, 1},
    PanelControl{u"LMDCheckBox8",  K::Check,    P::ObjectDetection, GLOBAL_FIELD(relayBreakContact), 0, 1},
    PanelControl{u"LMDCheckBox9",  K::Check,    P::ObjectDetection, ALARM_FIELD(evalExternalContact), 0, 1},
    PanelControl{u"LMDCheckBox10", K::Check,    P::ObjectDetection, GLOBAL_FIELD(contactBreakContact), 0, 1},
    PanelControl{u"LMDCheckBox11", K::Check,    P::ObjectDetection, ALARM_FIELD(objectModeActive), 0, 1},
    PanelControl{u"LMDCheckBox23", K::Check,    P::ObjectDetection, ALARM_FIELD(delayEnabled), 0, 1},
    PanelControl{u"LMDTrackBar1",  K::TrackBar, P::ObjectDetection, ALARM_FIELD(delayInterval), 2, 240, u"LMDSimpleLabel79", u"s"},
    PanelControl{u"LMDTrackBar5",  K::TrackBar, P::ObjectDetection, ALARM_FIELD(delayAlarmCount), 1, 100, u"LMDSimpleLabel80"},
    PanelControl{u"LMDTrackBar8",  K::TrackBar, P::ObjectDetection, ALARM_FIELD(minObjectCount), 1, 10, u"LMDSimpleLabel86"},

    // Area alarm page
    PanelControl{u"LMDSpinEdit5",  K::Spin,      P::AreaAlarm, ALARM_FIELD(detectionCount), 1, 5},
    PanelControl{u"LMDCheckBox12", K::Check,     P::AreaAlarm, ALARM_FIELD(referenceArea), 0, 1},
    PanelControl{u"LMDComboBox4",  K::Combo,     P::AreaAlarm, ALARM_FIELD(internalResetTime), 0, 11, {}, {}, 0, A::Refresh, L::ResetTimes},
    PanelControl{u"LMDComboBox3",  K::Combo,     P::AreaAlarm, GLOBAL_FIELD(relayResetTime), 0, 11, {}, {}, 0, A::Refresh, L::ResetTimes},
    PanelControl{u"LMDCheckBox13", K::Check,     P::AreaAlarm, ALARM_FIELD(switchRelay), 0, 1},
    PanelControl{u"LMDCheckBox14", K::Check,     P::AreaAlarm, GLOBAL_FIELD(relayBreakContact), 0, 1},
    PanelControl{u"LMDCheckBox15", K::Check,     P::AreaAlarm, ALARM_FIELD(evalExternalContact), 0, 1},
    PanelControl{u"LMDCheckBox16", K::Check,     P::AreaAlarm, GLOBAL_FIELD(contactBreakContact), 0, 1},
    PanelControl{u"LMDCheckBox17", K::Check,     P::AreaAlarm, ALARM_FIELD(areaModeActive), 0, 1},
    PanelControl{u"LMDScrollBar5", K::ScrollBar, P::AreaAlarm, ALARM_FIELD(maxAreaPercent), 10, 100, u"LMDSimpleLabel49", u"%", 0, A::MaxAreaRule},
    PanelControl{u"LMDScrollBar6", K::ScrollBar, P::AreaAlarm, ALARM_FIELD(minAreaPercent), 5, 90, u"LMDSimpleLabel51", u"%", 0, A::MinAreaRule},
    PanelControl{u"LMDSpinEdit4",  K::Spin,      P::AreaAlarm, ALARM_FIELD(areaSensitivity), 1, 10},

    // Sabotage page
    PanelControl{u"LMDComboBox5",  K::Combo,    P::Sabotage, GLOBAL_FIELD(relayResetTime), 0, 11, {}, {}, 0, A::Refresh, L::ResetTimes},
    PanelControl{u"LMDCheckBox19", K::Check,    P::Sabotage, ALARM_FIELD(switchRelay), 0, 1},
    PanelControl{u"LMDCheckBox20", K::Check,    P::Sabotage, GLOBAL_FIELD(relayBreakContact), 0, 1},
    PanelControl{u"LMDCheckBox21", K::Check,    P::Sabotage, ALARM_FIELD(evalExternalContact), 0, 1},
    PanelControl{u"LMDCheckBox22", K::Check,    P::Sabotage, GLOBAL_FIELD(contactBreakContact), 0, 1},
    PanelControl{u"LMDCheckBox18", K::Check,    P::Sabotage, ALARM_FIELD(sabotageActive), 0, 1},
    PanelControl{u"LMDTrackBar4",  K::TrackBar, P::Sabotage, ALARM_FIELD(sabotageThreshold), 10, 100, u"LMDSimpleLabel62", u"%"},
    PanelControl{u"LMDComboBox6",  K::Combo,    P::Sabotage, ALARM_FIELD(sabotageDelay), 0, 5, {}, {}, 0, A::Refresh, L::SabotageDelays},
};
// clang-format on

#undef MAIN_FIELD
#undef ALARM_FIELD
#undef GLOBAL_FIELD

}  // namespace

std::span<const PanelControl> panelControls() {
    return kControls;
}

const PanelControl* panelControl(QStringView name) {
    for (const PanelControl& c : kControls)
        if (c.name == name) return &c;
    return nullptr;
}

bool modeKnown(int mode) {
    return mode >= 3 && mode <= 5;
}

PanelPage pageForSlot(SetupData& data) {
    const AlarmArea* a = alarmOf(data);
    if (!a) return PanelPage::Main;
    switch (a->mode) {
        case 4:
            return PanelPage::AreaAlarm;
        case 5:
            return PanelPage::Sabotage;
        default:
            return PanelPage::ObjectDetection;
    }
}

bool writeControl(SetupData& data, const PanelControl& control, int value, bool* refresh) {
    std::int32_t* field = control.field(data);
    if (!field) return false;
    value = std::clamp(value, control.minimum, control.maximum);
    switch (control.after) {
        case AfterWrite::MaxAreaRule:
            writeMaxAreaPercent(*alarmOf(data), value);
            break;
        case AfterWrite::MinAreaRule:
            writeMinAreaPercent(*alarmOf(data), value);
            break;
        case AfterWrite::Refresh:
        case AfterWrite::NoRefresh:
            *field = value;
            break;
    }
    if (refresh) *refresh = control.after != AfterWrite::NoRefresh;
    return true;
}

bool readControl(SetupData& data, const PanelControl& control, int* value) {
    const std::int32_t* field = control.field(data);
    if (!field) return false;
    *value = *field;
    return true;
}

}  // namespace quorva::editor
