#include "report/ReportTexts.h"

#include <QFile>

#include "i18n/DiffTexts.h"

using namespace Qt::StringLiterals;

namespace quorva::report {
namespace {

// clang-format off
constexpr std::array<QStringView, kWordCount> kEnglish = {
    u"Commissioning report",
    u"Device",
    u"Name",
    u"Address",
    u"Port",
    u"MAC address",
    u"Device number",
    u"Firmware release",
    u"Device time",
    u"%1 (synchronised)",
    u"not synchronised",
    u"Temperature",
    u"%1 \u00B0C",
    u"Report made",
    u"QUORVA version",
    u"Setup file",
    u"File date",
    u"Setup %1",
    u"Camera picture with the areas of setup %1",
    u"Legend",
    u"Reference objects",
    u"Counter zone %1",
    u"Vertices",
    u"Mode",
    u"Alarm code",
    u"CGI command",
    u"No area of this setup is active.",
    u"no picture",
    u"Armed times",
    u"Alarm transmission",
    u"Thermal camera and tracking",
    u"Device settings",
    u"Network",
    u"Streaming camera",
    u"Monitoring",
    u"Time server",
    u"Deviations from the plan",
    u"Plan: %1",
    u"none",
    u"Page %1 of %2",
    u"yes",
    u"no",
    u"Counters",
    u"IP address",
    u"Subnet mask",
    u"Gateway",
    u"Remote address",
    u"Remote port",
    u"Ports",
    u"DHCP",
    u"Dark mode",
    u"Alarm streaming time",
    u"LAN link / in use",
    u"Streaming",
    u"Stream address",
    u"Maker / type",
    u"Camera MAC",
    u"MAC locked",
    u"Video loss time",
    u"JPEG",
    u"DNS search / host name",
    u"Camera address",
    u"Recorder address",
    u"Own time server",
    u"Interval",
    u"Time offset (h)",
    u"Daylight saving time",
    u"Server %1",
    u"%1 s",
    u"%1 h",
    u"Active setup",
    u"Area %1",
    u"both setups",
    u"not armed",
    u"the twilight switch decides",
    u"Report of a setup file",
    u"No report made: \"%1\" could not be read from the device.",
};
// clang-format on

// A translation must keep the English placeholders, or numbers would land in
// the wrong place.
bool samePlaceholders(const QString& a, QStringView b) {
    for (int n = 1; n <= 3; ++n) {
        const QString mark = u"%"_s + QString::number(n);
        if (a.contains(mark) != b.contains(mark)) return false;
    }
    return true;
}

}  // namespace

ReportTexts::ReportTexts() {
    for (int w = 0; w < kWordCount; ++w)
        m_words[std::size_t(w)] = kEnglish[std::size_t(w)].toString();
}

ReportTexts::ReportTexts(const i18n::LanguageSet& language) : ReportTexts() {
    const i18n::MessageTable& table = language.messages(i18n::Section::ReportF);
    for (int w = 0; w < kWordCount; ++w) {
        const QString text = table.at(w);
        if (!text.isEmpty() && samePlaceholders(text, kEnglish[std::size_t(w)]))
            m_words[std::size_t(w)] = text;
    }
    m_drawLines = language.lines(i18n::Section::DrawF);
    m_diff = i18n::diffWording(language.messages(i18n::Section::DiffF));
}

QString ReportTexts::english(Word w) {
    return kEnglish[static_cast<std::size_t>(w)].toString();
}

QString ReportTexts::caption(int line, const QString& fallback) const {
    const QString text =
        line >= 1 && line <= m_drawLines.size() ? m_drawLines.at(line - 1) : QString();
    return text.trimmed().isEmpty() ? fallback : text.trimmed();
}

schedule::WeekTexts ReportTexts::week() const {
    schedule::WeekTexts t;
    for (int d = 0; d < 7; ++d)
        t.days << m_diff[static_cast<DiffTerm>(static_cast<int>(DiffTerm::Monday) + d)];
    t.setupRow = (*this)[Word::ActiveSetup];
    t.areaRow = (*this)[Word::AreaRow];
    t.setup1 = (*this)[Word::Setup].arg(1);
    t.setup2 = (*this)[Word::Setup].arg(2);
    t.both = (*this)[Word::BothSetups];
    t.none = (*this)[Word::NotArmed];
    t.twilight = (*this)[Word::Twilight];
    return t;
}

std::optional<i18n::LanguageSet> builtInLanguage(const QString& code) {
    QString name;
    if (code == u"de"_s)
        name = u"Deutsch.txt"_s;
    else if (code == u"en"_s)
        name = u"English.txt"_s;
    else
        return std::nullopt;
    QFile file(u":/report/lang/"_s + name);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    i18n::LanguageSet set;
    set.take(i18n::parseLanguageFile(file.readAll()));
    return set;
}

}  // namespace quorva::report
