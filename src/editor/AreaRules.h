#pragma once
// The rules the area editor keeps when the operator changes an area through
// the tool buttons, the area alarm size pair or the logical link menu.

#include <array>

#include "setup/SetupData.h"

namespace quorva::editor {

inline constexpr int kAlarmAreas = 6;

// Full frame: only main area 1 (slot 0) may take it. False, with nothing
// changed, for any other slot.
bool setFullFrame(SetupData& data);
// Clears the selected slot (active and pointCount 0, other fields kept).
// False, with nothing changed, for slot 0, which always keeps its polygon.
bool clearSlot(SetupData& data);

// The area alarm size pair: min stays below max.
void writeMaxAreaPercent(AlarmArea& area, int value);
void writeMinAreaPercent(AlarmArea& area, int value);

// --- Logical link -----------------------------------------------------------

enum class LinkOperand { None, First, Second };

// Area number (1..6) that a link value names, 0 when it names none.
int linkArea(int linkValue);
bool linkInverted(int linkValue);

// Which areas 1..6 the link menu offers for the area in `slot` (2..7): not
// the area itself, and neither of the areas its two operands already name.
// The same areas are offered under "AKTIV" and "INAKTIV".
std::array<bool, kAlarmAreas> linkChoices(const AlarmArea& area, int slot);

// "AUS": the first operand clears both, the second only itself.
void linkOff(AlarmArea& area, LinkOperand marked);
// An area item: 1..6, inverted for the "INAKTIV" submenu. An unmarked menu
// sets the first operand.
void linkChoose(AlarmArea& area, LinkOperand marked, int areaNumber, bool inverted);

}  // namespace quorva::editor
