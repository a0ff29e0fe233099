#pragma once
// The two weekly tables that decide which setup is active: 96 quarter hours
// by 7 days, cell q * 7 + d, 1 = active. How a cell is shown, how the grids
// are laid out and how a drag with the mouse paints a rectangle of cells.

#include <QRgb>
#include <QString>

#include <cstdint>

#include "setup/SetupData.h"
#include "setup/TimeTableCells.h"

namespace quorva::schedule {

// Grid layout: column 0 and row 0 are fixed, column c >= 1 is quarter hour
// c - 1 and row r >= 1 is day r - 1.
inline constexpr int kColumns = kQuarterHours + 1;
inline constexpr int kRows = kDays + 1;
inline constexpr int kRowHeight = 15;

// Column widths: 65 for the day names, 20 for the first quarter of each hour
// (it carries the hour), 8 for the others.
int columnWidth(int column);
int columnLeft(int column);
int gridWidth();
// "00".."23" over the first quarter of each hour, empty elsewhere.
QString columnHeader(int column);
// Start time of the column's quarter hour, "hh:mm".
QString cursorText(int column);

enum class CellShade { Inactive, Active, Overlap, Twilight };
// How cell (quarter, day) of table `table` (0, 1) is shown. The second table
// shows an overlap where the first marks the same quarter hour; in
// twilight-switch mode every cell is gray whatever it holds.
CellShade cellShade(const GlobalBlock& g, int table, int quarter, int day);
QRgb shadeColour(CellShade shade);

// Every cell of `table` to `value` (the "0:00 - 24:00" and "Löschen" buttons).
void fillTable(GlobalBlock& g, int table, std::int32_t value);

// Painting with the mouse on one table: the press picks the value (0 on an
// active cell, else 1) and sets the pressed cell; every later pointer position
// paints the rectangle between the pressed cell and it. Cells that leave the
// rectangle keep the value they took.
class TableBrush {
public:
    // False (and nothing painted) for a fixed row or column.
    bool press(Table& table, int column, int row);
    void move(Table& table, int column, int row);
    void release() { m_painting = false; }
    bool painting() const { return m_painting; }
    std::int32_t value() const { return m_value; }

private:
    bool m_painting = false;
    std::int32_t m_value = 1;
    int m_column = 1;
    int m_row = 1;
};

}  // namespace quorva::schedule
