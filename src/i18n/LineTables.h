#pragma once
// Which text line of which section labels which control. Controls are named
// by their Qt object name; the windows give their widgets, actions and menus
// exactly these names so that the texts find them.

#include "i18n/LanguageSections.h"

#include <QStringView>

#include <optional>
#include <span>

namespace quorva::i18n {

// What a line does to its target. Controls of a kind Qt lacks are mapped onto
// the nearest Qt notion when the line is applied (see ui/TextTargets.h).
enum class TextRole : quint8 {
    Title,        // the window's title
    Caption,      // caption of a label, button, check/radio box, group box,
                  // tab page, menu or menu item
    Hint,         // tool tip of a control or action
    ItemText,     // item `index` of a list, combo box, radio group, button panel or menu
    ItemHint,     // tool tip of item `index` (the buttons of a button panel)
    ColumnTitle,  // header of column `index` of a list or grid
    BuddyLabel,   // the label attached to a control (a labelled combo box)
    Message,      // entry `index` of the window's MessageTable
};

struct LineTarget {
    int line = 0;  // text line of the section, from 1
    TextRole role = TextRole::Caption;
    QStringView object;  // Qt object name; empty for Title and Message
    int index = 0;       // item, column or message entry
    // Set when the control belongs to another window than the section's own
    // (the thermal camera's title also labels a tool button of the main window).
    std::optional<Section> window;
};

// The targets of one section, sorted by line. A line may have several targets;
// a line that has none goes nowhere.
std::span<const LineTarget> lineTable(Section section);

}  // namespace quorva::i18n
