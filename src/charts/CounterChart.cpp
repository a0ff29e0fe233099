/*
 * Draws the counter bar charts into one fixed 1100 by 760 picture: a heading band across the top
 * and, below it, cells in two columns, one cell per counter. layOut runs from the constructor,
 * setTexts and setData. It caches the group labels, the shared count axis with its tick labels,
 * and each counter's plot rectangle. paint, paintChart, barTop and save only read that cache, so
 * the data must go through setData for the picture to match it.
 */
#include "charts/CounterChart.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/PictureFile.h"

using namespace Qt::StringLiterals;

namespace quorva::charts {
namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 760;
constexpr int kHeadingHeight = 36;

// Two sets share 0.8 of a group's width: In on the left half, Out on the right.
constexpr qreal kBarsShare = 0.8;

const QColor kText(0x40, 0x40, 0x40);
const QColor kGrid(0xE4, 0xE4, 0xE4);
const QColor kAxis(0xA0, 0xA0, 0xA0);

// Column counter % 2, row counter / 2, each cell half the width and half the height below the
// heading. For example, counter 3 gives x 550, y 36 + 362 = 398, size 550 by 362.
QRectF chartRect(int counter) {
    const qreal w = kWidth / 2.0;
    const qreal h = (kHeight - kHeadingHeight) / 2.0;
    return {(counter % 2) * w, kHeadingHeight + (counter / 2) * h, w, h};
}

// Pixel sizes keep the text in step with the fixed pixel layout.
QFont pixelFont(int pixels, bool bold) {
    QFont f;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace

CounterChartTexts defaultCounterChartTexts() {
    // The values fill the fields in declaration order: counter, in, out, hours, days, heading,
    // headingDay.
    return {u"Zähler %1"_s, u"In"_s, u"Out"_s, u"Stunde"_s, u"Tag"_s, u"Monat %1 (%2), Setup %3"_s,
            u", Tag %1"_s};
}

CounterChartPicture::CounterChartPicture(CounterChartTexts texts)
    : m_texts(std::move(texts)),
      m_headingFont(pixelFont(16, true)),
      m_titleFont(pixelFont(12, false)),
      m_axisTitleFont(pixelFont(12, true)),
      m_smallFont(pixelFont(9, false)) {
    layOut();
}

QSize CounterChartPicture::size() {
    return {kWidth, kHeight};
}

QColor CounterChartPicture::inColour() {
    return {30, 140, 60};
}

QColor CounterChartPicture::outColour() {
    return {230, 120, 20};
}

void CounterChartPicture::setTexts(const CounterChartTexts& texts) {
    m_texts = texts;
    layOut();
}

void CounterChartPicture::setData(const CounterChartData& data) {
    m_data = data;
    layOut();
}

QString CounterChartPicture::heading() const {
    // Setup and day are shown one-based. With the default texts, month number 5, month B and setup
    // 0 in hour grouping on day 2 give "Monat 5 (B), Setup 1, Tag 3".
    QString h = m_texts.heading.arg(m_data.monthNumber)
                    .arg(m_data.month == CounterMonth::A ? u"A"_s : u"B"_s)
                    .arg(m_data.setup + 1);
    if (m_data.grouping == CounterGrouping::Hour) h += m_texts.headingDay.arg(m_data.day + 1);
    return h;
}

QString CounterChartPicture::title(int counter) const {
    return m_texts.counter.arg(counter + 1);
}

void CounterChartPicture::layOut() {
    const bool hours = m_data.grouping == CounterGrouping::Hour;
    // Hour grouping always has 24 groups. Day grouping takes the month's day count, clamped to
    // 1..kCounterDays, so at least one group exists and the group width in bar and paintChart
    // never divides by zero.
    const int groups = hours ? 24 : std::clamp(m_data.days, 1, kCounterDays);
    m_categories.clear();
    for (int g = 0; g < groups; ++g)
        m_categories << (hours ? u"%1"_s.arg(g, 2, 10, QChar(u'0')) : QString::number(g + 1));
    // One scale for all four, with whole-number ticks a round step apart and
    // the top a tick at or above the largest bar; an empty month draws 0..1.
    m_axis = countAxis(m_data.largest());
    m_tickLabels.clear();
    // Labels run from 0 to (ticks − 1) × step, multiplied in 64 bits.
    for (int t = 0; t < m_axis.ticks(); ++t)
        m_tickLabels << QString::number(std::uint64_t(t) * m_axis.step);

    const QFontMetricsF small(m_smallFont);
    qreal labelWidth = 0;
    for (const QString& l : m_tickLabels)
        labelWidth = std::max(labelWidth, small.horizontalAdvance(l));
    // The space reserved below the plot is the category, axis title and legend heights plus 24 px.
    // paintChart uses those heights plus 11 px, which leaves 13 px spare.
    const qreal titleHeight = QFontMetricsF(m_titleFont).height() + 6;
    const qreal axisTitleHeight = QFontMetricsF(m_axisTitleFont).height() + 4;
    const qreal categoryHeight = small.height() + 4;
    const qreal legendHeight = QFontMetricsF(m_titleFont).height() + 10;
    for (int c = 0; c < kCounters; ++c) {
        const QRectF cell = chartRect(c);
        // Whole pixels, so that the axis and grid lines stay sharp.
        const qreal left = std::ceil(cell.left() + 12 + labelWidth + 6);
        const qreal top = std::ceil(cell.top() + 10 + titleHeight);
        const qreal right = std::floor(cell.right() - 18);
        const qreal bottom =
            std::floor(cell.bottom() - 6 - legendHeight - axisTitleHeight - categoryHeight);
        // For counter 1 with a widest tick label of 20 px, left = ceil(550 + 38) = 588 and right =
        // floor(1100 − 18) = 1082.
        m_plots[std::size_t(c)] = QRectF(QPointF(left, top), QPointF(right, bottom));
    }
}

qreal CounterChartPicture::heightOf(const QRectF& plot, std::uint64_t count) const {
    // Scales a count linearly to the plot height. m_axis.top is at or above the largest count, so
    // bars stay inside the plot. For example, height 300, top 50 and count 20 give 120.
    return plot.height() * qreal(count) / qreal(m_axis.top);
}

std::pair<qreal, qreal> CounterChartPicture::bar(const QRectF& plot, int group, bool out) const {
    // Each group gets an equal share of the width; its two bars take 0.8 of it and touch at the
    // middle. For example, a 480 px plot from x 100 with 24 groups gives a group width of 20 and a
    // bar width of 8. Group 0 then has its middle at 110, In spans 102..110 and Out spans
    // 110..118, leaving 2 px at each side.
    const qreal groupWidth = plot.width() / qreal(m_categories.size());
    const qreal middle = plot.left() + (group + 0.5) * groupWidth;
    const qreal width = groupWidth * kBarsShare / 2;
    return {out ? middle : middle - width, width};
}

QPointF CounterChartPicture::barTop(int counter, int group, bool out) const {
    // An out-of-range counter gives the null point.
    if (counter < 0 || counter >= kCounters) return {};
    const QRectF& plot = m_plots[std::size_t(counter)];
    const CounterSeries& s = m_data.counters[std::size_t(counter)];
    const auto& values = out ? s.out : s.in;
    // A group past the end of the series counts as 0, as does a negative one, which wraps to a
    // huge size_t. Its top then lies on the bottom edge.
    const std::uint32_t v = std::size_t(group) < values.size() ? values[std::size_t(group)] : 0;
    const auto [left, width] = bar(plot, group, out);
    return {left + width / 2, plot.bottom() - heightOf(plot, v)};
}

void CounterChartPicture::paint(QPainter& painter) const {
    painter.save();
    // Antialiasing off keeps one-pixel lines and bar edges sharp on the whole-pixel layout. save
    // and restore leave the caller's painter state as it was.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF all(QPointF(0, 0), QSizeF(size()));
    painter.fillRect(all, Qt::white);
    painter.setFont(m_headingFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(12, 9, kWidth - 24, kHeadingHeight - 9),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, heading());
    for (int c = 0; c < kCounters; ++c) paintChart(painter, c);
    painter.restore();
}

void CounterChartPicture::paintChart(QPainter& painter, int counter) const {
    const QRectF cell = chartRect(counter);
    const QRectF& plot = m_plots[std::size_t(counter)];
    const int groups = int(m_categories.size());
    const qreal groupWidth = plot.width() / groups;
    const QFontMetricsF small(m_smallFont);

    painter.setFont(m_titleFont);
    painter.setPen(kText);
    // The title fills the band between the cell's top margin and the plot's top.
    painter.drawText(
        QRectF(cell.left(), cell.top() + 10, cell.width(), plot.top() - cell.top() - 10),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, title(counter));

    // The grid: a line at each tick and between the groups.
    painter.setPen(QPen(kGrid, 0));
    // Width 0 is Qt's cosmetic one-pixel pen. Tick 0 is skipped because the bottom axis line lies
    // there.
    for (int t = 1; t < m_axis.ticks(); ++t) {
        const qreal y = std::round(plot.bottom() - heightOf(plot, std::uint64_t(t) * m_axis.step));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    // A line follows each group; g = groups lands on the plot's right edge.
    for (int g = 1; g <= groups; ++g) {
        const qreal x = std::round(plot.left() + g * groupWidth);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }

    // The bars stand on the bottom edge; a count of 0 draws nothing.
    const CounterSeries& s = m_data.counters[std::size_t(counter)];
    for (const bool out : {false, true}) {
        const auto& values = out ? s.out : s.in;
        const QColor colour = out ? outColour() : inColour();
        // Only groups present in both the layout and the series are drawn, so a shorter series
        // leaves the remaining groups empty.
        for (int g = 0; g < groups && std::size_t(g) < values.size(); ++g) {
            const qreal h = heightOf(plot, values[std::size_t(g)]);
            if (h <= 0) continue;
            const auto [left, width] = bar(plot, g, out);
            painter.fillRect(QRectF(left, plot.bottom() - h, width, h), colour);
        }
    }

    // The axes are drawn after the bars so that they lie on top of them.
    painter.setPen(QPen(kAxis, 0));
    painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    painter.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));

    painter.setFont(m_smallFont);
    painter.setPen(kText);
    const qreal lineHeight = small.height();
    for (int t = 0; t < m_axis.ticks(); ++t) {
        const qreal y = plot.bottom() - heightOf(plot, std::uint64_t(t) * m_axis.step);
        // Each tick label ends 6 px left of the plot, right-aligned and centred on its tick's
        // height.
        painter.drawText(
            QRectF(cell.left(), y - lineHeight / 2, plot.left() - cell.left() - 6, lineHeight),
            Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_tickLabels[t]);
    }
    // Each category label sits 3 px under the plot, centred in its group's width.
    for (int g = 0; g < groups; ++g)
        painter.drawText(
            QRectF(plot.left() + g * groupWidth, plot.bottom() + 3, groupWidth, lineHeight),
            Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_categories[g]);

    const bool hours = m_data.grouping == CounterGrouping::Hour;
    // The axis title sits 2 px under the category row.
    const qreal axisTitleTop = plot.bottom() + 3 + lineHeight + 2;
    const qreal axisTitleHeight = QFontMetricsF(m_axisTitleFont).height();
    painter.setFont(m_axisTitleFont);
    painter.drawText(QRectF(plot.left(), axisTitleTop, plot.width(), axisTitleHeight),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     hours ? m_texts.hours : m_texts.days);

    // The legend, centred under the plot: a square of each colour and its name.
    const QFontMetricsF legend(m_titleFont);
    painter.setFont(m_titleFont);
    painter.setPen(Qt::black);
    constexpr qreal kSquare = 9, kGap = 5, kSpace = 14;
    // Two squares with their gaps, both names and the space between them; the row is centred under
    // the plot and starts at a whole pixel.
    const qreal legendWidth = 2 * (kSquare + kGap) + legend.horizontalAdvance(m_texts.in) + kSpace +
                              legend.horizontalAdvance(m_texts.out);
    const qreal legendLine = legend.height();
    qreal x = std::round(plot.center().x() - legendWidth / 2);
    const qreal y = axisTitleTop + axisTitleHeight + 6;
    for (const bool out : {false, true}) {
        const QString& name = out ? m_texts.out : m_texts.in;
        // Each square is vertically centred on its name's text line.
        painter.fillRect(QRectF(x, std::round(y + (legendLine - kSquare) / 2), kSquare, kSquare),
                         out ? outColour() : inColour());
        x += kSquare + kGap;
        const qreal w = legend.horizontalAdvance(name);
        painter.drawText(QRectF(x, y, w + 1, legendLine),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        x += w + kSpace;
    }
}

QString CounterChartPicture::save(const QString& path) const {
    // Paints the same picture into a file of the fixed size, also passing the heading to
    // savePicture, and returns savePicture's text.
    return savePicture(path, size(), heading(), [this](QPainter& p) { paint(p); });
}

}  // namespace quorva::charts
