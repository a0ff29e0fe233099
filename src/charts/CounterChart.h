#pragma once
// The counter chart: one bar chart per counter, In and Out side by side per
// hour of a day or per day of the month, all four on one scale so that they
// compare at a glance. Built with Qt Charts in a graphics scene of its own, so
// a window shows the scene and a PNG or SVG file is the same scene rendered.
// Qt Charts draws with widgets' machinery: a QApplication must exist.

#include <QColor>
#include <QGraphicsScene>
#include <QSize>
#include <QString>

#include <array>

#include "records/CounterSeries.h"

class QPainter;
class QGraphicsSimpleTextItem;

QT_BEGIN_NAMESPACE
class QChart;
class QBarSet;
class QBarCategoryAxis;
class QValueAxis;
QT_END_NAMESPACE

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
    ~CounterChartPicture();
    CounterChartPicture(const CounterChartPicture&) = delete;
    CounterChartPicture& operator=(const CounterChartPicture&) = delete;

    static QSize size();

    void setTexts(const CounterChartTexts& texts);
    void setData(const CounterChartData& data);
    const CounterChartData& data() const { return m_data; }

    QGraphicsScene& scene() { return m_scene; }
    QChart* chart(int counter) const { return m_charts[std::size_t(counter)]; }
    QString heading() const;

    // Where the top of the bar of `group` (In or Out) of a counter lies in
    // the picture, by the chart's own axes.
    QPointF barTop(int counter, int group, bool out) const;
    // The bar colours.
    static QColor inColour();
    static QColor outColour();

    void paint(QPainter& painter);
    // PNG or SVG by the suffix; an empty string on success.
    QString save(const QString& path);

private:
    void rebuild();

    CounterChartTexts m_texts;
    CounterChartData m_data;
    QGraphicsScene m_scene;
    QGraphicsSimpleTextItem* m_heading = nullptr;
    // Built once; a new choice changes their values, texts and ranges.
    struct Parts {
        QChart* chart = nullptr;
        QBarSet* in = nullptr;
        QBarSet* out = nullptr;
        QBarCategoryAxis* x = nullptr;
        QValueAxis* y = nullptr;
    };
    std::array<Parts, kCounters> m_parts{};
    std::array<QChart*, kCounters> m_charts{};
};

}  // namespace quorva::charts
