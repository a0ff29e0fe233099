#include "schedule/WeekPicture.h"

#include <QFontMetrics>
#include <QPainter>

#include <utility>

#include "core/PictureFile.h"

using namespace Qt::StringLiterals;

namespace quorva::schedule {

using namespace week;

namespace {

constexpr int dayHeight() {
    return kRowsPerDay * kRowHeight + kDayGap;
}

constexpr int gridLeft() {
    return kMargin + kLabelWidth;
}

constexpr int gridTop() {
    return kMargin + kHeaderHeight;
}

const QColor kGridLine(200, 200, 200);
const QColor kHourLine(120, 120, 120);

}  // namespace

WeekTexts defaultWeekTexts() {
    return {{u"Montag"_s, u"Dienstag"_s, u"Mittwoch"_s, u"Donnerstag"_s, u"Freitag"_s, u"Samstag"_s,
             u"Sonntag"_s},
            u"Setup"_s,
            u"Alarmbereich %1"_s,
            u"Setup 1"_s,
            u"Setup 2"_s,
            u"Setup 1 + 2"_s,
            u"inaktiv / nicht scharf"_s,
            u"Dämmerungsschalter aktiv"_s,
            u"Wochenansicht"_s};
}

QSize weekPictureSize() {
    return {2 * kMargin + kLabelWidth + kQuarterHours * kCellWidth,
            gridTop() + kDays * dayHeight() + kLegendHeight + kMargin};
}

QRect weekCellRect(int day, int row, int quarter) {
    return {gridLeft() + quarter * kCellWidth, gridTop() + day * dayHeight() + row * kRowHeight,
            kCellWidth, kRowHeight};
}

QColor setupColour(SetupBits bits) {
    switch (bits & (kSetup1 | kSetup2)) {
        case kSetup1:
            return {230, 40, 40};
        case kSetup2:
            return {40, 100, 230};
        case kSetup1 | kSetup2:
            return {255, 220, 0};
        default:
            return Qt::white;
    }
}

QColor twilightColour() {
    return {128, 128, 128};
}

void paintWeek(QPainter& painter, const WeekModel& model, const WeekTexts& texts) {
    painter.save();
    const QSize size = weekPictureSize();
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    QFont small = painter.font();
    small.setPixelSize(10);
    QFont bold = small;
    bold.setBold(true);
    painter.setFont(small);
    painter.setPen(Qt::black);

    // Hours over the first quarter of each.
    for (int h = 0; h < 24; ++h) {
        const QRect r(gridLeft() + 4 * h * kCellWidth, kMargin, 4 * kCellWidth, kHeaderHeight);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, u"%1"_s.arg(h, 2, 10, QChar(u'0')));
    }

    const int gridWidth = kQuarterHours * kCellWidth;
    for (int d = 0; d < kDays; ++d) {
        for (int row = 0; row < kRowsPerDay; ++row) {
            const int y = weekCellRect(d, row, 0).top();
            const QRect label(kMargin, y, kLabelWidth - 4, kRowHeight);
            painter.setFont(row == 0 ? bold : small);
            const QString text = row == 0 ? u"%1 – %2"_s.arg(texts.days.value(d), texts.setupRow)
                                          : texts.areaRow.arg(row);
            painter.setPen(Qt::black);
            painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text);
            const auto fillOf = [&](int q) {
                if (row == 0)
                    return model.twilight ? twilightColour()
                                          : setupColour(model.activeSetups(d, q));
                const SetupBits armed = model.armedBy(row - 1, d, q);
                return model.twilight && armed ? twilightColour() : setupColour(armed);
            };
            // One rectangle per run of equal cells keeps an SVG small.
            for (int q = 0; q < kQuarterHours;) {
                const QColor fill = fillOf(q);
                int end = q + 1;
                while (end < kQuarterHours && fillOf(end) == fill) ++end;
                painter.fillRect(weekCellRect(d, row, q).united(weekCellRect(d, row, end - 1)),
                                 fill);
                q = end;
            }
        }
        // Grid lines: a light one around every row, a dark one at every hour.
        const QRect day = weekCellRect(d, 0, 0).united(weekCellRect(d, kRowsPerDay - 1, 0));
        painter.setPen(kGridLine);
        for (int row = 0; row <= kRowsPerDay; ++row) {
            const int y = day.top() + row * kRowHeight;
            painter.drawLine(gridLeft(), y, gridLeft() + gridWidth, y);
        }
        for (int q = 0; q <= kQuarterHours; ++q) {
            painter.setPen(q % 4 == 0 ? kHourLine : kGridLine);
            const int x = gridLeft() + q * kCellWidth;
            painter.drawLine(x, day.top(), x, day.bottom() + 1);
        }
    }

    // Legend.
    painter.setFont(small);
    const int y = gridTop() + kDays * dayHeight() + 6;
    int x = gridLeft();
    const std::pair<QColor, QString> entries[] = {{setupColour(kSetup1), texts.setup1},
                                                  {setupColour(kSetup2), texts.setup2},
                                                  {setupColour(kSetup1 | kSetup2), texts.both},
                                                  {setupColour(0), texts.none},
                                                  {twilightColour(), texts.twilight}};
    const QFontMetrics metrics(small);
    for (const auto& [colour, text] : entries) {
        painter.fillRect(QRect(x, y, 12, 12), colour);
        painter.setPen(kHourLine);
        painter.drawRect(QRect(x, y, 12, 12).adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        painter.drawText(QPoint(x + 16, y + 10), text);
        x += 16 + metrics.horizontalAdvance(text) + 18;
    }
    painter.restore();
}

QString saveWeekPicture(const QString& path, const WeekModel& model, const WeekTexts& texts) {
    return savePicture(path, weekPictureSize(), texts.title,
                       [&](QPainter& p) { paintWeek(p, model, texts); });
}

}  // namespace quorva::schedule
