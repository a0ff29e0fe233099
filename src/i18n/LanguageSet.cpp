#include "i18n/LanguageSet.h"

#include "i18n/LineTables.h"

namespace quorva::i18n {

LanguageSet::LanguageSet() {
    for (const SectionInfo& info : kSections)
        m_tables[index(info.section)] = MessageTable(info.messageTableSize);
}

QList<Section> LanguageSet::take(const LanguageFile& file) {
    QList<Section> taken;
    for (const SectionInfo& info : kSections) {
        const Section s = info.section;
        if (!file.has(s)) continue;
        const QStringList lines = file.lines(s);
        MessageTable& table = m_tables[index(s)];
        for (const LineTarget& t : lineTable(s)) {
            if (t.role != TextRole::Message || t.line > lines.size()) continue;
            table.set(t.index, lines.at(t.line - 1));
        }
        m_lines[index(s)] = lines;
        taken.append(s);
    }
    return taken;
}

}  // namespace quorva::i18n
