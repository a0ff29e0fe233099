// Applying language files to windows: each line reaches the right control by
// object name, in the Qt form that control takes.

#include "FakeWindows.h"
#include "LangFixtures.h"

#include "ui/i18n/Relabeler.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::i18n;
using namespace quorva::i18n::test;

// Checks the relabelling of windows from language files end to end. Each test builds a Fixture,
// which attaches one fake window per section to a Relabeler, parses a language file into a
// LanguageSet and relabels from it. The test then reads texts back through readBack, which finds a
// control by object name in the Qt form it takes (action, menu, tab page, group box, button,
// label, combo, list, tree, buddy label). Most tests use the tagged fixture file, where every
// line's text is tag(section, line), so a read-back value names exactly the line that wrote it. A
// value of kBuiltIn means no line touched the control.
Q_DECLARE_METATYPE(quorva::i18n::Section)

namespace {

// How a spot check reads a text back.
enum class Read { Caption, Tip, Item, ItemTip, Column, Buddy, Title };

// Returns the first object of this name whose parent chain reaches the window without passing
// through another window, or nullptr. Menus are skipped as window boundaries because a QMenu is
// itself a window, and its actions must still count as the window's own.
QObject* findIn(QWidget* window, const QString& name) {
    const QList<QObject*> all = window->findChildren<QObject*>(name);
    // The fake dialogs are children of the main window; take the one that is
    // not inside another window.
    for (QObject* o : all) {
        // Walk upwards until the window or a foreign window is met; p ends equal to window only
        // when no other window lies between them.
        QObject* p = o->parent();
        while (p && p != window) {
            auto* w = qobject_cast<QWidget*>(p);
            if (w && w->isWindow() && !qobject_cast<QMenu*>(w)) break;
            p = p->parent();
        }
        if (p == window) return o;
    }
    return nullptr;
}

// The order of the checks matters. A widget whose grandparent is a QTabWidget is a tab page, so
// its tab text is read before it is tried as a group box, button or label. If indexOf misses, it
// gives -1 and tabText returns an empty string.
QString captionOf(QObject* o) {
    if (auto* a = qobject_cast<QAction*>(o)) return a->text();
    if (auto* m = qobject_cast<QMenu*>(o)) return m->title();
    auto* w = qobject_cast<QWidget*>(o);
    if (w && w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
            return tabs->tabText(tabs->indexOf(w));
    if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
    if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
    return u"<no caption>"_s;
}

// Read::Title ignores the name and reads the window itself. Any other mode first finds the
// control, and "<missing>" in a failed comparison means the name was not found in this window.
QString readBack(QWidget* window, const QString& name, Read how, int index) {
    if (how == Read::Title) return window->windowTitle();
    QObject* o = findIn(window, name);
    if (!o) return u"<missing>"_s;
    switch (how) {
        case Read::Caption:
            return captionOf(o);
        case Read::Tip:
            if (auto* a = qobject_cast<QAction*>(o)) return a->toolTip();
            return qobject_cast<QWidget*>(o)->toolTip();
        case Read::Item:
        // Items are read from a combo or list by row, or from a menu by position among its
        // non-separator actions. Anything else, such as a button panel or radio group, is indexed
        // over its child buttons in findChildren order.
        case Read::ItemTip: {
            if (auto* c = qobject_cast<QComboBox*>(o)) return c->itemText(index);
            if (auto* l = qobject_cast<QListWidget*>(o)) return l->item(index)->text();
            if (auto* m = qobject_cast<QMenu*>(o)) {
                QList<QAction*> items;
                for (QAction* a : m->actions())
                    if (!a->isSeparator()) items << a;
                return how == Read::Item ? items.value(index)->text()
                                         : items.value(index)->toolTip();
            }
            const auto buttons = o->findChildren<QAbstractButton*>();
            return how == Read::Item ? buttons.value(index)->text()
                                     : buttons.value(index)->toolTip();
        }
        // The tree's header item holds the column captions, so index selects the column.
        case Read::Column:
            return qobject_cast<QTreeWidget*>(o)->headerItem()->text(index);
        // A buddy text is the label whose buddy is the control. The search covers the whole window
        // tree, not only the window's own controls.
        case Read::Buddy:
            for (QLabel* l : window->findChildren<QLabel*>())
                if (l->buddy() == o) return l->text();
            return u"<no buddy>"_s;
        case Read::Title:
            break;
    }
    return {};
}

// One fresh set of fake windows per test, attached section by section to the relabeler before any
// file is applied. The set keeps the parsed lines and messages for the checks that read them.
struct Fixture {
    FakeWindows fakes;
    LanguageSet set;
    Relabeler relabeler;
    Fixture() {
        for (const SectionInfo& info : kSections)
            relabeler.attach(info.section, fakes.window(info.section));
    }
    // Parses the bytes, moves the result into the set and relabels from it. The tests read a
    // result of 0 as every line having reached its control.
    int apply(const QByteArray& bytes) {
        return relabeler.relabel(set, set.take(parseLanguageFile(bytes)));
    }
    // Reads a text back from the window of section s; Caption and index 0 are the defaults for
    // plain controls.
    QString read(Section s, const QString& name, Read how = Read::Caption, int index = 0) const {
        return readBack(fakes.window(s), name, how, index);
    }
};

}  // namespace

// Qt Test class whose private slots run in declaration order, each with its own Fixture unless
// noted; the _data slots feed table rows to the slot of the same name.
class TestI18nRelabel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spotChecks_data();
    void spotChecks();
    void everyTargetIsReached();
    void missingSectionStopsLaterOnes_data();
    void missingSectionStopsLaterOnes();
    void shortAndLongSections();
    void mainWindowTitle();
    void reapplyIsIdempotent();
    void comboKeepsItsChoiceSilently();
    void registeredTargetsAndHooks();
    void dialogNamesDoNotLeakIntoTheMainWindow();
    void controlsBuiltLaterGetTheirTexts();
    void languageSwitchWithShippedFiles();
    void startFromLanguageIni();
    void qtLanguageOfAFile_data();
    void qtLanguageOfAFile();
    void standardButtonsFollowTheLanguageFile();
};

// Each row names the window and control to read, how to read it, and the section and line whose
// tagged text it must hold. Rows check one sample of each control form per section.
void TestI18nRelabel::spotChecks_data() {
    QTest::addColumn<Section>("window");
    QTest::addColumn<QString>("object");
    QTest::addColumn<Read>("how");
    QTest::addColumn<int>("index");
    QTest::addColumn<Section>("section");
    QTest::addColumn<int>("line");  // 0: keeps its built-in text

    const auto row = [](const char* name, Section w, QString obj, Read how, int idx, Section s,
                        int line) { QTest::newRow(name) << w << obj << how << idx << s << line; };
    using S = Section;
    using R = Read;
    // clang-format off
    row("UNIT1 D1",                 S::Unit1, u"D1"_s,              R::Caption, 0, S::Unit1, 1);
    // UNIT1 rows skip lines freely; the line number, not the row's order, decides which tag is
    // expected.
    row("UNIT1 E19",                S::Unit1, u"E19"_s,             R::Caption, 0, S::Unit1, 16);
    row("UNIT1 I1",                 S::Unit1, u"I1"_s,              R::Caption, 0, S::Unit1, 24);
    row("UNIT1 ToolButton1 hint",   S::Unit1, u"ToolButton1"_s,     R::Tip,     0, S::Unit1, 25);
    row("UNIT1 ToolButton10 hint",  S::Unit1, u"ToolButton10"_s,    R::Tip,     0, S::Unit1, 31);
    row("UNIT1 ToolButton12 hint",  S::Unit1, u"ToolButton12"_s,    R::Tip,     0, S::Unit1, 32);
    row("UNIT1 ToolButton18 hint",  S::Unit1, u"ToolButton18"_s,    R::Tip,     0, S::Unit1, 35);
    row("UNIT1 G14",                S::Unit1, u"G14"_s,             R::Caption, 0, S::Unit1, 62);
    row("UNIT1 D14",                S::Unit1, u"D14"_s,             R::Caption, 0, S::Unit1, 63);
    row("UNIT1 Label2",             S::Unit1, u"Label2"_s,          R::Caption, 0, S::Unit1, 68);
    row("UNIT1 Toolbox1",           S::Unit1, u"Toolbox1"_s,        R::Caption, 0, S::Unit1, 69);
    row("UNIT1 Label3",             S::Unit1, u"Label3"_s,          R::Caption, 0, S::Unit1, 70);
    row("UNIT1 LogFilespeichern1",  S::Unit1, u"LogFilespeichern1"_s, R::Caption, 0, S::Unit1, 74);
    row("UNIT1 Januar1",            S::Unit1, u"Januar1"_s,         R::Caption, 0, S::Unit1, 75);
    row("UNIT1 Dezember1",          S::Unit1, u"Dezember1"_s,       R::Caption, 0, S::Unit1, 86);
    row("UNIT1 ToolButton20 hint",  S::Unit1, u"ToolButton20"_s,    R::Tip,     0, S::ThermalF, 1);
    row("UNIT1 ToolButton21 hint",  S::Unit1, u"ToolButton21"_s,    R::Tip,     0, S::Unit1, 107);
    row("UNIT1 ToolButton24 hint",  S::Unit1, u"ToolButton24"_s,    R::Tip,     0, S::Unit1, 108);
    row("UNIT1 ReportPdf",          S::Unit1, u"ReportPdf"_s,       R::Caption, 0, S::Unit1, 109);
    // Title rows pass an empty name because readBack reads the window itself.
    row("AlarmF title",             S::AlarmF, QString(),           R::Title,   0, S::AlarmF, 1);
    row("AlarmF panel3 item 1",     S::AlarmF, u"LMDButtonPanel3"_s, R::Item,   1, S::AlarmF, 4);
    row("AlarmF LMDCheckBox20",     S::AlarmF, u"LMDCheckBox20"_s,  R::Caption, 0, S::AlarmF, 6);
    row("AlarmF panel1 item 5",     S::AlarmF, u"LMDButtonPanel1"_s, R::Item,   5, S::AlarmF, 16);
    row("AlarmF LMDTabSheet3",      S::AlarmF, u"LMDTabSheet3"_s,   R::Caption, 0, S::AlarmF, 21);
    row("AlarmF radio group item2", S::AlarmF, u"LMDRadioGroup1"_s, R::Item,    2, S::AlarmF, 32);
    // LMDLabeledListComboBox1's caption lives on the label whose buddy it is, hence Read::Buddy.
    row("AlarmF labelled combo",    S::AlarmF, u"LMDLabeledListComboBox1"_s, R::Buddy, 0, S::AlarmF, 33);
    row("AlarmF tab 4: later wins", S::AlarmF, u"LMDTabSheet4"_s,   R::Caption, 0, S::AlarmF, 52);
    row("AlarmF LMDSpeedButton8",   S::AlarmF, u"LMDSpeedButton8"_s, R::Caption, 0, S::AlarmF, 45);
    row("AlarmF Label3",            S::AlarmF, u"Label3"_s,         R::Caption, 0, S::AlarmF, 68);
    row("CopyF radio group title",  S::CopyF, u"LMDRadioGroup1"_s,  R::Caption, 0, S::CopyF, 3);
    row("CopyF group 2 item 1",     S::CopyF, u"LMDRadioGroup2"_s,  R::Item,    1, S::CopyF, 8);
    row("CopyF LMDSpeedButton4",    S::CopyF, u"LMDSpeedButton4"_s, R::Caption, 0, S::CopyF, 10);
    row("CPassF title",             S::CPassF, QString(),           R::Title,   0, S::CPassF, 1);
    row("CPassF LMDGroupBox3",      S::CPassF, u"LMDGroupBox3"_s,   R::Caption, 0, S::CPassF, 2);
    row("CPassF LMDSpeedButton1",   S::CPassF, u"LMDSpeedButton1"_s, R::Caption, 0, S::CPassF, 6);
    row("DrawF no title",           S::DrawF, QString(),            R::Title,   0, S::DrawF, 0);
    row("DrawF slot button 0",      S::DrawF, u"LMDButtonPanel1"_s, R::Item,    0, S::DrawF, 1);
    row("DrawF slot button 7",      S::DrawF, u"LMDButtonPanel1"_s, R::Item,    7, S::DrawF, 8);
    row("DrawF slot hint 7",        S::DrawF, u"LMDButtonPanel1"_s, R::ItemTip, 7, S::DrawF, 16);
    row("DrawF setup button 1",     S::DrawF, u"LMDButtonPanel3"_s, R::Item,    1, S::DrawF, 18);
    row("DrawF setup hint 0",       S::DrawF, u"LMDButtonPanel3"_s, R::ItemTip, 0, S::DrawF, 19);
    row("DrawF tool hint 5",        S::DrawF, u"LMDSpeedButton5"_s, R::Tip,     0, S::DrawF, 25);
    row("DrawF main menu item 1",   S::DrawF, u"PopupMenu1"_s,      R::Item,    1, S::DrawF, 27);
    row("DrawF alarm menu item 2",  S::DrawF, u"PopupMenu2"_s,      R::Item,    2, S::DrawF, 30);
    row("DrawF PopUp31",            S::DrawF, u"PopUp31"_s,         R::Caption, 0, S::DrawF, 31);
    row("DrawF PopUp45",            S::DrawF, u"PopUp45"_s,         R::Caption, 0, S::DrawF, 45);
    row("DrawF LMDCheckBox11",      S::DrawF, u"LMDCheckBox11"_s,   R::Caption, 0, S::DrawF, 46);
    row("DrawF LMDSpeedButton17",   S::DrawF, u"LMDSpeedButton17"_s, R::Caption, 0, S::DrawF, 62);
    row("DrawF LMDSimpleLabel6",    S::DrawF, u"LMDSimpleLabel6"_s, R::Caption, 0, S::DrawF, 63);
    row("DrawF LMDSimpleLabel26",   S::DrawF, u"LMDSimpleLabel26"_s, R::Caption, 0, S::DrawF, 76);
    row("DrawF track item 0",       S::DrawF, u"LMDRadioGroup1"_s,  R::Item,    0, S::DrawF, 77);
    row("DrawF Label11",            S::DrawF, u"Label11"_s,         R::Caption, 0, S::DrawF, 81);
    row("DrawF Label12",            S::DrawF, u"Label12"_s,         R::Caption, 0, S::DrawF, 83);
    row("DrawF LMDSimpleLabel31",   S::DrawF, u"LMDSimpleLabel31"_s, R::Caption, 0, S::DrawF, 85);
    row("DrawF LMDCheckBox17",      S::DrawF, u"LMDCheckBox17"_s,   R::Caption, 0, S::DrawF, 86);
    row("DrawF LMDSpeedButton20",   S::DrawF, u"LMDSpeedButton20"_s, R::Caption, 0, S::DrawF, 101);
    row("DrawF LMDCheckBox18",      S::DrawF, u"LMDCheckBox18"_s,   R::Caption, 0, S::DrawF, 102);
    row("DrawF LMDSpeedButton21",   S::DrawF, u"LMDSpeedButton21"_s, R::Caption, 0, S::DrawF, 114);
    row("DrawF mode button hint",   S::DrawF, u"LMDSpeedButton6"_s, R::Tip,     0, S::DrawF, 140);
    row("DrawF LMDCheckBox16",      S::DrawF, u"LMDCheckBox16"_s,   R::Caption, 0, S::DrawF, 148);
    row("DrawF Label9",             S::DrawF, u"Label9"_s,          R::Caption, 0, S::DrawF, 149);
    row("DrawF LMDGroupBox2",       S::DrawF, u"LMDGroupBox2"_s,    R::Caption, 0, S::DrawF, 156);
    row("DrawF Label3",             S::DrawF, u"Label3"_s,          R::Caption, 0, S::DrawF, 157);
    row("DrawF month button B",     S::DrawF, u"MonthButtonB"_s,    R::Caption, 0, S::DrawF, 158);
    row("DrawF list 1 column 0",    S::DrawF, u"CounterList1"_s,    R::Column,  0, S::DrawF, 161);
    row("DrawF list 2 column 2",    S::DrawF, u"CounterList2"_s,    R::Column,  2, S::DrawF, 163);
    row("DrawF Label8",             S::DrawF, u"Label8"_s,          R::Caption, 0, S::DrawF, 167);
    row("DrawF Label7",             S::DrawF, u"Label7"_s,          R::Caption, 0, S::DrawF, 168);
    row("DrawF ListBox1 item 13",   S::DrawF, u"ListBox1"_s,        R::Item,   13, S::DrawF, 185);
    row("DrawF LMDSimpleLabel85",   S::DrawF, u"LMDSimpleLabel85"_s, R::Caption, 0, S::DrawF, 187);
    row("DrawF PolygonHint",        S::DrawF, u"PolygonHint"_s,     R::Caption, 0, S::DrawF, 188);
    row("FirmF title",              S::FirmF, QString(),            R::Title,   0, S::FirmF, 1);
    row("FirmF LMDLabel1",          S::FirmF, u"LMDLabel1"_s,       R::Caption, 0, S::FirmF, 6);
    row("FirmF LMDSpeedButton1",    S::FirmF, u"LMDSpeedButton1"_s, R::Caption, 0, S::FirmF, 9);
    row("InfoF LMDLabel4",          S::InfoF, u"LMDLabel4"_s,       R::Caption, 0, S::InfoF, 6);
    row("InfoF LMDGroupBox4",       S::InfoF, u"LMDGroupBox4"_s,    R::Caption, 0, S::InfoF, 9);
    row("NetConF LMDTabSheet1",     S::NetConF, u"LMDTabSheet1"_s,  R::Caption, 0, S::NetConF, 2);
    row("NetConF LMDTabSheet3",     S::NetConF, u"LMDTabSheet3"_s,  R::Caption, 0, S::NetConF, 4);
    row("NetConF LMDSpeedButton4",  S::NetConF, u"LMDSpeedButton4"_s, R::Caption, 0, S::NetConF, 39);
    row("NetConF scrolling text",   S::NetConF, u"LMDScrollText1"_s, R::Caption, 0, S::NetConF, 42);
    row("NetConF LMDSpeedButton10", S::NetConF, u"LMDSpeedButton10"_s, R::Caption, 0, S::NetConF, 43);
    row("NetConF LMDTabSheet4",     S::NetConF, u"LMDTabSheet4"_s,  R::Caption, 0, S::NetConF, 55);
    row("NetConF LMDSimpleLabel46", S::NetConF, u"LMDSimpleLabel46"_s, R::Caption, 0, S::NetConF, 69);
    row("NetConF LMDSimpleLabel49", S::NetConF, u"LMDSimpleLabel49"_s, R::Caption, 0, S::NetConF, 70);
    row("NetConF LMDCheckBox12",    S::NetConF, u"LMDCheckBox12"_s, R::Caption, 0, S::NetConF, 79);
    row("NetF LMDSpeedButton1",     S::NetF, u"LMDSpeedButton1"_s,  R::Caption, 0, S::NetF, 2);
    row("NetF LMDSpeedButton4",     S::NetF, u"LMDSpeedButton4"_s,  R::Caption, 0, S::NetF, 17);
    row("NetF ReconnectCheckBox",   S::NetF, u"ReconnectCheckBox"_s, R::Caption, 0, S::NetF, 33);
    row("PassF no title",           S::PassF, QString(),            R::Title,   0, S::PassF, 0);
    row("PassF LMDSimpleLabel1",    S::PassF, u"LMDSimpleLabel1"_s, R::Caption, 0, S::PassF, 1);
    row("PassF LMDSpeedButton2",    S::PassF, u"LMDSpeedButton2"_s, R::Caption, 0, S::PassF, 3);
    row("SendF no title",           S::SendF, QString(),            R::Title,   0, S::SendF, 0);
    row("SendF LMDSpeedButton1",    S::SendF, u"LMDSpeedButton1"_s, R::Caption, 0, S::SendF, 1);
    row("TimeF LMDLabel2",          S::TimeF, u"LMDLabel2"_s,       R::Caption, 0, S::TimeF, 2);
    row("TimeF LMDRadioButton2",    S::TimeF, u"LMDRadioButton2"_s, R::Caption, 0, S::TimeF, 19);
    row("TimeF LMDLabel15",         S::TimeF, u"LMDLabel15"_s,      R::Caption, 0, S::TimeF, 28);
    row("TimeF WeekViewButton",     S::TimeF, u"WeekViewButton"_s,  R::Caption, 0, S::TimeF, 29);
    row("UDPF LMDGroupBox3",        S::UDPF, u"LMDGroupBox3"_s,     R::Caption, 0, S::UDPF, 8);
    row("UDPF scrolling text",      S::UDPF, u"LMDScrollText1"_s,   R::Caption, 0, S::UDPF, 23);
    row("VidF LMDCheckBox1",        S::VidF, u"LMDCheckBox1"_s,     R::Caption, 0, S::VidF, 12);
    row("VidF LMDGroupBox4",        S::VidF, u"LMDGroupBox4"_s,     R::Caption, 0, S::VidF, 14);
    row("VidF Label13",             S::VidF, u"Label13"_s,          R::Caption, 0, S::VidF, 19);
    row("ThermalF title",           S::ThermalF, QString(),         R::Title,   0, S::ThermalF, 1);
    row("ThermalF LMDSpeedButton8", S::ThermalF, u"LMDSpeedButton8"_s, R::Caption, 0, S::ThermalF, 7);
    row("ThermalF maker item 1",    S::ThermalF, u"ComboBox1"_s,    R::Item,    1, S::ThermalF, 9);
    row("TrackingF Label4",         S::TrackingF, u"Label4"_s,      R::Caption, 0, S::TrackingF, 20);
    row("TrackingF Label7",         S::TrackingF, u"Label7"_s,      R::Caption, 0, S::TrackingF, 20);
    row("TrackingF LMDCheckBox2",   S::TrackingF, u"LMDCheckBox2"_s, R::Caption, 0, S::TrackingF, 21);
    row("TrackingF Label9",         S::TrackingF, u"Label9"_s,      R::Caption, 0, S::TrackingF, 23);
    row("TrackingF LMDSpeedButton5", S::TrackingF, u"LMDSpeedButton5"_s, R::Caption, 0, S::TrackingF, 24);
    row("TrackingF Label12",        S::TrackingF, u"Label12"_s,     R::Caption, 0, S::TrackingF, 27);
    row("ToolboxF LMDRadioButton1", S::ToolboxF, u"LMDRadioButton1"_s, R::Caption, 0, S::ToolboxF, 6);
    row("ToolboxF Label1",          S::ToolboxF, u"Label1"_s,       R::Caption, 0, S::ToolboxF, 7);
    row("DVRF title",               S::DVRF, QString(),             R::Title,   0, S::DVRF, 1);
    row("DVRF LMDSpeedButton7",     S::DVRF, u"LMDSpeedButton7"_s,  R::Caption, 0, S::DVRF, 9);
    row("DVRF ListView1 column 0",  S::DVRF, u"ListView1"_s,        R::Column,  0, S::DVRF, 10);
    row("ChartF title",             S::ChartF, QString(),           R::Title,   0, S::ChartF, 1);
    row("ChartF RadioDays",         S::ChartF, u"RadioDays"_s,      R::Caption, 0, S::ChartF, 10);
    row("ChartF Close",             S::ChartF, u"Close"_s,          R::Caption, 0, S::ChartF, 14);
    // clang-format on
}

// Every row applies the whole tagged file to fresh windows and reads back a single control.
void TestI18nRelabel::spotChecks() {
    QFETCH(Section, window);
    QFETCH(QString, object);
    QFETCH(Read, how);
    QFETCH(int, index);
    QFETCH(Section, section);
    QFETCH(int, line);

    Fixture f;
    // The file must apply without a single unmatched line before the spot value is checked.
    QCOMPARE(f.apply(joinLines(taggedFile())), 0);
    QCOMPARE(f.read(window, object, how, index), line ? tag(section, line) : kBuiltIn.toString());
}

// Walks every section's lineTable and reads each target back, so a table entry whose control is
// absent fails here even if no spot check names it.
void TestI18nRelabel::everyTargetIsReached() {
    // Each target of every table ends up holding its own line's text, unless a
    // later line of the same section writes the same control.
    Fixture f;
    QCOMPARE(f.apply(joinLines(taggedFile())), 0);
    int checked = 0;
    for (const SectionInfo& info : kSections) {
        const auto table = lineTable(info.section);
        for (const LineTarget& t : table) {
            // Message lines are kept in the set, not written to a control, so there is nothing to
            // read back.
            if (t.role == TextRole::Message) continue;
            // Only a later line with the same object, role, index and window overwrites; an
            // earlier one with the same target does not count.
            const bool overwritten =
                std::any_of(table.begin(), table.end(), [&](const LineTarget& o) {
                    return o.line > t.line && o.object == t.object && o.role == t.role &&
                           o.index == t.index && o.window == t.window;
                });
            if (overwritten) continue;
            // Indexed by the TextRole value, so this table must follow TextRole's declaration
            // order; its first and last entries both read the window title.
            static constexpr Read kRead[] = {Read::Title, Read::Caption, Read::Tip,
                                             Read::Item,  Read::ItemTip, Read::Column,
                                             Read::Buddy, Read::Title};
            const Read how = kRead[static_cast<int>(t.role)];
            // A target may name another section's window; the expected tag still uses the owning
            // section and its line.
            const Section where = t.window.value_or(info.section);
            QCOMPARE(f.read(where, t.object.toString(), how, t.index), tag(info.section, t.line));
            ++checked;
        }
    }
    // The nineteen sections carry over five hundred caption targets.
    QVERIFY(checked > 500);
}

// Each row names the section whose header is broken; the rows span early, middle and last
// sections.
void TestI18nRelabel::missingSectionStopsLaterOnes_data() {
    QTest::addColumn<Section>("missing");
    QTest::newRow("#AlarmF#") << Section::AlarmF;
    QTest::newRow("#DrawF#") << Section::DrawF;
    QTest::newRow("#SendF#") << Section::SendF;
    QTest::newRow("#DVRF#") << Section::DVRF;
    QTest::newRow("#DiffF#") << Section::DiffF;
    QTest::newRow("#ChartF#") << Section::ChartF;
    QTest::newRow("#ReportF#") << Section::ReportF;
}

void TestI18nRelabel::missingSectionStopsLaterOnes() {
    QFETCH(Section, missing);
    QStringList lines = taggedFile();
    // Replacing the header with an unknown one makes that section and every one after it fail to
    // apply.
    lines[lines.indexOf(sectionInfo(missing).header.toString())] = u"#Missing#"_s;

    Fixture f;
    f.apply(joinLines(lines));
    for (const SectionInfo& info : kSections) {
        // Sections apply only when they come before the missing one in Section order, so the
        // file's header order must follow that enum. For example, with DrawF missing, AlarmF is
        // applied while DrawF and later sections keep built-in texts.
        const bool applied = static_cast<int>(info.section) < static_cast<int>(missing);
        // The first control of each section shows whether it was relabelled.
        const auto table = lineTable(info.section);
        // The first caption target in the section's own window is used as the probe; targets
        // placed in another window are skipped.
        const auto first = std::find_if(table.begin(), table.end(), [](const LineTarget& t) {
            return t.role == TextRole::Caption && !t.window;
        });
        // A section of words only (the report's) has no control to look at.
        if (first != table.end()) {
            const QString got = f.read(info.section, first->object.toString());
            QVERIFY2(got == (applied ? tag(info.section, first->line) : kBuiltIn.toString()),
                     qPrintable(info.header.toString() + u": "_s + got));
        }
        // The set must also hold no lines for the skipped sections, not just leave their controls
        // alone.
        QCOMPARE(f.set.hasLines(info.section), applied);
    }
}

// Damages three sections in one file and checks that each is read as far as it goes while later
// sections still apply.
void TestI18nRelabel::shortAndLongSections() {
    // "#CopyF#" ends after three lines; "#PassF#" has 250 lines and no END#
    // before the next header; "#SendF#" has lines without "#" and over-long texts.
    QStringList lines = taggedFile();
    const qsizetype copy = lines.indexOf(u"#CopyF#"_s);
    lines.erase(lines.begin() + copy + 4, lines.begin() + copy + 1 + 12);
    const qsizetype pass = lines.indexOf(u"#PassF#"_s);
    // Removes PassF's first three lines and the line after them, then inserts 250 lines "n#Pn" in
    // ascending order; inserting downwards at the same spot produces 1 first.
    lines.erase(lines.begin() + pass + 1, lines.begin() + pass + 1 + 3 + 1);
    for (int n = 250; n >= 1; --n)
        lines.insert(pass + 1, QString::number(n) + u"#P"_s + QString::number(n));
    const qsizetype send = lines.indexOf(u"#SendF#"_s);
    lines[send + 1] = u"1#"_s + QString(140, u'S');
    lines.insert(send + 1, u"a line without a hash"_s);

    Fixture f;
    f.apply(joinLines(lines));
    QCOMPARE(f.read(Section::CopyF, {}, Read::Title), tag(Section::CopyF, 1));
    QCOMPARE(f.read(Section::CopyF, u"LMDRadioGroup1"_s), tag(Section::CopyF, 3));
    // Lines past 3 are absent, so the second radio group, the group items and speed button 8 keep
    // built-in texts, and message 1 stays empty.
    QCOMPARE(f.read(Section::CopyF, u"LMDRadioGroup2"_s), kBuiltIn.toString());
    QCOMPARE(f.read(Section::CopyF, u"LMDRadioGroup1"_s, Read::Item, 0), kBuiltIn.toString());
    QCOMPARE(f.read(Section::CopyF, u"LMDSpeedButton8"_s), kBuiltIn.toString());
    QCOMPARE(f.set.messages(Section::CopyF).at(1), QString());
    QCOMPARE(f.read(Section::PassF, u"LMDSpeedButton2"_s), u"P3"_s);
    QCOMPARE(f.set.lines(Section::PassF).size(), kMaxSectionLines);
    // The 140-character text is cut to 99 characters on the button.
    QCOMPARE(f.read(Section::SendF, u"LMDSpeedButton1"_s), QString(99, u'S'));
    QCOMPARE(f.set.messages(Section::SendF).at(1), tag(Section::SendF, 2));
    // Nothing after the damaged sections was disturbed.
    QCOMPARE(f.read(Section::TimeF, u"LMDLabel2"_s), tag(Section::TimeF, 2));
    QCOMPARE(f.read(Section::DVRF, u"ListView1"_s, Read::Column), tag(Section::DVRF, 10));
    // No title may pick up the END# marker as text, which would show a terminator was taken as a
    // line.
    for (const SectionInfo& info : kSections)
        QVERIFY(f.read(info.section, {}, Read::Title) != u"END#"_s);
}

void TestI18nRelabel::mainWindowTitle() {
    Fixture f;
    f.apply(joinLines(taggedFile()));
    QCOMPARE(f.fakes.main()->windowTitle(), tag(Section::Unit1, 36) + u"   V2.40"_s);

    // Without "#UNIT1#" on the first line the main window keeps its title.
    Fixture g;
    QStringList lines = taggedFile();
    // Any line before "#UNIT1#", even a comment, stops the main title from being set; other
    // sections, such as AlarmF, are still applied.
    lines.prepend(u"; comment"_s);
    g.apply(joinLines(lines));
    QCOMPARE(g.fakes.main()->windowTitle(), kBuiltIn.toString());
    QCOMPARE(g.read(Section::AlarmF, {}, Read::Title), tag(Section::AlarmF, 1));
}

// Applying the same file three times must not add list rows or tree columns and must leave the
// same texts, so relabelling replaces texts instead of appending.
void TestI18nRelabel::reapplyIsIdempotent() {
    Fixture f;
    const QByteArray file = joinLines(taggedFile());
    f.apply(file);
    // The controls are found once before reapplying, so the counts compare the same widgets across
    // the passes.
    auto* list = qobject_cast<QListWidget*>(findIn(f.fakes.window(Section::DrawF), u"ListBox1"_s));
    auto* tree =
        qobject_cast<QTreeWidget*>(findIn(f.fakes.window(Section::DrawF), u"CounterList1"_s));
    QVERIFY(list && tree);
    const int items = list->count();
    QCOMPARE(f.apply(file), 0);
    QCOMPARE(f.apply(file), 0);
    QCOMPARE(list->count(), items);
    QCOMPARE(tree->columnCount(), 3);
    QCOMPARE(f.read(Section::DrawF, u"ListBox1"_s, Read::Item, 13), tag(Section::DrawF, 185));
    QCOMPARE(f.fakes.main()->windowTitle(), tag(Section::Unit1, 36) + u"   V2.40"_s);
}

// Relabelling a combo must keep its current choice and emit no currentIndexChanged.
void TestI18nRelabel::comboKeepsItsChoiceSilently() {
    Fixture f;
    auto* combo =
        qobject_cast<QComboBox*>(findIn(f.fakes.window(Section::ThermalF), u"ComboBox1"_s));
    QVERIFY(combo);
    combo->setCurrentIndex(1);
    // The spy starts after the manual choice, so only signals from relabelling are counted.
    QSignalSpy changed(combo, &QComboBox::currentIndexChanged);
    f.apply(joinLines(taggedFile()));
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(combo->currentText(), tag(Section::ThermalF, 9));

    // An empty combo gets its items from the file, still without a choice.
    combo->clear();
    // clear() itself emits currentIndexChanged(-1), so the spy is emptied before the second apply.
    changed.clear();
    f.apply(joinLines(taggedFile()));
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), tag(Section::ThermalF, 8));
    // Items added to an empty combo leave it with no current item, index -1, rather than selecting
    // the first.
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(changed.count(), 0);
}

void TestI18nRelabel::registeredTargetsAndHooks() {
    Fixture f;
    QStringList seen;
    // A setter registered under a name receives that name's lines with their role, index and text
    // instead of the control being written.
    f.relabeler.targets(Section::NetConF)
        ->registerTarget(u"LMDScrollText1"_s, [&](TextRole role, int index, const QString& text) {
            QCOMPARE(role, TextRole::Caption);
            QCOMPARE(index, 0);
            seen << text;
        });
    int refreshes = 0;
    // The after-apply hook of DrawF runs once per apply that contains the DrawF section.
    f.relabeler.targets(Section::DrawF)->setAfterApply([&] { ++refreshes; });

    f.apply(joinLines(taggedFile()));
    QCOMPARE(seen, QStringList{tag(Section::NetConF, 42)});
    // The registered setter wins over the label of the same name.
    QCOMPARE(f.read(Section::NetConF, u"LMDScrollText1"_s), kBuiltIn.toString());
    QCOMPARE(refreshes, 1);

    // A file without "#DrawF#" does not refresh the area editor.
    QStringList lines = taggedFile();
    // Renaming the header makes DrawF unknown, so its hook does not run on this apply.
    lines[lines.indexOf(u"#DrawF#"_s)] = u"#Draw#"_s;
    f.apply(joinLines(lines));
    QCOMPARE(refreshes, 1);
}

void TestI18nRelabel::dialogNamesDoNotLeakIntoTheMainWindow() {
    // "Label1" exists in the main window and, nearer the top of the object
    // tree, in the alarm dialog that is the main window's child.
    Fixture f;
    f.apply(joinLines(taggedFile()));
    QCOMPARE(f.read(Section::Unit1, u"Label1"_s), tag(Section::Unit1, 67));
    QCOMPARE(f.read(Section::AlarmF, u"Label1"_s), tag(Section::AlarmF, 58));
}

// A window walks its tree once per pass of texts: a control built after a
// pass gets the text it missed when the window asks for the missed texts, and
// is found by the next pass; where a name repeats, the control nearest the
// window wins, and a dialog's controls are not the window's.
void TestI18nRelabel::controlsBuiltLaterGetTheirTexts() {
    QWidget window;
    // deep is two levels below the window, so a label there is farther from it than a direct child
    // of the same name.
    auto* deep = new QWidget(new QWidget(&window));
    auto* nearLabel = new QLabel(&window);
    nearLabel->setObjectName(u"Near"_s);
    auto* deepNear = new QLabel(deep);
    deepNear->setObjectName(u"Near"_s);
    // A QDialog child is a window of its own, so "Late" under it must not count as the window's
    // control.
    auto* dialog = new QDialog(&window);
    (new QLabel(dialog))->setObjectName(u"Late"_s);
    const QString nearName = u"Near"_s;
    const QString lateName = u"Late"_s;
    const LineTarget nearTarget{1, TextRole::Caption, nearName, 0, {}};
    const LineTarget lateTarget{2, TextRole::Caption, lateName, 0, {}};

    TextTargets targets(&window);
    // The nearer "Near" label is written and the deeper one stays empty.
    QVERIFY(targets.apply(nearTarget, u"first"_s));
    QCOMPARE(nearLabel->text(), u"first"_s);
    QVERIFY(deepNear->text().isEmpty());
    // The line for "Late" finds nothing outside the dialog and is kept as missed.
    QVERIFY(!targets.apply(lateTarget, u"missed"_s));

    auto* late = new QLabel(deep);
    late->setObjectName(u"Late"_s);
    // applyMissed writes the missed text to a control built since and returns how many it wrote; a
    // second call returns 0, so each missed line is written once.
    QCOMPARE(targets.applyMissed(), 1);
    QCOMPARE(late->text(), u"missed"_s);
    QCOMPARE(targets.applyMissed(), 0);

    delete late;
    // After deleting the label the name is no longer found, and the tree is not walked again
    // within this pass.
    QVERIFY(!targets.apply(lateTarget, u"second"_s));
    auto* again = new QLabel(&window);
    again->setObjectName(u"Late"_s);
    // A new pass walks the tree again, so the label created after the first walk is found.
    targets.startPass();
    QVERIFY(targets.apply(lateTarget, u"third"_s));
    QCOMPARE(again->text(), u"third"_s);
}

// Switches between the shipped German and English files and back, checking that each switch
// rewrites captions, item hints, the main title and messages.
void TestI18nRelabel::languageSwitchWithShippedFiles() {
    Fixture f;
    const QDir lang(langDir());
    QVERIFY(applyLanguageFile(lang.filePath(u"Deutsch.txt"_s), f.set, f.relabeler));
    QCOMPARE(f.read(Section::Unit1, u"D11"_s), u"Öffnen"_s);
    QCOMPARE(f.fakes.main()->windowTitle(), u"QUORVA   V2.40"_s);
    QCOMPARE(f.read(Section::ThermalF, u"ComboBox1"_s, Read::Item, 1), u"Flir"_s);

    // English replaces each German text, for example D11 "Öffnen" becomes "Open".
    QVERIFY(applyLanguageFile(lang.filePath(u"English.txt"_s), f.set, f.relabeler));
    QCOMPARE(f.read(Section::Unit1, u"D11"_s), u"Open"_s);
    QCOMPARE(f.read(Section::DrawF, u"LMDButtonPanel1"_s, Read::ItemTip, 2), u"Alarm area 1"_s);
    QCOMPARE(f.set.messages(Section::SendF).at(1), u"No connection to the KVT!"_s);

    QVERIFY(applyLanguageFile(lang.filePath(u"Deutsch.txt"_s), f.set, f.relabeler));
    QCOMPARE(f.read(Section::DrawF, u"LMDButtonPanel1"_s, Read::ItemTip, 2), u"Alarmfläche 1"_s);
    QCOMPARE(f.read(Section::NetConF, u"LMDTabSheet1"_s), u"KVT-Netzwerk"_s);
    QCOMPARE(f.set.messages(Section::TimeF).at(0), u"Montag"_s);

    // Every control of both shipped files finds its target.
    QCOMPARE(f.relabeler.relabelAll(f.set), 0);

    // An unreadable file changes nothing.
    QVERIFY(!applyLanguageFile(lang.filePath(u"none.txt"_s), f.set, f.relabeler));
    QCOMPARE(f.read(Section::Unit1, u"D11"_s), u"Öffnen"_s);
}

// applyLanguageAtStart reads Language.ini from the given folder and applies the file it names.
void TestI18nRelabel::startFromLanguageIni() {
    QTemporaryDir program;
    QVERIFY(program.isValid());
    {
        Fixture f;
        // An empty folder gives Status::Missing, with built-in captions and empty messages.
        QCOMPARE(applyLanguageAtStart(program.path(), f.set, f.relabeler),
                 LanguageIniResult::Status::Missing);
        QCOMPARE(f.read(Section::Unit1, u"D1"_s), kBuiltIn.toString());
        QVERIFY(f.set.messages(Section::Unit1).at(0).isEmpty());
    }
    QVERIFY(QFile::copy(QDir(langDir()).filePath(u"English.txt"_s),
                        program.filePath(u"English.txt"_s)));
    // The ini entry is built from the program folder and the copied file, so Status::Ok and the
    // English caption "File" follow.
    QVERIFY(writeLanguageIni(program.path(),
                             languageIniEntry(program.path(), program.filePath(u"English.txt"_s))));
    {
        Fixture f;
        QCOMPARE(applyLanguageAtStart(program.path(), f.set, f.relabeler),
                 LanguageIniResult::Status::Ok);
        QCOMPARE(f.read(Section::Unit1, u"D1"_s), u"File"_s);
    }
    // The shipped Language.ini names the German file beside it.
    {
        Fixture f;
        // The shipped folder's Language.ini leads to the German caption "Datei".
        QCOMPARE(applyLanguageAtStart(langDir(), f.set, f.relabeler),
                 LanguageIniResult::Status::Ok);
        QCOMPARE(f.read(Section::Unit1, u"D1"_s), u"Datei"_s);
    }
}

// Only a file named Deutsch.txt, in any letter case and in any folder, maps to "de"; other names
// map to an empty string.
void TestI18nRelabel::qtLanguageOfAFile_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << u"Deutsch.txt"_s << u"de"_s;
    QTest::newRow("German in a folder, other case") << u"/opt/x/deutsch.TXT"_s << u"de"_s;
    QTest::newRow("English") << u"English.txt"_s << QString();
    QTest::newRow("another name") << u"Deutsch2.txt"_s << QString();
    QTest::newRow("a folder named so") << u"/Deutsch/Other.txt"_s << QString();
}

// qtLanguageFor gets the Qt language code from the file path alone; the file need not exist.
void TestI18nRelabel::qtLanguageOfAFile() {
    QFETCH(QString, path);
    QFETCH(QString, language);
    QCOMPARE(qtLanguageFor(path), language);
}

// The standard buttons of a message box, as it shows them.
static QStringList standardButtonTexts() {
    // A box is built on each call, so its buttons carry the Qt translation active at that moment.
    QMessageBox box(QMessageBox::Question, u"t"_s, u"q"_s,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    QStringList out;
    for (QMessageBox::StandardButton b :
         {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
        out << box.button(b)->text().remove(u'&');
    return out;
}

// Checks that applying a language file also switches Qt's own translations, seen in the standard
// message-box buttons.
void TestI18nRelabel::standardButtonsFollowTheLanguageFile() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Without Qt's German catalogue the German button texts cannot appear, so the test is skipped
    // instead of failing.
    if (!QFile::exists(QDir(folder).filePath(u"qtbase_de.qm"_s)))
        QSKIP(
            qPrintable(u"Qt's German translation qtbase_de.qm is not installed in %1 "
                       u"(Debian package qt6-translations-l10n)"_s.arg(folder)));
    const QStringList german{u"Ja"_s, u"Nein"_s, u"OK"_s, u"Abbrechen"_s};
    const QStringList english{u"Yes"_s, u"No"_s, u"OK"_s, u"Cancel"_s};
    const QDir lang(langDir());
    Fixture f;
    QVERIFY(applyLanguageFile(lang.filePath(u"Deutsch.txt"_s), f.set, f.relabeler));
    QCOMPARE(standardButtonTexts(), german);
    QVERIFY(applyLanguageFile(lang.filePath(u"English.txt"_s), f.set, f.relabeler));
    QCOMPARE(standardButtonTexts(), english);
    QVERIFY(applyLanguageFile(lang.filePath(u"Deutsch.txt"_s), f.set, f.relabeler));
    QCOMPARE(standardButtonTexts(), german);
    // An unreadable file leaves the language as it is.
    QVERIFY(!applyLanguageFile(lang.filePath(u"none.txt"_s), f.set, f.relabeler));
    QCOMPARE(standardButtonTexts(), german);
    // English is applied first so that the German result after applyLanguageAtStart comes from the
    // shipped Language.ini.
    QVERIFY(applyLanguageFile(lang.filePath(u"English.txt"_s), f.set, f.relabeler));
    // The shipped Language.ini names the German file.
    QCOMPARE(applyLanguageAtStart(langDir(), f.set, f.relabeler), LanguageIniResult::Status::Ok);
    QCOMPARE(standardButtonTexts(), german);
    // The test ends with English applied, leaving the application's language as English.
    QVERIFY(applyLanguageFile(lang.filePath(u"English.txt"_s), f.set, f.relabeler));
}

// QTEST_MAIN creates the application object that the widgets need and runs every private slot.
QTEST_MAIN(TestI18nRelabel)
#include "test_i18n_relabel.moc"
