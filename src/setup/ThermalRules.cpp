/*
 * Derives the thermal dialog state from the global block and applies its "aktiv" box; all three
 * functions key off thermalActive being exactly 1.
 */
#include "setup/ThermalRules.h"

namespace quorva::alarm {
namespace {
// Returns -1, meaning no list selection, for an out-of-list index.
int listIndex(int value, int size) {
    return value >= 0 && value < size ? value : -1;
}
}  // namespace

ThermalView thermalView(const GlobalBlock& g) {
    ThermalView v;
    v.image = thermalImage(g);
    if (g.thermalActive != 1) return v;
    v.active = true;
    v.groupsEnabled = true;
    v.maker = listIndex(g.thermalMaker, kThermalMakers);
    v.suppression = listIndex(g.thermalAlarmSuppression, kSuppressionTimes);
    if (g.ffcControlOn == 1) {
        v.ffcOn = true;
        v.intervalEnabled = true;
        // Intervals at or above 10 show as 0, the "Auto" entry.
        v.interval = g.ffcInterval < kFfcIntervals ? g.ffcInterval : 0;
    }
    return v;
}

void setThermalActive(GlobalBlock& g, bool on) {
    g.thermalActive = on ? 1 : 0;
    if (!on) {
        g.thermalMaker = 0;
        g.thermalAlarmSuppression = 0;
    }
}

int thermalImage(const GlobalBlock& g) {
    return g.thermalActive == 1 ? kThermalOnImage : kThermalOffImage;
}

}  // namespace quorva::alarm
