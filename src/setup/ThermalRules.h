#pragma once
// The thermal camera options of the global block: what the dialog shows for
// them and what its "aktiv" box does to them.

#include "setup/SetupData.h"

namespace quorva::alarm {

inline constexpr int kThermalMakers = 2;     // "-", "Flir"
inline constexpr int kSuppressionTimes = 7;  // 1, 2, 3, 4, 5, 7, 10 s
inline constexpr int kSuppressionSeconds[kSuppressionTimes] = {1, 2, 3, 4, 5, 7, 10};
inline constexpr int kFfcIntervals = 10;  // "Auto", "1 min" .. "9 min"
// Images of the main tool bar's thermal button.
inline constexpr int kThermalOnImage = 12;
inline constexpr int kThermalOffImage = 13;

struct ThermalView {
    bool active = false;
    bool groupsEnabled = false;  // "Hersteller" and "Flir FFC - Control"
    int maker = -1;              // list selection, -1 none
    int suppression = -1;
    bool ffcOn = false;
    bool intervalEnabled = false;
    int interval = 0;  // 0 "Auto"
    int image = kThermalOffImage;
};

// The controls for the block. With the mode off no maker and no suppression
// time are shown, whatever the fields hold; a stored index outside its list
// shows nothing either.
ThermalView thermalView(const GlobalBlock& g);

// "aktiv" checked: the mode on. Unchecked: off, with maker and suppression
// time back to their first entries; the FFC values are kept.
void setThermalActive(GlobalBlock& g, bool on);

int thermalImage(const GlobalBlock& g);

}  // namespace quorva::alarm
