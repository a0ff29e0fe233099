#pragma once
// The alarm code of an alarm area: up to 40 bytes the device sends to the
// alarm receiver when the area fires. The code is the first alarmCodeCount
// entries of alarmCode, each 0..255, and every later entry is 256 ("no byte");
// every path that edits a code keeps it that way, and a setup read from a file
// or the device is repaired to it. The management systems' names belong here
// too: the setup summary names the chosen one.

#include <QByteArray>
#include <QString>

#include "setup/SetupData.h"

namespace quorva::alarm {

// ---- the invariant -----------------------------------------------------------

// Makes the code whole again: the count becomes the number of leading entries
// that hold a byte (0..255, at most 40) and every entry behind them becomes
// 256. A code that already keeps the invariant is left as it is. True when
// anything changed.
bool normaliseCode(AlarmArea& area);
// True when count and entries keep the invariant.
bool codeIsWhole(const AlarmArea& area);
// "Löschen": every entry 256, count 0.
void clearCode(AlarmArea& area);
// The code's bytes, in order.
QByteArray codeBytes(const AlarmArea& area);
// Replaces the code by `bytes` (at most 40 are taken).
void setCode(AlarmArea& area, QByteArrayView bytes);

// Repairs the codes of the alarm areas 1..6 of both setups, as a setup file or
// image may bring them broken. The reserved records are left as they are: they
// are never edited, and a file carries them back unchanged.
void normaliseCodes(SetupData& data);

// The management systems of the "Management System" list, by item index.
inline constexpr int kManagementSystems = 10;
inline constexpr int kManagementIndexes = 64;
QString managementSystemName(int system);

}  // namespace quorva::alarm
