#pragma once
// Summary lines of what the time zone, thermal camera and tracking windows
// edit, for `quorva-cli setup show`.

#include <QString>

#include "setup/SetupData.h"

namespace quorva::schedule {

// The sync mode and, per setup, the active quarter hours of each day.
QString describeTimeTables(const GlobalBlock& g);
QString describeThermal(const GlobalBlock& g);
// Mode, domes and every zone that carries a preset.
QString describeTracking(const GlobalBlock& g);

}  // namespace quorva::schedule
