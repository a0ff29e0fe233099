// Not a test: renders the week view and the counter chart window (by hour
// and by day) to PNG files in the folder given as the first argument, for a
// look by eye.

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>

#include "charts/CounterFixture.h"
#include "i18n/MessageTable.h"
#include "setup/SetupData.h"
#include "support/ScriptedPrompts.h"
#include "ui/records/CounterChartWindow.h"
#include "ui/schedule/TimeZoneEditor.h"
#include "ui/schedule/WeekViewWindow.h"

using namespace quorva;

namespace {

// Office hours on weekdays in setup 1, nights and the weekend in setup 2,
// an overlap on Friday evening; alarm areas 1 and 2 in setup 1, 1 and 3 in setup 2.
void officeWeek(SetupData& d) {
    loadDefaults(d);
    d.global.syncMode = 0;
    for (int day = 0; day < 7; ++day)
        for (int q = 0; q < 96; ++q) {
            const bool office = day < 5 && q >= 28 && q < 72;
            d.global.timeTable[0][q * 7 + day] = office || (day == 4 && q < 80);
            d.global.timeTable[1][q * 7 + day] = !office;
        }
    AlarmArea& a1 = d.setups[0].banks[0].alarmArea[2];
    d.setups[0].banks[0].alarmArea[3] = a1;
    d.setups[1].banks[0].alarmArea[2] = a1;
    d.setups[1].banks[0].alarmArea[4] = a1;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    // No question is expected while the pictures are made; one would be answered No.
    test::ScriptedPrompts prompts;

    auto data = std::make_unique<SetupData>();
    officeWeek(*data);
    i18n::MessageTable timeMessages(18);
    const char* const days[] = {"Montag",  "Dienstag", "Mittwoch", "Donnerstag",
                                "Freitag", "Samstag",  "Sonntag"};
    for (int d = 0; d < 7; ++d) timeMessages.set(d, QString::fromLatin1(days[d]));
    TimeZoneEditor editor(*data, timeMessages);
    editor.setPrompts(&prompts, out.path());
    editor.show();
    editor.findChild<QPushButton*>(QStringLiteral("WeekViewButton"))->click();
    QApplication::processEvents();
    editor.grab().save(out.filePath(QStringLiteral("time-zone-editor.png")));
    editor.weekView()->grab().save(out.filePath(QStringLiteral("week-view.png")));

    const test::CounterBytes bytes = test::chartFixture();
    i18n::MessageTable chartMessages(7);
    CounterChartWindow chart(chartMessages, prompts, out.path());
    chart.showCounters(bytes.bytes());
    QApplication::processEvents();
    chart.grab().save(out.filePath(QStringLiteral("chart-by-hour.png")));
    chart.findChild<QRadioButton*>(QStringLiteral("RadioDays"))->click();
    QApplication::processEvents();
    chart.grab().save(out.filePath(QStringLiteral("chart-by-day.png")));
    // Month B is a November: 30 days.
    chart.findChild<QRadioButton*>(QStringLiteral("RadioMonthB"))->click();
    QApplication::processEvents();
    chart.grab().save(out.filePath(QStringLiteral("chart-by-day-november.png")));

    // Counts whose quarters are not whole: the axis steps 0, 5, 10, 15.
    test::CounterBytes small(12, 11);
    small.set(CounterMonth::A, 0, 0, 0, 3, 0, 14, 0);
    small.set(CounterMonth::A, 1, 0, 0, 4, 0, 10, 3);
    small.set(CounterMonth::A, 2, 0, 0, 5, 0, 7, 0);
    chart.showCounters(small.bytes());
    chart.choose(CounterMonth::A, 0, CounterGrouping::Hour, 0);
    QApplication::processEvents();
    chart.grab().save(out.filePath(QStringLiteral("chart-small-counts.png")));
    return 0;
}
