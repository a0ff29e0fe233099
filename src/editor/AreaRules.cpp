/*
 * Applies the area editor's edit rules to SetupData: full frame and clear act on the selected slot
 * through currentRecord, the size-pair setters keep min below max, and the link functions store an
 * area number 1..6, plus 128 when inverted, in link1 and link2.
 */
#include "editor/AreaRules.h"

namespace quorva::editor {
namespace {

// A rectangle from (5,5) to (795,595) as four x,y corner pairs in drawing order.
constexpr int kFullFrame[8] = {5, 5, 795, 5, 795, 595, 5, 595};
constexpr int kInvertBit = 128;

}  // namespace

bool setFullFrame(SetupData& data) {
    if (data.currentSlot != 0) return false;
    const SlotRecord rec = currentRecord(data);
    rec.pointCount() = 4;
    for (int i = 0; i < 8; ++i) rec.points()[i] = kFullFrame[i];
    return true;
}

bool clearSlot(SetupData& data) {
    if (data.currentSlot == 0) return false;
    const SlotRecord rec = currentRecord(data);
    rec.active() = 0;
    rec.pointCount() = 0;
    return true;
}

void writeMaxAreaPercent(AlarmArea& area, int value) {
    area.maxAreaPercent = value;
    // Setting max to 20 while min is 25 pulls min to 19; a max of 0 drives min to -1.
    if (area.minAreaPercent >= value) area.minAreaPercent = value - 1;
}

void writeMinAreaPercent(AlarmArea& area, int value) {
    area.minAreaPercent = value;
    // Setting min to 30 while max is 30 pushes max to 31.
    if (value >= area.maxAreaPercent) area.maxAreaPercent = value + 1;
}

int linkArea(int linkValue) {
    // Clearing bit 128 leaves the area number: 131 names area 3 inverted, while 7 or 0 name none.
    const int n = linkValue & ~kInvertBit;
    return n >= 1 && n <= kAlarmAreas ? n : 0;
}

bool linkInverted(int linkValue) {
    return (linkValue & kInvertBit) != 0;
}

std::array<bool, kAlarmAreas> linkChoices(const AlarmArea& area, int slot) {
    std::array<bool, kAlarmAreas> offered;
    offered.fill(true);
    // slot - 1 is the area's own number (slot 2 is area 1); a value outside 1..6, such as 0 from
    // an empty operand, excludes nothing.
    for (int n : {slot - 1, linkArea(area.link1), linkArea(area.link2)})
        if (n >= 1 && n <= kAlarmAreas) offered[n - 1] = false;
    return offered;
}

void linkOff(AlarmArea& area, LinkOperand marked) {
    if (marked == LinkOperand::First) {
        area.link1 = 0;
        area.link2 = 0;
    } else if (marked == LinkOperand::Second) {
        area.link2 = 0;
    }
}

void linkChoose(AlarmArea& area, LinkOperand marked, int areaNumber, bool inverted) {
    // Numbers outside 1..6 leave both operands as they were.
    if (areaNumber < 1 || areaNumber > kAlarmAreas) return;
    const int value = inverted ? kInvertBit + areaNumber : areaNumber;
    if (marked == LinkOperand::Second)
        area.link2 = value;
    else
        area.link1 = value;
}

}  // namespace quorva::editor
