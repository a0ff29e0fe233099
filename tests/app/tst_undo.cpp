// Undo and redo through the windows: a vertex drag, insert, delete and nudge
// in the area editor, each one step named in the "Bearbeiten" menu (nudges of
// one vertex joined, parameters named by their control and area); Ctrl+Z,
// Ctrl+Y and Ctrl+Shift+Z, from a number field too; a dialog's "Übernehmen"; loading the defaults;
// a refused edit that leaves no step; the history list; opening a setup file
// starting a new history; and the English captions.

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QUndoView>

#include <cstring>

#include "AppFixture.h"
#include "setup/SetupDiff.h"
#include "setup/SetupHistory.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::test;

namespace {

// Alarm area 1 of setup 1 as a square, taken as the loaded setup.
void loadSquare(AppFixture& app, int points = 4) {
    // This is alarmArea slot 2, the one selectSlot(2) shows and the parameter rows name
    // "Alarmfläche 1".
    AlarmArea& a = app.session.setup.setups[0].banks[0].alarmArea[2];
    // Points are stored as x, y pairs: the square has (100,100), (300,100), (300,300) and
    // (100,300), the triangle (100,100), (300,100) and (200,300).
    const int square[] = {100, 100, 300, 100, 300, 300, 100, 300};
    const int triangle[] = {100, 100, 300, 100, 200, 300};
    if (points == 3)
        std::memcpy(a.points, triangle, sizeof triangle);
    else
        std::memcpy(a.points, square, sizeof square);
    // pointCount sets how many pairs of points count: 3 or 4 here.
    a.pointCount = points;
    a.active = 1;
    // The history is reset after the direct write, so the square is the starting point and no step
    // leads to it.
    app.session.history.reset();
    app.windows->draw().selectSlot(2);
}

// Vertex i is at points[2i] and points[2i+1]; for the square, i = 1 gives (300,100).
QPoint vertexOf(const AppFixture& app, int i) {
    const AlarmArea& a = app.session.setup.setups[0].banks[0].alarmArea[2];
    return {a.points[2 * i], a.points[2 * i + 1]};
}

int pointCount(const AppFixture& app) {
    return app.session.setup.setups[0].banks[0].alarmArea[2].pointCount;
}

}  // namespace

class TestUndo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void vertexDragIsOneStepUndoneAndRedoneByKeys();
    void insertDeleteAndNudgeAreStepsOfTheirOwn();
    void refusedEditsLeaveNoStep();
    void dialogApplyIsAStep();
    void loadingDefaultsIsAStep();
    void openingASetupFileStartsANewHistory();
    void historyListShowsTheSteps();
    void englishFileNamesTheSteps();
    void nudgesOfOneVertexJoin();
    void parameterStepsNameControlAndArea_data();
    void parameterStepsNameControlAndArea();
    void undoKeysReachTheSetupFromANumberField();

private:
    // The form must be shown and active so that the Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z key clicks
    // reach its shortcuts.
    static void showForm(AppFixture& app) {
        app.form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.form()));
        app.form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.form()));
    }
    // Clicks on this surface at a vertex's coordinates select that vertex, so the tests use area
    // coordinates as widget positions.
    static QWidget* surface(AppFixture& app) {
        return app.windows->draw().findChild<QWidget*>(u"PaintBox3"_s);
    }
    static QAction* action(AppFixture& app, const QString& name) {
        return app.form().findChild<QAction*>(name);
    }
    // Press at from, move through every point in path, then release at its last point; path must
    // not be empty.
    static void drag(AppFixture& app, QPoint from, QList<QPoint> path) {
        QWidget* s = surface(app);
        QTest::mousePress(s, Qt::LeftButton, {}, from);
        for (QPoint p : path) QTest::mouseMove(s, p);
        QTest::mouseRelease(s, Qt::LeftButton, {}, path.last());
    }
};

void TestUndo::vertexDragIsOneStepUndoneAndRedoneByKeys() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    showForm(app);
    loadSquare(app);
    QAction* undo = action(app, u"Undo1"_s);
    QAction* redo = action(app, u"Redo1"_s);
    // With no step to undo, the action shows the bare caption and is disabled.
    QCOMPARE(undo->text(), u"Rückgängig"_s);
    QVERIFY(!undo->isEnabled());

    // Three moves, one drag, one step; the last move lands near the right
    // border and snaps onto it.
    drag(app, {300, 100}, {{350, 110}, {500, 120}, {796, 130}});
    QCOMPARE(vertexOf(app, 1), QPoint(799, 130));
    // The three moves of one drag form a single step.
    QCOMPARE(app.session.history.stack()->count(), 1);
    QCOMPARE(undo->text(), u"Rückgängig: Eckpunkt verschieben"_s);
    QVERIFY(app.prompts.unexpected.isEmpty());

    QTest::keyClick(&app.form(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(vertexOf(app, 1), QPoint(300, 100));
    QCOMPARE(redo->text(), u"Wiederholen: Eckpunkt verschieben"_s);
    QCOMPARE(undo->text(), u"Rückgängig"_s);

    QTest::keyClick(&app.form(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(vertexOf(app, 1), QPoint(799, 130));
    QTest::keyClick(&app.form(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(vertexOf(app, 1), QPoint(300, 100));
    // Ctrl+Shift+Z redoes, just like Ctrl+Y.
    QTest::keyClick(&app.form(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(vertexOf(app, 1), QPoint(799, 130));
}

void TestUndo::insertDeleteAndNudgeAreStepsOfTheirOwn() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    showForm(app);
    loadSquare(app);
    const SetupData loaded = app.session.setup;
    QWidget* s = surface(app);
    QAction* undo = action(app, u"Undo1"_s);

    // A double click on the top edge inserts a vertex between vertices 0 and 1, which becomes
    // vertex 1 and is selected.
    QTest::mouseDClick(s, Qt::LeftButton, {}, QPoint(200, 101));
    QCOMPARE(pointCount(app), 5);
    QCOMPARE(vertexOf(app, 1), QPoint(200, 101));
    QCOMPARE(app.windows->draw().selectedVertex(), 1);
    QCOMPARE(undo->text(), u"Rückgängig: Eckpunkt einfügen"_s);

    // Nudges of one vertex in a row, whichever way, are one step.
    QTest::keyClick(s, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(s, Qt::Key_Down);
    QCOMPARE(vertexOf(app, 1), QPoint(190, 102));
    QCOMPARE(app.session.history.stack()->count(), 2);
    QCOMPARE(undo->text(), u"Rückgängig: Eckpunkt verschieben"_s);

    // A press on a vertex without a move selects it and makes no step.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(300, 300));
    QCOMPARE(app.windows->draw().selectedVertex(), 3);
    QCOMPARE(app.session.history.stack()->count(), 2);
    QTest::keyClick(s, Qt::Key_Delete);
    QCOMPARE(pointCount(app), 4);
    QCOMPARE(undo->text(), u"Rückgängig: Eckpunkt löschen"_s);

    // Undoing the delete, the nudges and the insert gives back the loaded setup exactly.
    for (int i = 0; i < 3; ++i) undo->trigger();
    QCOMPARE(diffSetups(loaded, app.session.setup), QStringList());
    QCOMPARE(pointCount(app), 4);
    QVERIFY(!undo->isEnabled());
}

void TestUndo::refusedEditsLeaveNoStep() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    showForm(app);
    loadSquare(app, 3);
    QWidget* s = surface(app);
    // A triangle keeps its three vertices: neither the key nor the menu removes one.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(200, 300));
    QCOMPARE(app.windows->draw().selectedVertex(), 2);
    // Neither the Delete key nor the menu action may remove a vertex from a three-vertex area.
    QTest::keyClick(s, Qt::Key_Delete);
    QMenu* menu = app.windows->draw().vertexMenu();
    QAction* remove = menu->findChild<QAction*>(u"VertexDelete"_s);
    QVERIFY(remove);
    remove->trigger();
    QCOMPARE(pointCount(app), 3);
    // A drag that never finds a place inside the picture moves nothing.
    drag(app, {100, 100}, {{-30, 100}, {-40, 120}});
    QCOMPARE(vertexOf(app, 0), QPoint(100, 100));
    // Nudging off the picture's top.
    app.session.setup.setups[0].banks[0].alarmArea[2].points[1] = 0;
    app.session.history.reset();
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(100, 0));
    QCOMPARE(app.windows->draw().selectedVertex(), 0);
    // Up would move y from 0 to −1, so it is refused and no step is made.
    QTest::keyClick(s, Qt::Key_Up);
    QCOMPARE(vertexOf(app, 0), QPoint(100, 0));
    QCOMPARE(app.session.history.stack()->count(), 0);
    QVERIFY(!action(app, u"Undo1"_s)->isEnabled());
}

void TestUndo::dialogApplyIsAStep() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    const SetupData loaded = app.session.setup;
    ThermalDialog& thermal = app.windows->thermal();
    thermal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&thermal));
    // The check box changes only the dialog's copy, not the session's setup.
    thermal.findChild<QCheckBox*>(u"LMDCheckBox1"_s)->click();
    // Only the dialog's copy changed so far.
    QCOMPARE(app.session.history.stack()->count(), 0);
    // This button is "Übernehmen": it writes into the setup and makes a step named after the
    // dialog.
    thermal.findChild<QPushButton*>(u"LMDSpeedButton7"_s)->click();
    QVERIFY(app.session.setup.global.thermalActive != loaded.global.thermalActive);
    QCOMPARE(app.session.history.stack()->count(), 1);
    QCOMPARE(action(app, u"Undo1"_s)->text(), u"Rückgängig: Wärmebildkamera"_s);
    // OK after "Übernehmen" with nothing new adds no second step.
    thermal.findChild<QPushButton*>(u"LMDSpeedButton6"_s)->click();
    QCOMPARE(app.session.history.stack()->count(), 1);
    action(app, u"Undo1"_s)->trigger();
    QCOMPARE(diffSetups(loaded, app.session.setup), QStringList());
}

void TestUndo::loadingDefaultsIsAStep() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    loadSquare(app);
    const SetupData loaded = app.session.setup;
    // The queued answer says yes to the confirmation before the defaults are loaded.
    app.prompts.answers.enqueue(true);
    app.form().loadDefaultsCommand();
    SetupData defaults;
    // The expected defaults are built into a fresh SetupData, independently of the form.
    loadDefaults(defaults);
    QCOMPARE(diffSetups(defaults, app.session.setup), QStringList());
    QCOMPARE(action(app, u"Undo1"_s)->text(), u"Rückgängig: Defaultwerte laden"_s);
    action(app, u"Undo1"_s)->trigger();
    QCOMPARE(diffSetups(loaded, app.session.setup), QStringList());
    QVERIFY(app.prompts.unexpected.isEmpty());
}

void TestUndo::openingASetupFileStartsANewHistory() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    showForm(app);
    loadSquare(app);
    drag(app, {300, 100}, {{320, 120}});
    QCOMPARE(app.session.history.stack()->count(), 1);
    // Save and open each take one queued file name; opening the file just saved must clear the
    // history.
    app.prompts.fileNames.enqueue(app.path(u"one.qrs"_s));
    app.form().saveSetupFile();
    app.prompts.fileNames.enqueue(app.path(u"one.qrs"_s));
    app.form().openSetupFile();
    QCOMPARE(app.session.history.stack()->count(), 0);
    QVERIFY(!action(app, u"Undo1"_s)->isEnabled());
    QCOMPARE(action(app, u"Undo1"_s)->text(), u"Rückgängig"_s);
    QVERIFY(app.prompts.unexpected.isEmpty());
}

void TestUndo::historyListShowsTheSteps() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    showForm(app);
    loadSquare(app);
    auto* dock = app.form().findChild<QDockWidget*>(u"HistoryDock"_s);
    auto* view = app.form().findChild<QUndoView*>(u"HistoryView"_s);
    QVERIFY(dock && view);
    // The history dock starts hidden, and the History1 action toggles it.
    QVERIFY(!dock->isVisible());
    QAction* show = action(app, u"History1"_s);
    QCOMPARE(show->text(), u"Verlauf anzeigen"_s);
    show->trigger();
    QVERIFY(dock->isVisible());
    drag(app, {300, 100}, {{320, 120}});
    // A double click on the left edge inserts a vertex, a second step.
    QTest::mouseDClick(surface(app), Qt::LeftButton, {}, QPoint(100, 200));
    // The loaded setup, then one row per step.
    QCOMPARE(view->model()->rowCount(), 3);
    QCOMPARE(view->model()->index(0, 0).data().toString(), u"<Setup geladen>"_s);
    QCOMPARE(view->model()->index(2, 0).data().toString(), u"Eckpunkt einfügen"_s);
    // Choosing the first row goes back to the loaded setup.
    view->setCurrentIndex(view->model()->index(0, 0));
    QCOMPARE(pointCount(app), 4);
    QCOMPARE(vertexOf(app, 1), QPoint(300, 100));
    show->trigger();
    QVERIFY(!dock->isVisible());
}

void TestUndo::englishFileNamesTheSteps() {
    AppFixture app({u"English.txt"_s});
    app.windows->applyLanguage(app.path(u"English.txt"_s));
    showForm(app);
    loadSquare(app);
    drag(app, {300, 100}, {{320, 120}});
    QCOMPARE(action(app, u"Undo1"_s)->text(), u"Undo: Move vertex"_s);
    QTest::keyClick(&app.form(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(action(app, u"Redo1"_s)->text(), u"Redo: Move vertex"_s);
    QCOMPARE(action(app, u"History1"_s)->text(), u"Show history"_s);
}

// Ten presses of an arrow key on one vertex are one step; another vertex
// starts a step of its own; nudging back to where it began leaves no step.
void TestUndo::nudgesOfOneVertexJoin() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    showForm(app);
    loadSquare(app);
    QWidget* s = surface(app);
    QUndoStack* stack = app.session.history.stack();
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(300, 100));
    QCOMPARE(app.windows->draw().selectedVertex(), 1);
    // Ten presses of Left move the vertex from x = 300 to 290 in one step.
    for (int i = 0; i < 10; ++i) QTest::keyClick(s, Qt::Key_Left);
    QCOMPARE(vertexOf(app, 1), QPoint(290, 100));
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), u"Eckpunkt verschieben"_s);

    // Selecting vertex 2 at (300,300) starts a new step: two presses of Up give y = 298.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::keyClick(s, Qt::Key_Up);
    QTest::keyClick(s, Qt::Key_Up);
    QCOMPARE(vertexOf(app, 2), QPoint(300, 298));
    QCOMPARE(stack->count(), 2);

    // Undo reverts only the second vertex's step; vertex 1 keeps its nudges.
    action(app, u"Undo1"_s)->trigger();
    QCOMPARE(vertexOf(app, 2), QPoint(300, 300));
    QCOMPARE(vertexOf(app, 1), QPoint(290, 100));
    action(app, u"Undo1"_s)->trigger();
    QCOMPARE(vertexOf(app, 1), QPoint(300, 100));

    // Out and back again: the joined step changes nothing and goes.
    app.session.history.reset();
    // Vertex 3 at (100,300) is moved right, down, up and left, back to where it started, so the
    // joined step changes nothing and is dropped.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(100, 300));
    QTest::keyClick(s, Qt::Key_Right);
    QTest::keyClick(s, Qt::Key_Down);
    QTest::keyClick(s, Qt::Key_Up);
    QTest::keyClick(s, Qt::Key_Left);
    QCOMPARE(vertexOf(app, 3), QPoint(100, 300));
    QCOMPARE(stack->count(), 0);
    QVERIFY(!action(app, u"Undo1"_s)->isEnabled());
}

void TestUndo::parameterStepsNameControlAndArea_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("undoText");
    // clang-format off
    QTest::newRow("main area 1")  << u"Deutsch.txt"_s << 0 << u"LMDSpinEdit1"_s << u"Rückgängig: Empfindlichkeit, Hauptfläche 1"_s;
    QTest::newRow("alarm area 1") << u"Deutsch.txt"_s << 2 << u"LMDSpinEdit3"_s << u"Rückgängig: Anzahl der Detektionen, Alarmfläche 1"_s;
    QTest::newRow("a check box")  << u"Deutsch.txt"_s << 3 << u"LMDCheckBox5"_s << u"Rückgängig: Personenfilter, Alarmfläche 2"_s;
    QTest::newRow("English")      << u"English.txt"_s << 1 << u"LMDSpinEdit1"_s << u"Undo: Sensitivity, Main area 2"_s;
    // clang-format on
}

void TestUndo::parameterStepsNameControlAndArea() {
    QFETCH(QString, language);
    QFETCH(int, slot);
    QFETCH(QString, control);
    QFETCH(QString, undoText);
    AppFixture app({language, u"Language.ini"_s});
    app.windows->applyLanguage(app.path(language));
    showForm(app);
    // The controls named in the rows must be visible, which this mode provides.
    app.session.setup.setups[0].banks[0].alarmArea[slot].mode = 3;  // object detection
    app.session.history.reset();
    app.windows->draw().selectSlot(slot);
    auto* w = app.windows->draw().findChild<QWidget*>(control);
    QVERIFY(w && w->isVisible());
    // A check box is clicked; a spin box steps up with the Up key; each makes one step.
    if (auto* check = qobject_cast<QCheckBox*>(w))
        check->click();
    else
        QTest::keyClick(w, Qt::Key_Up);
    QCOMPARE(app.session.history.stack()->count(), 1);
    QCOMPARE(action(app, u"Undo1"_s)->text(), undoText);
}

// Ctrl+Z and the redo keys undo the setup while a number field has the focus,
// unless a value is being typed into it; leaving the field ends that.
void TestUndo::undoKeysReachTheSetupFromANumberField() {
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    showForm(app);
    app.windows->draw().selectSlot(0);
    app.session.history.reset();
    // A reference into the setup, so that every later value is read straight from the data.
    std::int32_t& sensitivity =
        app.session.setup.setups[0].banks[0].mainArea[0].referenceObject[0].sensitivity;
    sensitivity = 5;
    app.windows->draw().refreshPanels();
    // After the direct write and the refresh, the reset makes 5 the starting value with no step
    // leading to it.
    app.session.history.reset();
    auto* spin = app.windows->draw().findChild<QSpinBox*>(u"LMDSpinEdit1"_s);
    QVERIFY(spin);
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    QUndoStack* stack = app.session.history.stack();

    // Two presses of Up give 7 and join into one step.
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(sensitivity, 7);
    QCOMPARE(stack->count(), 1);
    // With the field focused but not typed into, Ctrl+Z undoes the setup and the field follows.
    QTest::keyClick(spin, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(sensitivity, 5);
    QCOMPARE(spin->value(), 5);
    QCOMPARE(stack->index(), 0);
    QTest::keyClick(spin, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(sensitivity, 7);
    QCOMPARE(spin->value(), 7);
    QTest::keyClick(spin, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(sensitivity, 5);
    QTest::keyClick(spin, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(sensitivity, 7);
    QVERIFY(spin->hasFocus());

    // Typed into: the keys act on the text, not on the setup.
    spin->selectAll();
    QTest::keyClicks(spin, u"3"_s);
    QCOMPARE(spin->text(), u"3"_s);
    const int typed = stack->index();
    QTest::keyClick(spin, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(spin->text(), u"7"_s);
    QVERIFY(stack->index() >= typed);
    QCOMPARE(sensitivity, 7);

    // Left and come back: the keys undo the setup again.
    app.windows->draw().findChild<QWidget*>(u"LMDSpinEdit2"_s)->setFocus();
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    const int before = stack->index();
    QTest::keyClick(spin, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(stack->index(), before - 1);
    QCOMPARE(sensitivity, 5);
    QVERIFY(app.prompts.unexpected.isEmpty());
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
