#pragma once
// What the alarm dialog and its pages work on: the edit copy of both setups
// and the global block, and the setup and alarm area the dialog has selected.
// "OK" and "Übernehmen" write the copy back; until then the setup is untouched.

#include <memory>

#include "setup/SetupData.h"

namespace quorva::alarm {

struct AlarmEditCopy {
    std::unique_ptr<SetupData> data = std::make_unique<SetupData>();
    int setup = 0;  // 0 or 1
    int slot = 2;   // alarm area slot 2..7
    // The controls are being set from the copy: what they report meanwhile
    // is no edit of the operator's.
    bool refreshing = false;

    GlobalBlock& global() { return data->global; }
    AlarmArea& area() { return data->setups[setup].banks[0].alarmArea[slot]; }
};

}  // namespace quorva::alarm
