#pragma once
// The week picture: rows Monday to Sunday, one column per quarter hour. Each
// day has a row of the active setup and one row per alarm area, coloured by
// the setup that arms the area. Drawn with a QPainter onto any paint device
// (a window, a picture, an SVG generator), so every view shows the same.

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "schedule/WeekModel.h"

class QPainter;

namespace quorva::schedule {

struct WeekTexts {
    QStringList days;  // seven names, day 0 first
    QString setupRow;  // label of a day's setup row
    QString areaRow;   // label of an alarm area row, %1 = area number
    QString setup1;    // legend: setup 1 active / arming
    QString setup2;    // legend: setup 2
    QString both;      // legend: both setups
    QString none;      // legend: no setup / not armed
    QString twilight;  // legend: the twilight-switch contact decides
    QString title;     // the picture's title (an SVG's <title>)
};

// The program's own texts.
WeekTexts defaultWeekTexts();

namespace week {
inline constexpr int kMargin = 8;
inline constexpr int kLabelWidth = 130;
inline constexpr int kCellWidth = 8;
inline constexpr int kRowHeight = 12;
inline constexpr int kHeaderHeight = 18;
inline constexpr int kDayGap = 6;
inline constexpr int kRowsPerDay = 1 + kAlarmAreas;
inline constexpr int kLegendHeight = 26;
}  // namespace week

// Size of the whole picture.
QSize weekPictureSize();
// The cell of quarter `quarter` of `day`; `row` 0 is the setup row, 1..6 the
// alarm areas.
QRect weekCellRect(int day, int row, int quarter);

QColor setupColour(SetupBits bits);  // none: white
QColor twilightColour();

// Draws the picture with its top left corner at (0, 0).
void paintWeek(QPainter& painter, const WeekModel& model, const WeekTexts& texts);

// Writes the picture to `path` (.png or .svg); an empty string on success.
QString saveWeekPicture(const QString& path, const WeekModel& model, const WeekTexts& texts);

}  // namespace quorva::schedule
