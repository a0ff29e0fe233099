#pragma once
// The words of the commissioning report: the report's own section of the
// language file (one message entry per line, in this order), the editor's
// captions for the area parameters and the comparison's words for the
// settings. English is built in for every word a file does not give.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

#include "i18n/LanguageSet.h"
#include "schedule/WeekPicture.h"
#include "setup/SetupDiff.h"

namespace quorva::report {

// clang-format off
enum class Word : int {
    Title,
    Device,
    Name,
    Address,
    Port,
    Mac,
    DeviceNumber,
    Firmware,
    DeviceTime,
    Synced,
    NotSynced,
    Temperature,
    Degrees,
    ReportMade,
    Version,
    SetupFile,
    FileDate,
    Setup,
    PictureTitle,
    Legend,
    References,
    CounterZone,
    Vertices,
    Mode,
    AlarmCode,
    CgiCommand,
    NoActiveArea,
    NoPicture,
    ArmedTimes,
    AlarmTransmission,
    ThermalTracking,
    DeviceSettings,
    Network,
    Streaming,
    Monitoring,
    TimeServer,
    Deviations,
    Plan,
    None,
    Page,
    Yes,
    No,
    Counters,
    IpAddress,
    SubnetMask,
    Gateway,
    RemoteAddress,
    RemotePort,
    Ports,
    Dhcp,
    DarkMode,
    AlarmStreamTime,
    LanLink,
    StreamOn,
    StreamAddress,
    MakerType,
    CameraMac,
    MacLocked,
    VideoLoss,
    Jpeg,
    DnsHost,
    CameraAddress,
    RecorderAddress,
    OwnTimeServer,
    Interval,
    TimeOffset,
    DaylightSaving,
    Server,
    Seconds,
    Hours,
    ActiveSetup,
    AreaRow,
    BothSetups,
    NotArmed,
    Twilight,
    FileReport,
    NotRead
};
// clang-format on
inline constexpr int kWordCount = static_cast<int>(Word::NotRead) + 1;

class ReportTexts {
public:
    // English, with the comparison's English words and no editor captions.
    ReportTexts();
    // The words of the language in force; English where it gives none.
    explicit ReportTexts(const i18n::LanguageSet& language);

    QString operator[](Word w) const { return m_words[static_cast<std::size_t>(w)]; }
    // Text line `line` of the area editor's section, or `fallback`.
    QString caption(int line, const QString& fallback) const;
    const DiffWording& diff() const { return m_diff; }
    schedule::WeekTexts week() const;

    static QString english(Word w);

private:
    std::array<QString, kWordCount> m_words;
    QStringList m_drawLines;
    DiffWording m_diff;
};

// The shipped language file for "de" or "en", compiled into the program, as
// a language set; nullopt for another code.
std::optional<i18n::LanguageSet> builtInLanguage(const QString& code);

}  // namespace quorva::report
