// The setup's undo history: every kind of edit undone gives back the setup
// it started from (no difference in the setup diff, and the same bytes) and
// redone gives the edited setup again; refused edits and view state leave no
// step; steps of one value join; changes nobody reported are not lost.

#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>

#include "editor/AreaRules.h"
#include "editor/VertexRules.h"
#include "setup/SetupData.h"
#include "setup/SetupDiff.h"
#include "setup/SetupHistory.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

using Edit = std::function<void(SetupData&)>;

// The setup without its view state: the editor's selection and the pointer
// state of the reference objects, which steps leave alone.
std::unique_ptr<SetupData> withoutViewState(const SetupData& d) {
    // The copy is made on the heap, and the view fields are zeroed only in it, so the caller's
    // setup keeps its selection and pointer state.
    auto out = std::make_unique<SetupData>(d);
    // The selection fields are zeroed so that a row which only changes the selection compares
    // equal; the refused-edit rows show that commit ignores these fields too.
    out->currentSlot = out->currentSetup = out->currentBank = 0;
    // Walks every setup, bank and main area, so the grabbed and hotCorner fields of each reference
    // object are zeroed wherever they sit.
    for (Setup& s : out->setups)
        for (Bank& b : s.banks)
            for (MainArea& a : b.mainArea)
                for (ReferenceObject& r : a.referenceObject) r.grabbed = r.hotCorner = 0;
    return out;
}

// Byte for byte, view state aside.
bool sameBytes(const SetupData& a, const SetupData& b) {
    // Compares the raw bytes of the two view-free copies over the whole struct size. This catches
    // changes that diffSetups might not name, and it is true only when every byte matches.
    return std::memcmp(withoutViewState(a).get(), withoutViewState(b).get(), sizeof(SetupData)) == 0;
}

// Defaults with M1 inside the frame, a five-point alarm area 1 and a triangle
// as alarm area 2 in setup 1, as after some drawing.
std::unique_ptr<SetupData> startSetup() {
    // loadDefaults fills every field first; the fixed writes below then make the result the same
    // on every call, so later tests can rebuild the start with a fresh startSetup().
    auto d = std::make_unique<SetupData>();
    loadDefaults(*d);
    // This is the slot that area1() selects through slotRecord(d, 0, 2), so the vertex rows below
    // edit this five-point area.
    AlarmArea& a = d->setups[0].banks[0].alarmArea[2];
    // Ten ints are five x,y pairs. memcpy copies exactly sizeof pts bytes, so only the first five
    // points are written and pointCount 5 matches them.
    const int pts[] = {100, 100, 300, 90, 400, 250, 250, 400, 90, 300};
    std::memcpy(a.points, pts, sizeof pts);
    a.pointCount = 5;
    a.active = 1;
    MainArea& m1 = d->setups[0].banks[0].mainArea[0];  // M1 less than the full frame
    // M1 is kept smaller than the frame so that the full frame row really changes bytes; otherwise
    // that row's own check that the edit changes something would fail.
    const int quad[] = {40, 30, 760, 30, 760, 570, 40, 570};
    std::memcpy(m1.points, quad, sizeof quad);
    m1.pointCount = 4;
    AlarmArea& t = d->setups[0].banks[0].alarmArea[3];  // alarm area 2: a triangle
    // The triangle has exactly three points, so the refused row "delete below three", which
    // reaches it through slotRecord(d, 0, 3), has a vertex deletion turned down.
    const int tri[] = {500, 100, 600, 200, 450, 250};
    std::memcpy(t.points, tri, sizeof tri);
    t.pointCount = 3;
    t.active = 1;
    return d;
}

SlotRecord area1(SetupData& d) {
    // Setup 0, slot 2: the five-point alarm area that startSetup drew.
    return slotRecord(d, 0, 2);
}

}  // namespace

class TestSetupHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot fills rows, and QtTest runs the slot of the same name once per row.
    void undoGivesBackTheSetupAndRedoTheEdit_data();
    void undoGivesBackTheSetupAndRedoTheEdit();
    void refusedEditsAndViewStateLeaveNoStep_data();
    void refusedEditsAndViewStateLeaveNoStep();
    void severalStepsUndoneAndRedoneInOrder();
    void aNewEditAfterUndoEndsTheRedoList();
    void stepsOfOneValueJoinOthersDoNot();
    void anUnreportedChangeIsTakenBeforeUndo();
    void anUnreportedChangeAfterUndoEndsRedo();
    void resetStartsAnEmptyHistoryFromTheLoadedSetup();
    void stepNamesFollowTheLanguage();
    void undoAndRedoAnnounceTheChangedSetup();
};

void TestSetupHistory::undoGivesBackTheSetupAndRedoTheEdit_data() {
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("step");
    // The step kind is stored as int and cast back to EditStep in the test. Each row pairs one
    // edit with the kind it is committed under.
    auto row = [](const char* name, EditStep step, Edit e) {
        QTest::newRow(name) << e << int(step);
    };
    // Vertex 2 goes from (400,250) to (410,260), a small move inside the picture, so moveVertex
    // accepts it.
    row("vertex moved", EditStep::MoveVertex,
        [](SetupData& d) { QVERIFY(editor::moveVertex(area1(d), 2, {410, 260})); });
    // The new point (200,95) goes in after vertex 0, between (100,100) and (300,90); the returned
    // 1 is its index.
    row("vertex inserted", EditStep::InsertVertex,
        [](SetupData& d) { QVERIFY(editor::insertVertex(area1(d), 0, {200, 95}) == 1); });
    // Five points minus one leaves four, which stays above the three-point floor that the refused
    // rows rely on.
    row("vertex deleted", EditStep::DeleteVertex,
        [](SetupData& d) { QVERIFY(editor::deleteVertex(area1(d), 0)); });
    // The fields are written directly, without the editor functions, so commit has to find the
    // change by comparing the data alone.
    row("polygon drawn in an empty slot", EditStep::Polygon, [](SetupData& d) {
        AlarmArea& a = d.setups[1].banks[0].alarmArea[5];
        a.pointCount = 3;
        a.points[0] = 1; a.points[1] = 2; a.points[2] = 3; a.points[3] = 4; a.points[4] = 5;
        a.active = 1;
        a.areaModeActive = 1;
    });
    row("full frame", EditStep::FullFrame, [](SetupData& d) {
        // setFullFrame acts on the selected slot. Slot 0 is M1, which startSetup left smaller than
        // the frame; on slot 1 the refused rows show it declining.
        d.currentSlot = 0;
        QVERIFY(editor::setFullFrame(d));
    });
    row("slot cleared", EditStep::ClearArea, [](SetupData& d) {
        d.currentSlot = 2;
        QVERIFY(editor::clearSlot(d));
    });
    row("reference rectangle moved", EditStep::Reference, [](SetupData& d) {
        // Corner indices 0, 2, 4 and 6 each gain 40. The whole rectangle shifts, and none of these
        // fields is the view state that withoutViewState clears.
        for (int i = 0; i < 8; i += 2) d.setups[0].banks[0].mainArea[0].referenceObject[1].corners[i] += 40;
    });
    // Two writes are committed as one Parameters step, so one undo must restore both the minimum
    // and the maximum.
    row("area size pair", EditStep::Parameters, [](SetupData& d) {
        editor::writeMinAreaPercent(d.setups[1].banks[0].alarmArea[7], 1);
        editor::writeMaxAreaPercent(d.setups[1].banks[0].alarmArea[7], 80);
    });
    row("main area parameter", EditStep::Parameters,
        [](SetupData& d) { d.setups[0].banks[0].mainArea[1].shadowFilter ^= 1; });
    row("counter zone corner", EditStep::CounterZone, [](SetupData& d) {
        // XOR with a nonzero mask always changes the byte. Index 64 + 17 = 81 lies inside the
        // block, not at its edge.
        d.global.counterZones[64 + 17] ^= 0x5A;
        d.global.counterFlags ^= 3;
    });
    row("time table cell", EditStep::TimeZones,
        [](SetupData& d) { d.global.timeTable[1][671] ^= 1; });
    row("alarm code", EditStep::AlarmManagement, [](SetupData& d) {
        // Both the code entry and its count change, so undo must restore them together.
        d.setups[0].banks[0].alarmArea[4].alarmCode[39] = 17;
        d.setups[0].banks[0].alarmArea[4].alarmCodeCount += 1;
    });
    row("alarm receiver", EditStep::AlarmManagement, [](SetupData& d) {
        d.global.alarmReceiverPort = 9999;
        d.global.cgiPassword[0] = 3;
        std::memcpy(d.global.cgiPassword + 1, "abc", 3);
    });
    row("thermal camera", EditStep::Thermal, [](SetupData& d) {
        d.global.thermalActive ^= 1;
        // The uint8_t cast wraps the sum. Adding 7 modulo 256 never gives back the old value, so
        // the field always changes.
        d.global.ffcInterval = std::uint8_t(d.global.ffcInterval + 7);  // in the last word
    });
    row("tracking", EditStep::Tracking, [](SetupData& d) {
        d.global.trackingActive = 1;
        d.global.dome[1][46] = 9;
        d.global.zonePreset[255] = 4;
    });
    row("first word of the setup", EditStep::Reference,
        [](SetupData& d) { d.setups[0].banks[0].mainArea[0].referenceObject[0].corners[0] += 1; });
    // Defaults wipe the areas that startSetup drew, so the bytes differ even though only defaults
    // are written.
    row("defaults over an edited setup", EditStep::Defaults, [](SetupData& d) { loadDefaults(d); });
    row("everything at once", EditStep::Other, [](SetupData& d) {
        // The whole global block and all of setup 2 are overwritten with pattern bytes: a wide
        // change committed as a single Other step.
        std::memset(&d.global, 0x33, sizeof d.global);
        std::memset(&d.setups[1], 0x44, sizeof d.setups[1]);
    });
}

void TestSetupHistory::undoGivesBackTheSetupAndRedoTheEdit() {
    QFETCH(Edit, edit);
    QFETCH(int, step);
    auto data = startSetup();
    // This snapshot is taken before the history is built, and it is what undo must give back.
    const SetupData start = *data;
    // The history acts on *data itself: the edits below write into data, and undo and redo change
    // it in place.
    SetupHistory history(*data);

    edit(*data);
    const SetupData edited = *data;
    // If a row changed nothing, commit would refuse and every later check in this test would be
    // meaningless.
    QVERIFY2(!sameBytes(start, edited), "the edit changes nothing");
    QVERIFY(history.commit(static_cast<EditStep>(step)));
    QCOMPARE(history.stack()->count(), 1);
    // The undo text is the name of the step kind that was committed.
    QCOMPARE(history.stack()->undoText(), history.stepName(static_cast<EditStep>(step)));

    history.undo();
    // Both checks are needed: diffSetups reports no named difference, and the raw bytes also
    // match, so fields the diff does not list are covered.
    QCOMPARE(diffSetups(start, *data), QStringList());
    QVERIFY(sameBytes(start, *data));

    history.redo();
    QCOMPARE(diffSetups(edited, *data), QStringList());
    QVERIFY(sameBytes(edited, *data));

    // And once more, from the redone state.
    history.undo();
    // A second undo from the redone state shows that the stored states survive a full round trip.
    QVERIFY(sameBytes(start, *data));
}

void TestSetupHistory::refusedEditsAndViewStateLeaveNoStep_data() {
    QTest::addColumn<Edit>("edit");
    QTest::newRow("nothing") << Edit([](SetupData&) {});
    QTest::newRow("delete below three") << Edit([](SetupData& d) {
        // The triangle has three points, and deleting one would leave two, so deleteVertex refuses
        // and nothing changes.
        QVERIFY(!editor::deleteVertex(slotRecord(d, 0, 3), 0));
    });
    QTest::newRow("move out of the picture") << Edit([](SetupData& d) {
        // x = 820 lies outside the picture, so the move is refused and the area keeps its points.
        QVERIFY(!editor::moveVertex(area1(d), 1, {820, 100}));
    });
    QTest::newRow("full frame on M2") << Edit([](SetupData& d) {
        d.currentSlot = 1;
        // Slot 1 is M2, where the full frame is refused.
        QVERIFY(!editor::setFullFrame(d));
    });
    QTest::newRow("selection") << Edit([](SetupData& d) {
        // Only selection fields change, and the history does not count them as an edit.
        d.currentSlot = 5;
        d.currentSetup = 1;
    });
    QTest::newRow("reference pointer state") << Edit([](SetupData& d) {
        // Pointer state in another setup and bank is also ignored, wherever it sits.
        d.setups[1].banks[3].mainArea[1].referenceObject[1].hotCorner = 2;
        d.setups[0].banks[0].mainArea[0].referenceObject[0].grabbed = 1;
    });
}

void TestSetupHistory::refusedEditsAndViewStateLeaveNoStep() {
    QFETCH(Edit, edit);
    auto data = startSetup();
    SetupHistory history(*data);
    edit(*data);
    // With nothing changed outside view state, commit returns false even though a step kind is
    // given, and it adds no step.
    QVERIFY(!history.commit(EditStep::Other));
    QCOMPARE(history.stack()->count(), 0);
    QVERIFY(!history.stack()->canUndo());
}

void TestSetupHistory::severalStepsUndoneAndRedoneInOrder() {
    auto data = startSetup();
    SetupHistory history(*data);
    // states[i] is the setup after i steps: the start is pushed first, then one snapshot after
    // each commit.
    std::vector<SetupData> states{*data};
    QVERIFY(editor::moveVertex(area1(*data), 0, {120, 130}));
    QVERIFY(history.commit(EditStep::MoveVertex));
    states.push_back(*data);
    // Inserting after vertex 4, the last of five, gives the new point index 5.
    QVERIFY(editor::insertVertex(area1(*data), 4, {50, 200}) == 5);
    QVERIFY(history.commit(EditStep::InsertVertex));
    states.push_back(*data);
    // The same word again, in a step of its own kind.
    QVERIFY(editor::moveVertex(area1(*data), 0, {140, 150}));
    QVERIFY(history.commit(EditStep::MoveVertex));
    states.push_back(*data);
    // Three steps: the second move of vertex 0 does not join the first, because the insert lies
    // between them.
    QCOMPARE(history.stack()->count(), 3);

    // Undo walks back from three steps to none, and after each undo the data must equal states[i].
    for (int i = 2; i >= 0; --i) {
        history.undo();
        QVERIFY2(sameBytes(states[std::size_t(i)], *data), qPrintable(u"after undo to %1"_s.arg(i)));
    }
    QVERIFY(!history.stack()->canUndo());
    // Redo walks forward again to states[3], after which nothing is left to redo.
    for (int i = 1; i <= 3; ++i) {
        history.redo();
        QVERIFY2(sameBytes(states[std::size_t(i)], *data), qPrintable(u"after redo to %1"_s.arg(i)));
    }
    QVERIFY(!history.stack()->canRedo());
}

void TestSetupHistory::aNewEditAfterUndoEndsTheRedoList() {
    auto data = startSetup();
    SetupHistory history(*data);
    QVERIFY(editor::moveVertex(area1(*data), 0, {120, 130}));
    QVERIFY(history.commit(EditStep::MoveVertex));
    history.undo();
    QVERIFY(history.stack()->canRedo());
    // A new change made after an undo, committed as a step, must drop the undone move from the
    // redo list.
    data->global.relayResetTime += 5;
    QVERIFY(history.commit(EditStep::AlarmManagement));
    QVERIFY(!history.stack()->canRedo());
    // Only the new step remains, since the undone move was discarded instead of kept.
    QCOMPARE(history.stack()->count(), 1);
    history.undo();
    // A fresh startSetup is byte-equal to the original start, because it is built from the same
    // fixed writes.
    QVERIFY(sameBytes(*startSetup(), *data));
}

void TestSetupHistory::stepsOfOneValueJoinOthersDoNot() {
    auto data = startSetup();
    const SetupData start = *data;
    SetupHistory history(*data);
    AlarmArea& a = data->setups[0].banks[0].alarmArea[3];
    // Five commits of the same kind on the same field join into one step, so one undo would
    // reverse all five.
    for (int v = 1; v <= 5; ++v) {
        a.areaSensitivity = v;
        QVERIFY(history.commit(EditStep::Parameters));
    }
    QCOMPARE(history.stack()->count(), 1);
    // Another field under the same kind starts a new step.
    a.detectionCount += 1;
    QVERIFY(history.commit(EditStep::Parameters));
    QCOMPARE(history.stack()->count(), 2);
    // Another kind of step on the same word does not join.
    a.detectionCount += 1;
    QVERIFY(history.commit(EditStep::AlarmManagement));
    QCOMPARE(history.stack()->count(), 3);
    history.undo();
    history.undo();
    // After two undos the joined sensitivity step still stands, so the field keeps the last joined
    // value, 5.
    QCOMPARE(a.areaSensitivity, 5);
    history.undo();
    // The third undo reverses the joined step and gives back the start.
    QVERIFY(sameBytes(start, *data));
}

void TestSetupHistory::anUnreportedChangeIsTakenBeforeUndo() {
    auto data = startSetup();
    SetupHistory history(*data);
    QVERIFY(editor::moveVertex(area1(*data), 0, {120, 130}));
    QVERIFY(history.commit(EditStep::MoveVertex));
    const SetupData afterStep = *data;
    data->global.vdsActive ^= 1;  // a window wrote without reporting
    // Undo first records the unreported change as an Other step and then undoes that step, so the
    // move survives and the change sits on the redo list.
    history.undo();
    // Undo took the change as a step of its own and undid that one.
    QVERIFY(sameBytes(afterStep, *data));
    QCOMPARE(history.stack()->count(), 2);
    QCOMPARE(history.stack()->redoText(), history.stepName(EditStep::Other));
    // The next undo passes the move and reaches the start.
    history.undo();
    QVERIFY(sameBytes(*startSetup(), *data));
}

void TestSetupHistory::anUnreportedChangeAfterUndoEndsRedo() {
    auto data = startSetup();
    SetupHistory history(*data);
    QVERIFY(editor::moveVertex(area1(*data), 0, {120, 130}));
    QVERIFY(history.commit(EditStep::MoveVertex));
    history.undo();
    // This change follows an undo and was never committed; redo must keep it instead of
    // overwriting it with the undone move.
    data->global.vdsActive ^= 1;
    const SetupData changed = *data;
    history.redo();
    // Redo leaves the changed bytes in place, because taking the change as a new step ended the
    // redo list.
    QVERIFY(sameBytes(changed, *data));
    QVERIFY(!history.stack()->canRedo());
}

void TestSetupHistory::resetStartsAnEmptyHistoryFromTheLoadedSetup() {
    auto data = startSetup();
    SetupHistory history(*data);
    QVERIFY(editor::moveVertex(area1(*data), 0, {120, 130}));
    QVERIFY(history.commit(EditStep::MoveVertex));
    // A loaded setup replaces the data wholesale.
    loadDefaults(*data);
    data->global.relayResetTime = 42;
    const SetupData loaded = *data;
    // reset makes the current data the new base and drops every earlier step.
    history.reset();
    QCOMPARE(history.stack()->count(), 0);
    // Right after reset there is nothing to commit: the loaded setup is the base, not the setup
    // from before reset.
    QVERIFY(!history.commit(EditStep::Other));
    data->global.relayResetTime = 43;
    QVERIFY(history.commit(EditStep::AlarmManagement));
    history.undo();
    // Undo goes back to the loaded setup with relayResetTime 42, not to startSetup.
    QVERIFY(sameBytes(loaded, *data));
}

void TestSetupHistory::stepNamesFollowTheLanguage() {
    auto data = startSetup();
    SetupHistory history(*data);
    // One name per step kind, indexed by the EditStep value.
    QStringList names = defaultStepNames();
    QCOMPARE(names.size(), kEditStepCount);
    names[int(EditStep::MoveVertex)] = u"Move vertex"_s;
    names[int(EditStep::Thermal)] = QString();  // a missing line keeps the built-in name
    history.setStepNames(names);
    QCOMPARE(history.stepName(EditStep::MoveVertex), u"Move vertex"_s);
    // The Thermal entry was emptied, so its built-in German name is kept; a custom name applies
    // only where the list gives one.
    QCOMPARE(history.stepName(EditStep::Thermal), u"Wärmebildkamera"_s);
    QVERIFY(editor::moveVertex(area1(*data), 0, {120, 130}));
    QVERIFY(history.commit(EditStep::MoveVertex));
    // The undo text uses the custom name that was set before the commit.
    QCOMPARE(history.stack()->undoText(), u"Move vertex"_s);
}

void TestSetupHistory::undoAndRedoAnnounceTheChangedSetup() {
    auto data = startSetup();
    SetupHistory history(*data);
    // The spy counts setupChanged emissions from the history.
    QSignalSpy spy(&history, &SetupHistory::setupChanged);
    QVERIFY(editor::moveVertex(area1(*data), 0, {120, 130}));
    QVERIFY(history.commit(EditStep::MoveVertex));
    QCOMPARE(spy.count(), 0);  // the edit is the window's own news
    history.undo();
    // Each undo and each redo announces the change once.
    QCOMPARE(spy.count(), 1);
    history.redo();
    QCOMPARE(spy.count(), 2);
}

QTEST_MAIN(TestSetupHistory)
#include "tst_setup_history.moc"
