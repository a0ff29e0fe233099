#pragma once
// The texts of the setup comparison shown before a send, from the
// comparison's section of the language file: three messages, then the words
// of the comparison lines.

#include "i18n/MessageTable.h"
#include "setup/SetupDiff.h"

namespace quorva::i18n {

// The entries of the comparison's message table before its words.
enum class DiffText : int {
    SendTitle,       // "Setup senden"
    SendButton,      // "Senden"
    SendCancel,      // "Abbruch"
    WillChange,      // "Senden ändert im KVT %1 Einstellung(en):"
    Same,            // "Das Setup im KVT stimmt mit diesem Setup überein."
    Unreadable,      // "Das Setup im KVT konnte nicht gelesen werden. Trotzdem senden?"
    UnsavedTitle,    // "Nicht gesendete Änderungen"
    Unsaved,         // "%1 Änderung(en) am Setup sind weder gesendet noch gespeichert:"
    UnsavedSend,     // "Senden"
    UnsavedSave,     // "Speichern"
    UnsavedDiscard,  // "Verwerfen"
    UnsavedCancel,   // "Abbrechen"
};
inline constexpr int kDiffTextCount = static_cast<int>(DiffText::UnsavedCancel) + 1;
inline constexpr int kDiffFirstTerm = kDiffTextCount;

// The message, or the built-in German text when the language file gave none
// (or, for a count, gave one without its %1).
QString diffText(const MessageTable& table, DiffText text);

// The language file's words for the comparison lines; English for every word
// it does not give or gives with other placeholders than the English one.
DiffWording diffWording(const MessageTable& table);

}  // namespace quorva::i18n
