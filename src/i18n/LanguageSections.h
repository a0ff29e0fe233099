#pragma once
// The eighteen sections of a language file, one per window, in the order in
// which the reader looks for them, with what each window takes from its section.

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
};

inline constexpr int kSectionCount = 18;

// A text is cut after this many characters; a section keeps at most this many
// text lines (the largest window, the area editor, uses 187).
inline constexpr int kMaxTextLength = 99;
inline constexpr int kMaxSectionLines = 198;

struct SectionInfo {
    Section section;
    QStringView header;       // the header line, e.g. "#FirmF#"
    QStringView windowClass;  // the window the section labels
    int linesUsed;            // text lines the window takes; more are read and ignored
    int messageTableSize;     // 0: the window has no MessageTable
};

// clang-format off
inline constexpr std::array<SectionInfo, kSectionCount> kSections = {{
    {Section::Unit1,     u"#UNIT1#",     u"TForm1",    86,  32},
    {Section::AlarmF,    u"#AlarmF#",    u"TAlarmF",   68,  20},
    {Section::CopyF,     u"#CopyF#",     u"TCopyF",    12,   5},
    {Section::CPassF,    u"#CPassF#",    u"TCPassF",    6,   0},
    {Section::DrawF,     u"#DrawF#",     u"TDrawF",   187,  30},
    {Section::FirmF,     u"#FirmF#",     u"TFirmF",    15,  10},
    {Section::InfoF,     u"#InfoF#",     u"TInfoF",     9,   0},
    {Section::NetConF,   u"#NetConF#",   u"TNetConF",  79,  15},
    {Section::NetF,      u"#NetF#",      u"TNetF",     32,  20},
    {Section::PassF,     u"#PassF#",     u"TPassF",     3,   0},
    {Section::SendF,     u"#SendF#",     u"TSendF",    18,  25},
    {Section::TimeF,     u"#TimeF#",     u"TTimeF",    28,  10},
    {Section::UDPF,      u"#UDPF#",      u"TUDPF",     23,  15},
    {Section::VidF,      u"#VidF#",      u"TVidF",     19,  10},
    {Section::ThermalF,  u"#ThermalF#",  u"TThermalF",  9,   0},
    {Section::TrackingF, u"#TrackingF#", u"TTrackF",   27,   0},
    {Section::ToolboxF,  u"#ToolboxF#",  u"TToolboxF",  7,   0},
    {Section::DVRF,      u"#DVRF#",      u"TDvrF",     10,  10},
}};
// clang-format on

constexpr const SectionInfo& sectionInfo(Section s) {
    return kSections[static_cast<std::size_t>(s)];
}

// The section whose header line is exactly `line`, if any.
std::optional<Section> sectionForHeader(QStringView line);

}  // namespace quorva::i18n
