#pragma once
// Copying one setup's areas over the other: every area record of all banks,
// the setup's four counter zones, and its counter enable bits into both
// halves of counterFlags. The weekly tables and the alarm settings of the
// global block stay as they are.

#include "setup/SetupData.h"

namespace quorva::schedule {

// `from` is the source setup, 0 or 1; the target is the other one.
void copyTimeZone(SetupData& data, int from);

}  // namespace quorva::schedule
