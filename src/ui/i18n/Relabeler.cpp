/*
 * Keeps one TextTargets per section and applies language lines to them. relabel walks each
 * requested section's line table in line order and sends each line to the window it names, by
 * default the section's own. It counts lines that find no object, then, for Unit1, rebuilds the
 * main window title and runs the window's afterApply hook. attach replaces a section's targets,
 * and once a language was applied, relabelLate gives the new window every line aimed at it from
 * any section.
 */
#include "ui/i18n/Relabeler.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace quorva::i18n {
namespace {
Q_LOGGING_CATEGORY(lcI18n, "quorva.i18n", QtInfoMsg)
}

TextTargets& Relabeler::attach(Section section, QWidget* window,
                               const std::function<void(TextTargets&)>& prepare) {
    // Replacing the unique_ptr destroys the previous TextTargets, so a reference from an earlier
    // attach is no longer valid.
    m_targets[index(section)] = std::make_unique<TextTargets>(window);
    TextTargets& added = *m_targets[index(section)];
    if (prepare) prepare(added);
    // prepare runs first, so the setters and hooks it registers take part in the late relabel.
    if (m_language) relabelLate(section);
    return added;
}

void Relabeler::relabelLate(Section section) {
    const LanguageSet& set = *m_language;
    TextTargets& own = *targets(section);
    for (const SectionInfo& info : kSections) {
        if (!set.hasLines(info.section)) continue;
        const QStringList lines = set.lines(info.section);
        for (const LineTarget& t : lineTable(info.section)) {
            if (t.line > lines.size()) break;
            // An entry without a window belongs to its own section's window.
            if (t.window.value_or(info.section) != section) continue;
            // Line numbers are 1-based, hence the minus one.
            if (!own.apply(t, lines.at(t.line - 1)))
                qCDebug(lcI18n) << info.header << "line" << t.line << "found no" << t.object;
        }
    }
    // The title and afterApply run only when the window's own section is in the set.
    if (!set.hasLines(section)) return;
    if (section == Section::Unit1 && own.window())
        own.window()->setWindowTitle(mainWindowTitle(set.messages(section).at(0)));
    own.afterApply();
}

int Relabeler::relabel(const LanguageSet& set, const QList<Section>& sections) {
    m_language = &set;
    int missed = 0;
    // Every attached window starts a pass, including those whose sections are not relabelled now.
    for (const auto& t : m_targets)
        if (t) t->startPass();
    for (const Section s : sections) {
        TextTargets* own = targets(s);
        if (!set.hasLines(s)) continue;
        const QStringList lines = set.lines(s);
        for (const LineTarget& t : lineTable(s)) {
            if (t.line > lines.size()) break;  // the table is sorted by line
            TextTargets* where = t.window ? targets(*t.window) : own;
            // A line whose named window is not attached is skipped and not counted; attach applies
            // it later.
            if (!where) continue;
            if (!where->apply(t, lines.at(t.line - 1))) {
                ++missed;
                qCDebug(lcI18n) << sectionInfo(s).header << "line" << t.line << "found no"
                                << t.object;
            }
        }
        // Without an attached own window, only the lines aimed at other windows were applied.
        if (!own) continue;
        if (s == Section::Unit1 && own->window())
            own->window()->setWindowTitle(mainWindowTitle(set.messages(s).at(0)));
        own->afterApply();
    }
    return missed;
}

int Relabeler::relabelAll(const LanguageSet& set) {
    QList<Section> all;
    for (const SectionInfo& info : kSections)
        if (set.hasLines(info.section)) all.append(info.section);
    return relabel(set, all);
}

QString qtLanguageFor(const QString& languageFilePath) {
    const QString name = QFileInfo(languageFilePath).completeBaseName();
    if (name.compare(u"Deutsch"_s, Qt::CaseInsensitive) == 0) return u"de"_s;
    return {};
}

bool applyQtTranslation(const QString& qtLanguage) {
    // The one translator in force; it belongs to the application object.
    static QPointer<QTranslator> current;
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
    }
    // An empty language removes the previous translation and installs none, falling back to Qt's
    // built-in English.
    if (qtLanguage.isEmpty()) return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(u"qtbase_"_s + qtLanguage, folder)) {
        qCWarning(lcI18n) << "Qt's translation" << (u"qtbase_"_s + qtLanguage + u".qm"_s)
                          << "not found in" << folder << "- standard buttons stay English";
        // The previous translation was already removed, so Qt's texts fall back to English.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    current = translator;
    return true;
}

bool applyLanguageFile(const QString& path, LanguageSet& set, Relabeler& relabeler) {
    const std::optional<LanguageFile> file = loadLanguageFile(path);
    if (!file) return false;
    // The result is ignored: a missing Qt translation does not stop the relabel.
    applyQtTranslation(qtLanguageFor(path));
    // take stores the file in the set and yields the sections that relabel walks.
    relabeler.relabel(set, set.take(*file));
    return true;
}

LanguageIniResult::Status applyLanguageAtStart(const QString& programFolder, LanguageSet& set,
                                               Relabeler& relabeler) {
    const LanguageIniResult ini = readLanguageIni(programFolder);
    // Any other status is returned without applying anything; a file that then fails to load still
    // returns Ok.
    if (ini.status == LanguageIniResult::Status::Ok)
        applyLanguageFile(ini.languageFile, set, relabeler);
    return ini.status;
}

}  // namespace quorva::i18n
