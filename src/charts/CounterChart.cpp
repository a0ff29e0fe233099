#include "charts/CounterChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCoreApplication>
#include <QFont>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QValueAxis>

#include "core/PictureFile.h"

using namespace Qt::StringLiterals;

namespace quorva::charts {
namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 760;
constexpr int kHeadingHeight = 36;

QRectF chartRect(int counter) {
    const qreal w = kWidth / 2.0;
    const qreal h = (kHeight - kHeadingHeight) / 2.0;
    return {(counter % 2) * w, kHeadingHeight + (counter / 2) * h, w, h};
}

}  // namespace

CounterChartTexts defaultCounterChartTexts() {
    return {u"Zähler %1"_s, u"In"_s, u"Out"_s, u"Stunde"_s, u"Tag"_s, u"Monat %1 (%2), Setup %3"_s,
            u", Tag %1"_s};
}

CounterChartPicture::CounterChartPicture(CounterChartTexts texts) : m_texts(std::move(texts)) {
    m_scene.setSceneRect(0, 0, kWidth, kHeight);
    m_scene.setBackgroundBrush(Qt::white);
    m_heading = m_scene.addSimpleText(QString());
    QFont f = m_heading->font();
    f.setPixelSize(16);
    f.setBold(true);
    m_heading->setFont(f);
    m_heading->setPos(12, 9);
    QFont small;
    small.setPixelSize(9);
    for (int c = 0; c < kCounters; ++c) {
        Parts& p = m_parts[std::size_t(c)];
        p.chart = new QChart;
        p.chart->setAnimationOptions(QChart::NoAnimation);
        p.chart->legend()->setAlignment(Qt::AlignBottom);
        p.chart->setBackgroundRoundness(0);
        p.chart->setGeometry(chartRect(c));
        p.in = new QBarSet(QString());
        p.out = new QBarSet(QString());
        p.in->setColor(inColour());
        p.in->setBorderColor(inColour());
        p.out->setColor(outColour());
        p.out->setBorderColor(outColour());
        auto* series = new QBarSeries;
        series->append(p.in);
        series->append(p.out);
        series->setBarWidth(0.8);
        p.chart->addSeries(series);
        p.x = new QBarCategoryAxis;
        p.y = new QValueAxis;
        // Ticks stand on whole counts only (the range and tick count below).
        p.y->setLabelFormat(u"%.0f"_s);
        p.chart->addAxis(p.x, Qt::AlignBottom);
        p.chart->addAxis(p.y, Qt::AlignLeft);
        // After addAxis: the chart's theme sets the axes' fonts there.
        p.x->setLabelsFont(small);
        p.y->setLabelsFont(small);
        // Two digits fit a category; the axis would cut them to "..." anyway
        // while it lays itself out.
        p.x->setTruncateLabels(false);
        series->attachAxis(p.x);
        series->attachAxis(p.y);
        m_scene.addItem(p.chart);
        m_charts[std::size_t(c)] = p.chart;
    }
    rebuild();
}

CounterChartPicture::~CounterChartPicture() = default;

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
    rebuild();
}

void CounterChartPicture::setData(const CounterChartData& data) {
    m_data = data;
    rebuild();
}

QString CounterChartPicture::heading() const {
    QString h = m_texts.heading.arg(m_data.monthNumber)
                    .arg(m_data.month == CounterMonth::A ? u"A"_s : u"B"_s)
                    .arg(m_data.setup + 1);
    if (m_data.grouping == CounterGrouping::Hour) h += m_texts.headingDay.arg(m_data.day + 1);
    return h;
}

void CounterChartPicture::rebuild() {
    m_heading->setText(heading());
    const bool hours = m_data.grouping == CounterGrouping::Hour;
    const int groups = hours ? 24 : m_data.days;
    QStringList categories;
    for (int g = 0; g < groups; ++g)
        categories << (hours ? u"%1"_s.arg(g, 2, 10, QChar(u'0')) : QString::number(g + 1));
    // One scale for all four, with whole-number ticks a round step apart and
    // the top a tick at or above the largest bar; an empty month draws 0..1.
    const CountAxis axis = countAxis(m_data.largest());
    for (int c = 0; c < kCounters; ++c) {
        Parts& p = m_parts[std::size_t(c)];
        p.chart->setTitle(m_texts.counter.arg(c + 1));
        p.in->setLabel(m_texts.in);
        p.out->setLabel(m_texts.out);
        const CounterSeries& s = m_data.counters[std::size_t(c)];
        QList<qreal> in, out;
        for (int g = 0; g < groups; ++g) {
            in << (std::size_t(g) < s.in.size() ? qreal(s.in[std::size_t(g)]) : 0.0);
            out << (std::size_t(g) < s.out.size() ? qreal(s.out[std::size_t(g)]) : 0.0);
        }
        p.in->remove(0, p.in->count());
        p.out->remove(0, p.out->count());
        p.in->append(in);
        p.out->append(out);
        if (p.x->categories() != categories) p.x->setCategories(categories);
        p.x->setTitleText(hours ? m_texts.hours : m_texts.days);
        p.y->setRange(0, qreal(axis.top));
        p.y->setTickCount(axis.ticks());
    }
    // The charts lay themselves out on posted events; a picture drawn before
    // the event loop runs again must see the finished layout.
    QCoreApplication::sendPostedEvents();
    for (QChart* chart : m_charts)
        if (chart->layout()) chart->layout()->activate();
}

QPointF CounterChartPicture::barTop(int counter, int group, bool out) const {
    QChart* chart = m_charts[std::size_t(counter)];
    const auto series = chart->series();
    if (series.isEmpty()) return {};
    const CounterSeries& s = m_data.counters[std::size_t(counter)];
    const auto& values = out ? s.out : s.in;
    const qreal v = std::size_t(group) < values.size() ? qreal(values[std::size_t(group)]) : 0.0;
    // Two sets share a category 0.8 wide: In on the left half, Out on the right.
    const qreal x = group + (out ? 0.2 : -0.2);
    return chart->mapToPosition(QPointF(x, v), series.front()) + chart->pos();
}

void CounterChartPicture::paint(QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF all(QPointF(0, 0), QSizeF(size()));
    m_scene.render(&painter, all, all);
    painter.restore();
}

QString CounterChartPicture::save(const QString& path) {
    return savePicture(path, size(), heading(), [this](QPainter& p) { paint(p); });
}

}  // namespace quorva::charts
