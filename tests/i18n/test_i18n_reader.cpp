// The language file reader, Language.ini, the message tables and the line
// tables, without any window.

#include "LangFixtures.h"

#include "core/Text.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageSet.h"
#include "i18n/LineTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::i18n;
using namespace quorva::i18n::test;

// Section is needed as a QTest column type in the data rows.
Q_DECLARE_METATYPE(quorva::i18n::Section)

namespace {

QByteArray unit1(const QStringList& textLines) {
    // A file whose "#UNIT1#" section holds the given raw lines after its header.
    QStringList lines{u"#UNIT1#"_s};
    // No end line is added, so each row decides for itself how the section ends.
    lines += textLines;
    return joinLines(lines);
}

}  // namespace

class TestI18nReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textLines_data();
    void textLines();
    void lineEndsAndCodePage_data();
    void lineEndsAndCodePage();
    void sectionSearch_data();
    void sectionSearch();
    void messageEntries_data();
    void messageEntries();
    void messageTableKeepsWhatAFileDoesNotReach();
    void messageTableBounds();
    void languageIni_data();
    void languageIni();
    void languageIniRoundTrip_data();
    void languageIniRoundTrip();
    void loadRefusesUnreadableAndOversized();
    void mainWindowTitle_data();
    void mainWindowTitle();
    void lineTablesCoverEveryUsedLine_data();
    void lineTablesCoverEveryUsedLine();
    void shippedFiles_data();
    void shippedFiles();
};

void TestI18nReader::textLines_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");

    // 150 characters is more than the 99 a text keeps, so the row can check the cut.
    const QString long150 = QString(150, u'x');
    QStringList many;
    // 250 numbered lines go beyond the 198-line cap, and first198 is what must survive.
    for (int i = 1; i <= 250; ++i) many << QString::number(i) + u'#' + QString::number(i);
    QStringList first198;
    for (int i = 1; i <= 198; ++i) first198 << QString::number(i);

    // clang-format off
    QTest::newRow("label, # and text")     << unit1({u"12#Verbinden"_s, u"#END#"_s}) << QStringList{u"Verbinden"_s};
    // The text begins after the first #, so the empty label is accepted and the second # stays in
    // the text.
    QTest::newRow("second # kept in text") << unit1({u"#a#b"_s, u"#END#"_s})         << QStringList{u"a#b"_s};
    QTest::newRow("empty text")            << unit1({u"1#"_s, u"2#x"_s, u"#END#"_s}) << QStringList{QString(), u"x"_s};
    QTest::newRow("blanks kept")           << unit1({u"1# Tag "_s, u"#END#"_s})      << QStringList{u" Tag "_s};
    // A 60-character label before the # is still skipped as a label.
    QTest::newRow("long label")            << unit1({QString(60, u'L') + u"#t"_s, u"#END#"_s}) << QStringList{u"t"_s};
    // Only the first 99 characters are kept, and the following line is unaffected.
    QTest::newRow("text cut after 99")     << unit1({u"1#"_s + long150, u"2#next"_s, u"#END#"_s})
                                           << QStringList{QString(99, u'x'), u"next"_s};
    QTest::newRow("line without # skipped") << unit1({u"1#a"_s, u"no hash here"_s, u"2#b"_s, u"#END#"_s})
                                            << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("blank lines skipped")   << unit1({u""_s, u"1#a"_s, u""_s, u"2#b"_s, u"#END#"_s})
                                           << QStringList{u"a"_s, u"b"_s};
    // A line whose text is exactly "END#" ends the section whatever its label, so the line after
    // it is never read.
    QTest::newRow("END# is no text line")  << unit1({u"1#a"_s, u"x#END#"_s, u"2#after"_s})
                                           << QStringList{u"a"_s};
    // A trailing blank or a lower-case "end#" makes an ordinary text line.
    QTest::newRow("END# must be exact")    << unit1({u"1#END# "_s, u"2#end#"_s, u"#END#"_s})
                                           << QStringList{u"END# "_s, u"end#"_s};
    // A following header also ends the section without an end line.
    QTest::newRow("no END#: next header")  << unit1({u"1#a"_s, u"#AlarmF#"_s, u"1#alarm"_s, u"#END#"_s})
                                           << QStringList{u"a"_s};
    QTest::newRow("no END#: end of file")  << unit1({u"1#a"_s, u"2#b"_s}) << QStringList{u"a"_s, u"b"_s};
    // Of 250 lines offered, only the first 198 are kept.
    QTest::newRow("at most 198 lines")     << unit1(many + QStringList{u"#END#"_s}) << first198;
    // clang-format on
}

void TestI18nReader::textLines() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    const LanguageFile f = parseLanguageFile(file);
    QVERIFY(f.has(Section::Unit1));
    QCOMPARE(f.lines(Section::Unit1), expected);
    // line() counts from 1; the first line equals element 0 of lines().
    QCOMPARE(f.line(Section::Unit1, 1), expected.value(0));
    QVERIFY(f.line(Section::Unit1, static_cast<int>(expected.size()) + 1).isNull());
    QVERIFY(f.line(Section::Unit1, 0).isNull());
}

void TestI18nReader::lineEndsAndCodePage_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("CR LF")             << QByteArray("#UNIT1#\r\n1#\xe4\xf6\xfc\xdf\x80\r\n#END#\r\n") << u"äöüß€"_s;
    QTest::newRow("LF")                << QByteArray("#UNIT1#\n1#\xe4\xf6\xfc\xdf\x80\n#END#\n")       << u"äöüß€"_s;
    // The last line is read even with no line end after it.
    QTest::newRow("no final line end") << QByteArray("#UNIT1#\r\n1#\xc4\xd6\xdc")                      << u"ÄÖÜ"_s;
    QTest::newRow("mixed")             << QByteArray("#UNIT1#\n1#Gr\xfc\xdf" "e\r\n#END#")             << u"Grüße"_s;
    // clang-format on
}

void TestI18nReader::lineEndsAndCodePage() {
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    const LanguageFile f = parseLanguageFile(file);
    QCOMPARE(f.lines(Section::Unit1), QStringList{expected});
}

void TestI18nReader::sectionSearch_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<Section>>("found");

    QList<Section> all;
    // The sections in kSections order, which is the order the reader searches.
    for (const SectionInfo& i : kSections) all << i.section;
    const QList<Section> allButUnit1 = all.mid(1);

    // UNIT1 stays first and the rest are reversed, for the "others in any order" row.
    QList<Section> reversed = all.mid(1);
    std::reverse(reversed.begin(), reversed.end());
    reversed.prepend(Section::Unit1);

    QStringList withoutFirm = taggedFile();
    const qsizetype firmAt = withoutFirm.indexOf(u"#FirmF#"_s);
    withoutFirm[firmAt] = u"#FirmF# "_s;  // a header with a blank is no header

    QStringList withoutAlarm = taggedFile();
    // A header differing only in case is not recognised.
    withoutAlarm[withoutAlarm.indexOf(u"#AlarmF#"_s)] = u"#alarmf#"_s;

    QStringList withoutDvr = taggedFile();
    withoutDvr[withoutDvr.indexOf(u"#DVRF#"_s)] = u"#DVR#"_s;

    QStringList withoutLast = taggedFile();
    withoutLast[withoutLast.indexOf(kSections.back().header.toString())] = u"#Last#"_s;

    QStringList unit1Later = taggedFile();
    unit1Later.prepend(u""_s);

    QByteArray bom = joinLines(taggedFile());
    bom.prepend("\xef\xbb\xbf");

    // clang-format off
    QTest::newRow("all in order")          << joinLines(taggedFile())          << all;
    QTest::newRow("others in any order")   << joinLines(taggedFile(reversed))  << all;
    QTest::newRow("LF line ends")          << joinLines(taggedFile(), "\n")    << all;
    // Expected after a missing header: only the sections listed before it in kSections are found,
    // even though the lines of the later ones are in the file.
    QTest::newRow("FirmF missing")         << joinLines(withoutFirm)
        << QList<Section>{Section::Unit1, Section::AlarmF, Section::CopyF, Section::CPassF, Section::DrawF};
    QTest::newRow("AlarmF missing (case)") << joinLines(withoutAlarm)          << QList<Section>{Section::Unit1};
    QTest::newRow("DVRF missing")          << joinLines(withoutDvr)            << all.mid(0, all.indexOf(Section::DVRF));
    QTest::newRow("last one missing")      << joinLines(withoutLast)           << all.mid(0, kSectionCount - 1);
    // The "#UNIT1#" header has to be on the very first line: a leading blank line, or the three
    // byte-order-mark bytes, loses UNIT1 while the other sections are still found.
    QTest::newRow("UNIT1 not first")       << joinLines(unit1Later)            << allButUnit1;
    QTest::newRow("byte order mark")       << bom                              << allButUnit1;
    // An empty file yields no sections at all.
    QTest::newRow("empty file")            << QByteArray()                     << QList<Section>{};
    // clang-format on
}

void TestI18nReader::sectionSearch() {
    QFETCH(QByteArray, file);
    QFETCH(QList<Section>, found);
    const LanguageFile f = parseLanguageFile(file);
    for (const SectionInfo& info : kSections) {
        const bool expected = found.contains(info.section);
        QVERIFY2(f.has(info.section) == expected, qPrintable(info.header.toString()));
        if (!expected) continue;
        // A found section carries its own lines, whatever its place in the file.
        QCOMPARE(f.lines(info.section).size(), info.linesUsed);
        // The last text line of a found section must carry its own tag, which proves it was not
        // read from a neighbouring section.
        QCOMPARE(f.line(info.section, info.linesUsed), tag(info.section, info.linesUsed));
    }
}

void TestI18nReader::messageEntries_data() {
    QTest::addColumn<Section>("section");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("line");  // 0: the entry stays empty
    // clang-format off
    QTest::newRow("TForm1 0")    << Section::Unit1   << 0  << 36;
    QTest::newRow("TForm1 25")   << Section::Unit1   << 25 << 61;
    QTest::newRow("TForm1 26")   << Section::Unit1   << 26 << 64;
    QTest::newRow("TForm1 28")   << Section::Unit1   << 28 << 66;
    QTest::newRow("TForm1 29")   << Section::Unit1   << 29 << 72;
    QTest::newRow("TForm1 30")   << Section::Unit1   << 30 << 87;
    QTest::newRow("TForm1 31")   << Section::Unit1   << 31 << 88;
    QTest::newRow("TForm1 34")   << Section::Unit1   << 34 << 91;
    QTest::newRow("TForm1 49")   << Section::Unit1   << 49 << 106;
    QTest::newRow("TAlarmF 0")   << Section::AlarmF  << 0  << 46;
    QTest::newRow("TAlarmF 5")   << Section::AlarmF  << 5  << 51;
    // Entries past the mapped ones, such as TAlarmF 6, stay empty.
    QTest::newRow("TAlarmF 6")   << Section::AlarmF  << 6  << 0;
    QTest::newRow("TCopyF 0")    << Section::CopyF   << 0  << 11;
    QTest::newRow("TCopyF 1")    << Section::CopyF   << 1  << 12;
    QTest::newRow("TDrawF 0")    << Section::DrawF   << 0  << 115;
    QTest::newRow("TDrawF 13")   << Section::DrawF   << 13 << 128;
    QTest::newRow("TDrawF 24")   << Section::DrawF   << 24 << 139;
    QTest::newRow("TDrawF 25")   << Section::DrawF   << 25 << 0;
    QTest::newRow("TFirmF 0")    << Section::FirmF   << 0  << 10;
    QTest::newRow("TFirmF 5")    << Section::FirmF   << 5  << 15;
    QTest::newRow("TNetConF 0")  << Section::NetConF << 0  << 40;
    QTest::newRow("TNetConF 1")  << Section::NetConF << 1  << 44;
    QTest::newRow("TNetConF 11") << Section::NetConF << 11 << 54;
    QTest::newRow("TNetConF 12") << Section::NetConF << 12 << 80;
    QTest::newRow("TNetConF 13") << Section::NetConF << 13 << 0;
    QTest::newRow("TNetF 0")     << Section::NetF    << 0  << 18;
    QTest::newRow("TNetF 14")    << Section::NetF    << 14 << 32;
    QTest::newRow("TSendF 0")    << Section::SendF   << 0  << 0;
    QTest::newRow("TSendF 1")    << Section::SendF   << 1  << 2;
    QTest::newRow("TSendF 17")   << Section::SendF   << 17 << 18;
    QTest::newRow("TSendF 18")   << Section::SendF   << 18 << 0;
    QTest::newRow("TTimeF 0")    << Section::TimeF   << 0  << 20;
    QTest::newRow("TTimeF 6")    << Section::TimeF   << 6  << 26;
    QTest::newRow("TTimeF 7")    << Section::TimeF   << 7  << 30;
    QTest::newRow("TTimeF 16")   << Section::TimeF   << 16 << 39;
    QTest::newRow("TTimeF 17")   << Section::TimeF   << 17 << 28;
    QTest::newRow("TUDPF 0")     << Section::UDPF    << 0  << 9;
    QTest::newRow("TUDPF 13")    << Section::UDPF    << 13 << 22;
    QTest::newRow("TUDPF 14")    << Section::UDPF    << 14 << 24;
    QTest::newRow("TVidF 0")     << Section::VidF    << 0  << 13;
    QTest::newRow("TVidF 1")     << Section::VidF    << 1  << 0;
    QTest::newRow("TDvrF 0")     << Section::DVRF    << 0  << 0;
    QTest::newRow("TChartF 0")   << Section::ChartF  << 0  << 15;
    QTest::newRow("TChartF 6")   << Section::ChartF  << 6  << 21;
    // clang-format on
}

void TestI18nReader::messageEntries() {
    QFETCH(Section, section);
    QFETCH(int, entry);
    QFETCH(int, line);
    LanguageSet set;
    // A fresh set already holds an empty entry at every index, before any file is taken.
    QVERIFY(set.messages(section).at(entry).isEmpty());
    // take returns the sections it read; a full tagged file gives all of them.
    const QList<Section> taken = set.take(parseLanguageFile(joinLines(taggedFile())));
    QCOMPARE(taken.size(), kSectionCount);
    QVERIFY(entry < set.messages(section).size());
    QCOMPARE(set.messages(section).at(entry), line ? tag(section, line) : QString());
}

void TestI18nReader::messageTableKeepsWhatAFileDoesNotReach() {
    LanguageSet set;
    set.take(parseLanguageFile(joinLines(taggedFile())));

    // Second file: "#FirmF#" stops after line 12 (entries 0-2), "#InfoF#" is
    // missing, so "#NetConF#" and every later section are not read either.
    QStringList second = taggedSection(Section::Unit1, 86);
    second.replaceInStrings(u"UNIT1-"_s, u"second-"_s);
    for (Section s : {Section::AlarmF, Section::CopyF, Section::CPassF, Section::DrawF})
        second += taggedSection(s, sectionInfo(s).linesUsed);
    second += QStringList{u"#FirmF#"_s};
    for (int n = 1; n <= 12; ++n) second << QString::number(n) + u"#firm2-"_s + QString::number(n);
    second << u"#END#"_s;
    // NetConF is present, but it is not read, so its entries keep the first file's texts.
    second += taggedSection(Section::NetConF, 79);
    const QList<Section> taken = set.take(parseLanguageFile(joinLines(second)));

    QCOMPARE(taken, (QList<Section>{Section::Unit1, Section::AlarmF, Section::CopyF,
                                    Section::CPassF, Section::DrawF, Section::FirmF}));
    QCOMPARE(set.messages(Section::Unit1).at(0), u"second-36"_s);
    QCOMPARE(set.messages(Section::FirmF).at(2), u"firm2-12"_s);
    QCOMPARE(set.messages(Section::FirmF).at(3), tag(Section::FirmF, 13));
    // lines() gives the latest file's lines of the section: 12 here.
    QCOMPARE(set.lines(Section::FirmF).size(), 12);
    QCOMPARE(set.messages(Section::NetConF).at(0), tag(Section::NetConF, 40));
    QCOMPARE(set.messages(Section::SendF).at(17), tag(Section::SendF, 18));
    // Nowhere can the text of an end line leak into an entry.
    for (const SectionInfo& info : kSections)
        for (int e = 0; e < info.messageTableSize; ++e)
            QVERIFY(set.messages(info.section).at(e) != u"END#"_s);
}

void TestI18nReader::messageTableBounds() {
    // A table of five entries: set ignores indices outside 0-4, and at gives an empty string
    // there.
    MessageTable t(5);
    t.set(4, u"last"_s);
    t.set(5, u"beyond"_s);
    t.set(-1, u"before"_s);
    QCOMPARE(t.size(), 5);
    QCOMPARE(t.at(4), u"last"_s);
    QVERIFY(t.at(5).isEmpty());
    QVERIFY(t.at(-1).isEmpty());
    QVERIFY(t[0].isEmpty());
}

void TestI18nReader::languageIni_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");  // null: no name
    // clang-format off
    QTest::newRow("CR LF")            << QByteArray("[Language]\r\nSpeech=Deutsch.txt\r\n") << u"Deutsch.txt"_s;
    QTest::newRow("no final end")     << QByteArray("[Language]\r\nSpeech=English.txt")     << u"English.txt"_s;
    QTest::newRow("LF")               << QByteArray("[Language]\nSpeech=English.txt\n")     << u"English.txt"_s;
    QTest::newRow("subfolder")        << QByteArray("[Language]\r\nSpeech=lang\\Fr.txt")     << u"lang\\Fr.txt"_s;
    QTest::newRow("code page")        << QByteArray("[Language]\r\nSpeech=Fran\xe7" "ais.txt") << u"Français.txt"_s;
    QTest::newRow("trailing blanks")  << QByteArray("[Language]\r\nSpeech=Deutsch.txt  \r\n") << u"Deutsch.txt"_s;
    // The name is split at the first =, and later ones stay in the name.
    QTest::newRow("first = wins")     << QByteArray("[Language]\r\nSpeech=a=b.txt")          << u"a=b.txt"_s;
    // Fifty blanks before the key put the = too far into the line, so no name is found.
    QTest::newRow("= too far")        << QByteArray("[Language]\r\n") + QByteArray(50, ' ') + "Speech=x.txt" << QString();
    QTest::newRow("no =")             << QByteArray("[Language]\r\nSpeech Deutsch.txt")      << QString();
    QTest::newRow("empty name")       << QByteArray("[Language]\r\nSpeech=\r\n")             << QString();
    QTest::newRow("empty file")       << QByteArray()                                        << QString();
    // 120 characters are cut to 99.
    QTest::newRow("name cut at 99")   << QByteArray("[Language]\r\nSpeech=") + QByteArray(120, 'n') << QString(99, u'n');
    // clang-format on
}

void TestI18nReader::languageIni() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    const std::optional<QString> got = parseLanguageIni(bytes);
    // A null expected string means "no name"; otherwise the name must match exactly.
    QCOMPARE(got.has_value(), !name.isNull());
    if (got) QCOMPARE(*got, name);
}

void TestI18nReader::languageIniRoundTrip_data() {
    QTest::addColumn<QString>("relative");  // chosen file, relative to the program folder
    QTest::addColumn<QString>("entry");     // expected after "Speech="; empty: the absolute path
    QTest::newRow("in the folder") << u"English.txt"_s << u"English.txt"_s;
    QTest::newRow("in a subfolder")
        << u"lang/English.txt"_s << QDir::toNativeSeparators(u"lang/English.txt"_s);
    // A file outside the program folder is written as its absolute path, in native separators.
    QTest::newRow("outside the folder") << u"../elsewhere/English.txt"_s << QString();
}

void TestI18nReader::languageIniRoundTrip() {
    QFETCH(QString, relative);
    QFETCH(QString, entry);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString program = tmp.filePath(u"prog"_s);
    QVERIFY(QDir().mkpath(program));
    // cleanPath resolves the "..", so chosen is the path the round trip must give back.
    const QString chosen = QDir::cleanPath(QDir(program).filePath(relative));

    // Before anything is written, the status is Missing.
    QCOMPARE(readLanguageIni(program).status, LanguageIniResult::Status::Missing);

    const QString written = languageIniEntry(program, chosen);
    QCOMPARE(written, entry.isEmpty() ? QDir::toNativeSeparators(chosen) : entry);
    QVERIFY(writeLanguageIni(program, written));

    QFile f(QDir(program).filePath(u"Language.ini"_s));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file holds exactly the header, CR LF and the entry in Windows-1252, with no line end
    // after it.
    QCOMPARE(f.readAll(), "[Language]\r\nSpeech=" + toWin1252(written));

    const LanguageIniResult back = readLanguageIni(program);
    QCOMPARE(back.status, LanguageIniResult::Status::Ok);
    // The path read back, cleaned, is the file that was chosen.
    QCOMPARE(QDir::cleanPath(back.languageFile), chosen);
}

void TestI18nReader::loadRefusesUnreadableAndOversized() {
    QTemporaryDir tmp;
    // A file that does not exist gives nullopt.
    QVERIFY(!loadLanguageFile(tmp.filePath(u"none.txt"_s)).has_value());

    const QString good = tmp.filePath(u"good.txt"_s);
    QFile g(good);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write(joinLines(taggedFile()));
    g.close();
    const std::optional<LanguageFile> loaded = loadLanguageFile(good);
    QVERIFY(loaded.has_value());
    QVERIFY(loaded->has(Section::DVRF));

    const QString big = tmp.filePath(u"big.txt"_s);
    QFile b(big);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write(joinLines(taggedFile()));
    // The content is valid but the file is one byte over the limit, so the load is refused on size
    // alone.
    QVERIFY(b.resize(kMaxLanguageFileSize + 1));
    b.close();
    QVERIFY(!loadLanguageFile(big).has_value());
}

void TestI18nReader::mainWindowTitle_data() {
    QTest::addColumn<QString>("entry0");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    // The version follows entry 0 after a run of blanks; a file name is appended after a further
    // run of blanks.
    QTest::newRow("plain") << u"QUORVA"_s << QString() << u"QUORVA   V2.40"_s;
    QTest::newRow("with file") << u"QUORVA"_s << u"Halle.qrs"_s
                               << u"QUORVA   V2.40          Halle.qrs"_s;
    // An empty entry still keeps the blanks before the version.
    QTest::newRow("empty entry") << QString() << QString() << u"   V2.40"_s;
}

void TestI18nReader::mainWindowTitle() {
    QFETCH(QString, entry0);
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QCOMPARE(i18n::mainWindowTitle(entry0, fileName), title);
}

void TestI18nReader::lineTablesCoverEveryUsedLine_data() {
    QTest::addColumn<Section>("section");
    for (const SectionInfo& info : kSections)
        QTest::newRow(qPrintable(info.header.toString())) << info.section;
}

void TestI18nReader::lineTablesCoverEveryUsedLine() {
    QFETCH(Section, section);
    const SectionInfo& info = sectionInfo(section);
    std::set<int> lines;
    std::set<int> entries;
    int previous = 0;
    for (const LineTarget& t : lineTable(section)) {
        // Targets must come in non-decreasing line order; equal lines may feed several targets.
        QVERIFY2(t.line >= previous, "table not sorted by line");
        previous = t.line;
        QVERIFY(t.line >= 1 && t.line <= info.linesUsed);
        lines.insert(t.line);
        // Title and Message targets carry no object name, and every other role does.
        const bool needsObject = t.role != TextRole::Title && t.role != TextRole::Message;
        QCOMPARE(!t.object.isEmpty(), needsObject);
        if (t.role == TextRole::Message) {
            QVERIFY(t.index >= 0 && t.index < info.messageTableSize);
            // Each message entry may be filled from one line only.
            QVERIFY2(entries.insert(t.index).second, "entry filled twice");
        }
    }
    // Only line 82 of the area editor goes nowhere.
    const int gaps = section == Section::DrawF ? 1 : 0;
    // Every used line feeds at least one target, except the single known gap.
    QCOMPARE(static_cast<int>(lines.size()), info.linesUsed - gaps);
    if (gaps) QVERIFY(!lines.count(82));
}

void TestI18nReader::shippedFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("firstMenu");  // "#UNIT1#" line 1
    QTest::addColumn<QString>("open");       // line 2 (Windows-1252 in the German file)
    QTest::newRow("Deutsch") << u"Deutsch.txt"_s << u"Datei"_s << u"Öffnen"_s;
    QTest::newRow("English") << u"English.txt"_s << u"File"_s << u"Open"_s;
}

void TestI18nReader::shippedFiles() {
    QFETCH(QString, file);
    QFETCH(QString, firstMenu);
    QFETCH(QString, open);
    const QString path = QDir(langDir()).filePath(file);

    QFile raw(path);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // Equal counts mean every LF is preceded by a CR.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));  // CR LF throughout
    QVERIFY(bytes.endsWith("\r\n"));

    const std::optional<LanguageFile> f = loadLanguageFile(path);
    QVERIFY(f.has_value());
    for (const SectionInfo& info : kSections) {
        QVERIFY2(f->has(info.section), qPrintable(info.header.toString()));
        QCOMPARE(f->lines(info.section).size(), info.linesUsed);
        // No text line may be a stray end marker.
        for (const QString& l : f->lines(info.section)) QVERIFY(l != u"END#"_s);
    }
    QCOMPARE(f->line(Section::Unit1, 1), firstMenu);
    QCOMPARE(f->line(Section::Unit1, 2), open);

    // Every entry whose use is known must have a text.
    struct Used {
        // Entries first to last inclusive, all of which must hold text.
        Section section;
        int first, last;
    };
    // clang-format off
    const Used used[] = {
        {Section::Unit1, 0, 29}, {Section::AlarmF, 0, 2},  {Section::CopyF, 0, 1},
        {Section::DrawF, 0, 24}, {Section::FirmF, 0, 5},   {Section::NetConF, 0, 11},
        {Section::NetF, 0, 14},  {Section::SendF, 1, 17},  {Section::TimeF, 0, 6},
        {Section::UDPF, 0, 13},  {Section::VidF, 0, 0},   {Section::TimeF, 7, 17},
        {Section::ChartF, 0, 6},
    };
    // clang-format on
    LanguageSet set;
    QCOMPARE(set.take(*f).size(), kSectionCount);
    for (const Used& u : used)
        for (int e = u.first; e <= u.last; ++e)
            QVERIFY2(!set.messages(u.section).at(e).trimmed().isEmpty(),
                     qPrintable(sectionInfo(u.section).header.toString() + u" entry "_s +
                                QString::number(e)));
    // Entry 0 of both shipped files gives the plain title, with no file name.
    QCOMPARE(i18n::mainWindowTitle(set.messages(Section::Unit1).at(0)), u"QUORVA   V2.40"_s);
}

QTEST_GUILESS_MAIN(TestI18nReader)
#include "test_i18n_reader.moc"
