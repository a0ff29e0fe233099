#include "alarm/AlarmCodes.h"

#include <algorithm>

#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace quorva::alarm {
namespace {

bool isByte(std::int32_t v) {
    return v >= 0 && v <= 255;
}

// The columns the caret may reach by typing: the ASCII grid moves on while
// the column is below 38, the HEX grid while it is below 39.
constexpr int kAsciiLastMoveFrom = 38;
constexpr int kHexLastMoveFrom = 39;

bool isHexKey(int key) {
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_F) ||
           key == Qt::Key_Backspace || key == Qt::Key_Delete;
}

// One or two hexadecimal digits; -1 for anything else.
int hexValue(const QString& text) {
    if (text.isEmpty() || text.size() > 2) return -1;
    bool ok = false;
    const int v = text.toInt(&ok, 16);
    // toInt accepts a sign and blanks; a cell holds digits only.
    for (QChar c : text)
        if (!c.isDigit() && !(c >= u'A' && c <= u'F') && !(c >= u'a' && c <= u'f')) return -1;
    return ok ? v : -1;
}

}  // namespace

QString asciiCellText(std::int32_t code) {
    static const char* const kNames[32] = {"nul", "soh", "stx", "etx", "eot", "enq", "ack", "bel",
                                           "bs",  "ht",  "lf",  "vt",  "ff",  "cr",  "so",  "si",
                                           "dle", "dc1", "dc2", "dc3", "dc4", "nak", "syn", "etb",
                                           "can", "em",  "sub", "esc", "fs",  "gs",  "rs",  "us"};
    if (code >= 0 && code < 32) return QString::fromLatin1(kNames[code]);
    if (code == 32) return u" "_s;
    if (code > 32 && code < 127) return QString(QChar(code));
    if (code >= 127 && code <= 255) return u"¶"_s;
    return {};
}

QString hexCellText(std::int32_t code) {
    if (!isByte(code)) return {};
    return u"%1"_s.arg(code, 2, 16, QChar(u'0')).toUpper();
}

QString trimAsciiCell(const QString& text) {
    return text.size() > 1 ? text.right(1) : text;
}

QString trimHexCell(const QString& text) {
    return text.size() > 2 ? text.mid(1, 2) : text;
}

GridStep asciiKeyReleased(AlarmArea& area, int column, const QString& cellText, int key,
                          bool edited) {
    column = std::clamp(column, 0, kCodeColumns - 1);
    if (key == Qt::Key_Left || key == Qt::Key_Right) return {column, true};
    if (edited) {
        const QString c = trimAsciiCell(cellText);
        area.alarmCode[column] =
            c.isEmpty() ? kNoAlarmCode : static_cast<std::uint8_t>(toWin1252(c).at(0));
    }
    normaliseCode(area);
    if (key == Qt::Key_Backspace) return {std::max(column - 1, 0), true};
    // Only a typed character moves the caret on; Delete, Shift and keys that
    // typed nothing (Tab has moved it already) leave it where it is.
    const bool typed = edited && key != Qt::Key_Delete && !cellText.isEmpty();
    if (typed && column < kAsciiLastMoveFrom) ++column;
    return {column, true};
}

GridStep hexKeyReleased(AlarmArea& area, int column, const QString& cellText, int key) {
    column = std::clamp(column, 0, kCodeColumns - 1);
    if (!isHexKey(key)) return {column, true};
    const QString text = trimHexCell(cellText).toUpper();
    int value = kNoAlarmCode;
    if (!text.isEmpty()) {
        value = hexValue(text);
        if (value < 0) return {column, true};  // pasted junk: show the code again
    }
    area.alarmCode[column] = value;
    normaliseCode(area);
    if (text.size() == 2) {
        if (key == Qt::Key_Backspace) return {column, false};
        if (key != Qt::Key_Delete && column < kHexLastMoveFrom) ++column;
        return {column, true};
    }
    if (key == Qt::Key_Backspace && area.alarmCode[column] == kNoAlarmCode)
        return {std::max(column - 1, 0), true};
    return {column, false};
}

void copyCode(Bank& bank, int fromSlot, unsigned toSlots) {
    if (fromSlot < 2 || fromSlot >= kSlots) return;
    const AlarmArea& from = bank.alarmArea[fromSlot];
    for (int slot = 2; slot < kSlots; ++slot) {
        if (slot == fromSlot || !(toSlots & (1u << slot))) continue;
        AlarmArea& to = bank.alarmArea[slot];
        std::copy(std::begin(from.alarmCode), std::end(from.alarmCode), to.alarmCode);
        to.alarmCodeCount = from.alarmCodeCount;
    }
}

QByteArray generatedCode(int system, int index, int area) {
    if (system <= 0 || area < 1 || area > 6) return {};
    const int i = std::clamp(index, 0, kManagementIndexes - 1) + 1;
    if (system == 4 || system == 5)
        return "TRIGGER," + QByteArray::number(i) + ',' + QByteArray::number(std::min(area, 4)) +
               ",1";
    return "QRS" + QByteArray::number((i - 1) * 6 + area).rightJustified(3, '0');
}

void generateCodes(SetupData& data) {
    const int system = data.global.managementSystem;
    if (system <= 0) return;
    for (Setup& s : data.setups)
        for (int slot = 2; slot < kSlots; ++slot)
            setCode(s.banks[0].alarmArea[slot],
                    generatedCode(system, data.global.managementIndex, slot - 1));
}

}  // namespace quorva::alarm
