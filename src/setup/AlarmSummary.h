#pragma once
// The alarm settings of a setup as readable lines, for `quorva-cli setup show`.

#include <QString>

#include "setup/SetupData.h"

namespace quorva::alarm {

// An alarm area's code as hexadecimal bytes ("51 52 53"), "none" when empty.
QString codeHex(const AlarmArea& area);

// Management system, VDS, CGI and alarm picture settings, two blanks in front
// of each line, every line ended. The CGI password is not shown.
QString describeAlarmSettings(const GlobalBlock& g);

}  // namespace quorva::alarm
