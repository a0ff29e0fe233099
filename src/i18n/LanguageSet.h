#pragma once
// The texts of the language in force: every window's MessageTable and the
// text lines of every section read so far. One LanguageSet lives for the whole
// run; windows keep references to their tables (the main window's table is
// shared with the transfer dialog and others), so a new language reaches them
// without any window being told.

#include "i18n/LanguageFile.h"
#include "i18n/MessageTable.h"

#include <QList>

#include <array>

namespace quorva::i18n {

class LanguageSet {
public:
    LanguageSet();

    // The window's table; windows without one get a table of size 0.
    const MessageTable& messages(Section s) const { return m_tables[index(s)]; }

    // Whether any language file so far carried the section, and its lines.
    bool hasLines(Section s) const { return m_lines[index(s)].has_value(); }
    QStringList lines(Section s) const { return m_lines[index(s)].value_or(QStringList()); }

    // Takes over every section the file has: its lines, and the message
    // entries its lines fill. A message line the section does not reach leaves
    // its entry as it was; sections the file lacks keep everything. Returns the
    // sections taken, in reading order.
    QList<Section> take(const LanguageFile& file);

private:
    static std::size_t index(Section s) { return static_cast<std::size_t>(s); }
    std::array<MessageTable, kSectionCount> m_tables;
    std::array<std::optional<QStringList>, kSectionCount> m_lines;
};

}  // namespace quorva::i18n
