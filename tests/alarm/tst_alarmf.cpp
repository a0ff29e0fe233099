// The alarm parameters dialog driven by its controls' names: what it shows,
// what each control edits in the edit copy, and what "OK", "Übernehmen" and
// "Abbruch" leave in the setup. Also its place in the main window and the
// language file's lines for it.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>

#include "alarm/AlarmCodes.h"
#include "alarm/CgiIni.h"
#include "app/AppFixture.h"
#include "editor/EditorPicture.h"
#include "setup/AlarmRules.h"
#include "support/ScriptedPrompts.h"
#include "ui/alarm/AlarmDialog.h"
#include "ui/alarm/CodeGrid.h"

using namespace quorva;
using namespace quorva::test;
using namespace Qt::StringLiterals;

namespace {

// The dialog alone over a setup with the defaults.
struct Dialog {
    QTemporaryDir folder;
    SetupData data;
    // Twenty message entries, of which the constructor fills the first three. The dialog's area
    // and kind labels show these texts, for example "Fläche" followed by an area number.
    i18n::MessageTable messages{20};
    // Answers are queued by a test and used in order, and every prompt the dialog shows is
    // recorded in `shown`, so a test can check both the outcome and the wording.
    ScriptedPrompts prompts;
    std::unique_ptr<AlarmDialog> dlg;

    // An empty `cgiIni` writes no file, so the dialog finds no CGI commands. If the file cannot be
    // opened, the content is dropped without notice.
    explicit Dialog(const QByteArray& cgiIni = {}) {
        // The defaults come first, so the message entries and each test's own changes are applied
        // over a complete setup.
        loadDefaults(data);
        messages.set(0, u"Fläche"_s);
        messages.set(1, u"Objektdetektion"_s);
        messages.set(2, u"Flächenalarm"_s);
        if (!cgiIni.isEmpty()) {
            QFile f(alarm::cgiIniPath(folder.path()));
            if (f.open(QIODevice::WriteOnly)) f.write(cgiIni);
        }
        // The ini file is written before the dialog exists, so it is already in the folder
        // whenever the dialog reads it. In cgiPage its two lines become the two entries of
        // ComboBox3.
        dlg = std::make_unique<AlarmDialog>(data, messages, prompts, folder.path());
    }
    bool open() {
        dlg->show();
        // The window must be active before any key or mouse event is sent, so tests wrap this call
        // in QVERIFY.
        return QTest::qWaitForWindowActive(dlg.get());
    }
    template <typename T>
    T* get(const QString& name) const {
        // findChild searches all descendants by object name. A missing name stops the run with
        // qFatal instead of returning null, so a renamed control fails at once rather than
        // crashing later.
        T* w = dlg->findChild<T*>(name);
        if (!w) qFatal("no control %s", qPrintable(name));
        return w;
    }
    // Near the left edge: a check or radio box reacts to its box and caption only.
    void click(const QString& name) const {
        auto* b = get<QAbstractButton>(name);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    // As the operator picks an item: the list's keys emit its activation.
    void choose(const QString& name, int item) const {
        auto* c = get<QComboBox>(name);
        // Home goes to the first item, then one Down per step; item 5 is Home plus five Down keys.
        // Stepping by keys changes the index the way the keyboard does, not through
        // setCurrentIndex.
        QTest::keyClick(c, Qt::Key_Home);
        for (int i = 0; i < item; ++i) QTest::keyClick(c, Qt::Key_Down);
    }
    // Replaces an edit's text by typing, so that every key is released in it.
    void retype(const QString& name, const QString& text) const {
        auto* e = get<QLineEdit>(name);
        // The edit gets focus and its text is selected, so Delete empties it and the new text is
        // typed into an empty field. The dialog's handling of each key then applies, which is how
        // okApplyCancel sees 70000 end as 65535.
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
    }
    // Grid 1 holds the code's characters and grid 2 their hex values: typing ABC into grid 1 shows
    // 41, 42 and 43 in grid 2.
    alarm::CodeGrid* grid(int n) const { return get<alarm::CodeGrid>(u"StringGrid%1"_s.arg(n)); }
    // Types into a code grid from `column` on, each key in the cell that has the caret.
    void typeCode(int gridNumber, int column, const QString& keys) const {
        alarm::CodeGrid* g = grid(gridNumber);
        // The click puts the caret into `column`. The grid may move the caret after each key, so
        // every key goes to the cell that currentColumn() reports at that moment. toLatin1 turns
        // the character into the key value that keyClick expects.
        QTest::mouseClick(g->cell(column), Qt::LeftButton);
        for (QChar k : keys) QTest::keyClick(g->cell(g->currentColumn()), k.toLatin1());
    }
    // Reads the first `cells` cell texts of one grid; an empty string stands for an empty cell.
    QStringList row(int gridNumber, int cells) const {
        QStringList out;
        for (int c = 0; c < cells; ++c) out << grid(gridNumber)->cell(c)->text();
        return out;
    }
    // Reads the dialog's edit copy, not `data`, so a test sees edits before any button stores
    // them. Only bank 0 is read.
    const AlarmArea& editArea(int setup, int slot) const {
        return dlg->editCopy().setups[setup].banks[0].alarmArea[slot];
    }
    // The tests tell which reporting page is shown by comparing this widget's object name.
    QWidget* page() const { return get<QStackedWidget>(u"LMDPageControl2"_s)->currentWidget(); }
};

// Compares every byte of the two structures over sizeof SetupData, so a change to any field fails
// the comparison, including fields no test names.
bool sameSetup(const SetupData& a, const SetupData& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// QTEST_MAIN runs each private slot as one test; a slot ending in _data supplies the rows for the
// slot of the same name.
class TestAlarmF : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheSetup_data();
    void showsTheSetup();
    void okApplyCancel_data();
    void okApplyCancel();
    void codeGridsByKeys();
    void clearAsksFirst();
    void copyPanel();
    void managementSystem();
    void reportingMethodPicksThePage();
    void receiverAddressAndPort();
    void vdsAndPictureFields();
    void cgiPage();
    void cgiTextsOfOtherAreasSurvive();
    void oversizedLengthsFromAFile();
    void remoteIpWaitsForItsHandler();
    void openedFromTheMainWindow();
    void languageFilesLabelEveryControl_data();
    void languageFilesLabelEveryControl();
};

// Each row holds the current setup and slot to store, the mode written into the checked slot, the
// slot whose button must be checked, and the expected texts of the area and kind labels.
void TestAlarmF::showsTheSetup_data() {
    QTest::addColumn<int>("currentSetup");
    QTest::addColumn<int>("currentSlot");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("kind");
    // currentSlot 0 is expected to show as slot 2, the first slot that has an area button. The
    // mode is written into slot 2, and "Fläche 1" is shown.
    QTest::newRow("main area raised to area 1")
        << 1 << 0 << 3 << 2 << u"Fläche 1"_s << u"Objektdetektion"_s;
    QTest::newRow("area 4 area alarm") << 0 << 5 << 4 << 5 << u"Fläche 4"_s << u"Flächenalarm"_s;
    QTest::newRow("area 6 sabotage") << 0 << 7 << 5 << 7 << u"Fläche 6"_s << u"Sabotage"_s;
    // Mode 9 has no kind text, so the kind label is expected to be empty.
    QTest::newRow("unknown mode") << 1 << 3 << 9 << 3 << u"Fläche 2"_s << QString();
}

void TestAlarmF::showsTheSetup() {
    QFETCH(int, currentSetup);
    QFETCH(int, currentSlot);
    QFETCH(int, mode);
    QFETCH(int, slot);
    QFETCH(QString, area);
    QFETCH(QString, kind);
    Dialog d;
    d.data.currentSetup = currentSetup;
    d.data.currentSlot = currentSlot;
    // The mode goes into the slot the dialog is expected to select; in the first row this slot
    // differs from currentSlot.
    d.data.setups[currentSetup].banks[0].alarmArea[slot].mode = mode;
    QVERIFY(d.open());
    QCOMPARE(d.dlg->selectedSetup(), currentSetup);
    QCOMPARE(d.dlg->selectedSlot(), slot);
    // Setup buttons are taken in findChildren order, so setup n is button index n.
    QVERIFY(d.get<QWidget>(u"LMDButtonPanel3"_s)
                ->findChildren<QToolButton*>()[currentSetup]
                ->isChecked());
    // Area buttons begin at slot 2, so slot 5 is button index 3. Both area labels show slot − 1:
    // slot 5 gives "Fläche 4", and slot 3 gives "Fläche 2".
    QVERIFY(
        d.get<QWidget>(u"LMDButtonPanel1"_s)->findChildren<QToolButton*>()[slot - 2]->isChecked());
    QCOMPARE(d.get<QLabel>(u"LMDSimpleLabel5"_s)->text(), area);
    QCOMPARE(d.get<QLabel>(u"LMDSimpleLabel7"_s)->text(), area);
    QCOMPARE(d.get<QLabel>(u"LMDSimpleLabel6"_s)->text(), kind);
    // The defaults: TCP/IP without CGI, the receiver, no management system.
    QVERIFY(d.get<QRadioButton>(u"LMDRadioButton1"_s)->isChecked());
    QVERIFY(d.get<QRadioButton>(u"LMDRadioButton4"_s)->isChecked());
    QCOMPARE(d.page()->objectName(), u"LMDTabSheet1"_s);
    QVERIFY(d.get<QStackedWidget>(u"LMDPageControl2"_s)->isVisible());
    // The mask shows each octet with three digits, so the octet 1 shows as 001.
    QCOMPARE(d.get<QLineEdit>(u"LMDMaskEdit1"_s)->displayText(), u"192.168.001.254"_s);
    QCOMPARE(d.get<QLineEdit>(u"LMDEdit1"_s)->text(), u"81"_s);
    QCOMPARE(d.get<QComboBox>(u"ComboBox1"_s)->currentText(), u"-"_s);
    QCOMPARE(d.get<QComboBox>(u"ComboBox2"_s)->currentText(), u"1"_s);
    // ComboBox2 has 64 entries whose texts count from "1".
    QCOMPARE(d.get<QComboBox>(u"ComboBox2"_s)->count(), 64);
    QCOMPARE(d.get<QLineEdit>(u"LMDEdit2"_s)->text(), u"GET_APIC"_s);
    QVERIFY(d.get<QCheckBox>(u"LMDCheckBox15"_s)->isChecked());
    QVERIFY(d.get<QCheckBox>(u"LMDCheckBox1"_s)->isChecked());
    QVERIFY(!d.get<QCheckBox>(u"LMDCheckBox3"_s)->isChecked());
    QVERIFY(d.get<QCheckBox>(u"LMDCheckBox4"_s)->isHidden());
    QVERIFY(d.get<QCheckBox>(u"LMDCheckBox11"_s)->isHidden());
    // LMDGroupBox7 is the copy panel; it stays hidden until LMDSpeedButton2 opens it, as copyPanel
    // shows.
    QVERIFY(d.get<QGroupBox>(u"LMDGroupBox7"_s)->isHidden());
}

// Each row gives the button, whether the setup is written, and whether the dialog is still shown
// afterwards.
void TestAlarmF::okApplyCancel_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("open");
    QTest::newRow("OK") << u"LMDSpeedButton6"_s << true << false;
    // "Übernehmen" writes the setup and keeps the dialog shown; "Abbruch" writes nothing and
    // closes it.
    QTest::newRow("Übernehmen") << u"LMDSpeedButton7"_s << true << true;
    QTest::newRow("Abbruch") << u"LMDSpeedButton8"_s << false << false;
}

void TestAlarmF::okApplyCancel() {
    QFETCH(QString, button);
    QFETCH(bool, written);
    QFETCH(bool, open);
    Dialog d;
    d.data.currentSetup = 1;
    d.data.currentSlot = 4;
    QVERIFY(d.open());
    // The spies are made after open(), so anything emitted while the dialog is shown is not
    // counted.
    QSignalSpy writes(d.dlg.get(), &AlarmDialog::setupWritten);
    QSignalSpy closes(d.dlg.get(), &AlarmDialog::closed);
    // A copy taken before any edit; every later check compares against it byte by byte.
    const SetupData before = d.data;

    // The three clicks must lead to exactly three field changes in the setup: relayBreakContact 1,
    // networkAlarm 1 and switchRelay 0.
    d.click(u"LMDCheckBox20"_s);
    d.click(u"LMDCheckBox3"_s);
    d.click(u"LMDCheckBox1"_s);
    // 70000 is above 65535, the largest port value, so the edit is expected to end at 65535.
    d.retype(u"LMDEdit1"_s, u"70000"_s);
    QCOMPARE(d.get<QLineEdit>(u"LMDEdit1"_s)->text(), u"65535"_s);
    d.typeCode(1, 0, u"KV"_s);
    // Nothing reaches the setup before a button says so.
    QVERIFY(sameSetup(d.data, before));

    d.click(button);
    QCOMPARE(d.dlg->isVisible(), open);
    // OK and Übernehmen each emit setupWritten exactly once; `closed` is emitted only when the
    // dialog is no longer shown.
    QCOMPARE(writes.size(), written ? 1 : 0);
    QCOMPARE(closes.size(), open ? 0 : 1);
    if (!written) {
        QVERIFY(sameSetup(d.data, before));
        return;
    }
    // Slot 4 of setup 1, the slot made current before the dialog was opened.
    const AlarmArea& a = d.data.setups[1].banks[0].alarmArea[4];
    QCOMPARE(d.data.global.relayBreakContact, 1);
    QCOMPARE(d.data.global.alarmReceiverPort, 65535);
    QCOMPARE(a.networkAlarm, 1);
    QCOMPARE(a.switchRelay, 0);
    QCOMPARE(alarm::codeBytes(a), QByteArray("KV"));
    // Only the edited fields changed.
    SetupData expected = before;
    // The expected setup is built from the untouched copy, so any byte changed beyond these five
    // fields fails sameSetup.
    expected.global.relayBreakContact = 1;
    expected.global.alarmReceiverPort = 65535;
    AlarmArea& e = expected.setups[1].banks[0].alarmArea[4];
    e.networkAlarm = 1;
    e.switchRelay = 0;
    alarm::setCode(e, "KV");
    QVERIFY(sameSetup(d.data, expected));
}

void TestAlarmF::codeGridsByKeys() {
    Dialog d;
    QVERIFY(d.open());
    // Typing ABC from column 0 fills cells 0–2 of grid 1 and gives 41, 42 and 43 in grid 2. The
    // caret then ends in column 3.
    d.typeCode(1, 0, u"ABC"_s);
    QCOMPARE(d.row(2, 4), (QStringList{u"41"_s, u"42"_s, u"43"_s, QString()}));
    QCOMPARE(d.grid(1)->currentColumn(), 3);
    // The two hex keys 0 and d make one byte in column 3 of grid 2. Grid 1 shows that byte as
    // "cr", and the caret moves on to column 4.
    d.typeCode(2, 3, u"0d"_s);
    QCOMPARE(d.row(1, 5), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"cr"_s, QString()}));
    QCOMPARE(d.grid(2)->currentColumn(), 4);
    // Releasing Shift over the "cr" cell keeps the code.
    QTest::mouseClick(d.grid(1)->cell(3), Qt::LeftButton);
    // A key release in the cell is where the dialog reads the cell, so a bare Shift release must
    // leave the code as ABC followed by a carriage return.
    QTest::keyClick(d.grid(1)->cell(3), Qt::Key_Shift);
    QCOMPARE(alarm::codeBytes(d.editArea(0, 2)), QByteArray("ABC\r"));
    // A code byte 200 shows the pilcrow and C8.
    d.typeCode(2, 4, u"c8"_s);
    QCOMPARE(d.grid(1)->cell(4)->text(), u"¶"_s);
    // Deleting cell 1 ends the code there.
    QLineEdit* cell1 = d.grid(1)->cell(1);
    QTest::mouseClick(cell1, Qt::LeftButton);
    // The whole text of cell 1 is selected so that Delete empties the cell.
    cell1->selectAll();
    QTest::keyClick(cell1, Qt::Key_Delete);
    // Emptying cell 1 ends the code after A: cells 1 and 2 are now empty in both grids, and the
    // count drops to 1.
    QCOMPARE(d.row(1, 3), (QStringList{u"A"_s, QString(), QString()}));
    QCOMPARE(d.row(2, 3), (QStringList{u"41"_s, QString(), QString()}));
    QCOMPARE(d.editArea(0, 2).alarmCodeCount, 1);
    // Another area shows its own (empty) code; coming back shows this one.
    QTest::mouseClick(d.get<QWidget>(u"LMDButtonPanel1"_s)->findChildren<QToolButton*>()[2],
                      Qt::LeftButton);
    // Area button 2 is slot 4; area button 0 is slot 2 again.
    QCOMPARE(d.row(1, 1), QStringList{QString()});
    QTest::mouseClick(d.get<QWidget>(u"LMDButtonPanel1"_s)->findChildren<QToolButton*>()[0],
                      Qt::LeftButton);
    QCOMPARE(d.row(1, 1), QStringList{u"A"_s});
}

void TestAlarmF::clearAsksFirst() {
    Dialog d;
    alarm::setCode(d.data.setups[0].banks[0].alarmArea[2], "AB");
    QVERIFY(d.open());
    // Prompt answers are used in order: the first clear is declined and the second is accepted.
    d.prompts.answers << false << true;
    d.click(u"LMDSpeedButton1"_s);
    // A declined prompt leaves the code AB in the edit copy.
    QCOMPARE(alarm::codeBytes(d.editArea(0, 2)), QByteArray("AB"));
    d.click(u"LMDSpeedButton1"_s);
    QCOMPARE(alarm::codeBytes(d.editArea(0, 2)), QByteArray());
    // After the accepted clear, both the edit copy and grid 2 are empty.
    QCOMPARE(d.row(2, 2), (QStringList{QString(), QString()}));
    QCOMPARE(d.prompts.shown.size(), 2);
    QVERIFY(d.prompts.shown[0].icon == Prompts::Icon::Warning);
    QCOMPARE(d.prompts.shown[0].text, u"ACHTUNG: Alarmcodes werden gelöscht!\nFortfahren?"_s);
}

void TestAlarmF::copyPanel() {
    Dialog d;
    const QByteArray codes[6] = {"one", "two", "three", "four", "five", "six"};
    for (int a = 0; a < 6; ++a) {
        // Both setups get the same codes, "one" to "six", in slots 2–7, so any copy into setup 1
        // would be seen below.
        alarm::setCode(d.data.setups[0].banks[0].alarmArea[a + 2], codes[a]);
        alarm::setCode(d.data.setups[1].banks[0].alarmArea[a + 2], codes[a]);
    }
    QVERIFY(d.open());
    d.click(u"LMDSpeedButton2"_s);
    QVERIFY(d.get<QGroupBox>(u"LMDGroupBox7"_s)->isVisible());
    // The source shows area 1, the current one. LMDCheckBox5 stands for area 1, the source itself,
    // so it cannot be picked; boxes 6–10 are areas 2–6 and start unchecked.
    QCOMPARE(d.get<QComboBox>(u"LMDComboBox4"_s)->currentText(), u"1"_s);
    QVERIFY(!d.get<QCheckBox>(u"LMDCheckBox5"_s)->isEnabled());
    for (int n = 6; n <= 10; ++n) {
        QVERIFY(d.get<QCheckBox>(u"LMDCheckBox%1"_s.arg(n))->isEnabled());
        QVERIFY(!d.get<QCheckBox>(u"LMDCheckBox%1"_s.arg(n))->isChecked());
    }
    d.click(u"LMDCheckBox6"_s);  // area 2
    d.click(u"LMDCheckBox8"_s);  // area 4
    // LMDSpeedButton3 copies the code, hides the panel and releases LMDSpeedButton2.
    d.click(u"LMDSpeedButton3"_s);
    QVERIFY(d.get<QGroupBox>(u"LMDGroupBox7"_s)->isHidden());
    QVERIFY(!d.get<QPushButton>(u"LMDSpeedButton2"_s)->isChecked());
    // Areas 2 and 4 (slots 3 and 5) now hold area 1's code "one". The other areas keep their
    // codes, and setup 1 keeps all of them, because the copy stays within the current setup.
    const QByteArray expected[6] = {"one", "one", "three", "one", "five", "six"};
    for (int a = 0; a < 6; ++a) {
        QCOMPARE(alarm::codeBytes(d.editArea(0, a + 2)), expected[a]);
        QCOMPARE(alarm::codeBytes(d.editArea(1, a + 2)), codes[a]);
    }
}

void TestAlarmF::managementSystem() {
    Dialog d;
    QVERIFY(d.open());
    auto* pages = d.get<QStackedWidget>(u"LMDPageControl2"_s);
    auto* vds = d.get<QRadioButton>(u"LMDRadioButton2"_s);
    // While a management system is chosen, the reporting pages are hidden and the VdS choice is
    // disabled.
    d.choose(u"ComboBox1"_s, 5);  // idip
    d.choose(u"ComboBox2"_s, 11);
    QVERIFY(pages->isHidden());
    QVERIFY(!vds->isEnabled());
    // Going back to "-" resets ComboBox2 to its first item and sets managementIndex to 0 in the
    // edit copy.
    d.choose(u"ComboBox1"_s, 0);
    QCOMPARE(d.get<QComboBox>(u"ComboBox2"_s)->currentText(), u"1"_s);
    QCOMPARE(d.dlg->editCopy().global.managementIndex, 0);
    QVERIFY(pages->isVisible());
    QVERIFY(vds->isEnabled());

    // Seetec with its second index, then area button 2 (slot 4). Übernehmen stores the code QRS009
    // in slot 4 of both setups, and grid 1 shows it one character per cell.
    d.choose(u"ComboBox1"_s, 2);  // Seetec, index 2
    d.choose(u"ComboBox2"_s, 1);
    QTest::mouseClick(d.get<QWidget>(u"LMDButtonPanel1"_s)->findChildren<QToolButton*>()[2],
                      Qt::LeftButton);
    d.click(u"LMDSpeedButton7"_s);
    QCOMPARE(alarm::codeBytes(d.data.setups[0].banks[0].alarmArea[4]), QByteArray("QRS009"));
    QCOMPARE(alarm::codeBytes(d.data.setups[1].banks[0].alarmArea[4]), QByteArray("QRS009"));
    QCOMPARE(d.row(1, 7), (QStringList{u"Q"_s, u"R"_s, u"S"_s, u"0"_s, u"0"_s, u"9"_s, QString()}));

    d.choose(u"ComboBox1"_s, 5);
    // Item 11 of ComboBox2 reads "12", because its texts count from 1. OK stores system 5 and
    // index 11, and writes TRIGGER,12,4,1 into slot 6 of both setups. That code is 14 bytes long,
    // hence the count of 14.
    d.choose(u"ComboBox2"_s, 11);
    d.click(u"LMDSpeedButton6"_s);
    QCOMPARE(d.data.global.managementSystem, 5);
    QCOMPARE(d.data.global.managementIndex, 11);
    for (int i = 0; i < 2; ++i) {
        const AlarmArea& a5 = d.data.setups[i].banks[0].alarmArea[6];
        QCOMPARE(alarm::codeBytes(a5), QByteArray("TRIGGER,12,4,1"));
        QCOMPARE(a5.alarmCodeCount, 14);
    }
    // Shown again: the page control stays hidden while a system is chosen.
    QVERIFY(d.open());
    QVERIFY(pages->isHidden());
    QVERIFY(!vds->isEnabled());
}

void TestAlarmF::reportingMethodPicksThePage() {
    Dialog d;
    QVERIFY(d.open());
    // A reference into the edit copy, so each read below sees the dialog's latest edits.
    const GlobalBlock& g = d.dlg->editCopy().global;
    // Choosing CGI shows LMDTabSheet2 and sets cgiCommandOn, while LMDRadioButton1 stays checked.
    d.click(u"LMDRadioButton3"_s);
    QCOMPARE(d.page()->objectName(), u"LMDTabSheet2"_s);
    QCOMPARE(g.cgiCommandOn, 1);
    QVERIFY(d.get<QRadioButton>(u"LMDRadioButton1"_s)->isChecked());
    // Choosing VdS shows LMDTabSheet5 and hides group boxes 9 and 10. It also sets vdsActive, and
    // clears TCP, CGI and the management system in the edit copy.
    d.click(u"LMDRadioButton2"_s);
    QCOMPARE(d.page()->objectName(), u"LMDTabSheet5"_s);
    QVERIFY(d.get<QGroupBox>(u"LMDGroupBox9"_s)->isHidden());
    QVERIFY(d.get<QGroupBox>(u"LMDGroupBox10"_s)->isHidden());
    QCOMPARE(g.vdsActive, 1);
    QCOMPARE(g.alarmOverTcp, 0);
    QCOMPARE(g.cgiCommandOn, 0);
    QCOMPARE(g.managementSystem, 0);
    // Going back to TCP restores LMDTabSheet1 and the receiver choice LMDRadioButton4, and makes
    // group box 9 visible again.
    d.click(u"LMDRadioButton1"_s);
    QCOMPARE(d.page()->objectName(), u"LMDTabSheet1"_s);
    QVERIFY(d.get<QRadioButton>(u"LMDRadioButton4"_s)->isChecked());
    QVERIFY(d.get<QGroupBox>(u"LMDGroupBox9"_s)->isVisible());
    QCOMPARE(g.vdsActive, 0);
    QCOMPARE(g.alarmOverTcp, 1);
}

void TestAlarmF::receiverAddressAndPort() {
    Dialog d;
    QVERIFY(d.open());
    auto* ip = d.get<QLineEdit>(u"LMDMaskEdit1"_s);
    const GlobalBlock& g = d.dlg->editCopy().global;
    ip->setFocus();
    // Position 4 is the first digit of the second octet, 168. Typing 3 there would make 368, which
    // is above 255, so the octet is put back and the caret stays at 4.
    ip->setCursorPosition(4);
    QTest::keyClick(ip, Qt::Key_3);  // 368: the octet is put back
    QCOMPARE(ip->displayText(), u"192.168.001.254"_s);
    QCOMPARE(ip->cursorPosition(), 4);
    // 010 overwrites the second octet, and the edit copy stores 10.
    QTest::keyClicks(ip, u"010"_s);
    QCOMPARE(ip->displayText(), u"192.010.001.254"_s);
    QCOMPARE(g.alarmReceiverIp[1], 10);
    // A blank the operator left becomes 0 at the next key release.
    ip->setCursorPosition(15);
    // Backspace at the end of 254 leaves 25 and a blank. The blank becomes 0 at the key release,
    // so the octet reads 250.
    QTest::keyClick(ip, Qt::Key_Backspace);
    QCOMPARE(ip->displayText(), u"192.010.001.250"_s);
    QCOMPARE(g.alarmReceiverIp[3], 250);

    // Every key changes the port in the edit copy, not only OK.
    d.retype(u"LMDEdit1"_s, u"8080"_s);
    QCOMPARE(g.alarmReceiverPort, 8080);
    auto* port = d.get<QLineEdit>(u"LMDEdit1"_s);
    port->selectAll();
    // An empty port is stored as 0, and the edit is rewritten to show "0".
    QTest::keyClick(port, Qt::Key_Backspace);
    QCOMPARE(g.alarmReceiverPort, 0);
    QCOMPARE(port->text(), u"0"_s);
    d.click(u"LMDSpeedButton6"_s);
    const std::int32_t expected[4] = {192, 10, 1, 250};
    // OK stored all four octets exactly as they were edited.
    QVERIFY(std::equal(std::begin(expected), std::end(expected), d.data.global.alarmReceiverIp));
    QCOMPARE(d.data.global.alarmReceiverPort, 0);
}

void TestAlarmF::vdsAndPictureFields() {
    Dialog d;
    d.data.currentSetup = 1;
    QVERIFY(d.open());
    d.click(u"LMDRadioButton2"_s);
    // The hex field shows "1a" in capitals, and base address element 1 stores 26, the value of hex
    // 1A.
    d.retype(u"LMDMaskEdit3"_s, u"1a"_s);
    QCOMPARE(d.get<QLineEdit>(u"LMDMaskEdit3"_s)->text(), u"1A"_s);
    // The field is emptied first; g is then refused, and the field ends at 0.
    d.retype(u"LMDMaskEdit4"_s, u"g"_s);  // no hex digit: not taken
    QCOMPARE(d.get<QLineEdit>(u"LMDMaskEdit4"_s)->text(), u"0"_s);
    // The third receiver-type button gives vdsReceiverType 2, and item 6 of the client list gives
    // address 6.
    d.get<QWidget>(u"LMDRadioGroup1"_s)->findChildren<QRadioButton*>()[2]->click();
    d.choose(u"LMDLabeledListComboBox1"_s, 6);
    d.get<QTabWidget>(u"LMDPageControl1"_s)->setCurrentIndex(1);
    // LMDCheckBox15 starts checked; this click is what leaves pictureObjectFrame at 0.
    d.click(u"LMDCheckBox15"_s);
    // The command is cut to 40 characters. Only its first 17 bytes are compared below, but its
    // stored length is 40.
    d.retype(u"LMDEdit2"_s, u"GET /snapshot.jpg HTTP/1.0 and far too long for it"_s);
    QCOMPARE(d.get<QLineEdit>(u"LMDEdit2"_s)->text().size(), 40);
    d.click(u"LMDSpeedButton6"_s);
    const GlobalBlock& g = d.data.global;
    QCOMPARE(g.vdsActive, 1);
    QCOMPARE(g.vdsBaseAddress[1], 26);
    QCOMPARE(g.vdsBaseAddress[2], 0);
    QCOMPARE(g.vdsReceiverType, 2);
    QCOMPARE(g.vdsClientAddress, 6);
    QCOMPARE(g.pictureObjectFrame, 0);
    QCOMPARE(g.pictureCommandLength, 40);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.pictureCommand), 17),
             QByteArray("GET /snapshot.jpg"));
}

void TestAlarmF::cgiPage() {
    // The two lines, separated by CRLF, become the two entries of ComboBox3.
    Dialog d("/cgi-bin/alarm?on\r\n&area=1\r\n");
    QVERIFY(d.open());
    auto* commands = d.get<QComboBox>(u"ComboBox3"_s);
    QCOMPARE(commands->count(), 2);
    d.click(u"LMDRadioButton3"_s);
    d.retype(u"LMDEdit4"_s, u"http://10/"_s);
    // Entry 1 is "&area=1"; LMDSpeedButton5 appends the chosen entry to the CGI string.
    d.choose(u"ComboBox3"_s, 1);
    d.click(u"LMDSpeedButton5"_s);
    QCOMPARE(d.get<QLineEdit>(u"LMDEdit4"_s)->text(), u"http://10/&area=1"_s);
    d.click(u"LMDCheckBox16"_s);
    // Thirty characters are typed, but only twenty are kept, the size of the user field.
    d.retype(u"LMDEdit3"_s, QString(30, u'u'));
    d.retype(u"LMDEdit5"_s, u"geheim"_s);
    QCOMPARE(d.get<QLineEdit>(u"LMDEdit3"_s)->text().size(), 20);
    d.click(u"LMDSpeedButton6"_s);
    const GlobalBlock& g = d.data.global;
    QCOMPARE(g.cgiCommandOn, 1);
    // cgiString[0][0] belongs to area 1 and cgiString[0][1] to area 2; countedText reads a text of
    // up to 127 characters.
    QCOMPARE(alarm::countedText(g.cgiString[0][0], 127), u"http://10/&area=1"_s);
    QCOMPARE(g.cgiLoginOn, 1);
    QCOMPARE(alarm::countedText(g.cgiUser, 20), QString(20, u'u'));
    QCOMPARE(alarm::countedText(g.cgiPassword, 20), u"geheim"_s);

    // Shown again the fields come back; the CGI string of area 2 is its own.
    QVERIFY(d.open());
    QCOMPARE(d.get<QLineEdit>(u"LMDEdit5"_s)->text(), u"geheim"_s);
    QTest::mouseClick(d.get<QWidget>(u"LMDButtonPanel1"_s)->findChildren<QToolButton*>()[1],
                      Qt::LeftButton);
    QCOMPARE(d.get<QLineEdit>(u"LMDEdit4"_s)->text(), QString());
    // "Add" can never make the string longer than its field.
    for (int i = 0; i < 20; ++i) d.click(u"LMDSpeedButton5"_s);
    // Twenty Adds of the seven-character "&area=1" would give 140 characters, but the string stops
    // at 127.
    QCOMPARE(d.get<QLineEdit>(u"LMDEdit4"_s)->text().size(), 127);
    // Login off: name and password are dropped.
    d.click(u"LMDCheckBox16"_s);
    d.click(u"LMDSpeedButton6"_s);
    QCOMPARE(g.cgiLoginOn, 0);
    QCOMPARE(int(g.cgiUser[0]), 0);
    QCOMPARE(int(g.cgiPassword[0]), 0);
    QCOMPARE(int(g.cgiString[0][1][0]), 127);
    QCOMPARE(alarm::countedText(g.cgiString[0][0], 127), u"http://10/&area=1"_s);
}

// With CGI off the CGI page is not shown, but "OK" still stores the CGI string
// of the selected area: it must be that area's own text, never one left over
// from another area.
void TestAlarmF::cgiTextsOfOtherAreasSurvive() {
    Dialog d;
    // Both areas' CGI strings and a login are preset. The dialog switches to area 2 and stores
    // with OK, and all three values must stay as they were.
    alarm::storeCountedText(d.data.global.cgiString[0][0], 127, u"first"_s);
    alarm::storeCountedText(d.data.global.cgiString[0][1], 127, u"second"_s);
    d.data.global.cgiLoginOn = 1;
    alarm::storeCountedText(d.data.global.cgiUser, 20, u"admin"_s);
    QVERIFY(d.open());
    QTest::mouseClick(d.get<QWidget>(u"LMDButtonPanel1"_s)->findChildren<QToolButton*>()[1],
                      Qt::LeftButton);
    d.click(u"LMDSpeedButton6"_s);
    const GlobalBlock& g = d.data.global;
    QCOMPARE(alarm::countedText(g.cgiString[0][0], 127), u"first"_s);
    QCOMPARE(alarm::countedText(g.cgiString[0][1], 127), u"second"_s);
    QCOMPARE(alarm::countedText(g.cgiUser, 20), u"admin"_s);
}

void TestAlarmF::oversizedLengthsFromAFile() {
    Dialog d;
    GlobalBlock& g = d.data.global;
    g.cgiCommandOn = 1;
    g.cgiLoginOn = 1;
    // Each stored length is larger than its field: 200 for a 20-character user, 255 for a
    // 127-character string, and 4000 for the picture command. The code count is 1000 for a
    // two-byte code.
    g.cgiUser[0] = 200;
    std::memset(g.cgiUser + 1, 'n', 20);
    g.cgiString[0][0][0] = 255;
    std::memset(g.cgiString[0][0] + 1, 's', 127);
    g.pictureCommandLength = 4000;
    std::memset(g.pictureCommand, 'p', sizeof g.pictureCommand);
    AlarmArea& a = d.data.setups[0].banks[0].alarmArea[2];
    alarm::setCode(a, "AB");
    a.alarmCodeCount = 1000;
    QVERIFY(d.open());
    // Each edit shows only as many characters as its field holds: 20, 127 and 40.
    QCOMPARE(d.get<QLineEdit>(u"LMDEdit3"_s)->text(), QString(20, u'n'));
    QCOMPARE(d.get<QLineEdit>(u"LMDEdit4"_s)->text(), QString(127, u's'));
    QCOMPARE(d.get<QLineEdit>(u"LMDEdit2"_s)->text(), QString(40, u'p'));
    // Only A and B appear in the grid, and the edit copy's count is corrected to 2.
    QCOMPARE(d.row(2, 3), (QStringList{u"41"_s, u"42"_s, QString()}));
    QCOMPARE(d.editArea(0, 2).alarmCodeCount, 2);
}

void TestAlarmF::remoteIpWaitsForItsHandler() {
    Dialog d;
    auto* remote = d.get<QPushButton>(u"LMDSpeedButton4"_s);
    // The button stays disabled until a handler is set, and becomes enabled at once, even before
    // the dialog is shown.
    QVERIFY(!remote->isEnabled());
    int asked = 0;
    d.dlg->setRemoteIpHandler([&asked] { ++asked; });
    QVERIFY(remote->isEnabled());
    QVERIFY(d.open());
    // The button is on the second tab, which is brought to the front so that the click reaches it.
    d.get<QTabWidget>(u"LMDPageControl1"_s)->setCurrentIndex(1);
    d.click(u"LMDSpeedButton4"_s);
    // One click calls the handler exactly once.
    QCOMPARE(asked, 1);
}

void TestAlarmF::openedFromTheMainWindow() {
    // The fixture provides the German language file and Language.ini.
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    app.form().resize(1000, 700);
    auto* menu = app.form().findChild<QAction*>(u"B12"_s);
    auto* tool = app.form().findChild<QToolButton*>(u"ToolButton13"_s);
    QVERIFY(menu && menu->isEnabled());
    QVERIFY(tool && tool->isEnabled());
    // The menu entry and the tool button share one action, so both open the dialog.
    QCOMPARE(tool->defaultAction(), menu);

    AlarmDialog& dlg = app.windows->alarm();
    QSize shownSize;
    // The lambda runs when an event loop next handles events: here, that of the dialog the click
    // opens. The checks after click() expect it to have run by then.
    QTimer::singleShot(0, &dlg, [&] {
        shownSize = dlg.size();
        auto* box = dlg.findChild<QCheckBox*>(u"LMDCheckBox22"_s);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QTest::mouseClick(dlg.findChild<QPushButton*>(u"LMDSpeedButton6"_s), Qt::LeftButton);
    });
    tool->click();
    // The shown size equals the alarm window size that placeWindows computes for the 1000×700
    // form.
    QCOMPARE(shownSize, placeWindows(app.form().size()).alarm);
    // On OK, LMDCheckBox22 has set contactBreakContact in the session's setup, not only in the
    // dialog's copy.
    QCOMPARE(app.session.setup.global.contactBreakContact, 1);
    QVERIFY(!dlg.isVisible());

    // The area editor's "SETUP" button opens it as well.
    bool opened = false;
    // The same timer approach: the lambda records whether the dialog is shown, then closes it with
    // reject.
    QTimer::singleShot(0, &dlg, [&] {
        opened = dlg.isVisible();
        dlg.reject();
    });
    app.windows->draw().findChild<QToolButton*>(u"LMDSpeedButton17"_s)->click();
    QVERIFY(opened);
    // No prompt appeared that had not been scripted.
    QVERIFY(app.prompts.unexpected.isEmpty());
}

// Each row names a language file and the texts that file must put on the title, the picture tab,
// the area and kind labels, and the client label.
void TestAlarmF::languageFilesLabelEveryControl_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("pictureTab");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("client");
    QTest::newRow("Deutsch") << u"Deutsch.txt"_s << u"Alarmparameter"_s << u"Alarm Picture"_s
                             << u"Fläche 1"_s << u"Objektdetektion"_s << u"Client - Adresse"_s;
    QTest::newRow("English") << u"English.txt"_s << u"Alarm parameters"_s << u"Alarm picture"_s
                             << u"Area 1"_s << u"Object detection"_s << u"Client address"_s;
}

void TestAlarmF::languageFilesLabelEveryControl() {
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, pictureTab);
    QFETCH(QString, area);
    QFETCH(QString, kind);
    QFETCH(QString, client);
    AppFixture app({file});
    app.windows->applyLanguage(app.path(file));
    // Every line of the section found its control.
    QCOMPARE(app.relabeler.relabel(app.session.language, {i18n::Section::AlarmF}), 0);
    AlarmDialog& dlg = app.windows->alarm();
    QCOMPARE(dlg.windowTitle(), title);
    auto* tabs = dlg.findChild<QTabWidget*>(u"LMDPageControl1"_s);
    QCOMPARE(tabs->tabText(1), pictureTab);
    auto* combo = dlg.findChild<QComboBox*>(u"LMDLabeledListComboBox1"_s);
    // The client label has no known name, so it is found as the label whose buddy is the client
    // list.
    const auto labels = dlg.findChildren<QLabel*>();
    const auto buddy = std::find_if(labels.begin(), labels.end(),
                                    [combo](QLabel* l) { return l->buddy() == combo; });
    QVERIFY(buddy != labels.end());
    QCOMPARE((*buddy)->text(), client);
    // The area and kind labels are filled when the dialog is shown, so they are read after show().
    dlg.show();
    QCOMPARE(dlg.findChild<QLabel*>(u"LMDSimpleLabel5"_s)->text(), area);
    QCOMPARE(dlg.findChild<QLabel*>(u"LMDSimpleLabel6"_s)->text(), kind);
    dlg.reject();
}

QTEST_MAIN(TestAlarmF)
#include "tst_alarmf.moc"
