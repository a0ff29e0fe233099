// The setup comparison in the language of the language file: the shipped
// files give every word, a German file gives German lines, and a word whose
// placeholders do not match the English one is not taken.

#include <QDir>
#include <QTest>

#include <memory>

#include "LangFixtures.h"
#include "i18n/DiffTexts.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageSet.h"
#include "setup/SetupData.h"
#include "setup/SetupDiff.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::i18n;

// DiffTerm must be a registered metatype to serve as a QTest column in the placeholder rows.
Q_DECLARE_METATYPE(quorva::DiffTerm)

namespace {

LanguageSet shipped(const QString& file) {
    // If the file fails to load, the set stays empty, and the hasLines check then fails in the
    // test instead of the code reading missing data.
    LanguageSet set;
    const auto f = loadLanguageFile(QDir(test::langDir()).filePath(file));
    if (f) set.take(*f);
    return set;
}

// A few changes from the defaults, each of another kind of word.
void edit(SetupData& d) {
    // The expected lines show this going from 40 to 45.
    d.setups[0].banks[0].alarmArea[2].matchPercent = 45;
    // The expected lines show 0x80 | 2 as "area 2 inverted": the high bit and the area number are
    // read separately.
    d.setups[1].banks[0].alarmArea[3].link1 = 0x80 | 2;
    // The cell is toggled between 1 and 0, so it always differs from the default; the expected
    // lines name it as Monday 06:00-06:15.
    d.global.timeTable[0][24 * 7 + 0] = d.global.timeTable[0][24 * 7 + 0] == 1 ? 0 : 1;
    // Preset 5 with dome index 1 appears as "dome 2 preset 5", so the dome is shown one higher
    // than it is stored.
    d.global.zonePreset[0] = 5;
    d.global.zoneDome[0] = 1;
    // The expected line says only that the password changed, never its content.
    d.global.cgiPassword[0] = 3;
    d.global.cgiPassword[1] = 'a';
}

}  // namespace

class TestI18nDiffTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shippedFilesGiveEveryWord_data();
    void shippedFilesGiveEveryWord();
    void linesInTheFilesLanguage_data();
    void linesInTheFilesLanguage();
    void wordsWithOtherPlaceholdersAreNotTaken_data();
    void wordsWithOtherPlaceholdersAreNotTaken();
};

void TestI18nDiffTexts::shippedFilesGiveEveryWord_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("Deutsch") << u"Deutsch.txt"_s;
    QTest::newRow("English") << u"English.txt"_s;
}

// Every word of both files is taken; the English file's words are exactly the
// command line's, so the English program shows the lines scripts see.
void TestI18nDiffTexts::shippedFilesGiveEveryWord() {
    QFETCH(QString, file);
    const LanguageSet set = shipped(file);
    QVERIFY(set.hasLines(Section::DiffF));
    const MessageTable& table = set.messages(Section::DiffF);
    // Each term's text sits at entry kDiffFirstTerm + t. Every one must pass DiffWording::set,
    // meaning its placeholders agree with the English word.
    for (int t = 0; t < kDiffTermCount; ++t) {
        const auto term = static_cast<DiffTerm>(t);
        DiffWording words;
        QVERIFY2(words.set(term, table.at(kDiffFirstTerm + t)),
                 qPrintable(u"word %1: "_s.arg(t) + table.at(kDiffFirstTerm + t)));
        // The English file must match the built-in English words exactly, so the two cannot drift
        // apart.
        if (file == u"English.txt"_s) QCOMPARE(table.at(kDiffFirstTerm + t), DiffWording::english(term));
    }
    // The fixed texts are read from the entry whose index is their enum value.
    for (DiffText text : {DiffText::WillChange, DiffText::Same, DiffText::Unreadable})
        QCOMPARE(diffText(table, text), table.at(static_cast<int>(text)));
}

void TestI18nDiffTexts::linesInTheFilesLanguage_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines");
    // clang-format off
    QTest::newRow("Deutsch") << u"Deutsch.txt"_s << QStringList{
        u"Setup 1 / Alarmbereich 1 / Übereinstimmung %: 40 -> 45"_s,
        u"Setup 1 / Zeittabelle / Mo 06:00-06:15: ein -> aus"_s,
        u"Setup 2 / Alarmbereich 2 / Verknüpfung 1: keine -> Bereich 2 invertiert"_s,
        u"CGI-Passwort: geändert"_s,
        u"Trackingzone 1 (Zeile 1, Spalte 1): keine -> Dome 2 Preset 5"_s};
    QTest::newRow("English") << u"English.txt"_s << QStringList{
        u"setup 1 / alarm area 1 / match %: 40 -> 45"_s,
        u"setup 1 / time table / Mon 06:00-06:15: on -> off"_s,
        u"setup 2 / alarm area 2 / link 1: none -> area 2 inverted"_s,
        u"CGI password: changed"_s,
        u"tracking zone 1 (row 1, column 1): none -> dome 2 preset 5"_s};
    // clang-format on
}

void TestI18nDiffTexts::linesInTheFilesLanguage() {
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    auto before = std::make_unique<SetupData>();
    loadDefaults(*before);
    auto after = std::make_unique<SetupData>(*before);
    edit(*after);
    const LanguageSet set = shipped(file);
    // Without a wording argument the built-in English is used, so only the English row can also be
    // checked that way.
    QCOMPARE(diffSetups(*before, *after, diffWording(set.messages(Section::DiffF))), lines);
    if (file == u"English.txt"_s) QCOMPARE(diffSetups(*before, *after), lines);
}

void TestI18nDiffTexts::wordsWithOtherPlaceholdersAreNotTaken_data() {
    QTest::addColumn<DiffTerm>("term");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    // clang-format off
    QTest::newRow("same placeholder")     << DiffTerm::Point        << u"Punkt %1"_s            << true;
    QTest::newRow("none where English has one") << DiffTerm::Point  << u"Punkt"_s              << false;
    QTest::newRow("one more")             << DiffTerm::Setup        << u"Setup %1 %2"_s         << false;
    QTest::newRow("another number")       << DiffTerm::Setup        << u"Setup %2"_s            << false;
    QTest::newRow("two swapped")          << DiffTerm::DomePreset   << u"Preset %2 an Dome %1"_s << true;
    QTest::newRow("one where English has none") << DiffTerm::Active << u"aktiv %1"_s           << false;
    // A lone % followed by no digit is plain text, not a placeholder.
    QTest::newRow("percent sign is text") << DiffTerm::Match        << u"Treffer %"_s           << true;
    QTest::newRow("empty")                << DiffTerm::On           << QString()                << false;
    // clang-format on
}

void TestI18nDiffTexts::wordsWithOtherPlaceholdersAreNotTaken() {
    QFETCH(DiffTerm, term);
    QFETCH(QString, text);
    QFETCH(bool, taken);
    DiffWording words;
    QCOMPARE(words.set(term, text), taken);
    // A refused text leaves the built-in English word in place.
    QCOMPARE(words[term], taken ? text : DiffWording::english(term));
}

QTEST_GUILESS_MAIN(TestI18nDiffTexts)
#include "test_i18n_difftexts.moc"
