#pragma once
// What differs between two setups, one readable line per difference:
//
//   setup 2 / alarm area 3 / sensitivity: 6 -> 8
//   setup 1 / time table / Mon 06:00-08:45: off -> on
//   setup 1 / counter zone 2 corner 1: (300,200) -> (310,205)
//   alarm receiver address: 192.168.1.254 -> 10.0.0.9
//
// Lines come grouped: setup 1 (its main areas, alarm areas, time table,
// counters and zones, the per-setup alarm transmission fields), then setup 2,
// then the settings that belong to neither. Only what the device works with
// is compared: bank 0's eight slots and the global settings. The editor's
// selection, the editor state kept in reference objects, the reserved records
// and banks, and points beyond a polygon's point count are left out, as are
// the characters of passwords (a changed password reads "changed").

#include <QStringList>

#include <array>

#include "setup/SetupData.h"

namespace quorva {

// The words the lines are made of, in a fixed order. The program takes them
// from the language file (one text line each, in this order); the command
// line always uses the English wording, which scripts parse.
// clang-format off
enum class DiffTerm : int {
    // values
    On, Off, None, Changed, Points, ModelObject, ModelPerspective, ModeObject, ModeArea,
    ModeSabotage, LinkArea, LinkAreaInverted, SyncTwilight, SyncTimeServer, DomePreset,
    Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday,
    DomeType0, DomeType1, DomeType2, DomeType3, DomeType4, DomeType5, DomeType6, DomeType7,
    DomeType8,
    // where: the setup and its areas
    Setup, MainArea, AlarmArea, Active, Model, Polygon, Point, ForegroundReference,
    BackgroundReference, Corner, MaxSize, MinSize, Sensitivity, EvalMaxSize, ShadowFilter,
    Morphing, BinaryFilter, Statistics, DisturbanceSize, Track, Mode, Detections, PersonFilter,
    Match, Direction, ReferenceArea, Link, InternalResetTime, SwitchRelay, EvalExternalContact,
    NetworkAlarm, MaxArea, MinArea, ObjectModeActive, AreaModeActive, SabotageActive,
    SabotageThreshold, SabotageDelay, AlarmCode, DetectionDelay, DelayInterval, DelayAlarmCount,
    MinObjectCount, CgiString, TimeTable, Counter, CounterZoneCorner, VdsAlarm, VdsGlobalAlarm,
    VdsPreAlarm,
    // where: the settings of neither setup
    SetupSwitching, RelayBreakContact, ContactBreakContact, RelayResetTime, AlarmOverTcp,
    AlarmReceiverAddress, AlarmReceiverPort, VdsProtocol, VdsReceiverType, VdsBaseAddress,
    VdsClientAddress, VdsSabotageAlarm, CgiCommand, CgiLogin, CgiUser, CgiPassword,
    PictureObjectFrame, PictureCommand, ManagementSystem, ManagementIndex, ThermalCamera,
    ThermalMaker, ThermalSuppression, FfcControl, FfcInterval, CounterDeadTime, Tracking,
    DomeType, TrackingMode, TrackingAlarmDependent, ZoomDistance, Dome, DomeAddress, DomePort,
    DomeLogin, DomeUser, DomePassword, HomePreset, HomeTime, TrackingZone,
};
// clang-format on
inline constexpr int kDiffTermCount = static_cast<int>(DiffTerm::TrackingZone) + 1;

class DiffWording {
public:
    // English.
    DiffWording();

    // Takes `text` for `term` when it is not empty and uses exactly the
    // placeholders (%1, %2 …) of the English wording; otherwise keeps what
    // the term had and returns false. A translation that dropped or added a
    // placeholder would put numbers in the wrong place or none at all.
    bool set(DiffTerm term, const QString& text);
    const QString& operator[](DiffTerm term) const { return m_words[index(term)]; }

    static QString english(DiffTerm term);

private:
    static std::size_t index(DiffTerm t) { return static_cast<std::size_t>(t); }
    std::array<QString, kDiffTermCount> m_words;
};

QStringList diffSetups(const SetupData& before, const SetupData& after,
                       const DiffWording& words = DiffWording());

}  // namespace quorva
