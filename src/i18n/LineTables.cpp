#include "i18n/LineTables.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "i18n/DiffTexts.h"

namespace quorva::i18n {
namespace {

// Builds a section's table at compile time; a table that outgrows its capacity
// fails to compile (std::array::at throws in a constant expression).
template <std::size_t N>
struct Table {
    std::array<LineTarget, N> rows{};
    std::size_t count = 0;

    constexpr Table& add(const LineTarget& t) {
        rows.at(count) = t;
        ++count;
        return *this;
    }
    constexpr Table& title(int line) { return add({line, TextRole::Title, {}, 0, {}}); }
    constexpr Table& cap(int line, QStringView object) {
        return add({line, TextRole::Caption, object, 0, {}});
    }
    // Consecutive lines, one control each.
    constexpr Table& caps(int first, std::initializer_list<QStringView> objects) {
        for (QStringView o : objects) cap(first++, o);
        return *this;
    }
    constexpr Table& hint(int line, QStringView object) {
        return add({line, TextRole::Hint, object, 0, {}});
    }
    constexpr Table& hints(int first, std::initializer_list<QStringView> objects) {
        for (QStringView o : objects) hint(first++, o);
        return *this;
    }
    constexpr Table& items(int first, QStringView object, int count_) {
        for (int i = 0; i < count_; ++i) add({first + i, TextRole::ItemText, object, i, {}});
        return *this;
    }
    constexpr Table& itemHints(int first, QStringView object, int count_) {
        for (int i = 0; i < count_; ++i) add({first + i, TextRole::ItemHint, object, i, {}});
        return *this;
    }
    constexpr Table& columns(int first, QStringView object, int count_) {
        for (int i = 0; i < count_; ++i) add({first + i, TextRole::ColumnTitle, object, i, {}});
        return *this;
    }
    constexpr Table& buddy(int line, QStringView object) {
        return add({line, TextRole::BuddyLabel, object, 0, {}});
    }
    constexpr Table& messages(int firstLine, int lastLine, int firstEntry) {
        for (int l = firstLine; l <= lastLine; ++l)
            add({l, TextRole::Message, {}, firstEntry + (l - firstLine), {}});
        return *this;
    }
    constexpr Table& elsewhere(int line, Section window, TextRole role, QStringView object) {
        return add({line, role, object, 0, window});
    }
    // Lines in file order, so that where two lines write one control the later wins.
    constexpr Table sorted() const {
        Table t = *this;
        std::sort(t.rows.begin(), t.rows.begin() + static_cast<std::ptrdiff_t>(t.count),
                  [](const LineTarget& a, const LineTarget& b) { return a.line < b.line; });
        return t;
    }
    std::span<const LineTarget> span() const { return {rows.data(), count}; }
};

// Main window: menus, tool button hints and its share of the message table.
constexpr auto kUnit1 = [] {
    Table<112> t;
    t.caps(1, {u"D1", u"D11", u"D12", u"D13", u"D15", u"B1",  u"B11", u"B12",
               u"E1", u"E11", u"E12", u"E14", u"E15", u"E17", u"E18", u"E19",
               u"F1", u"F11", u"F12", u"G1",  u"G11", u"G12", u"G13", u"I1"});
    t.hints(25, {u"ToolButton1", u"ToolButton2", u"ToolButton4", u"ToolButton6", u"ToolButton7",
                 u"ToolButton8", u"ToolButton10", u"ToolButton12", u"ToolButton13", u"ToolButton14",
                 u"ToolButton18"});
    t.messages(36, 61, 0);
    t.caps(62, {u"G14", u"D14"});
    t.messages(64, 66, 26);
    t.caps(67, {u"Label1", u"Label2", u"Toolbox1", u"Label3", u"Label4"});
    t.messages(72, 72, 29);
    t.caps(73, {u"UhrzeitDatum1", u"LogFilespeichern1"});
    t.caps(75, {u"Januar1", u"Februar1", u"Maerz1", u"April1", u"Mai1", u"Juni1", u"Juli1",
                u"August1", u"September1", u"Oktober1", u"November1", u"Dezember1"});
    // Undo, redo, the history list and the names of the undo steps.
    t.messages(87, 106, 30);
    // The tool buttons of tracking and the DVR, which have no menu item (the
    // thermal camera's hint is the thermal window's title).
    t.hints(107, {u"ToolButton21", u"ToolButton24"});
    // The file menu's commissioning report.
    t.caps(109, {u"ReportPdf", u"ReportPrint"});
    return t.sorted();
}();

constexpr auto kAlarmF = [] {
    Table<72> t;
    t.title(1);
    t.cap(2, u"LMDGroupBox2");
    t.items(3, u"LMDButtonPanel3", 2);
    t.caps(5, {u"LMDGroupBox1", u"LMDCheckBox20", u"LMDCheckBox22", u"LMDRadioButton1",
               u"LMDRadioButton2", u"LMDGroupBox4"});
    t.items(11, u"LMDButtonPanel1", 6);
    t.caps(17, {u"LMDCheckBox1", u"LMDCheckBox2", u"LMDCheckBox3", u"LMDCheckBox4", u"LMDTabSheet3",
                u"LMDGroupBox3", u"LMDSimpleLabel8", u"LMDSimpleLabel1", u"LMDSimpleLabel9",
                u"LMDGroupBox5", u"LMDSimpleLabel12", u"LMDSimpleLabel13", u"LMDGroupBox6"});
    t.items(30, u"LMDRadioGroup1", 3);
    t.buddy(33, u"LMDLabeledListComboBox1");
    t.caps(34, {u"LMDTabSheet4", u"LMDSimpleLabel4", u"LMDSimpleLabel2", u"LMDSimpleLabel3",
                u"LMDSpeedButton1", u"LMDSpeedButton2", u"LMDSimpleLabel11", u"LMDSimpleLabel10",
                u"LMDSpeedButton3", u"LMDSpeedButton6", u"LMDSpeedButton7", u"LMDSpeedButton8"});
    t.messages(46, 51, 0);
    t.caps(52,
           {u"LMDTabSheet4", u"LMDGroupBox8", u"LMDCheckBox15", u"LMDSimpleLabel17",
            u"LMDSpeedButton4", u"LMDGroupBox9", u"Label1", u"LMDSimpleLabel18", u"LMDGroupBox10",
            u"LMDRadioButton3", u"LMDRadioButton4", u"LMDGroupBox11", u"LMDSimpleLabel43",
            u"LMDSimpleLabel44", u"Label2", u"LMDSpeedButton5", u"Label3"});
    return t.sorted();
}();

constexpr auto kCopyF = [] {
    Table<12> t;
    t.title(1);
    t.caps(2, {u"LMDGroupBox3", u"LMDRadioGroup1", u"LMDRadioGroup2"});
    t.items(5, u"LMDRadioGroup1", 2);
    t.items(7, u"LMDRadioGroup2", 2);
    t.caps(9, {u"LMDSpeedButton8", u"LMDSpeedButton4"});
    t.messages(11, 12, 0);
    return t.sorted();
}();

constexpr auto kCPassF = [] {
    Table<6> t;
    t.title(1);
    t.caps(2, {u"LMDGroupBox3", u"LMDGroupBox1", u"LMDGroupBox2", u"LMDSpeedButton8",
               u"LMDSpeedButton1"});
    return t.sorted();
}();

// Area editor: selectors, tool hints, mode and link menus, the four parameter
// pages and the counter page.
constexpr auto kDrawF = [] {
    Table<200> t;
    t.items(1, u"LMDButtonPanel1", 8);
    t.itemHints(9, u"LMDButtonPanel1", 8);
    t.items(17, u"LMDButtonPanel3", 2);
    t.itemHints(19, u"LMDButtonPanel3", 2);
    t.hints(21, {u"LMDSpeedButton1", u"LMDSpeedButton2", u"LMDSpeedButton3", u"LMDSpeedButton4",
                 u"LMDSpeedButton5"});
    t.items(26, u"PopupMenu1", 2);
    t.items(28, u"PopupMenu2", 3);
    t.caps(31, {u"PopUp31", u"PopUp32", u"PopUp33", u"PopUp34", u"PopUp35", u"PopUp36", u"PopUp37",
                u"PopUp38", u"PopUp39", u"PopUp40", u"PopUp41", u"PopUp42", u"PopUp43", u"PopUp44",
                u"PopUp45"});
    // Object detection page.
    t.caps(46, {u"LMDCheckBox11", u"LMDSimpleLabel33", u"LMDCheckBox5", u"LMDSimpleLabel38",
                u"LMDCheckBox6", u"LMDSimpleLabel40", u"LMDSimpleLabel42", u"LMDSimpleLabel43",
                u"LMDCheckBox7", u"LMDCheckBox8", u"LMDSimpleLabel44", u"LMDSimpleLabel66",
                u"LMDSimpleLabel74", u"LMDSimpleLabel67", u"LMDCheckBox9", u"LMDCheckBox10",
                u"LMDSpeedButton17"});
    // Main area page; line 82 goes nowhere.
    t.caps(63, {u"LMDSimpleLabel6", u"LMDSimpleLabel4", u"LMDSimpleLabel9", u"LMDSimpleLabel11",
                u"LMDSimpleLabel15", u"LMDSimpleLabel16", u"LMDSimpleLabel19", u"LMDSimpleLabel21",
                u"LMDSimpleLabel25", u"LMDCheckBox1", u"LMDCheckBox2", u"LMDCheckBox3",
                u"LMDSimpleLabel77", u"LMDSimpleLabel26"});
    t.items(77, u"LMDRadioGroup1", 3);
    t.caps(80, {u"Label10", u"Label11"});
    t.caps(83, {u"Label12", u"LMDCheckBox4", u"LMDSimpleLabel31"});
    // Area alarm page.
    t.caps(86,
           {u"LMDCheckBox17", u"LMDSimpleLabel45", u"LMDSimpleLabel48", u"LMDSimpleLabel50",
            u"LMDSimpleLabel54", u"LMDSimpleLabel75", u"LMDCheckBox12", u"LMDSimpleLabel55",
            u"LMDSimpleLabel59", u"LMDCheckBox13", u"LMDCheckBox14", u"LMDSimpleLabel58",
            u"LMDSimpleLabel68", u"LMDSimpleLabel73", u"LMDSimpleLabel69", u"LMDSpeedButton20"});
    // Sabotage page.
    t.caps(102, {u"LMDCheckBox18", u"LMDSimpleLabel60", u"LMDSimpleLabel61", u"LMDSimpleLabel76",
                 u"LMDCheckBox19", u"LMDCheckBox20", u"LMDSimpleLabel65", u"LMDSimpleLabel70",
                 u"LMDSimpleLabel72", u"LMDSimpleLabel71", u"LMDCheckBox21", u"LMDCheckBox22",
                 u"LMDSpeedButton21"});
    t.messages(115, 139, 0);
    t.hint(140, u"LMDSpeedButton6");
    t.caps(141, {u"LMDSimpleLabel27", u"LMDCheckBox23", u"LMDSimpleLabel28", u"LMDSimpleLabel78",
                 u"LMDSimpleLabel36", u"LMDSimpleLabel57", u"LMDCheckBox15", u"LMDCheckBox16"});
    // Counter page. The month buttons and the two counter lists have no designed
    // names of their own; the window gives them these.
    t.caps(149, {u"Label9", u"LMDCheckBox24", u"LMDGroupBox1", u"LMDCheckBox25", u"LMDCheckBox26",
                 u"LMDCheckBox27", u"LMDCheckBox28", u"LMDGroupBox2", u"Label3", u"Label4",
                 u"Label1", u"Label2"});
    t.cap(157, u"MonthButtonA");
    t.cap(158, u"MonthButtonB");
    t.columns(161, u"CounterList1", 3);
    t.columns(161, u"CounterList2", 3);
    t.caps(164, {u"LMDCheckBox29", u"LMDSpeedButton22", u"LMDSpeedButton23", u"Label8", u"Label7",
                 u"LMDGroupBox3", u"LMDSimpleLabel81", u"LMDSimpleLabel82"});
    t.items(172, u"ListBox1", 14);
    t.caps(186, {u"LMDSimpleLabel83", u"LMDSimpleLabel85"});
    t.cap(188, u"PolygonHint");
    return t.sorted();
}();

constexpr auto kFirmF = [] {
    Table<16> t;
    t.title(1);
    t.caps(2, {u"LMDGroupBox3", u"LMDSpeedButton2", u"LMDLabel2", u"LMDLabel3", u"LMDLabel1",
               u"LMDGroupBox1", u"LMDSpeedButton3", u"LMDSpeedButton1"});
    t.messages(10, 15, 0);
    return t.sorted();
}();

constexpr auto kInfoF = [] {
    Table<9> t;
    t.title(1);
    t.caps(2, {u"LMDLabel1", u"LMDLabel3", u"LMDGroupBox3", u"LMDGroupBox1", u"LMDLabel4",
               u"LMDGroupBox2", u"LMDSpeedButton1", u"LMDGroupBox4"});
    return t.sorted();
}();

constexpr auto kNetConF = [] {
    Table<84> t;
    t.title(1);
    t.caps(2, {u"LMDTabSheet1",     u"LMDTabSheet2",     u"LMDTabSheet3",     u"LMDGroupBox5",
               u"LMDSimpleLabel18", u"LMDSimpleLabel22", u"LMDSimpleLabel26", u"LMDSimpleLabel27",
               u"LMDGroupBox6",     u"LMDSimpleLabel12", u"LMDSimpleLabel28", u"LMDGroupBox7",
               u"LMDSimpleLabel13", u"LMDSimpleLabel14", u"LMDSimpleLabel29", u"LMDSpeedButton6",
               u"LMDSpeedButton7",  u"LMDSpeedButton1",  u"LMDGroupBox8",     u"LMDSimpleLabel30",
               u"LMDSimpleLabel31", u"LMDSpeedButton8",  u"LMDSpeedButton9",  u"LMDGroupBox3",
               u"LMDSimpleLabel8",  u"LMDSimpleLabel1",  u"LMDCheckBox1",     u"LMDSpeedButton5",
               u"LMDGroupBox1",     u"LMDGroupBox2",     u"LMDSimpleLabel5",  u"LMDSimpleLabel32",
               u"LMDCheckBox2",     u"LMDGroupBox4",     u"LMDSpeedButton2",  u"LMDSimpleLabel6",
               u"LMDSpeedButton3",  u"LMDSpeedButton4"});
    t.messages(40, 40, 0);
    // The scrolling text has no Qt counterpart; line 42 is its first line.
    t.caps(41, {u"LMDGroupBox9", u"LMDScrollText1", u"LMDSpeedButton10"});
    t.messages(44, 54, 1);
    t.caps(55, {u"LMDTabSheet4", u"LMDCheckBox3", u"LMDGroupBox12", u"LMDSimpleLabel33",
                u"LMDGroupBox11", u"LMDSimpleLabel43", u"LMDSimpleLabel44", u"LMDGroupBox10",
                u"LMDSimpleLabel45", u"LMDCheckBox5", u"LMDSpeedButton11", u"LMDSpeedButton12",
                u"LMDGroupBox14", u"LMDCheckBox8", u"LMDSimpleLabel48"});
    t.cap(69, u"LMDSimpleLabel46");
    t.cap(70, u"LMDSimpleLabel47");
    t.cap(70, u"LMDSimpleLabel49");
    t.caps(71,
           {u"LMDGroupBox13", u"LMDCheckBox6", u"LMDGroupBox15", u"LMDGroupBox16", u"LMDCheckBox9",
            u"LMDCheckBox10", u"LMDGroupBox17", u"LMDCheckBox11", u"LMDCheckBox12"});
    t.messages(80, 80, 12);
    return t.sorted();
}();

constexpr auto kNetF = [] {
    Table<33> t;
    t.title(1);
    t.caps(2, {u"LMDSpeedButton1", u"LMDSimpleLabel2", u"LMDSimpleLabel3", u"LMDGroupBox2",
               u"LMDSpeedButton5", u"LMDSpeedButton6", u"LMDSpeedButton7", u"LMDGroupBox3",
               u"LMDSpeedButton8", u"LMDGroupBox1", u"LMDSimpleLabel8", u"LMDSimpleLabel1",
               u"LMDSimpleLabel6", u"LMDSpeedButton2", u"LMDSpeedButton3", u"LMDSpeedButton4"});
    t.messages(18, 32, 0);
    t.cap(33, u"ReconnectCheckBox");
    return t.sorted();
}();

// No title line here.
constexpr auto kPassF = [] {
    Table<3> t;
    t.caps(1, {u"LMDSimpleLabel1", u"LMDSpeedButton1", u"LMDSpeedButton2"});
    return t.sorted();
}();

// No title line; entry 0 of the table is never filled.
constexpr auto kSendF = [] {
    Table<18> t;
    t.cap(1, u"LMDSpeedButton1");
    t.messages(2, 18, 1);
    return t.sorted();
}();

// Lines 29-39 and the second target of line 28 belong to the week view, which
// the editor opens and which takes its texts from the editor's message table.
constexpr auto kTimeF = [] {
    Table<40> t;
    t.title(1);
    t.caps(2, {u"LMDLabel2", u"LMDLabel3", u"LMDLabel5", u"LMDLabel6", u"LMDLabel10", u"LMDLabel8",
               u"LMDLabel12", u"LMDSpeedButton1", u"LMDSpeedButton3", u"LMDSpeedButton5",
               u"LMDSpeedButton6", u"LMDSpeedButton7", u"LMDSpeedButton8", u"LMDSpeedButton2",
               u"LMDSpeedButton4", u"LMDGroupBox1", u"LMDRadioButton1", u"LMDRadioButton2"});
    t.messages(20, 26, 0);
    t.caps(27, {u"LMDLabel13", u"LMDLabel15"});
    t.messages(28, 28, 17);
    t.cap(29, u"WeekViewButton");
    t.messages(30, 39, 7);
    return t.sorted();
}();

constexpr auto kUDPF = [] {
    Table<24> t;
    t.title(1);
    t.caps(2, {u"LMDGroupBox2", u"LMDSpeedButton2", u"LMDSpeedButton5", u"LMDSpeedButton6",
               u"LMDSpeedButton8", u"LMDSpeedButton1", u"LMDGroupBox3"});
    t.messages(9, 22, 0);
    t.cap(23, u"LMDScrollText1");
    t.messages(24, 24, 14);
    return t.sorted();
}();

constexpr auto kVidF = [] {
    Table<19> t;
    t.title(1);
    t.caps(2, {u"LMDGroupBox2", u"LMDGroupBox1", u"LMDGroupBox3", u"LMDSpeedButton1",
               u"LMDSpeedButton2", u"LMDSpeedButton5", u"LMDSpeedButton6", u"LMDSpeedButton8",
               u"LMDSpeedButton7", u"LMDCheckBox2", u"LMDCheckBox1"});
    t.messages(13, 13, 0);
    t.caps(14, {u"LMDGroupBox4", u"Label7", u"LMDGroupBox5", u"Label8", u"Label9", u"Label13"});
    return t.sorted();
}();

constexpr auto kThermalF = [] {
    Table<10> t;
    t.title(1);
    t.elsewhere(1, Section::Unit1, TextRole::Hint, u"ToolButton20");
    t.caps(2, {u"LMDCheckBox1", u"LMDGroupBox2", u"LMDSimpleLabel2", u"LMDSpeedButton6",
               u"LMDSpeedButton7", u"LMDSpeedButton8"});
    t.items(8, u"ComboBox1", 2);
    return t.sorted();
}();

// The two dome panels share their texts: some lines label two controls.
constexpr auto kTrackingF = [] {
    Table<34> t;
    t.title(1);
    t.caps(2, {u"LMDCheckBox26",   u"LMDGroupBox4",    u"LMDSpeedButton6", u"LMDGroupBox3",
               u"LMDRadioButton1", u"LMDRadioButton2", u"LMDRadioButton3", u"LMDGroupBox8",
               u"Label3",          u"Label10",         u"LMDGroupBox7",    u"LMDGroupBox1",
               u"Label1",          u"Label2",          u"LMDGroupBox2",    u"LMDSpeedButton14",
               u"LMDGroupBox5",    u"LMDGroupBox6",    u"Label4",          u"LMDCheckBox1",
               u"Label5",          u"Label6",          u"LMDSpeedButton5", u"LMDGroupBox9",
               u"LMDCheckBox3",    u"Label11"});
    t.cap(20, u"Label7");
    t.cap(21, u"LMDCheckBox2");
    t.cap(22, u"Label8");
    t.cap(23, u"Label9");
    t.cap(27, u"Label12");
    return t.sorted();
}();

constexpr auto kToolboxF = [] {
    Table<7> t;
    t.title(1);
    t.caps(2, {u"LMDGroupBox4", u"LMDSpeedButton6", u"LMDGroupBox1", u"LMDRadioButton2",
               u"LMDRadioButton1", u"Label1"});
    return t.sorted();
}();

constexpr auto kDVRF = [] {
    Table<10> t;
    t.title(1);
    t.caps(2, {u"LMDGroupBox2", u"LMDGroupBox3", u"LMDSpeedButton1", u"LMDGroupBox1",
               u"LMDSpeedButton5", u"LMDSpeedButton6", u"LMDSpeedButton2", u"LMDSpeedButton7"});
    t.columns(10, u"ListView1", 1);
    return t.sorted();
}();

// The setup comparison shown before a send and when changes would be lost:
// the window's own captions (lines 1-3, also its first messages, because the
// window switches between the two questions), its texts, then the words of
// the comparison lines in the order of DiffTerm.
constexpr auto kDiffF = [] {
    Table<3 + kDiffTextCount + kDiffTermCount> t;
    t.title(1);
    t.caps(2, {u"SendButton", u"CancelButton"});
    t.messages(1, kDiffTextCount + kDiffTermCount, 0);
    return t.sorted();
}();
static_assert(sectionInfo(Section::DiffF).linesUsed == kDiffTextCount + kDiffTermCount);
static_assert(sectionInfo(Section::DiffF).messageTableSize == kDiffTextCount + kDiffTermCount);
// The counter chart window; its message table holds the chart's own texts.
constexpr auto kChartF = [] {
    Table<21> t;
    t.title(1);
    t.caps(2, {u"GroupMonth", u"RadioMonthA", u"RadioMonthB", u"GroupSetup", u"RadioSetup1",
               u"RadioSetup2", u"GroupBy", u"RadioHours", u"RadioDays", u"LabelDay", u"SavePng",
               u"SaveSvg", u"Close"});
    t.messages(15, 21, 0);
    return t.sorted();
}();
// The commissioning report: no window of its own, only the words of its pages.
constexpr auto kReportF = [] {
    Table<77> t;
    t.messages(1, 77, 0);
    return t.sorted();
}();

}  // namespace

std::span<const LineTarget> lineTable(Section section) {
    switch (section) {
        case Section::Unit1:
            return kUnit1.span();
        case Section::AlarmF:
            return kAlarmF.span();
        case Section::CopyF:
            return kCopyF.span();
        case Section::CPassF:
            return kCPassF.span();
        case Section::DrawF:
            return kDrawF.span();
        case Section::FirmF:
            return kFirmF.span();
        case Section::InfoF:
            return kInfoF.span();
        case Section::NetConF:
            return kNetConF.span();
        case Section::NetF:
            return kNetF.span();
        case Section::PassF:
            return kPassF.span();
        case Section::SendF:
            return kSendF.span();
        case Section::TimeF:
            return kTimeF.span();
        case Section::UDPF:
            return kUDPF.span();
        case Section::VidF:
            return kVidF.span();
        case Section::ThermalF:
            return kThermalF.span();
        case Section::TrackingF:
            return kTrackingF.span();
        case Section::ToolboxF:
            return kToolboxF.span();
        case Section::DVRF:
            return kDVRF.span();
        case Section::DiffF:
            return kDiffF.span();
        case Section::ChartF:
            return kChartF.span();
        case Section::ReportF:
            return kReportF.span();
    }
    return {};
}

std::optional<Section> sectionForHeader(QStringView line) {
    for (const SectionInfo& s : kSections)
        if (s.header == line) return s.section;
    return std::nullopt;
}

}  // namespace quorva::i18n
