// The counter chart window: the choices of month, setup, grouping and day
// reach the chart, its first day is the first with counts, and it saves what
// it shows.

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "charts/CounterFixture.h"
#include "i18n/MessageTable.h"
#include "support/Clicks.h"
#include "support/ScriptedPrompts.h"
#include "ui/records/CounterChartWindow.h"

using namespace quorva;
using namespace Qt::StringLiterals;

class TestChartWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choicesReachTheChart();
    void languageTextsReachTheChart();
    void saves_data();
    void saves();
};

void TestChartWindow::choicesReachTheChart() {
    test::ScriptedPrompts prompts;
    i18n::MessageTable messages(7);
    CounterChartWindow w(messages, prompts, QDir::tempPath());
    QVERIFY(!w.isVisible());
    const test::CounterBytes bytes = test::chartFixture();
    w.showCounters(bytes.bytes());
    QVERIFY(w.isVisible());
    auto* day = w.findChild<QSpinBox*>(u"DayBox"_s);
    const CounterChartData& d = w.picture().data();
    // Month A, setup 1, by the hour of day 5, the first day with counts; the
    // window shows those choices.
    for (const QString& name : {u"RadioMonthA"_s, u"RadioSetup1"_s, u"RadioHours"_s})
        QVERIFY2(w.findChild<QRadioButton*>(name)->isChecked(), qPrintable(name));
    QCOMPARE(day->value(), 5);
    QVERIFY(day->isEnabled());
    QCOMPARE(d.monthNumber, 12);
    QCOMPARE(d.counters[0].in[9], 60u);

    day->setValue(7);
    QCOMPARE(w.picture().data().day, 6);
    QCOMPARE(w.picture().data().counters[2].out[14], 90u);
    test::clickButton(w.findChild<QRadioButton*>(u"RadioDays"_s));
    QCOMPARE(w.picture().data().grouping, CounterGrouping::Day);
    QVERIFY(!day->isEnabled());
    QCOMPARE(w.picture().data().counters[0].in[4], 180u);
    test::clickButton(w.findChild<QRadioButton*>(u"RadioSetup2"_s));
    QCOMPARE(w.picture().data().setup, 1);
    QCOMPARE(w.picture().data().counters[0].in[4], 999u);
    test::clickButton(w.findChild<QRadioButton*>(u"RadioMonthB"_s));
    QCOMPARE(w.picture().data().month, CounterMonth::B);
    QCOMPARE(w.picture().data().monthNumber, 11);
    QCOMPARE(w.picture().title(0), u"Zähler 1"_s);
    QCOMPARE(w.picture().heading(), u"Monat 11 (B), Setup 2"_s);
    // November by day: 30 columns; by the hour, day 31 cannot be chosen.
    QCOMPARE(w.picture().data().days, 30);
    QCOMPARE(int(w.picture().data().counters[0].in.size()), 30);
    test::clickButton(w.findChild<QRadioButton*>(u"RadioHours"_s));
    day->setValue(31);
    QCOMPARE(day->value(), 30);
    QCOMPARE(w.picture().data().day, 29);
    // December again: day 31 is there.
    test::clickButton(w.findChild<QRadioButton*>(u"RadioMonthA"_s));
    day->setValue(31);
    QCOMPARE(w.picture().data().day, 30);
    QVERIFY(prompts.unexpected.isEmpty());
}

// The chart's own texts come from the window's message table once a
// language is applied.
void TestChartWindow::languageTextsReachTheChart() {
    test::ScriptedPrompts prompts;
    i18n::MessageTable messages(7);
    CounterChartWindow w(messages, prompts, QDir::tempPath());
    const test::CounterBytes bytes = test::chartFixture();
    w.showCounters(bytes.bytes());
    messages.set(0, u"Counter %1"_s);
    messages.set(5, u"Month %1 (%2), setup %3"_s);
    messages.set(6, u", day %1"_s);
    w.applyTexts();
    QCOMPARE(w.picture().title(3), u"Counter 4"_s);
    QCOMPARE(w.picture().heading(), u"Month 12 (A), setup 1, day 5"_s);
}

void TestChartWindow::saves_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::newRow("png") << u"SavePng"_s << u"c.png"_s << true;
    QTest::newRow("svg") << u"SaveSvg"_s << u"c.svg"_s << true;
    QTest::newRow("other suffix") << u"SavePng"_s << u"c.gif"_s << false;
    QTest::newRow("cancelled") << u"SaveSvg"_s << QString() << false;
}

void TestChartWindow::saves() {
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(bool, written);
    QTemporaryDir dir;
    test::ScriptedPrompts prompts;
    i18n::MessageTable messages(7);
    CounterChartWindow w(messages, prompts, dir.path());
    const test::CounterBytes bytes = test::chartFixture();
    w.showCounters(bytes.bytes());
    prompts.fileNames.enqueue(name.isEmpty() ? QString() : dir.filePath(name));
    test::clickButton(w.findChild<QAbstractButton*>(button));
    QVERIFY(prompts.unexpected.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), written ? 1 : 0);
    QCOMPARE(prompts.messages().size(), !written && !name.isEmpty() ? 1 : 0);
    if (written && name.endsWith(u".png"_s)) {
        // The file shows the chart on screen: the tallest In bar of counter 1
        // (10:00 of day 5) is coloured just below its top.
        const QImage image(dir.filePath(name));
        const QPoint top = w.picture().barTop(0, 10, false).toPoint();
        QCOMPARE(image.pixel(top + QPoint(0, 3)) & 0xFFFFFF,
                 charts::CounterChartPicture::inColour().rgb() & 0xFFFFFF);
    }
}

QTEST_MAIN(TestChartWindow)
#include "tst_chart_window.moc"
