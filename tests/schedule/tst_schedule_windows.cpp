// The time zone editor and the copy dialog, driven by object name.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "i18n/MessageTable.h"
#include "schedule/TimeTable.h"
#include "setup/SetupData.h"
#include "support/Clicks.h"
#include "support/ScriptedPrompts.h"
#include "ui/schedule/CopyZoneDialog.h"
#include "ui/schedule/TimeGrid.h"
#include "ui/schedule/TimeZoneEditor.h"
#include "ui/schedule/WeekViewWindow.h"

using namespace quorva;
using namespace quorva::schedule;
using namespace Qt::StringLiterals;

namespace {

struct TimeFixture {
    std::unique_ptr<SetupData> data = std::make_unique<SetupData>();
    i18n::MessageTable messages{10};
    std::unique_ptr<TimeZoneEditor> window;
    TimeFixture() {
        loadDefaults(*data);
        for (int d = 0; d < 7; ++d) messages.set(d, u"Tag%1"_s.arg(d));
        window = std::make_unique<TimeZoneEditor>(*data, messages);
        window->show();
    }
    template <typename T>
    T* child(const QString& name) {
        T* c = window->findChild<T*>(name);
        if (!c) qFatal("no child %s", qPrintable(name));
        return c;
    }
    void click(const QString& name) { quorva::test::clickButton(child<QAbstractButton>(name)); }
    TimeGrid* grid(int t) { return child<TimeGrid>(t == 0 ? u"StringGrid1"_s : u"StringGrid2"_s); }
    // The colour drawn in the middle of cell (column, row) of grid t.
    QRgb colourAt(int t, int column, int row) {
        TimeGrid* g = grid(t);
        return g->grab().toImage().pixel(g->cellRect(column, row).center()) & 0xFFFFFF;
    }
    void drag(int t, QPoint from, QPoint to) {
        TimeGrid* g = grid(t);
        const QPoint a = g->cellRect(from.x(), from.y()).center();
        const QPoint b = g->cellRect(to.x(), to.y()).center();
        QTest::mousePress(g, Qt::LeftButton, {}, a);
        QMouseEvent move(QEvent::MouseMove, b, g->mapToGlobal(b), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(g, &move);
        QTest::mouseRelease(g, Qt::LeftButton, {}, b);
    }
};

constexpr QRgb kRed = 0xFF0000, kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kGray = 0x808080;

}  // namespace

class TestScheduleWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timeDefaultsAreGray();
    void timeOverlapAndDrag();
    void timeCancelAndApply();
    void timeCursorLabel();
    void timeSetupButtonWaitsForItsCommand();
    void weekViewFollowsTheEditCopy();
    void weekViewSaves_data();
    void weekViewSaves();
    void copyAsksCopiesAndReports_data();
    void copyAsksCopiesAndReports();
};

void TestScheduleWindows::timeDefaultsAreGray() {
    TimeFixture f;
    QVERIFY(f.child<QRadioButton>(u"LMDRadioButton1"_s)->isChecked());
    for (int t = 0; t < 2; ++t) {
        QCOMPARE(f.colourAt(t, 1, 1), kGray);
        QCOMPARE(f.colourAt(t, 96, 7), kGray);
    }
    f.click(u"LMDRadioButton2"_s);
    QCOMPARE(f.window->editCopy().syncMode, 0);
    QCOMPARE(f.colourAt(0, 40, 3), kRed);
    QCOMPARE(f.colourAt(1, 40, 3), kWhite);
    QCOMPARE(f.data->global.syncMode, 1);  // only the edit copy changed
}

void TestScheduleWindows::timeOverlapAndDrag() {
    TimeFixture f;
    f.click(u"LMDRadioButton2"_s);
    f.click(u"LMDSpeedButton3"_s);  // setup 2 "0:00 - 24:00" while setup 1 is all set
    for (QPoint c : {QPoint(1, 1), QPoint(50, 4), QPoint(96, 7)})
        QCOMPARE(f.colourAt(1, c.x(), c.y()), kYellow);

    // A press on a red cell of grid 1 and a drag clear the rectangle; the
    // overlap in grid 2 turns red there.
    f.drag(0, {5, 2}, {12, 4});
    QVERIFY(!f.grid(0)->painting());
    const GlobalBlock& e = f.window->editCopy();
    for (int c = 1; c <= 96; ++c)
        for (int r = 1; r <= 7; ++r) {
            const bool inside = c >= 5 && c <= 12 && r >= 2 && r <= 4;
            QCOMPARE(e.timeTable[0][cellIndex(c - 1, r - 1)], inside ? 0 : 1);
        }
    QCOMPARE(f.colourAt(0, 8, 3), kWhite);
    QCOMPARE(f.colourAt(1, 8, 3), kRed);
    QCOMPARE(f.colourAt(1, 13, 3), kYellow);

    // A press on a white cell sets; the twilight switch grays it again.
    f.drag(0, {6, 3}, {6, 3});
    QCOMPARE(e.timeTable[0][cellIndex(5, 2)], 1);
    f.click(u"LMDSpeedButton4"_s);  // "Löschen" of setup 2
    QCOMPARE(f.colourAt(1, 6, 3), kWhite);
    f.click(u"LMDRadioButton1"_s);
    f.drag(1, {2, 1}, {3, 1});
    QCOMPARE(e.timeTable[1][cellIndex(1, 0)], 1);
    QCOMPARE(f.colourAt(1, 2, 1), kGray);
}

void TestScheduleWindows::timeCancelAndApply() {
    TimeFixture f;
    const auto original = std::make_unique<GlobalBlock>(f.data->global);
    f.click(u"LMDSpeedButton2"_s);
    f.click(u"LMDRadioButton2"_s);
    f.click(u"LMDSpeedButton8"_s);  // "Abbruch"
    QVERIFY(!f.window->isVisible());
    QCOMPARE(std::memcmp(&f.data->global, original.get(), sizeof(GlobalBlock)), 0);

    // Shown again, the window shows SetupData, not the dropped edits.
    f.window->show();
    QVERIFY(f.child<QRadioButton>(u"LMDRadioButton1"_s)->isChecked());
    QCOMPARE(f.window->editCopy().timeTable[0][100], 1);

    // "Übernehmen", more edits, "Abbruch": the state of "Übernehmen" stays.
    f.click(u"LMDSpeedButton3"_s);
    f.click(u"LMDRadioButton2"_s);
    f.click(u"LMDSpeedButton7"_s);
    QVERIFY(f.window->isVisible());
    f.click(u"LMDSpeedButton1"_s);
    f.click(u"LMDSpeedButton4"_s);
    f.click(u"LMDSpeedButton8"_s);
    QCOMPARE(f.data->global.syncMode, 0);
    QCOMPARE(activeQuarterHours(f.data->global.timeTable[1], 3), 96);

    // "OK" writes and closes.
    f.window->show();
    f.click(u"LMDSpeedButton2"_s);
    f.click(u"LMDSpeedButton6"_s);
    QVERIFY(!f.window->isVisible());
    QCOMPARE(activeQuarterHours(f.data->global.timeTable[0], 6), 0);
    QCOMPARE(activeQuarterHours(f.data->global.timeTable[1], 6), 96);
}

void TestScheduleWindows::timeCursorLabel() {
    TimeFixture f;
    TimeGrid* g = f.grid(1);
    auto* label = f.child<QLabel>(u"LMDLabel4"_s);
    QTest::mouseMove(g, g->cellRect(39, 5).center());
    QTRY_COMPARE(label->text(), u"09:30"_s);
    QTest::mouseMove(g, g->cellRect(39, 0).center());  // the header row leaves it
    QCOMPARE(label->text(), u"09:30"_s);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(g, &leave);
    QCOMPARE(label->text(), u"---"_s);
    QCOMPARE(f.child<QLabel>(u"LMDLabel1"_s)->text(), u"---"_s);
}

void TestScheduleWindows::timeSetupButtonWaitsForItsCommand() {
    TimeFixture f;
    auto* setup = f.child<QPushButton>(u"LMDSpeedButton5"_s);
    QVERIFY(!setup->isEnabled());
    int opened = 0;
    f.window->setTimeServerCommand([&] { ++opened; });
    QVERIFY(setup->isEnabled());
    f.click(u"LMDSpeedButton5"_s);
    QCOMPARE(opened, 1);
    QVERIFY(f.window->isVisible());
}

namespace {

QRgb weekColour(WeekViewWindow* w, int day, int row, int quarter) {
    return w->view()->grab().toImage().pixel(weekCellRect(day, row, quarter).center()) & 0xFFFFFF;
}

}  // namespace

// The week view shows the editor's copy: a cell painted in the grid, or the
// sync mode switched, shows at once, before anything is applied.
void TestScheduleWindows::weekViewFollowsTheEditCopy() {
    TimeFixture f;
    QVERIFY(!f.window->weekView()->isVisible());
    f.click(u"WeekViewButton"_s);
    WeekViewWindow* week = f.window->weekView();
    QVERIFY(week->isVisible());
    QVERIFY(week->isWindow());
    const QRgb setup1 = setupColour(kSetup1).rgb() & 0xFFFFFF;
    const QRgb gray = twilightColour().rgb() & 0xFFFFFF;
    // Defaults: the twilight switch decides; alarm area 1 of setup 1 is in use.
    QCOMPARE(weekColour(week, 0, 0, 0), gray);
    QCOMPARE(weekColour(week, 0, 1, 0), gray);
    QCOMPARE(weekColour(week, 0, 2, 0), kWhite);

    f.click(u"LMDRadioButton2"_s);
    QCOMPARE(weekColour(week, 2, 0, 9), setup1);
    QCOMPARE(weekColour(week, 2, 1, 9), setup1);
    // Wednesday 02:00-02:30 cleared in grid 1 (column 9 = quarter 8, row 3 = day 2).
    f.drag(0, {9, 3}, {11, 3});
    QCOMPARE(weekColour(week, 2, 0, 9), kWhite);
    QCOMPARE(weekColour(week, 2, 1, 9), kWhite);
    QCOMPARE(weekColour(week, 2, 1, 11), setup1);
    QCOMPARE(weekColour(week, 1, 1, 9), setup1);
    QCOMPARE(week->model().armedQuarterHours(0, 2), 93);
    QCOMPARE(f.data->global.timeTable[0][cellIndex(8, 2)], 1);  // nothing applied
}

void TestScheduleWindows::weekViewSaves_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::newRow("png") << u"w.png"_s << true;
    QTest::newRow("svg") << u"w.svg"_s << true;
    QTest::newRow("other suffix") << u"w.bmp"_s << false;
    QTest::newRow("cancelled") << QString() << false;
}

// The file dialog hands the focus back to a window of the system's choosing:
// here the time zone editor takes it while the dialog is open.
struct FocusTakingPrompts : test::ScriptedPrompts {
    QWidget* taker = nullptr;
    QString saveFileName(const QString& title, const QString& folder, const QString& filter,
                         const QString& suffix) override {
        taker->raise();
        taker->activateWindow();
        return ScriptedPrompts::saveFileName(title, folder, filter, suffix);
    }
};

void TestScheduleWindows::weekViewSaves() {
    QFETCH(QString, name);
    QFETCH(bool, written);
    TimeFixture f;
    f.messages.set(7, u"Wochenübersicht"_s);  // the window's title in the language file
    QTemporaryDir dir;
    FocusTakingPrompts prompts;
    prompts.taker = f.window.get();
    f.window->setPrompts(&prompts, dir.path());
    f.window->showWeekView();
    WeekViewWindow* week = f.window->weekView();
    QVERIFY(QTest::qWaitForWindowExposed(week));
    prompts.fileNames.enqueue(name.isEmpty() ? QString() : dir.filePath(name));
    quorva::test::clickButton(
        week->findChild<QAbstractButton*>(name.endsWith(u".svg"_s) ? u"SaveSvg"_s : u"SavePng"_s));
    QVERIFY(prompts.unexpected.isEmpty());
    // The week view stays in front of the editor it was opened from.
    QTRY_COMPARE(QApplication::activeWindow(), week);
    if (written && name.endsWith(u".svg"_s)) {
        QFile svg(dir.filePath(name));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("<title>Wochenübersicht</title>"));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), written ? 1 : 0);
    // A name the picture cannot be written under is said in an error box.
    QCOMPARE(prompts.messages().size(), !written && !name.isEmpty() ? 1 : 0);
    if (written && name.endsWith(u".png"_s)) {
        const QImage image(dir.filePath(name));
        QCOMPARE(image.pixel(weekCellRect(0, 1, 0).center()) & 0xFFFFFF,
                 twilightColour().rgb() & 0xFFFFFF);
    }
}

void TestScheduleWindows::copyAsksCopiesAndReports_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("answer");
    QTest::newRow("1 -> 2") << 0 << true;
    QTest::newRow("2 -> 1") << 1 << true;
    QTest::newRow("No keeps everything") << 1 << false;
}

void TestScheduleWindows::copyAsksCopiesAndReports() {
    QFETCH(int, source);
    QFETCH(bool, answer);
    auto data = std::make_unique<SetupData>();
    loadDefaults(*data);
    data->global.counterFlags = 0x35;
    const auto before = std::make_unique<SetupData>(*data);
    i18n::MessageTable messages(5);
    messages.set(1, u"ACHTUNG"_s);
    test::ScriptedPrompts prompts;
    prompts.answers << answer;
    CopyZoneDialog w(*data, messages, prompts, 10);
    int copied = 0;
    connect(&w, &CopyZoneDialog::copied, this, [&] { ++copied; });
    w.show();
    const auto target = w.findChild<QWidget*>(u"LMDRadioGroup2"_s)->findChildren<QRadioButton*>();
    QVERIFY(target[1]->isChecked());
    auto sources = w.findChild<QWidget*>(u"LMDRadioGroup1"_s)->findChildren<QRadioButton*>();
    quorva::test::clickButton(sources[source]);
    QVERIFY(target[1 - source]->isChecked());
    // The target follows the source; a click on it changes nothing.
    quorva::test::clickButton(target[source]);
    QVERIFY(target[1 - source]->isChecked());

    quorva::test::clickButton(w.findChild<QPushButton*>(u"LMDSpeedButton8"_s));
    QCOMPARE(prompts.shown.value(0).text, u"ACHTUNG"_s);
    QCOMPARE(prompts.shown.value(0).icon, Prompts::Icon::Warning);
    if (!answer) {
        QCOMPARE(copied, 0);
        QCOMPARE(std::memcmp(data.get(), before.get(), sizeof(SetupData)), 0);
        QVERIFY(w.isVisible());
        return;
    }
    QCOMPARE(copied, 1);
    QCOMPARE(std::memcmp(&data->setups[0], &data->setups[1], sizeof(Setup)), 0);
    QCOMPARE(std::memcmp(&data->setups[1 - source], &before->setups[source], sizeof(Setup)), 0);
    QCOMPARE(data->global.counterFlags, source == 0 ? 0x55 : 0x33);
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(prompts.messages(), QStringList{u"Zeitzone kopiert!"_s});
    QVERIFY(prompts.unexpected.isEmpty());
}

QTEST_MAIN(TestScheduleWindows)
#include "tst_schedule_windows.moc"
