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

#include "setup/SetupData.h"

namespace quorva {

QStringList diffSetups(const SetupData& before, const SetupData& after);

}  // namespace quorva
