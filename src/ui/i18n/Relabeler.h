#pragma once
// Relabels the windows from a LanguageSet. Each window attaches itself once,
// with the section that labels it; applying a language (at start, or from the
// main window's "Sprache" menu) takes the file into the LanguageSet and
// relabels the windows of every section the file has. Sections the file lacks
// leave their windows as they are. The relabeler remembers the set it last
// applied, so a window attached later (built when first opened) gets the
// language in force at once.

#include "i18n/LanguageSet.h"
#include "ui/i18n/TextTargets.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QWidget;

namespace quorva::i18n {

class Relabeler {
public:
    // `window` is the window the section labels; attaching again replaces it.
    // Once a language was applied, the new window takes its texts at once
    // (every line that names it, of its own section or another), after
    // `prepare` registered its own setters and hooks.
    TextTargets& attach(Section section, QWidget* window,
                        const std::function<void(TextTargets&)>& prepare = {});
    TextTargets* targets(Section section) const { return m_targets[index(section)].get(); }

    // Applies the set's lines of the given sections, in the given order, to
    // their windows; after "#UNIT1#" the main window's title is rebuilt from
    // MessageTable entry 0. Returns how many texts found no target (a line the
    // section does not have is not counted; a line whose window is not
    // attached yet waits for it). The set is remembered for later windows and
    // must outlive the relabeler or the next relabel.
    int relabel(const LanguageSet& set, const QList<Section>& sections);
    // Every section the set holds, e.g. for a window attached late.
    int relabelAll(const LanguageSet& set);

private:
    static std::size_t index(Section s) { return static_cast<std::size_t>(s); }
    // Every line of the remembered set that names the window of `section`.
    void relabelLate(Section section);
    std::array<std::unique_ptr<TextTargets>, kSectionCount> m_targets;
    const LanguageSet* m_language = nullptr;
};

// The language of Qt's own texts (the standard buttons of message boxes,
// "OK", "Abbrechen", "Ja", "Nein", and the file dialogs) for a language file:
// "de" for Deutsch.txt, whatever its folder and letter case; empty, meaning
// Qt's built-in English, for any other file.
QString qtLanguageFor(const QString& languageFilePath);

// Puts Qt's translation of `qtLanguage` (qtbase_<language>.qm from Qt's
// translations folder) in force in place of the one before; an empty
// language takes it away. False when the translation is not installed: Qt's
// texts are then English.
bool applyQtTranslation(const QString& qtLanguage);

// Reads the language file at `path` into `set` and relabels the windows, and
// puts Qt's translation for it in force. False, with nothing changed, when the
// file cannot be read.
bool applyLanguageFile(const QString& path, LanguageSet& set, Relabeler& relabeler);

// At start: reads Language.ini in the program folder and applies the file it
// names. Missing means the caller shows kLanguageIniMissingText in a warning
// box; all windows then keep their built-in texts.
LanguageIniResult::Status applyLanguageAtStart(const QString& programFolder, LanguageSet& set,
                                               Relabeler& relabeler);

}  // namespace quorva::i18n
