// The area editor window driven through its widgets: drawing on the picture,
// the slot and setup selectors, the tool buttons, the parameter pages, the
// mode and link menus and the language file texts. Results are read from
// SetupData and from what the prompts seam was asked to show.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cstring>

#include "editor/PanelMap.h"
#include "i18n/LineTables.h"
#include "setup/SetupData.h"
#include "support/ScriptedPrompts.h"
#include "ui/editor/AreaEditor.h"
#include "ui/i18n/TextTargets.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

// Finish delay handed to the editor through EditorTimings. escapeDiscardsDrawing waits five times
// this, 150 ms, to show that no polygon is stored after Escape.
constexpr int kFinishMs = 30;
// Window position of image-plane point (0,0), which is (59,47). at() adds it, so image point
// (200,350) is sent to window point (259,397).
const QPoint kSurfaceOrigin(58 + 1, 46 + 1);  // picture position + surface inset

// Text stored as message n in init, so a prompt can be matched to its table index: entry(0) is
// "E0" and entry(24) is "E24".
QString entry(int n) {
    return u"E%1"_s.arg(n);
}

// Treats the slot's record as an array of int32 and returns a pointer to the element at index. The
// main-area record is used when slotRecord gives a non-null main, otherwise the alarm record.
// Writes through the pointer change SetupData directly.
std::int32_t* recordField(SetupData& d, int setup, int slot, int index) {
    const SlotRecord r = slotRecord(d, setup, slot);
    return (r.main ? reinterpret_cast<std::int32_t*>(r.main)
                   : reinterpret_cast<std::int32_t*>(r.alarm)) +
           index;
}

// Sets a control as the operator would change it.
void operate(QWidget* w, int value) {
    // A button is clicked only when its checked state differs from value != 0, so a single click
    // lands on the wanted state. Any nonzero value means checked.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (b->isChecked() != (value != 0)) b->click();
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        s->setValue(value);
    } else if (auto* bar = qobject_cast<QAbstractSlider*>(w)) {
        bar->setValue(value);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setCurrentIndex(value);
    } else {
        // Any other widget is treated as a radio group: the value-th QRadioButton child is
        // clicked, so value must be a valid index among them.
        w->findChildren<QRadioButton*>().at(value)->click();
    }
}

// Reads back what a control displays, with the same widget order and meaning as operate(). For a
// radio group it returns the index of the checked radio, or -1 when none is checked.
int shown(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? 1 : 0;
    if (auto* s = qobject_cast<QSpinBox*>(w)) return s->value();
    if (auto* bar = qobject_cast<QAbstractSlider*>(w)) return bar->value();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentIndex();
    const QList<QRadioButton*> radios = w->findChildren<QRadioButton*>();
    for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked()) return i;
    return -1;
}

// One row per panel control for everyControlWritesAndRefreshes. The row gives the slot to select
// and the int32 field the control must write. It also gives the value to set, and optionally the
// label that must show that value.
struct ControlRow {
    const char* name;
    // Index of the slot button clicked before the control is operated.
    int slot;
    // When nonzero, written as the mode of the alarm area at that slot in setup 0, followed by
    // refreshPanels, before the control is touched. 0 leaves the mode as loaded.
    int mode;
    int index;  // int32 index in the record, or in the global block when global
    bool global;
    // Must differ from the field's default value, so that a write can be told apart from no write.
    int value;
    const char* label;  // value label and its text for `value`
    const char* labelText;
};

// Field numbers as the record tables give them.
// clang-format off
const ControlRow kControlRows[] = {
    {"LMDScrollBar1",    1, 0, 11,  false, 333, "LMDSimpleLabel10", "333%"},
    {"LMDScrollBar2",    1, 0, 12,  false, 77,  "LMDSimpleLabel12", "77%"},
    {"LMDSpinEdit1",     1, 0, 13,  false, 9,   nullptr, nullptr},
    {"LMDScrollBar3",    1, 0, 25,  false, 444, "LMDSimpleLabel20", "444%"},
    {"LMDScrollBar4",    1, 0, 26,  false, 55,  "LMDSimpleLabel22", "55%"},
    {"LMDSpinEdit2",     1, 0, 27,  false, 3,   nullptr, nullptr},
    {"LMDCheckBox1",     1, 0, 131, false, 0,   nullptr, nullptr},
    {"LMDCheckBox2",     1, 0, 132, false, 0,   nullptr, nullptr},
    {"LMDCheckBox3",     1, 0, 133, false, 1,   nullptr, nullptr},
    {"LMDCheckBox4",     1, 0, 135, false, 1,   nullptr, nullptr},
    {"LMDTrackBar7",     1, 0, 134, false, 4,   nullptr, nullptr},
    {"LMDTrackBar2",     1, 0, 136, false, 70,  "LMDSimpleLabel32", "70%"},
    {"LMDRadioGroup1",   1, 0, 137, false, 2,   nullptr, nullptr},
    {"LMDSpinEdit3",     3, 3, 103, false, 4,   nullptr, nullptr},
    {"LMDCheckBox5",     3, 3, 104, false, 1,   nullptr, nullptr},
    {"LMDTrackBar3",     3, 3, 105, false, 75,  "LMDSimpleLabel34", "75%"},
    {"LMDSpeedButton7",  3, 3, 106, false, 1,   nullptr, nullptr},
    {"LMDSpeedButton8",  3, 3, 107, false, 1,   nullptr, nullptr},
    {"LMDSpeedButton9",  3, 3, 108, false, 1,   nullptr, nullptr},
    {"LMDSpeedButton10", 3, 3, 109, false, 1,   nullptr, nullptr},
    {"LMDSpeedButton11", 3, 3, 110, false, 1,   nullptr, nullptr},
    {"LMDSpeedButton12", 3, 3, 111, false, 1,   nullptr, nullptr},
    {"LMDSpeedButton13", 3, 3, 112, false, 1,   nullptr, nullptr},
    {"LMDSpeedButton14", 3, 3, 113, false, 1,   nullptr, nullptr},
    {"LMDCheckBox6",     3, 3, 114, false, 1,   nullptr, nullptr},
    {"LMDComboBox1",     3, 3, 117, false, 7,   nullptr, nullptr},
    {"LMDComboBox2",     3, 3, 5,   true,  9,   nullptr, nullptr},
    {"LMDCheckBox7",     3, 3, 118, false, 0,   nullptr, nullptr},
    {"LMDCheckBox8",     3, 3, 0,   true,  1,   nullptr, nullptr},
    {"LMDCheckBox9",     3, 3, 119, false, 1,   nullptr, nullptr},
    {"LMDCheckBox10",    3, 3, 1,   true,  1,   nullptr, nullptr},
    {"LMDCheckBox11",    3, 3, 127, false, 0,   nullptr, nullptr},
    {"LMDCheckBox23",    3, 3, 171, false, 1,   nullptr, nullptr},
    {"LMDTrackBar1",     3, 3, 172, false, 120, "LMDSimpleLabel79", "120s"},
    {"LMDTrackBar5",     3, 3, 173, false, 42,  "LMDSimpleLabel80", "42"},
    {"LMDTrackBar8",     3, 3, 174, false, 6,   "LMDSimpleLabel86", "6"},
    {"LMDSpinEdit5",     4, 4, 103, false, 3,   nullptr, nullptr},
    {"LMDCheckBox12",    4, 4, 114, false, 1,   nullptr, nullptr},
    {"LMDComboBox4",     4, 4, 117, false, 11,  nullptr, nullptr},
    {"LMDComboBox3",     4, 4, 5,   true,  3,   nullptr, nullptr},
    {"LMDCheckBox13",    4, 4, 118, false, 0,   nullptr, nullptr},
    {"LMDCheckBox14",    4, 4, 0,   true,  1,   nullptr, nullptr},
    {"LMDCheckBox15",    4, 4, 119, false, 1,   nullptr, nullptr},
    {"LMDCheckBox16",    4, 4, 1,   true,  1,   nullptr, nullptr},
    {"LMDCheckBox17",    4, 4, 126, false, 0,   nullptr, nullptr},
    {"LMDScrollBar5",    4, 4, 122, false, 80,  "LMDSimpleLabel49", "80%"},
    {"LMDScrollBar6",    4, 4, 123, false, 30,  "LMDSimpleLabel51", "30%"},
    {"LMDSpinEdit4",     4, 4, 124, false, 8,   nullptr, nullptr},
    {"LMDComboBox5",     7, 5, 5,   true,  10,  nullptr, nullptr},
    {"LMDCheckBox19",    7, 5, 118, false, 0,   nullptr, nullptr},
    {"LMDCheckBox20",    7, 5, 0,   true,  1,   nullptr, nullptr},
    {"LMDCheckBox21",    7, 5, 119, false, 1,   nullptr, nullptr},
    {"LMDCheckBox22",    7, 5, 1,   true,  1,   nullptr, nullptr},
    {"LMDCheckBox18",    7, 5, 125, false, 0,   nullptr, nullptr},
    {"LMDTrackBar4",     7, 5, 128, false, 65,  "LMDSimpleLabel62", "65%"},
    {"LMDComboBox6",     7, 5, 129, false, 4,   nullptr, nullptr},
};
// clang-format on

}  // namespace

// Each test gets fresh defaults in SetupData, a 30-entry message table, scripted prompts and a
// shown AreaEditor built over them. It drives the editor only through widgets and window-level
// mouse events. Results are read back from the data, the widgets and the prompts.
class TestDrawF : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and before every data row, so no test sees another's edits.
    void init() {
        m_data = std::make_unique<SetupData>();
        loadDefaults(*m_data);
        // Entries E0..E29 cover every message index the tests compare, the highest being entry(5 +
        // 7) = E12 and entry(24).
        m_messages = i18n::MessageTable(30);
        for (int i = 0; i < 30; ++i) m_messages.set(i, entry(i));
        m_prompts = std::make_unique<test::ScriptedPrompts>();
        // Data, messages and prompts are passed by reference, so they are created first and
        // outlive the window.
        m_window = std::make_unique<AreaEditor>(*m_data, m_messages, *m_prompts,
                                                editor::EditorTimings{kFinishMs});
        m_window->show();
        // Mouse events are sent to the window handle, so the window must be exposed before any
        // test presses.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() {
        // Fails the test when the scripted prompts recorded anything they did not expect, listing
        // those entries one per line.
        QVERIFY2(m_prompts->unexpected.isEmpty(), qPrintable(m_prompts->unexpected.join(u'\n')));
        // Destroys the editor before init replaces the data it was built on.
        m_window.reset();
    }

    // The drawing tool is started on alarm slot 4 and four points are placed by press and release.
    // The last press is held until the finish timer stores the polygon. Storing must activate the
    // area, emit polygonStored once, switch the tool off, and leave the reference rectangles in
    // control again.
    void drawPolygonByPressesAndHeldPress() {
        QSignalSpy stored(m_window.get(), &AreaEditor::polygonStored);
        // Slot 4 is inactive in the defaults, so selecting it shows the information text entry(0).
        clickSlot(4);  // alarm area 3, inactive
        QCOMPARE(m_prompts->messages(), QStringList{entry(0)});
        QTest::mouseClick(child<QToolButton>(u"LMDSpeedButton1"), Qt::LeftButton);
        // A press on a reference grip would resize it if the rectangles kept
        // the pointer; with the tool on it is a polygon point.
        const QList<QPoint> pts = {{200, 350}, {600, 120}, {650, 500}, {120, 540}};
        for (int i = 0; i < pts.size(); ++i) {
            moveTo(pts[i]);
            press(pts[i]);
            // The final point is pressed but not released: holding it is what lets the finish
            // timer close the polygon.
            if (i + 1 < pts.size()) release(pts[i]);
        }
        // QTRY_COMPARE polls until the field at int32 index 2 reaches 4 or the default timeout
        // passes, giving the finish timer time to run.
        QTRY_COMPARE(*recordField(*m_data, 0, 4, 2), 4);
        release(pts.last());
        const AlarmArea& a = m_data->setups[0].banks[0].alarmArea[4];
        // Points are stored as interleaved x,y pairs, so point i sits at 2*i and 2*i+1 in image
        // coordinates.
        for (int i = 0; i < 4; ++i) QCOMPARE(QPoint(a.points[2 * i], a.points[2 * i + 1]), pts[i]);
        QCOMPARE(a.active, 1);
        QCOMPARE(a.objectModeActive, 1);
        QCOMPARE(stored.count(), 1);
        // The signal carries setup 0 and slot 4.
        QCOMPARE(stored.first(), (QVariantList{0, 4}));
        QVERIFY(!child<QToolButton>(u"LMDSpeedButton1")->isChecked());
        QVERIFY(!m_window->drawing());
        // Reference rectangle of M1 untouched.
        QCOMPARE(m_data->setups[0].banks[0].mainArea[0].referenceObject[0].corners[0], 200);
        // The reference rectangles are back on top: a further press adds nothing.
        press({300, 300});
        // This press and release at (300,300) fall where no drawing tool is active, so the point
        // count must stay at four.
        release({300, 300});
        QCOMPARE(a.pointCount, 4);
    }

    // Escape during a held press must end drawing at once and cancel the pending finish. It must
    // leave the alarm record byte for byte as it was and show PaintBox3 again.
    void escapeDiscardsDrawing() {
        clickSlot(2);
        QTest::mouseClick(child<QToolButton>(u"LMDSpeedButton1"), Qt::LeftButton);
        // Copy taken before any point is placed, so memcmp can compare the whole record
        // afterwards.
        const AlarmArea before = m_data->setups[0].banks[0].alarmArea[2];
        QSignalSpy stored(m_window.get(), &AreaEditor::polygonStored);
        press({10, 10});
        release({10, 10});
        press({400, 10});  // held: the finish timer runs
        QTest::keyClick(child<QWidget>(u"PaintBox1"), Qt::Key_Escape);
        QVERIFY(!m_window->drawing());
        QVERIFY(!child<QToolButton>(u"LMDSpeedButton1")->isChecked());
        // wait returns false when no signal arrives within 150 ms, five finish delays, so a stored
        // polygon would fail here.
        QVERIFY(!stored.wait(5 * kFinishMs));
        release({400, 10});
        QCOMPARE(std::memcmp(&before, &m_data->setups[0].banks[0].alarmArea[2], sizeof before), 0);
        QVERIFY(child<QWidget>(u"PaintBox3")->isVisible());
    }

    // 2 setups × slots {0,1,2,7} × 2 tools gives 16 rows, named like "Z1 slot 0 LMDSpeedButton2".
    void fullFrameAndClear_data() {
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("tool");
        for (int z = 0; z < 2; ++z)
            for (int s : {0, 1, 2, 7})
                for (const QString& t : {u"LMDSpeedButton2"_s, u"LMDSpeedButton3"_s})
                    QTest::addRow("Z%d slot %d %s", z + 1, s, qPrintable(t)) << z << s << t;
    }
    // Seeds the slot with active = 1, three points and a first coordinate of 123, then clicks one
    // tool. Full frame is accepted only on slot 0 and clear only on the other slots. The refused
    // tool shows its own message and leaves the record as seeded.
    void fullFrameAndClear() {
        QFETCH(int, setup);
        QFETCH(int, slot);
        QFETCH(QString, tool);
        clickSetup(setup);
        clickSlot(slot);
        const SlotRecord rec = slotRecord(*m_data, setup, slot);
        rec.active() = 1;
        rec.pointCount() = 3;
        rec.points()[0] = 123;
        // Drops the prompts raised by the setup and slot clicks, so messages() reports only what
        // the tool click showed.
        m_prompts->shown.clear();
        QTest::mouseClick(child<QToolButton>(tool), Qt::LeftButton);
        const bool fullFrame = tool == u"LMDSpeedButton2";
        if (fullFrame && slot == 0) {
            QVERIFY(m_prompts->messages().isEmpty());
            QCOMPARE(rec.pointCount(), 4);
            // The full frame has four points whose x runs from 5 to 795 and y up to 595: points[4]
            // is the third x and points[7] the fourth y.
            QCOMPARE(rec.points()[0], 5);
            QCOMPARE(rec.points()[4], 795);
            QCOMPARE(rec.points()[7], 595);
        } else if (fullFrame) {
            QCOMPARE(m_prompts->messages(), QStringList{entry(1)});
            QCOMPARE(rec.pointCount(), 3);
            QCOMPARE(rec.points()[0], 123);
        } else if (slot == 0) {
            QCOMPARE(m_prompts->messages(), QStringList{entry(2)});
            QCOMPARE(rec.active(), 1);
            QCOMPARE(rec.pointCount(), 3);
        } else {
            QVERIFY(m_prompts->messages().isEmpty());
            QCOMPARE(rec.active(), 0);
            QCOMPARE(rec.pointCount(), 0);
            // Clearing resets active and the point count but leaves the coordinate array as it
            // was.
            QCOMPARE(rec.points()[0], 123);
        }
    }

    // boxes counts the entry(0) boxes. In "Z1 M2" both clicks show one (2). In "Z2 area 1" the
    // slot click in setup 1 is silent and only the switch to setup 2 shows one (1).
    void selectorsTellInactiveSlots_data() {
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("boxes");  // information boxes: slot click, then setup click
        QTest::newRow("Z1 M1") << 0 << 0 << 0;
        QTest::newRow("Z1 area 1") << 0 << 2 << 0;
        QTest::newRow("Z1 M2") << 0 << 1 << 2;
        QTest::newRow("Z2 area 1") << 1 << 2 << 1;
        QTest::newRow("Z2 M1") << 1 << 0 << 0;
        QTest::newRow("Z2 area 6") << 1 << 7 << 2;
    }
    void selectorsTellInactiveSlots() {
        QFETCH(int, setup);
        QFETCH(int, slot);
        QFETCH(int, boxes);
        clickSlot(slot);
        clickSetup(setup);
        QCOMPARE(m_data->currentSlot, slot);
        QCOMPARE(m_data->currentSetup, setup);
        // Together with the next check this proves every prompt shown was entry(0) and that there
        // were exactly boxes of them.
        QCOMPARE(m_prompts->messages().count(entry(0)), boxes);
        QCOMPARE(m_prompts->messages().size(), boxes);
        // The slot caption comes from message 5 + slot, so slot 0 shows E5 and slot 7 shows E12.
        QCOMPARE(child<QLabel>(u"LMDSimpleLabel3")->text(), entry(5 + slot));
    }

    // Reference rectangle 0 of main area 0 has its top-left grip at (200,350) and bottom-right at
    // (300,550). A corner drag that would leave the width under 15 is refused. At x = 286 the
    // width is 14 and the corner stays at 200. At x = 285 the width is 15 and it moves.
    void referenceCornerDragRefusedWithin15() {
        const ReferenceObject& r = m_data->setups[0].banks[0].mainArea[0].referenceObject[0];
        moveTo({200, 350});
        QCOMPARE(child<QWidget>(u"PaintBox3")->cursor().shape(), Qt::SizeFDiagCursor);
        press({200, 350});
        moveTo({286, 350});  // 14 pixels from the right edge: refused
        QCOMPARE(r.corners[0], 200);
        moveTo({285, 340});
        release({285, 340});
        QCOMPARE(r.corners[0], 285);
        QCOMPARE(r.corners[1], 340);
        // Corners are stored as x,y pairs in the order top-left, top-right, bottom-right,
        // bottom-left.
        QCOMPARE(r.corners[3], 340);  // top-right follows the top edge
        QCOMPARE(r.corners[6], 285);  // bottom-left follows the left edge
        QCOMPARE(r.corners[4], 300);
        QCOMPARE(r.corners[5], 550);
        // The grab is released with the mouse button.
        QCOMPARE(r.grabbed, 0);
    }

    // The pointer at (250,450) is inside the rectangle, so a press moves it whole with x0 =
    // pointer x - 50. The drag goes down to pointer x 51, which would put x0 at 1. The move stops
    // at pointer 52 with x0 = 2, and the width of 100 is kept (corners[2] = 102).
    void referenceMoveRefusedAtX1() {
        const ReferenceObject& r = m_data->setups[0].banks[0].mainArea[0].referenceObject[0];
        moveTo({250, 450});
        QCOMPARE(child<QWidget>(u"PaintBox3")->cursor().shape(), Qt::SizeAllCursor);
        press({250, 450});
        int smallest = r.corners[0];
        for (int x = 249; x >= 51; --x) {  // drags x0 towards 1
            moveTo({x, 450});
            // Tracks the least x0 seen during the drag, to prove it never passed below 2 even for
            // a moment.
            smallest = std::min(smallest, r.corners[0]);
        }
        release({51, 450});
        QCOMPARE(smallest, 2);
        QCOMPARE(r.corners[0], 2);
        QCOMPARE(r.corners[6], 2);
        QCOMPARE(r.corners[2], 102);
        QCOMPARE(r.corners[1], 350);
    }

    void everyControlWritesAndRefreshes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("global");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("labelText");
        // Rows without a label carry null strings, which QString::fromLatin1 turns into empty
        // strings, so the label check is skipped for them.
        for (const ControlRow& r : kControlRows)
            QTest::newRow(r.name) << QString::fromLatin1(r.name) << r.slot << r.mode << r.index
                                  << r.global << r.value << QString::fromLatin1(r.label)
                                  << QString::fromLatin1(r.labelText);
    }
    // Operating the control must write exactly its field and display the value, and update the
    // value label when there is one. After the field is restored by hand, refreshPanels must bring
    // the control back to the old value.
    void everyControlWritesAndRefreshes() {
        QFETCH(QString, name);
        QFETCH(int, slot);
        QFETCH(int, mode);
        QFETCH(int, index);
        QFETCH(bool, global);
        QFETCH(int, value);
        QFETCH(QString, label);
        QFETCH(QString, labelText);
        clickSlot(slot);
        // Only setup 0, bank 0 is touched, matching recordField(*m_data, 0, ...) below.
        if (mode) {
            m_data->setups[0].banks[0].alarmArea[slot].mode = mode;
            m_window->refreshPanels();
        }
        // Global fields are addressed as an int32 array over m_data->global. LMDComboBox2,
        // LMDComboBox3 and LMDComboBox5 all use index 5.
        std::int32_t* field = global ? reinterpret_cast<std::int32_t*>(&m_data->global) + index
                                     : recordField(*m_data, 0, slot, index);
        const std::int32_t before = *field;
        // A value equal to the default would pass the write check without any write.
        QVERIFY(before != value);
        QWidget* w = child<QWidget>(name);
        operate(w, value);
        QCOMPARE(*field, value);
        QCOMPARE(shown(w), value);
        if (!label.isEmpty()) QCOMPARE(child<QLabel>(label)->text(), labelText);

        *field = before;
        m_window->refreshPanels();
        QCOMPARE(shown(w), before);
        QCOMPARE(*field, before);  // refreshing writes nothing back
    }

    // Every control listed by panelControls must have a table row, and the sizes are compared as
    // well.
    void controlTableCoversEveryControl() {
        QStringList tested;
        for (const ControlRow& r : kControlRows) tested << QString::fromLatin1(r.name);
        for (const editor::PanelControl& c : editor::panelControls())
            QVERIFY2(tested.contains(c.name.toString()), qPrintable(c.name.toString()));
        QCOMPARE(tested.size(), int(editor::panelControls().size()));
    }

    // The relay reset time set through LMDComboBox2 on slot 3 must appear in LMDComboBox5 on slot
    // 6 in mode 5, since both show m_data->global.relayResetTime.
    void relayResetTimeIsOneGlobalField() {
        clickSlot(3);
        operate(child<QWidget>(u"LMDComboBox2"), 8);
        clickSlot(6);
        m_data->setups[0].banks[0].alarmArea[6].mode = 5;
        m_window->refreshPanels();
        QCOMPARE(shown(child<QWidget>(u"LMDComboBox5")), 8);
        QCOMPARE(m_data->global.relayResetTime, 8);
    }

    // LMDScrollBar6 sets the minimum and LMDScrollBar5 the maximum, and each pushes the other to
    // keep them one apart. Raising the minimum to 90 above a maximum of 50 lifts the maximum to
    // 91. Lowering the maximum to 10 then drops the minimum to 9.
    void minMaxAreaPair() {
        clickSlot(2);
        m_data->setups[0].banks[0].alarmArea[2].mode = 4;
        m_window->refreshPanels();
        operate(child<QWidget>(u"LMDScrollBar5"), 50);
        operate(child<QWidget>(u"LMDScrollBar6"), 90);
        const AlarmArea& a = m_data->setups[0].banks[0].alarmArea[2];
        QCOMPARE(a.minAreaPercent, 90);
        QCOMPARE(a.maxAreaPercent, 91);
        QCOMPARE(shown(child<QWidget>(u"LMDScrollBar5")), 91);
        QCOMPARE(child<QLabel>(u"LMDSimpleLabel49")->text(), u"91%"_s);
        operate(child<QWidget>(u"LMDScrollBar5"), 10);
        QCOMPARE(a.minAreaPercent, 9);
        QCOMPARE(shown(child<QWidget>(u"LMDScrollBar6")), 9);
    }

    // Link values are an area number, plus 128 for the entries from PopUp40 on. link1 = 4 and
    // link2 = 133 take areas 4 and 5, and area 2 is the slot itself. Both menu items for those
    // three areas are disabled, while PopUp31 stays enabled.
    void linkMenuDisablesTakenAreas() {
        clickSlot(3);  // alarm area 2
        AlarmArea& a = m_data->setups[0].banks[0].alarmArea[3];
        a.link1 = 4;
        a.link2 = 128 + 5;
        m_window->refreshPanels();
        QTest::mouseClick(child<QToolButton>(u"LMDSpeedButton15"), Qt::LeftButton);
        auto* menu = child<QMenu>(u"PopupMenu3");
        // The popup may become visible only after the event loop runs, so visibility is polled.
        QTRY_VERIFY(menu->isVisible());
        for (int n = 1; n <= 6; ++n) {
            const bool offered = n != 2 && n != 4 && n != 5;
            QCOMPARE(child<QAction>(u"PopUp%1"_s.arg(32 + n))->isEnabled(), offered);
            QCOMPARE(child<QAction>(u"PopUp%1"_s.arg(39 + n))->isEnabled(), offered);
        }
        QVERIFY(child<QAction>(u"PopUp31")->isEnabled());
        // Closes the popup so it does not stay open when the window is destroyed.
        menu->hide();
    }

    // LMDSpeedButton16 stays disabled while link1 is 0. Choosing from PopUp(32+n) stores n and
    // from PopUp(39+n) stores 128+n. LMDSimpleLabel41 shows entry(24) while a link is set and
    // entry(23) when none is.
    void linkMenuEditsOperands() {
        clickSlot(5);  // alarm area 4
        AlarmArea& a = m_data->setups[0].banks[0].alarmArea[5];
        auto* first = child<QToolButton>(u"LMDSpeedButton15");
        auto* second = child<QToolButton>(u"LMDSpeedButton16");
        QVERIFY(!second->isEnabled());  // no second operand before a first
        choose(first, u"PopUp40");      // INAKTIV area 1
        QCOMPARE(a.link1, 129);
        QCOMPARE(a.link2, 0);
        QVERIFY(second->isEnabled());
        QCOMPARE(first->text(), u"Fläche 1"_s);
        QCOMPARE(child<QLabel>(u"LMDSimpleLabel41")->text(), entry(24));
        choose(second, u"PopUp35");  // AKTIV area 3
        QCOMPARE(a.link1, 129);
        QCOMPARE(a.link2, 3);
        QCOMPARE(second->text(), u"Fläche 3"_s);
        choose(second, u"PopUp31");  // AUS on the second clears only it
        QCOMPARE(a.link1, 129);
        QCOMPARE(a.link2, 0);
        QCOMPARE(second->text(), u"----"_s);
        // Gives the second operand a value (area 6) so the next check can show that clearing the
        // first also clears it.
        choose(second, u"PopUp38");
        choose(first, u"PopUp31");  // AUS on the first clears both
        QCOMPARE(a.link1, 0);
        QCOMPARE(a.link2, 0);
        QVERIFY(!second->isEnabled());
        QCOMPARE(child<QLabel>(u"LMDSimpleLabel41")->text(), entry(23));
        // The area alarm page's operand buttons edit the same fields.
        a.mode = 4;
        m_window->refreshPanels();
        choose(child<QToolButton>(u"LMDSpeedButton18"), u"PopUp44");  // INAKTIV area 5
        QCOMPARE(a.link1, 128 + 5);
    }

    // Actions 0 and 2 of PopupMenu2 set modes 3 and 5 and show LMDTabSheet2 and LMDTabSheet4.
    // LMDSpeedButton6 follows with entry(20) in mode 5. A value set before the switch must still
    // be in the field and on the track bar after switching back. On main slot 0, action 0 of
    // PopupMenu1 sets model 1, hides LMDBackPanel9 and changes the button text from entry(14) to
    // entry(15).
    void modeMenusSwitchPagesAndKeepValues() {
        clickSlot(2);
        AlarmArea& a = m_data->setups[0].banks[0].alarmArea[2];
        operate(child<QWidget>(u"LMDTrackBar3"), 77);
        QList<QAction*> modes = child<QMenu>(u"PopupMenu2")->actions();
        modes.at(2)->trigger();  // Sabotage
        QCOMPARE(a.mode, 5);
        QVERIFY(child<QWidget>(u"LMDTabSheet4")->isVisible());
        QCOMPARE(child<QToolButton>(u"LMDSpeedButton6")->text(), entry(20));
        modes.at(0)->trigger();
        QCOMPARE(a.mode, 3);
        QVERIFY(child<QWidget>(u"LMDTabSheet2")->isVisible());
        QCOMPARE(shown(child<QWidget>(u"LMDTrackBar3")), 77);
        QCOMPARE(a.matchPercent, 77);

        clickSlot(0);
        QCOMPARE(child<QToolButton>(u"LMDSpeedButton6")->text(), entry(14));
        QVERIFY(child<QWidget>(u"LMDBackPanel9")->isVisible());
        child<QMenu>(u"PopupMenu1")->actions().at(0)->trigger();  // Objektmodus
        QCOMPARE(m_data->setups[0].banks[0].mainArea[0].model, 1);
        QVERIFY(!child<QWidget>(u"LMDBackPanel9")->isVisible());
        QCOMPARE(child<QToolButton>(u"LMDSpeedButton6")->text(), entry(15));
    }

    // The press lands on the groove 30 pixels from the bar's right end at half its height. While
    // it is held the preview surface PaintBox4 is shown. Release hides it, shows PaintBox3 again
    // and leaves maxSizePercent above its old value.
    void sizeBarShowsPreviewWhileHeld() {
        auto* bar = child<QScrollBar>(u"LMDScrollBar1");
        auto* preview = child<QWidget>(u"PaintBox4");
        const int before = m_data->setups[0].banks[0].mainArea[0].referenceObject[0].maxSizePercent;
        const QPoint groove(bar->width() - 30, bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, groove);
        QVERIFY(preview->isVisible());
        QTest::mouseRelease(bar, Qt::LeftButton, {}, groove);
        QVERIFY(!preview->isVisible());
        QVERIFY(child<QWidget>(u"PaintBox3")->isVisible());
        QVERIFY(m_data->setups[0].banks[0].mainArea[0].referenceObject[0].maxSizePercent > before);
    }

    // LMDButtonPanel2 switches counter mode on. That hides the picture panels, shows LMDTabSheet5,
    // and copies Label9's text into the slot caption. Changing setup keeps counter mode and shows
    // no prompt. Clicking the button again and then a slot returns to the picture view on that
    // slot.
    void counterModeAndBack() {
        QTest::mouseClick(child<QToolButton>(u"LMDButtonPanel2"), Qt::LeftButton);
        QVERIFY(m_window->counterMode());
        QVERIFY(!child<QWidget>(u"LMDBackPanel4")->isVisible());
        QVERIFY(!child<QWidget>(u"PaintBox3")->isVisible());
        QVERIFY(child<QWidget>(u"LMDTabSheet5")->isVisible());
        QCOMPARE(child<QLabel>(u"LMDSimpleLabel3")->text(), child<QLabel>(u"Label9")->text());
        clickSetup(1);  // stays in counter mode, no message
        QVERIFY(m_prompts->messages().isEmpty());
        QTest::mouseClick(child<QToolButton>(u"LMDButtonPanel2"), Qt::LeftButton);  // again
        clickSlot(1);
        QVERIFY(!m_window->counterMode());
        QCOMPARE(m_data->currentSlot, 1);
        QVERIFY(child<QWidget>(u"PaintBox3")->isVisible());
        QVERIFY(child<QWidget>(u"PaintBox1")->isVisible());
        QVERIFY(child<QWidget>(u"LMDBackPanel5")->isVisible());
        QVERIFY(!child<QWidget>(u"PaintBox5")->isVisible());
    }

    void languageTextsFindEveryControl() {
        i18n::TextTargets targets(m_window.get());
        m_window->attachTexts(targets);
        int applied = 0;
        for (const i18n::LineTarget& t : i18n::lineTable(i18n::Section::DrawF)) {
            if (t.line > 148 || t.role == i18n::TextRole::Message) continue;  // counter page later
            QVERIFY2(targets.apply(t, u"T%1"_s.arg(t.line)),
                     qPrintable(u"line %1: %2"_s.arg(t.line).arg(t.object.toString())));
            ++applied;
        }
        QVERIFY(applied > 100);
        QCOMPARE(child<QCheckBox>(u"LMDCheckBox5")->text(), u"T48"_s);
        QCOMPARE(child<QAction>(u"PopUp33")->text(), u"T33"_s);
        // The refresh after the section shows the new captions on the link buttons.
        clickSlot(3);
        m_data->setups[0].banks[0].alarmArea[3].link1 = 1;
        targets.afterApply();
        QCOMPARE(child<QToolButton>(u"LMDSpeedButton15")->text(), u"T33"_s);
    }

private:
    // Looks the object up by name anywhere under the window. qFatal stops the whole run when it is
    // absent, so tests never get a null pointer.
    template <typename T>
    T* child(QStringView name) {
        T* c = m_window->findChild<T*>(name.toString());
        if (!c) qFatal("no child %s", qPrintable(name.toString()));
        return c;
    }
    // Slot buttons are taken in the order findChildren returns them, so slot n is the n-th
    // QToolButton under LMDButtonPanel1.
    void clickSlot(int slot) {
        const auto buttons = child<QWidget>(u"LMDButtonPanel1"_s)->findChildren<QToolButton*>();
        QTest::mouseClick(buttons.at(slot), Qt::LeftButton);
    }
    void clickSetup(int setup) {
        const auto buttons = child<QWidget>(u"LMDButtonPanel3"_s)->findChildren<QToolButton*>();
        QTest::mouseClick(buttons.at(setup), Qt::LeftButton);
    }
    // The click opens the operand's menu, then the named action is triggered directly instead of
    // clicking on the popup.
    void choose(QToolButton* operand, QStringView item) {
        QTest::mouseClick(operand, Qt::LeftButton);
        child<QAction>(item)->trigger();
    }
    // Pointer events at image-plane points go through the window, so the
    // surface on top gets them.
    QPoint at(QPoint p) const { return kSurfaceOrigin + p; }
    // Sent to the window handle instead of a widget, so the event reaches whichever surface is on
    // top at that point.
    void press(QPoint p) { QTest::mousePress(m_window->windowHandle(), Qt::LeftButton, {}, at(p)); }
    void release(QPoint p) {
        QTest::mouseRelease(m_window->windowHandle(), Qt::LeftButton, {}, at(p));
    }
    void moveTo(QPoint p) { QTest::mouseMove(m_window->windowHandle(), at(p)); }

    // m_window is declared last, so it is destroyed before the objects it was built over even if
    // cleanup does not run.
    std::unique_ptr<SetupData> m_data;
    i18n::MessageTable m_messages;
    std::unique_ptr<test::ScriptedPrompts> m_prompts;
    std::unique_ptr<AreaEditor> m_window;
};

// Creates the application object and runs every private slot as a test, with init and cleanup
// around each.
QTEST_MAIN(TestDrawF)
#include "tst_drawf.moc"
