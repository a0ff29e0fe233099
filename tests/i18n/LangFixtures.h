#pragma once
// Builders of language files for the tests: whole files as Windows-1252 bytes.

#include "core/Text.h"
#include "i18n/LanguageSections.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorva::i18n::test {

using namespace Qt::StringLiterals;

inline QString header(Section s) {
    return sectionInfo(s).header.toString();
}

// The text that line n of a section carries in a tagged file: "AlarmF-12".
inline QString tag(Section s, int n) {
    QString h = header(s);
    return h.mid(1, h.size() - 2) + u'-' + QString::number(n);
}

// Lines joined by `eol`, with a line end after the last line too.
inline QByteArray joinLines(const QStringList& lines, QByteArrayView eol = "\r\n") {
    QByteArray out;
    for (const QString& l : lines) {
        out += toWin1252(l);
        out += eol;
    }
    return out;
}

// One section: its header, `count` tagged text lines and its end line.
inline QStringList taggedSection(Section s, int count) {
    QStringList lines{header(s)};
    for (int n = 1; n <= count; ++n) lines << QString::number(n) + u'#' + tag(s, n);
    lines << u"#END#"_s;
    return lines;
}

// All nineteen sections with as many tagged lines as each window uses, in the
// reading order unless `order` says otherwise.
inline QStringList taggedFile(const QList<Section>& order = {}) {
    QStringList lines;
    if (order.isEmpty()) {
        for (const SectionInfo& info : kSections)
            lines += taggedSection(info.section, info.linesUsed);
    } else {
        for (Section s : order) lines += taggedSection(s, sectionInfo(s).linesUsed);
    }
    return lines;
}

inline QString langDir() {
    return QString::fromUtf8(QUORVA_LANG_DIR);
}

}  // namespace quorva::i18n::test
