#include "schedule/TimeTable.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorva::schedule {

int columnWidth(int column) {
    if (column == 0) return 65;
    return (column - 1) % 4 == 0 ? 20 : 8;
}

int columnLeft(int column) {
    int x = 0;
    for (int c = 0; c < column; ++c) x += columnWidth(c);
    return x;
}

int gridWidth() {
    return columnLeft(kColumns);
}

QString columnHeader(int column) {
    if (column < 1 || column >= kColumns || (column - 1) % 4 != 0) return {};
    return u"%1"_s.arg((column - 1) / 4, 2, 10, QChar(u'0'));
}

QString cursorText(int column) {
    const int q = std::clamp(column, 1, kQuarterHours) - 1;
    return u"%1:%2"_s.arg(q / 4, 2, 10, QChar(u'0')).arg(15 * (q % 4), 2, 10, QChar(u'0'));
}

CellShade cellShade(const GlobalBlock& g, int table, int quarter, int day) {
    if (g.syncMode == 1) return CellShade::Twilight;
    const int i = cellIndex(quarter, day);
    if (g.timeTable[table][i] != 1) return CellShade::Inactive;
    if (table == 1 && g.timeTable[0][i] == 1) return CellShade::Overlap;
    return CellShade::Active;
}

QRgb shadeColour(CellShade shade) {
    switch (shade) {
        case CellShade::Active:
            return qRgb(255, 0, 0);
        case CellShade::Overlap:
            return qRgb(255, 255, 0);
        case CellShade::Twilight:
            return qRgb(128, 128, 128);
        case CellShade::Inactive:
            break;
    }
    return qRgb(255, 255, 255);
}

void fillTable(GlobalBlock& g, int table, std::int32_t value) {
    std::fill(std::begin(g.timeTable[table]), std::end(g.timeTable[table]), value);
}

namespace {
bool dataCell(int column, int row) {
    return column >= 1 && column < kColumns && row >= 1 && row < kRows;
}
}  // namespace

bool TableBrush::press(Table& table, int column, int row) {
    if (!dataCell(column, row)) return false;
    const int i = cellIndex(column - 1, row - 1);
    m_value = table[i] == 1 ? 0 : 1;
    table[i] = m_value;
    m_column = column;
    m_row = row;
    m_painting = true;
    return true;
}

void TableBrush::move(Table& table, int column, int row) {
    if (!m_painting) return;
    // The selection stops at the grid's edge, however far the pointer goes.
    column = std::clamp(column, 1, kColumns - 1);
    row = std::clamp(row, 1, kRows - 1);
    for (int c = std::min(column, m_column); c <= std::max(column, m_column); ++c)
        for (int r = std::min(row, m_row); r <= std::max(row, m_row); ++r)
            table[cellIndex(c - 1, r - 1)] = m_value;
}

}  // namespace quorva::schedule
