#include "i18n/DiffTexts.h"

#include <array>

using namespace Qt::StringLiterals;

namespace quorva::i18n {
namespace {

// clang-format off
constexpr std::array<QStringView, kDiffTextCount> kBuiltIn = {
    u"Setup senden", u"Senden", u"Abbruch",
    u"Senden ändert im KVT %1 Einstellung(en):",
    u"Das Setup im KVT stimmt mit diesem Setup überein.",
    u"Das Setup im KVT konnte nicht gelesen werden. Trotzdem senden?",
    u"Nicht gesendete Änderungen",
    u"%1 Änderung(en) am Setup sind weder gesendet noch gespeichert:",
    u"Senden", u"Speichern", u"Verwerfen", u"Abbrechen",
};
// clang-format on

}  // namespace

QString diffText(const MessageTable& table, DiffText text) {
    const auto at = static_cast<std::size_t>(text);
    const QString given = table.at(static_cast<int>(text));
    const bool counts = kBuiltIn[at].contains(u"%1");
    if (!given.isEmpty() && (!counts || given.contains(u"%1"_s))) return given;
    return kBuiltIn[at].toString();
}

DiffWording diffWording(const MessageTable& table) {
    DiffWording words;
    for (int t = 0; t < kDiffTermCount; ++t)
        words.set(static_cast<DiffTerm>(t), table.at(kDiffFirstTerm + t));
    return words;
}

}  // namespace quorva::i18n
