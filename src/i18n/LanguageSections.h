#pragma once
// The twenty-one sections of a language file, one per window, in the order in
// which the reader looks for them, with what each window takes from its
// section. A section is named by its window's form identifier, which stays the
// window's objectName(); the table maps it to the window's class.

#include <QStringView>

#include <array>
#include <optional>

namespace quorva::i18n {

enum class Section : int {
    Unit1,
    AlarmF,
    CopyF,
    CPassF,
    DrawF,
    FirmF,
    InfoF,
    NetConF,
    NetF,
    PassF,
    SendF,
    TimeF,
    UDPF,
    VidF,
    ThermalF,
    TrackingF,
    ToolboxF,
    DVRF,
    // New sections go last: a file written before them still gives every other.
    DiffF,
    ChartF,
    ReportF,
};

inline constexpr int kSectionCount = 21;

// A text is cut after this many characters; a section keeps at most this many
// text lines (the largest window, the area editor, uses 188).
inline constexpr int kMaxTextLength = 99;
inline constexpr int kMaxSectionLines = 198;

struct SectionInfo {
    Section section;
    QStringView header;       // the header line, e.g. "#FirmF#"
    QStringView objectName;   // the form identifier: the window's objectName()
    QStringView windowClass;  // the class of the window the section labels
    int linesUsed;            // text lines the window takes; more are read and ignored
    int messageTableSize;     // 0: the window has no MessageTable
};

// clang-format off
inline constexpr std::array<SectionInfo, kSectionCount> kSections = {{
    {Section::Unit1,      u"#UNIT1#",    u"Form1",     u"MainWindow",           110,  50},
    {Section::AlarmF,     u"#AlarmF#",   u"TAlarmF",   u"AlarmDialog",           68,  20},
    {Section::CopyF,      u"#CopyF#",    u"TCopyF",    u"CopyZoneDialog",        12,   5},
    {Section::CPassF,     u"#CPassF#",   u"TCPassF",   u"ChangePasswordDialog",   6,   0},
    {Section::DrawF,      u"#DrawF#",    u"TDrawF",    u"AreaEditor",           188,  30},
    {Section::FirmF,      u"#FirmF#",    u"TFirmF",    u"FirmwareDialog",        15,  10},
    {Section::InfoF,      u"#InfoF#",    u"TInfoF",    u"InfoDialog",             9,   0},
    {Section::NetConF,    u"#NetConF#",  u"TNetConF",  u"DeviceSettingsWindow",  80,  15},
    {Section::NetF,       u"#NetF#",     u"TNetF",     u"ConnectionDialog",      33,  20},
    {Section::PassF,      u"#PassF#",    u"TPassF",    u"PasswordDialog",         3,   0},
    {Section::SendF,      u"#SendF#",    u"TSendF",    u"TransferDialog",        18,  25},
    {Section::TimeF,      u"#TimeF#",    u"TTimeF",    u"TimeZoneEditor",        39,  18},
    {Section::UDPF,       u"#UDPF#",     u"TUDPF",     u"DeviceSearchDialog",    24,  15},
    {Section::VidF,       u"#VidF#",     u"TVidF",     u"LiveWindow",            19,  10},
    {Section::ThermalF,   u"#ThermalF#", u"TThermalF", u"ThermalDialog",          9,   0},
    {Section::TrackingF,  u"#TrackingF#",u"TTrackF",   u"TrackingDialog",        27,   0},
    {Section::ToolboxF,   u"#ToolboxF#", u"TToolboxF", u"ToolboxWindow",          7,   0},
    {Section::DVRF,       u"#DVRF#",     u"TDvrF",     u"DvrViewer",             10,  10},
    {Section::DiffF,      u"#DiffF#",    u"TDiffF",    u"SendDiffDialog",       133, 133},
    {Section::ChartF,     u"#ChartF#",   u"TChartF",   u"CounterChartWindow",    21,   7},
    {Section::ReportF,    u"#ReportF#",  u"TReportF",  u"ReportActions",         77,  77},
}};
// clang-format on

constexpr const SectionInfo& sectionInfo(Section s) {
    return kSections[static_cast<std::size_t>(s)];
}

// The section whose header line is exactly `line`, if any.
std::optional<Section> sectionForHeader(QStringView line);

}  // namespace quorva::i18n
