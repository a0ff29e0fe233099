#pragma once
// The counter chart: one bar chart per counter, In and Out side by side per
// hour of a day or per day of the month, all four on one scale so that they
// compare at a glance. Laid out once per change and drawn with QPainter onto
// any paint device, so a window shows the same picture that a PNG or SVG file
// holds. Drawing text needs a QGuiApplication; no widget is involved.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>

#include "records/CounterSeries.h"

class QPainter;

namespace quorva::charts {

struct CounterChartTexts {
    QString counter;  // title of a counter's chart, %1 = 1..4
    QString in;       // bar set names
    QString out;
    QString hours;       // axis of the hours of a day
    QString days;        // axis of the days of the month
    QString heading;     // %1 month number, %2 month letter (A, B), %3 setup number
    QString headingDay;  // what is added for the hours of a day, %1 = day 1..31
};

CounterChartTexts defaultCounterChartTexts();

class CounterChartPicture {
public:
    explicit CounterChartPicture(CounterChartTexts texts = defaultCounterChartTexts());

    static QSize size();

    void setTexts(const CounterChartTexts& texts);
    void setData(const CounterChartData& data);
    const CounterChartData& data() const { return m_data; }

    QString heading() const;
    // The title of counter 0..3's chart.
    QString title(int counter) const;
    // The labels under the groups: "00".."23", or "1" up to the month's days.
    const QStringList& categories() const { return m_categories; }
    // The common scale of the four charts and the labels of its ticks, from 0 up.
    const CountAxis& axis() const { return m_axis; }
    const QStringList& tickLabels() const { return m_tickLabels; }
    // Where a counter's bars stand, in the picture: the bottom edge is the
    // count 0, the top edge the top of the scale.
    QRectF plotArea(int counter) const { return m_plots[std::size_t(counter)]; }

    // Where the top of the bar of `group` (In or Out) of a counter lies in
    // the picture: its middle, at the height of its count.
    QPointF barTop(int counter, int group, bool out) const;
    // The bar colours.
    static QColor inColour();
    static QColor outColour();

    void paint(QPainter& painter) const;
    // PNG or SVG by the suffix; an empty string on success.
    QString save(const QString& path) const;

private:
    void layOut();
    void paintChart(QPainter& painter, int counter) const;
    // The left edge and width of a group's bar in plot `plot`.
    std::pair<qreal, qreal> bar(const QRectF& plot, int group, bool out) const;
    qreal heightOf(const QRectF& plot, std::uint64_t count) const;

    CounterChartTexts m_texts;
    CounterChartData m_data;
    CountAxis m_axis;
    QStringList m_categories;
    QStringList m_tickLabels;
    QFont m_headingFont;
    QFont m_titleFont;
    QFont m_axisTitleFont;
    QFont m_smallFont;
    std::array<QRectF, kCounters> m_plots{};
};

}  // namespace quorva::charts
