#pragma once
// Editing an alarm code (its invariant is in setup/AlarmCodeRules.h). The operator types the code
// into two linked one-row grids, once as characters and once as hexadecimal
// bytes; the key rules of both grids live here, so that the window only moves
// texts and the caret.

#include <QString>

#include "setup/AlarmCodeRules.h"
#include "setup/SetupData.h"

namespace quorva::alarm {

// Columns of the code grids; one per code entry.
inline constexpr int kCodeColumns = kAlarmCodes;

// ---- what the grids show -----------------------------------------------------

// The ASCII cell of a code byte: 33..126 as the character, 0..31 by their
// control names ("nul" .. "us"), a blank for 32, "¶" for 127..255; empty for
// 256 and anything else that is no byte.
QString asciiCellText(std::int32_t code);
// The HEX cell: two upper-case hexadecimal digits; empty for no byte.
QString hexCellText(std::int32_t code);

// While a cell's text changes: an ASCII cell keeps only its last character, a
// HEX cell longer than two characters keeps its second and third.
QString trimAsciiCell(const QString& text);
QString trimHexCell(const QString& text);

// ---- key rules -----------------------------------------------------------------

// What a key release in a code grid did: where the caret goes and whether the
// cell under the caret is to be refilled from the code (the other cells are
// always refilled).
struct GridStep {
    int column = 0;
    bool refillCurrent = true;
};

// A key (Qt::Key) was released in the ASCII grid at `column` whose cell holds
// `cellText`; `edited` says whether the operator changed that text since the
// cell was last filled. An edited cell's character becomes the entry of that
// column; an emptied cell ends the code there and clears everything behind
// it. A cell nobody typed into keeps its entry, so a key that typed nothing
// (Shift, Tab, Home) cannot turn the "cr" shown for 13 into a "c". The caret
// moves on to the next cell after a typed character (while the column is
// below 38) and one cell back after Backspace.
GridStep asciiKeyReleased(AlarmArea& area, int column, const QString& cellText, int key,
                          bool edited);

// The same for the HEX grid. Only digits, the letters A..F, Backspace and
// Delete edit; any other key just refills. One or two hexadecimal digits give
// their value, an empty cell 256. With two digits a typed key moves on to the
// next cell (up to column 39); Backspace that emptied the cell moves one back.
GridStep hexKeyReleased(AlarmArea& area, int column, const QString& cellText, int key);

// ---- copying and generating ----------------------------------------------------

// Copies the code of alarm area slot `fromSlot` (2..7) to every slot of
// `toSlots` (bit n set: slot n) within one bank.
void copyCode(Bank& bank, int fromSlot, unsigned toSlots);

// The code that `system` gets for alarm area `area` (1..6) at list index
// `index` (0..63, shown as 1..64): empty for system 0 and below (nothing is
// generated), "TRIGGER,I,k,1" for DiViCro and idip (k = area up to 4), and
// "QRS" with the area's three-digit running number for any other system.
// An index outside the list counts as its nearest end.
QByteArray generatedCode(int system, int index, int area);

// "OK" and "Übernehmen" of the alarm dialog: with a management system chosen,
// every alarm area of both setups gets its generated code. Nothing changes for
// system 0.
void generateCodes(SetupData& data);

}  // namespace quorva::alarm
