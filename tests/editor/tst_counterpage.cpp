// The area editor's counter mode driven through its widgets: the "c" button,
// the counter boxes and "aktiv", the dead time bar, zones dragged with the
// pointer on PaintBox5, the month buttons and lists, and the read and clear
// buttons. Results are read from SetupData and from the window's signals.

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "editor/CounterZones.h"
#include "setup/SetupData.h"
#include "support/ScriptedPrompts.h"
#include "ui/editor/AreaEditor.h"
#include "ui/editor/CounterPage.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

// Drives the area editor's counter mode through its widgets as an operator would: init shows the
// window and clicks LMDButtonPanel2 to enter counter mode, each test clicks or drags, and results
// are read from SetupData, the page's state and the editor's signals. Pointer input is sent to the
// window at zone coordinates shifted by this origin, the surface's top-left in window coordinates,
// so a zone corner at (400, 300) is pressed at window point (459, 347). child() aborts the run
// when a name is missing, so a renamed control fails loudly.
const QPoint kSurfaceOrigin(58 + 1, 46 + 1);  // picture position + surface inset

}  // namespace

class TestCounterPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_data = std::make_unique<SetupData>();
        loadDefaults(*m_data);
        m_messages = i18n::MessageTable(30);
        m_prompts = std::make_unique<test::ScriptedPrompts>();
        m_window = std::make_unique<AreaEditor>(*m_data, m_messages, *m_prompts);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Every test starts in counter mode.
        QTest::mouseClick(child<QToolButton>(u"LMDButtonPanel2"), Qt::LeftButton);
    }
    void cleanup() {
        QVERIFY2(m_prompts->unexpected.isEmpty(), qPrintable(m_prompts->unexpected.join(u'\n')));
        m_window.reset();
    }

    void counterModeShowsPageAndSurface() {
        QVERIFY(m_window->counterMode());
        // Counter mode swaps the normal paint surface PaintBox3 for PaintBox5 and hides
        // LMDBackPanel4.
        QVERIFY(child<QWidget>(u"LMDTabSheet5")->isVisible());
        QVERIFY(child<QWidget>(u"PaintBox5")->isVisible());
        QVERIFY(!child<QWidget>(u"PaintBox3")->isVisible());
        QVERIFY(!child<QWidget>(u"LMDBackPanel4")->isVisible());
        // A fresh setup: "aktiv" off, both groups disabled, no zone drawn.
        QVERIFY(!child<QCheckBox>(u"LMDCheckBox24")->isChecked());
        QVERIFY(!child<QWidget>(u"LMDGroupBox1")->isEnabled());
        QVERIFY(!child<QWidget>(u"LMDGroupBox2")->isEnabled());
        QCOMPARE(m_window->counterPage()->zonesShown(), (std::array<bool, 4>{}));
        // A slot button leaves counter mode.
        QTest::mouseClick(child<QWidget>(u"LMDButtonPanel1")->findChildren<QToolButton*>().at(0),
                          Qt::LeftButton);
        // The first tool button of LMDButtonPanel1 is a slot button.
        QVERIFY(!m_window->counterMode());
        QVERIFY(!child<QWidget>(u"PaintBox5")->isVisible());
        QVERIFY(child<QWidget>(u"PaintBox3")->isVisible());
    }

    void counterBoxesSetTheSelectedSetupsBits() {
        // Index 1 is the second setup.
        clickSetup(1);
        tick(u"LMDCheckBox24");
        QVERIFY(child<QWidget>(u"LMDGroupBox1")->isEnabled());
        tick(u"LMDCheckBox27");
        // LMDCheckBox27 is counter 3, and for setup 2 that is bit 1 << (4 + 2) = 64.
        QCOMPARE(m_data->global.counterFlags, 64);
        QCOMPARE(m_window->counterPage()->zonesShown(),
                 (std::array<bool, 4>{false, false, true, false}));
        // Enabling a counter shows its zone, the default square while none is stored.
        QCOMPARE(m_window->zoneEditor().zone(2), editor::kDefaultZone);
        clickSetup(0);
        // The check boxes show the bits of the setup selected, and setup 1 has not set bit 64.
        QVERIFY(!child<QCheckBox>(u"LMDCheckBox27")->isChecked());
        tick(u"LMDCheckBox25");
        // LMDCheckBox25 is counter 1 of setup 1, bit 1, so the flags are 64 | 1 = 65.
        QCOMPARE(m_data->global.counterFlags, 65);
        // Unchecking "aktiv" clears the flags of both setups.
        tick(u"LMDCheckBox24");
        QCOMPARE(m_data->global.counterFlags, 0);
        QVERIFY(!child<QWidget>(u"LMDGroupBox1")->isEnabled());
        clickSetup(1);
        QVERIFY(!child<QCheckBox>(u"LMDCheckBox27")->isChecked());
    }

    void deadTimeBar() {
        tick(u"LMDCheckBox24");
        auto* bar = child<QSlider>(u"LMDTrackBar6");
        // While the slider is held, moving it only updates the label.
        bar->setSliderDown(true);
        bar->setValue(37);
        QCOMPARE(child<QLabel>(u"LMDSimpleLabel84")->text(), u"3,5sec"_s);
        QCOMPARE(int(m_data->global.counterDeadTime), 0);  // stored on release
        bar->setSliderDown(false);
        // On release 37 is stored as 35; in every listed row of tst_counterzones the stored value
        // is the position rounded down to a multiple of 5.
        QCOMPARE(int(m_data->global.counterDeadTime), 35);
        QCOMPARE(bar->value(), 35);
        // Shown again from the setup: still in seconds.
        m_window->refreshPanels();
        QCOMPARE(child<QLabel>(u"LMDSimpleLabel84")->text(), u"3,5sec"_s);
    }

    void zoneDraggedAndStored() {
        tick(u"LMDCheckBox24");
        tick(u"LMDCheckBox26");  // zone 1
        // A fresh zone is stored only when the pointer is released on it.
        QCOMPARE(editor::storedZone(*m_data, 0, 1), (editor::ZoneCorners{}));
        moveTo({350, 260});
        press({350, 260});
        moveTo({370, 280});
        moveTo({390, 300});
        // The drag moves the pointer by (40, 40) and the whole zone follows.
        release({390, 300});
        editor::ZoneCorners moved = editor::kDefaultZone;
        for (QPoint& p : moved) p += QPoint(40, 40);
        QCOMPARE(editor::storedZone(*m_data, 0, 1), moved);
        // Only the selected setup 1 (index 0) receives the zone.
        QCOMPARE(editor::storedZone(*m_data, 1, 1), (editor::ZoneCorners{}));
        // The zone survives leaving and entering counter mode.
        QTest::mouseClick(child<QWidget>(u"LMDButtonPanel1")->findChildren<QToolButton*>().at(0),
                          Qt::LeftButton);
        // Leaving and re-entering counter mode reloads zones from SetupData.
        QTest::mouseClick(child<QToolButton>(u"LMDButtonPanel2"), Qt::LeftButton);
        QCOMPARE(m_window->zoneEditor().zone(1), moved);
        // The corner handle: the opposite corner stays where it was.
        moveTo(moved[2] + QPoint(1, 1));
        press(moved[2] + QPoint(1, 1));
        moveTo({480, 380});
        release({480, 380});
        const editor::ZoneCorners turned = editor::storedZone(*m_data, 0, 1);
        QCOMPARE(turned[0], moved[0]);
        QCOMPARE(turned[2], QPoint(480, 380));
    }

    void monthButtonsShowTheirTotals() {
        std::array<std::uint32_t, 32> totals{};
        for (std::size_t i = 0; i < 32; ++i) totals[i] = std::uint32_t(1000 + i);
        // Month 0 is not a month, so button B keeps the placeholder "Monat B".
        m_window->setCounterMonths(12, 0);
        m_window->setCounterTotals(totals);
        m_window->showMonth(0);
        QCOMPARE(child<QToolButton>(u"MonthButtonA")->text(), u"Dezember"_s);
        QCOMPARE(child<QToolButton>(u"MonthButtonB")->text(), u"Monat B"_s);
        QVERIFY(child<QToolButton>(u"MonthButtonA")->isChecked());
        auto* setup1 = child<QTreeWidget>(u"CounterList1");
        auto* setup2 = child<QTreeWidget>(u"CounterList2");
        // Counter 3 (c = 2): setup 1 In at 8, Out at 10; setup 2 In at 9, Out at 11.
        QCOMPARE(setup1->topLevelItem(2)->text(1), u"1008"_s);
        QCOMPARE(setup1->topLevelItem(2)->text(2), u"1010"_s);
        QCOMPARE(setup2->topLevelItem(2)->text(1), u"1009"_s);
        QCOMPARE(setup2->topLevelItem(2)->text(2), u"1011"_s);
        QTest::mouseClick(child<QToolButton>(u"MonthButtonB"), Qt::LeftButton);
        QVERIFY(!child<QToolButton>(u"MonthButtonA")->isChecked());
        // Month B adds 16: setup 1 counter 1 In is index 16, and setup 2 counter 4 Out is 16 + 12
        // + 2 + 1 = 31.
        QCOMPARE(setup1->topLevelItem(0)->text(1), u"1016"_s);
        QCOMPARE(setup2->topLevelItem(3)->text(2), u"1031"_s);
        // 0 and 13 are both outside 1..12, so both buttons show placeholders.
        m_window->setCounterMonths(0, 13);
        QCOMPARE(child<QToolButton>(u"MonthButtonA")->text(), u"Monat A"_s);
        QCOMPARE(child<QToolButton>(u"MonthButtonB")->text(), u"Monat B"_s);
    }

    void readAndClearAsk() {
        QSignalSpy read(m_window.get(), &AreaEditor::counterReadRequested);
        QSignalSpy clear(m_window.get(), &AreaEditor::counterClearRequested);
        // Reading emits at once without asking.
        QTest::mouseClick(child<QToolButton>(u"LMDSpeedButton22"), Qt::LeftButton);
        QCOMPARE(read.size(), 1);
        // The two answers are used in order: the first clear is declined, the second confirmed.
        m_prompts->answers << false << true;
        QTest::mouseClick(child<QToolButton>(u"LMDSpeedButton23"), Qt::LeftButton);
        QCOMPARE(clear.size(), 0);
        QTest::mouseClick(child<QToolButton>(u"LMDSpeedButton23"), Qt::LeftButton);
        QCOMPARE(clear.size(), 1);
        // The last prompt shown is the confirmation for clearing.
        QCOMPARE(m_prompts->shown.last().title, u"Zähler löschen"_s);
        QCOMPARE(m_prompts->shown.last().text, u"Alle Zählerstände im KVT löschen?"_s);
    }

private:
    // qFatal ends the whole run, so no test can continue with a null control.
    template <typename T = QWidget>
    T* child(QStringView name) const {
        T* w = m_window->findChild<T*>(name.toString());
        if (!w) qFatal("no control %s", qPrintable(name.toString()));
        return w;
    }
    // A click on the box itself, as the operator ticks it.
    void tick(QStringView name) {
        auto* box = child<QCheckBox>(name);
        // x = 8 lands on the indicator rather than the label text.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    // Setup buttons are the tool buttons of LMDButtonPanel3 in order, index 0 for setup 1.
    void clickSetup(int setup) {
        const auto buttons = child<QWidget>(u"LMDButtonPanel3"_s)->findChildren<QToolButton*>();
        QTest::mouseClick(buttons.at(setup), Qt::LeftButton);
    }
    QPoint at(QPoint p) const { return kSurfaceOrigin + p; }
    // Events go to the top-level window at mapped coordinates, so whichever widget is under the
    // point receives them and the window's own routing is exercised.
    void press(QPoint p) { QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, {}, at(p)); }
    void release(QPoint p) {
        QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, {}, at(p));
    }
    void moveTo(QPoint p) { QTest::mouseMove(m_window->windowHandle(), at(p)); }

    std::unique_ptr<SetupData> m_data;
    i18n::MessageTable m_messages;
    std::unique_ptr<test::ScriptedPrompts> m_prompts;
    std::unique_ptr<AreaEditor> m_window;
};

QTEST_MAIN(TestCounterPage)
#include "tst_counterpage.moc"
