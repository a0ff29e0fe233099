#pragma once
// Reading Language.ini and language files.
//
// A language file is 8-bit Windows-1252 text with CR LF or LF line ends, made
// of sections: a header line ("#FirmF#"), text lines "label#text" and an end
// line "label#END#". The first section must be "#UNIT1#" on the very first
// line; the others are searched for from the start of the file in the fixed
// order of kSections, and the first one not found ends the search, so neither
// it nor any later section is read.
//
// Damaged files are read safely: a text is cut after 99 characters, a line
// without "#" is skipped, a section keeps at most 198 lines, and a section
// ends at its END# line, at the next header line or at the end of the file.
// The END# line itself is not a text line, so a short section leaves the
// controls it does not reach as they are.

#include "i18n/LanguageSections.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace quorva::i18n {

class LanguageFile {
public:
    // Whether the reader found the section's header.
    bool has(Section s) const { return m_sections[index(s)].has_value(); }
    // The section's text lines in file order (line n at n - 1); empty if absent.
    QStringList lines(Section s) const { return m_sections[index(s)].value_or(QStringList()); }
    // Text line n (from 1), or a null string when the section does not have it.
    QString line(Section s, int n) const;

    void setLines(Section s, QStringList lines) { m_sections[index(s)] = std::move(lines); }

private:
    static std::size_t index(Section s) { return static_cast<std::size_t>(s); }
    std::array<std::optional<QStringList>, kSectionCount> m_sections;
};

LanguageFile parseLanguageFile(QByteArrayView bytes);

// Larger files are refused unread; the largest sound file is far below this.
inline constexpr qint64 kMaxLanguageFileSize = 4 * 1024 * 1024;

// Reads and parses the file at `path`; nullopt when it cannot be read.
std::optional<LanguageFile> loadLanguageFile(const QString& path);

// ---- Language.ini

inline constexpr QStringView kLanguageIniName = u"Language.ini";
// Shown in a warning box when Language.ini cannot be opened at start.
inline constexpr QStringView kLanguageIniMissingText = u"File 'Language.ini' not found!";

// The language file name after "Speech=", or nullopt when there is none.
std::optional<QString> parseLanguageIni(QByteArrayView bytes);

struct LanguageIniResult {
    enum class Status { Ok, Missing, NoName };
    Status status = Status::Missing;
    QString languageFile;  // full path of the named language file when Ok
};
// Reads programFolder/Language.ini and resolves the named language file
// against the program folder (an absolute name is taken as it stands).
LanguageIniResult readLanguageIni(const QString& programFolder);

// The value written after "Speech=" for a chosen file: its path relative to the
// program folder when it lies inside it, otherwise the full path, which the
// reader takes as it stands.
QString languageIniEntry(const QString& programFolder, const QString& chosenFile);
// "[Language]", CR LF, "Speech=" and the entry, in Windows-1252.
QByteArray languageIniBytes(const QString& entry);
// Rewrites programFolder/Language.ini (crash-safe); false, with `error` naming
// the file, if it could not be written.
bool writeLanguageIni(const QString& programFolder, const QString& entry, QString* error = nullptr);

// ---- Main window title

// MessageTable entry 0, "   V" and the version digits (V2.40); after a setup
// file was opened, ten blanks and the file's name follow.
QString mainWindowTitle(const QString& programTitle, QStringView fileName = {});

}  // namespace quorva::i18n
