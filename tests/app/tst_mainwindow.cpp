/*
 * Qt Test cases drive the program's main window and its other windows through AppFixture, which
 * supplies the form, the window set, a session holding the setup and device link, and scripted
 * prompts. Before calling a command, each test queues the answers, file names or comparison
 * choices that the command's dialogs will take. Afterwards it checks which prompts were shown, the
 * messages, the setup bytes and the pending requests. The cases cover language loading and
 * switching, confirmation questions, saving and opening setup files, tool bar pictures and hints,
 * editor geometry, the language files' line tables against the controls actually built, and send
 * buttons that must ignore Enter.
 */
#include <QAbstractButton>
#include <algorithm>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUdpSocket>

#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "AppFixture.h"
#include "i18n/LanguageFile.h"
#include "i18n/LineTables.h"
#include "setup/SetupFile.h"

using namespace quorva;
using namespace quorva::test;
using namespace Qt::StringLiterals;

// QTest runs these slots in the order declared, and each slot ending in _data supplies the rows
// for the slot of the same name without that suffix.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thermalPictureSwapsHoldNoMemory();
    void languageAtStart_data();
    void languageAtStart();
    void missingLanguageIniKeepsBuiltInTexts();
    void chosenLanguageIsRememberedInLanguageIni();
    void defaultsQuestion_data();
    void defaultsQuestion();
    void setupCommandsNeedAConnection();
    void questionsAnsweredCancelSendNothing();
    void saveThenOpenRestoresSetupAndTitle();
    void brokenFileChangesNothing();
    void toolBarButtonsAndHints();
    void toolBarShowsThePictureFiles_data();
    void toolBarShowsThePictureFiles();
    void editorFollowsThePlacementRule();
    void nothingToSaveLeavesTheFile();
    void germanFileCarriesTheBuiltInCaptions_data();
    void germanFileCarriesTheBuiltInCaptions();
    void everySectionFindsItsWindowAndControls_data();
    void everySectionFindsItsWindowAndControls();
    void sendButtonsNeverTakeEnter_data();
    void sendButtonsNeverTakeEnter();
};

void TestMainWindow::languageAtStart_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fileMenu");
    QTest::addColumn<QString>("status");
    QTest::newRow("German") << u"Deutsch.txt"_s << u"Datei"_s << u"Nicht verbunden"_s;
    QTest::newRow("English") << u"English.txt"_s << u"File"_s << u"Not connected"_s;
}

void TestMainWindow::languageAtStart() {
    QFETCH(QString, file);
    QFETCH(QString, fileMenu);
    QFETCH(QString, status);
    AppFixture app({u"Deutsch.txt"_s, u"English.txt"_s, u"Language.ini"_s});
    // The German row passes an empty name and the English row passes the file's full path. In both
    // cases the call must report success, and the checks below read the texts that result.
    QVERIFY(app.windows->applyLanguage(file == u"Deutsch.txt"_s ? QString() : app.path(file)));
    // The title carries no translated words, so both rows expect the same string.
    QCOMPARE(app.form().windowTitle(), u"QUORVA   V2.40"_s);
    QCOMPARE(app.form().findChild<QMenu*>(u"D1"_s)->title(), fileMenu);
    QCOMPARE(app.form().statusText(0), status);
    // A successful start shows no prompt at all.
    QVERIFY(app.prompts.shown.isEmpty());
}

void TestMainWindow::missingLanguageIniKeepsBuiltInTexts() {
    AppFixture app;
    // The fixture has no language files here, so applyLanguage reports failure and the window
    // keeps the German texts it was built with.
    QVERIFY(!app.windows->applyLanguage());
    QCOMPARE(app.form().findChild<QMenu*>(u"D1"_s)->title(), u"Datei"_s);
    QCOMPARE(app.form().findChild<QAction*>(u"E18"_s)->text(), u"Passwort ändern"_s);
    QVERIFY(app.form().windowTitle().endsWith(u"V2.40"_s));
}

void TestMainWindow::chosenLanguageIsRememberedInLanguageIni() {
    AppFixture app({u"Deutsch.txt"_s, u"English.txt"_s, u"Language.ini"_s});
    // Language.ini first applies German, so the switch below is a real change of language.
    app.windows->applyLanguage();
    app.prompts.fileNames.enqueue(app.path(u"English.txt"_s));
    // chooseLanguage takes its file from the queued name, applies it at once and records it.
    app.form().chooseLanguage();
    QCOMPARE(app.form().findChild<QMenu*>(u"D1"_s)->title(), u"File"_s);
    QCOMPARE(app.form().statusText(0), u"Not connected"_s);
    QFile ini(app.path(u"Language.ini"_s));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The exact bytes are compared: CRLF between the two lines and nothing after the file name.
    QCOMPARE(ini.readAll(), QByteArray("[Language]\r\nSpeech=English.txt"));
    // The next start applies the same file.
    AppFixture next;
    QFile::copy(app.path(u"English.txt"_s), next.path(u"English.txt"_s));
    QFile::copy(app.path(u"Language.ini"_s), next.path(u"Language.ini"_s));
    QVERIFY(next.windows->applyLanguage());
    QCOMPARE(next.form().findChild<QMenu*>(u"D1"_s)->title(), u"File"_s);
}

void TestMainWindow::defaultsQuestion_data() {
    QTest::addColumn<bool>("answer");
    QTest::newRow("No changes only the slot") << false;
    QTest::newRow("Yes loads the defaults") << true;
}

void TestMainWindow::defaultsQuestion() {
    QFETCH(bool, answer);
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    app.windows->draw().selectSetup(1);
    app.windows->draw().selectSlot(4);
    // Selecting a slot makes the editor show a notice, and it is cleared so that only the defaults
    // question is counted below.
    app.prompts.shown.clear();  // the editor says the area is not active
    app.session.setup.setups[1].banks[0].alarmArea[4].matchPercent = 77;
    app.session.setup.global.syncMode = 0;
    // The snapshot holds the two changes above, which loading the defaults would overwrite.
    SetupData before = app.session.setup;
    app.prompts.answers.enqueue(answer);
    app.form().loadDefaultsCommand();
    // Exactly one question appears, and it is a warning, whatever the answer is.
    QCOMPARE(app.prompts.shown.size(), 1);
    QCOMPARE(app.prompts.shown[0].icon, Prompts::Icon::Warning);
    QVERIFY(app.prompts.shown[0].text.startsWith(u"Defaultwerte laden?"_s));
    // Both answers leave the selected slot at 0, so the No branch sets the same value in the
    // snapshot before comparing.
    QCOMPARE(app.session.setup.currentSlot, 0);
    if (!answer) {
        before.currentSlot = 0;
        // No keeps every byte of the setup as it was, apart from the slot.
        QVERIFY(std::memcmp(&app.session.setup, &before, sizeof before) == 0);
    } else {
        SetupData fresh;
        // Yes must give exactly what loadDefaults makes from a new SetupData, byte for byte.
        loadDefaults(fresh);
        QVERIFY(std::memcmp(&app.session.setup, &fresh, sizeof fresh) == 0);
    }
}

void TestMainWindow::setupCommandsNeedAConnection() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    app.form().sendSetup();
    app.form().loadSetup();
    // Without a connection, each of the two commands shows the same message once, and neither sets
    // its pending flag.
    QCOMPARE(app.prompts.messages(),
             QStringList({u"Keine Verbindung zum KVT!"_s, u"Keine Verbindung zum KVT!"_s}));
    QVERIFY(!app.session.link.pending().pendingSetupSend);
    QVERIFY(!app.session.link.pending().pendingSetupLoad);
}

void TestMainWindow::questionsAnsweredCancelSendNothing() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    // One false answer is queued for each question the two commands ask, in the order they are
    // asked.
    app.prompts.answers << false << false;
    app.form().resetDevice();
    app.form().setDeviceClock();
    QCOMPARE(app.prompts.shown.size(), 2);
    QCOMPARE(app.prompts.shown[0].title, u"RESET"_s);
    QCOMPARE(app.prompts.shown[0].text, u"Den KVT jetzt zurücksetzen?"_s);
    QCOMPARE(app.prompts.shown[1].title, u"Uhrzeit/Datum"_s);
    // Comparing with a default-constructed PendingRequests checks that every pending flag stays
    // clear, not just the two for these commands.
    QCOMPARE(app.session.link.pending(), PendingRequests{});
}

void TestMainWindow::saveThenOpenRestoresSetupAndTitle() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    app.session.setup.setups[1].banks[0].mainArea[1].active = 1;
    app.session.setup.global.counterDeadTime = 15;
    // An 800x600 picture of one colour means a single pixel read at its centre proves that the
    // picture came back from the file.
    QImage pic(800, 600, QImage::Format_RGB32);
    pic.fill(qRgb(20, 90, 160));
    app.windows->draw().setPicture(pic);
    const SetupData saved = app.session.setup;
    app.prompts.fileNames.enqueue(app.path(u"mine.qrs"_s));
    // saveSetupFile takes the queued file name, so no file dialog is opened.
    app.form().saveSetupFile();
    QVERIFY(QFile::exists(app.path(u"mine.qrs"_s)));

    // The setup, the picture and the slot are all overwritten in memory, so everything checked
    // after opening must come from the file.
    loadDefaults(app.session.setup);
    app.windows->draw().setPicture(QImage());
    app.windows->draw().selectSlot(5);
    // The defaults were neither sent nor saved: opening asks first.
    app.answerComparison(u"DiscardButton"_s);
    app.prompts.fileNames.enqueue(app.path(u"mine.qrs"_s));
    app.form().openSetupFile();
    // asked counts the comparison dialogs shown, and it must be exactly one.
    QCOMPARE(app.asked, 1);
    // The setups arrays are compared as raw bytes. The global part is checked through the one
    // field set above, and the slot returns to 0 on opening.
    QVERIFY(std::memcmp(app.session.setup.setups, saved.setups, sizeof saved.setups) == 0);
    QCOMPARE(app.session.setup.global.counterDeadTime, std::uint8_t(15));
    QCOMPARE(app.session.setup.currentSlot, 0);
    QCOMPARE(app.windows->draw().picture().pixel(400, 300), qRgb(20, 90, 160));
    // After opening, the file name follows the version in the title, separated by a run of spaces.
    QCOMPARE(app.form().windowTitle(), u"QUORVA   V2.40          mine.qrs"_s);
    QVERIFY(app.prompts.unexpected.isEmpty());
}

void TestMainWindow::brokenFileChangesNothing() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    // The file is built valid from the current setup, with no picture, before two of its bytes are
    // changed.
    QByteArray bytes = buildSetupFile(app.session.setup, QImage(), QDateTime::currentDateTime());
    // The lower byte 0xC1 followed by 0x68 gives 0x68C1, which is 26817.
    bytes[4 + 39] = char(0xC1);  // setup length 26817
    bytes[4 + 39 + 1] = char(0x68);
    QFile f(app.path(u"bad.qrs"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // This change is made after the file was built, so memory differs from the file and any load
    // would show up in the memcmp below.
    app.session.setup.setups[0].banks[0].alarmArea[2].pointCount = 3;
    const SetupData before = app.session.setup;
    app.answerComparison(u"DiscardButton"_s);
    app.form().refreshSetupAtRisk();
    // The title is taken after refreshSetupAtRisk, so that only the opening below could change it.
    const QString title = app.form().windowTitle();
    app.prompts.fileNames.enqueue(app.path(u"bad.qrs"_s));
    app.form().openSetupFile();
    // Opening still asks once about the unsent change, then reports the invalid file with one
    // message, leaving the setup and the title as they were.
    QCOMPARE(app.asked, 1);
    QCOMPARE(app.prompts.messages(),
             QStringList{u"Die gewählte Datei ist keine gültige Setup-Datei!"_s});
    QVERIFY(std::memcmp(&app.session.setup, &before, sizeof before) == 0);
    QCOMPARE(app.form().windowTitle(), title);
}

void TestMainWindow::toolBarButtonsAndHints() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    auto button = [&](int n) {
        return app.form().findChild<QToolButton*>(u"ToolButton%1"_s.arg(n));
    };
    // Windows of this release are reachable from the tool bar.
    for (int n : {1, 2, 4, 6, 7, 8, 10, 12})
        QVERIFY2(button(n)->isEnabled(), qPrintable(QString::number(n)));
    // A hint survives a change of the button's picture and a new language.
    app.session.setup.global.thermalActive = 1;
    // Switching thermalActive on changes button 20's picture, and its hint must stay.
    app.form().updateThermalButton();
    QCOMPARE(button(20)->toolTip(), u"Wärmebildkamera"_s);
    QCOMPARE(button(1)->toolTip(), u"Setup speichern"_s);
    // Choosing German again re-applies every text, and afterwards the thermal button must still
    // carry its hint and button 1 must carry some hint.
    app.prompts.fileNames.enqueue(app.path(u"Deutsch.txt"_s));
    app.form().chooseLanguage();
    app.form().updateThermalButton();
    QCOMPARE(button(20)->toolTip(), u"Wärmebildkamera"_s);
    QVERIFY(!button(1)->toolTip().isEmpty());
    // Without a connection, the DVR functions stay hidden.
    QVERIFY(!app.form().dvrVisible());
}

void TestMainWindow::toolBarShowsThePictureFiles_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("thermalActive");  // -1: as at start
    const std::pair<int, const char*> pictures[] = {
        {1, "00-save"},   {2, "01-open"},        {4, "02-connect"},  {6, "03-disconnect"},
        {7, "04-send"},   {8, "05-load"},        {10, "06-editor"},  {12, "07-live"},
        {13, "08-alarm"}, {14, "09-timezones"},  {18, "10-network"}, {21, "11-tracking"},
        {24, "14-dvr"},   {20, "13-thermal-off"}};
    // Each row is named after its picture file and leaves the thermal setting as it is at start.
    for (const auto& [button, file] : pictures)
        QTest::newRow(file) << button << QString::fromLatin1(file) << -1;
    // The row with 1 shows the on picture. The row with 0 goes through the on picture first and
    // then back, as the test slot sets 1 before the row's value.
    QTest::newRow("thermal on") << 20 << u"12-thermal-on"_s << 1;
    QTest::newRow("thermal off again") << 20 << u"13-thermal-off"_s << 0;
}

// Each tool bar button paints its picture file pixel for pixel, in every mode
// a button shows (the picture loaded as a plain icon of the file is the reference).
void TestMainWindow::toolBarShowsThePictureFiles() {
    QFETCH(int, button);
    QFETCH(QString, file);
    QFETCH(int, thermalActive);
    AppFixture app;
    // Setting 1 and updating, then the row's value and updating again, makes the off row check the
    // swap back, not just the picture at start.
    if (thermalActive >= 0) {
        app.session.setup.global.thermalActive = 1;
        app.form().updateThermalButton();
        app.session.setup.global.thermalActive = thermalActive;
        app.form().updateThermalButton();
    }
    auto* b = app.form().findChild<QToolButton*>(u"ToolButton%1"_s.arg(button));
    QVERIFY(b && b->defaultAction());
    // The action's icon is what the button paints, so it is compared with a plain QIcon of the
    // resource file.
    const QIcon shown = b->defaultAction()->icon();
    const QIcon reference(u":/icons/%1.png"_s.arg(file));
    QVERIFY(!reference.isNull());
    // Every icon mode is rendered at 32x32, and both images are converted to ARGB32, so that a
    // difference in stored format alone cannot fail the test.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        const QImage got = shown.pixmap(QSize(32, 32), mode).toImage();
        const QImage expected = reference.pixmap(QSize(32, 32), mode).toImage();
        QCOMPARE(got.size(), QSize(32, 32));
        QCOMPARE(got.convertToFormat(QImage::Format_ARGB32),
                 expected.convertToFormat(QImage::Format_ARGB32));
    }
}

void TestMainWindow::editorFollowsThePlacementRule() {
    AppFixture app;
    app.form().show();
    app.form().resize(1000, 700);
    // The resize must be honoured first, so that the frame sizes below follow from a known window
    // size.
    QCOMPARE(app.form().size(), QSize(1000, 700));
    // A 1000x700 window gives a 985x582 editor frame, and a 1600x900 window gives 1290x690.
    QCOMPARE(app.form().editorFrameGeometry().size(), QSize(985, 582));
    app.form().resize(1600, 900);
    QCOMPARE(app.form().editorFrameGeometry().size(), QSize(1290, 690));
}

void TestMainWindow::nothingToSaveLeavesTheFile() {
    AppFixture app;
    QFile f(app.path(u"keep.bmp"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old picture");
    f.close();
    app.windows->draw().setPicture(QImage());
    // The queued choice pairs the existing file's path with the value 2, which savePicture takes
    // as the dialog's result.
    app.prompts.fileChoices.enqueue({app.path(u"keep.bmp"_s), 2});
    app.form().savePicture();
    // With no picture to save, exactly one message appears and the old bytes stay in the file.
    QCOMPARE(app.prompts.messages().size(), 1);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old picture"));
}

// The shipped German file must say what the windows say by themselves: a
// caption that the file would change is a line that labels the wrong control.
void TestMainWindow::germanFileCarriesTheBuiltInCaptions_data() {
    QTest::addColumn<int>("section");
    QTest::newRow("UNIT1") << int(i18n::Section::Unit1);
    QTest::newRow("DrawF") << int(i18n::Section::DrawF);
    QTest::newRow("NetF") << int(i18n::Section::NetF);
    QTest::newRow("PassF") << int(i18n::Section::PassF);
    QTest::newRow("CPassF") << int(i18n::Section::CPassF);
    QTest::newRow("SendF") << int(i18n::Section::SendF);
    QTest::newRow("VidF") << int(i18n::Section::VidF);
    QTest::newRow("ToolboxF") << int(i18n::Section::ToolboxF);
}

void TestMainWindow::germanFileCarriesTheBuiltInCaptions() {
    QFETCH(int, section);
    const auto s = static_cast<i18n::Section>(section);
    AppFixture app;
    // The file is read from QUORVA_LANG_DIR, the copy shipped with the program, not from a file
    // the fixture provides.
    const auto file = i18n::loadLanguageFile(QStringLiteral(QUORVA_LANG_DIR "/Deutsch.txt"));
    QVERIFY(file.has_value());
    const QStringList lines = file->lines(s);
    QVERIFY(!lines.isEmpty());
    // Built here, on first use, as the program builds it when first opened.
    QWidget* window = app.windows->window(s);
    QStringList differ;
    int compared = 0;
    for (const i18n::LineTarget& t : i18n::lineTable(s)) {
        // Only caption targets are compared. Targets with t.window set, and lines past the end of
        // the file, are skipped. Line numbers count from 1, hence t.line - 1 below.
        if (t.role != i18n::TextRole::Caption || t.window || t.line > lines.size()) continue;
        QObject* o = window->findChild<QObject*>(t.object.toString());
        QString builtIn;
        // The first matching type supplies the built-in text. An object that is missing or of
        // another type leaves builtIn empty and is skipped.
        if (auto* b = qobject_cast<QAbstractButton*>(o))
            builtIn = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(o))
            builtIn = g->title();
        else if (auto* l = qobject_cast<QLabel*>(o))
            builtIn = l->text();
        else if (auto* m = qobject_cast<QMenu*>(o))
            builtIn = m->title();
        else if (auto* a = qobject_cast<QAction*>(o))
            builtIn = a->text();
        if (builtIn.isEmpty()) continue;
        ++compared;
        // Ampersands are removed before comparing, so a built-in "&Datei" matches a file line
        // "Datei".
        builtIn.remove(u'&');
        if (lines.at(t.line - 1) != builtIn)
            differ << u"line %1 %2: file \"%3\", window \"%4\""_s.arg(t.line).arg(
                t.object.toString(), lines.at(t.line - 1), builtIn);
    }
    // At least one caption must have been compared, so a section whose targets were all skipped
    // cannot pass.
    QVERIFY(compared > 0);
    // Every mismatch is collected first and reported in one failure message, one line each.
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(u'\n')));
}

// Every section of both shipped files labels the window the section table names,
// found by its form identifier, and every line finds the control it names.
void TestMainWindow::everySectionFindsItsWindowAndControls_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("German") << u"Deutsch.txt"_s;
    QTest::newRow("English") << u"English.txt"_s;
}

void TestMainWindow::everySectionFindsItsWindowAndControls() {
    QFETCH(QString, file);
    AppFixture app;
    const auto parsed = i18n::loadLanguageFile(QStringLiteral(QUORVA_LANG_DIR "/") + file);
    QVERIFY(parsed.has_value());
    QStringList wrong;
    // A section missing from the file is recorded, but the rest of its checks still run.
    for (const i18n::SectionInfo& info : i18n::kSections) {
        if (parsed->lines(info.section).isEmpty())
            wrong << info.header.toString() + u": not in the file"_s;
        // Each window is built on first use and attaches itself then.
        QWidget* built = app.windows->window(info.section);
        // The window the relabeler holds for the section must be the same object that window()
        // built.
        const i18n::TextTargets* targets = app.relabeler.targets(info.section);
        QWidget* window = targets ? targets->window() : nullptr;
        if (window != built) wrong << info.header.toString() + u": not the window built for it"_s;
        // A section of words only (the report's) labels no window.
        const auto table = i18n::lineTable(info.section);
        // wordsOnly is true when every target of the section has the Message role, and such a
        // section may have no window.
        const bool wordsOnly = std::none_of(
            table.begin(), table.end(),
            [](const i18n::LineTarget& t) { return t.role != i18n::TextRole::Message; });
        if (!window && wordsOnly) continue;
        if (!window) {
            wrong << info.header.toString() + u": no window attached"_s;
            continue;
        }
        if (window->objectName() != info.objectName)
            wrong << info.header.toString() + u": objectName "_s + window->objectName();
        const QString className = QString::fromLatin1(window->metaObject()->className());
        // Only the last part of the class name after "::" is compared, so a namespace does not
        // matter.
        if (className.section(u"::"_s, -1) != info.windowClass)
            wrong << info.header.toString() + u": class "_s + className;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    // The area editor builds its counter page on first use too.
    auto* editor = app.form().findChild<AreaEditor*>();
    // counterPage() builds the page, so its controls exist before relabelling.
    QVERIFY(editor && editor->counterPage());
    i18n::LanguageSet set;
    // take must return every section, and relabel returning 0 is what this test takes as every
    // line having found its control.
    const QList<i18n::Section> sections = set.take(*parsed);
    QCOMPARE(sections.size(), i18n::kSectionCount);
    QCOMPARE(app.relabeler.relabel(set, sections), 0);
}

namespace {

// Every button that sends something to a device, by window and object name.
// clang-format off
const QList<std::pair<QString, QStringList>> kSendButtons = {
    {u"TNetConF"_s,         {u"LMDSpeedButton6"_s, u"LMDSpeedButton11"_s, u"LMDSpeedButton8"_s,
                             u"LMDSpeedButton3"_s}},
    {u"TUDPF"_s,            {u"LMDSpeedButton6"_s}},
    {u"TFirmF"_s,           {u"LMDSpeedButton3"_s}},
    {u"TCPassF"_s,          {u"LMDSpeedButton8"_s}},
    {u"TToolboxF"_s,        {u"Button1"_s, u"Button2"_s, u"Button3"_s, u"Button4"_s, u"Button5"_s,
                             u"Button6"_s, u"Button7"_s}},
    {u"TDiffF"_s,           {u"SendButton"_s}},
};
// clang-format on

QStringList sendButtonsOf(const QString& window) {
    // A window that is not in kSendButtons gets an empty list.
    for (const auto& [name, buttons] : kSendButtons)
        if (name == window) return buttons;
    return {};
}

}  // namespace

void TestMainWindow::sendButtonsNeverTakeEnter_data() {
    QTest::addColumn<QString>("window");
    // A tab of -1 marks a window whose page control is not switched.
    QTest::addColumn<int>("tab");
    // clang-format off
    QTest::newRow("network settings, KVT-Netzwerk")    << u"TNetConF"_s       << 0;
    QTest::newRow("network settings, Streaming")       << u"TNetConF"_s       << 1;
    QTest::newRow("network settings, Monitoring")      << u"TNetConF"_s       << 2;
    QTest::newRow("network settings, Time-Sync Server") << u"TNetConF"_s      << 3;
    QTest::newRow("discovery")                         << u"TUDPF"_s          << -1;
    QTest::newRow("firmware")                          << u"TFirmF"_s         << -1;
    QTest::newRow("password change")                   << u"TCPassF"_s        << -1;
    QTest::newRow("toolbox")                           << u"TToolboxF"_s      << -1;
    QTest::newRow("setup comparison")                  << u"TDiffF"_s         << -1;
    // clang-format on
}

// No send button is a default or auto-default button, none has the focus
// when its window or tab opens, and Enter where the focus then is sends
// nothing. Every window's buttons are walked, so that a send button added
// later without a row above fails here.
void TestMainWindow::sendButtonsNeverTakeEnter() {
    QFETCH(QString, window);
    QFETCH(int, tab);
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    // Discovery, once shown, asks a socket of this test on loopback.
    QUdpSocket nobody;
    // Port 0 lets the system choose a free loopback port, and that port is given to the discovery
    // client.
    QVERIFY(nobody.bind(QHostAddress::LocalHost, 0));
    app.windows->udp().client().setSettings({QHostAddress::LocalHost, nobody.localPort()});
    // Every window, as the start check builds them.
    app.windows->buildAll();

    const QWidgetList windows = QApplication::topLevelWidgets();
    int walked = 0;
    // Every button is walked, in every top-level window, not only in the row's window.
    for (QWidget* w : windows) {
        for (QPushButton* b : w->findChildren<QPushButton*>()) {
            if (b->window() != w) continue;  // a window of its own, walked by itself
            ++walked;
            const bool listed = sendButtonsOf(w->objectName()).contains(b->objectName());
            // A button whose text contains "send", in any case, must be listed. Only listed
            // buttons are then checked for default behaviour.
            if (b->text().contains(u"send"_s, Qt::CaseInsensitive))
                QVERIFY2(listed, qPrintable(w->objectName() + u" "_s + b->objectName() +
                                            u" sends but is not listed"_s));
            if (!listed) continue;
            QVERIFY2(!b->isDefault() && !b->autoDefault(),
                     qPrintable(w->objectName() + u" "_s + b->objectName()));
        }
    }
    // More than 100 buttons must have been walked, so a run that built too few windows fails.
    QVERIFY(walked > 100);

    QWidget* target = nullptr;
    // If several top-level windows share the name, the last one found is used.
    for (QWidget* w : windows)
        if (w->objectName() == window) target = w;
    QVERIFY(target);
    QList<QPushButton*> sends;
    for (const QString& name : sendButtonsOf(window)) {
        QPushButton* b = nullptr;
        // Only a button that belongs directly to the target window counts, and a name without such
        // a button fails.
        for (QPushButton* c : target->findChildren<QPushButton*>(name))
            if (c->window() == target) b = c;
        QVERIFY2(b, qPrintable(name));
        sends << b;
    }
    // The tab is chosen before showing, which checks the window as it opens on that tab.
    if (tab >= 0) target->findChild<QTabWidget*>(u"LMDPageControl1"_s)->setCurrentIndex(tab);
    target->show();
    target->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(target));
    if (tab >= 0) {
        // A tab chosen while the window is open gets the same treatment.
        auto* tabs = target->findChild<QTabWidget*>(u"LMDPageControl1"_s);
        // Switching away and back again, for example tab 3 of 4 to tab 0 and then to tab 3, checks
        // a tab that is chosen while the window is open.
        tabs->setCurrentIndex((tab + 1) % tabs->count());
        tabs->setCurrentIndex(tab);
    }
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    // After opening, the focus must be on some widget, and it must not be a send button.
    QVERIFY2(!sends.contains(qobject_cast<QPushButton*>(focused)),
             qPrintable(focused->objectName()));
    QList<std::shared_ptr<QSignalSpy>> clicks;
    // QSignalSpy cannot be copied, so each spy is held through a shared_ptr in the list.
    for (QPushButton* b : sends) clicks << std::make_shared<QSignalSpy>(b, &QPushButton::clicked);
    QTest::keyClick(focused, Qt::Key_Return);
    // Enter goes to whatever holds the focus after Return, or to the window itself if nothing
    // does.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target,
                    Qt::Key_Enter);
    for (int i = 0; i < sends.size(); ++i)
        QVERIFY2(clicks[i]->isEmpty(), qPrintable(sends[i]->objectName()));
    // Neither key may open the send window, set a pending network send or raise an unexpected
    // prompt.
    QVERIFY(!app.windows->send().isVisible());
    QVERIFY(!app.session.link.pending().pendingNetworkSend);
    QVERIFY(app.prompts.unexpected.isEmpty());
    target->hide();
}

// The thermal button's picture is swapped on every whole-setup change (each
// setup read from a device). Made anew each time, every picture stayed held
// somewhere in Qt, some 8 kB a swap: a window left connected for a day grew
// without end (the chaos window soak found it).
void TestMainWindow::thermalPictureSwapsHoldNoMemory() {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
    // mallinfo2 exists only in glibc, and AddressSanitizer replaces malloc, so the count would
    // mean nothing there.
    QSKIP("counts the heap through glibc's malloc");
#else
    AppFixture fx;
    MainWindow& w = fx.form();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const auto swap = [&](int times) {
        for (int i = 0; i < times; ++i) {
            // The swaps alternate between pictures 13 and 12, starting with 13.
            w.setThermalImage(i % 2 ? 12 : 13);
            QCoreApplication::processEvents();
        }
    };
    // The first 20 swaps let any allocation made only once happen before the count starts.
    swap(20);  // whatever is made once
    // uordblks is the number of bytes glibc reports as allocated and in use.
    const std::size_t before = mallinfo2().uordblks;
    swap(400);
    const std::size_t after = mallinfo2().uordblks;
    const qint64 grown = qint64(after) - qint64(before);
    // The limit of 200 kB over 400 swaps allows about 512 bytes a swap. At 8 kB a swap, the growth
    // would be about 3200 kB.
    QVERIFY2(grown < 200 * 1024, qPrintable(u"the heap grew by %1 kB"_s.arg(grown / 1024)));
#endif
}

// QTEST_MAIN creates the application object and runs every slot of the class.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
