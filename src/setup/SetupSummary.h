#pragma once
// A readable summary of a setup for the command line and for logs.

#include <QString>

#include "setup/SetupData.h"

namespace quorva {

// Reset time list for internalResetTime and relayResetTime (seconds).
inline constexpr int kResetTimes[12] = {1, 2, 3, 4, 5, 7, 10, 20, 30, 60, 120, 240};
// Sabotage delay list for sabotageDelay (seconds).
inline constexpr int kSabotageDelays[6] = {5, 10, 20, 60, 120, 240};

QString describeSetup(const SetupData& data);

}  // namespace quorva
