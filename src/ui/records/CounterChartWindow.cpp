/*
 * A dialog that keeps its own copy of downloaded counter bytes and redraws a chart from it
 * whenever a month, setup, grouping or day control changes. redraw turns the copy into chart data
 * with counterChartData and hands it to a CounterChartPicture, which a fixed-size canvas paints.
 * showCounters and choose set several controls under QSignalBlocker and then call redraw once
 * themselves. The picture is owned through a unique_ptr and the canvas only holds a reference to
 * it, which is why the destructor deletes the view first.
 */
#include "ui/records/CounterChartWindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/Prompts.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

QRadioButton* radio(const QString& name, const QString& text, QWidget* parent) {
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(name);
    return r;
}

// Reparents both widgets into the new box and lays them out side by side. Because each pair then
// has its own parent, the radio buttons' auto-exclusivity works per box.
QGroupBox* group(const QString& name, const QString& title, QWidget* a, QWidget* b,
                 QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    auto* l = new QHBoxLayout(g);
    a->setParent(g);
    b->setParent(g);
    l->addWidget(a);
    l->addWidget(b);
    return g;
}

// Shows the picture at its own size, as the files hold it.
class ChartCanvas : public QWidget {
public:
    // The fixed size keeps the canvas at the picture's own size. WA_OpaquePaintEvent makes Qt skip
    // erasing the background, so paint() has to cover the whole widget.
    ChartCanvas(const charts::CounterChartPicture& picture, QWidget* parent)
        : QWidget(parent), m_picture(picture) {
        setFixedSize(charts::CounterChartPicture::size());
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        m_picture.paint(p);
    }

private:
    // A reference and not a copy, so it sees every setData and setTexts. The picture has to
    // outlive this widget.
    const charts::CounterChartPicture& m_picture;
};

// Falls back to the built-in text when the table's entry is empty. For example, if entry 3 is
// empty, the hours label keeps its default.
QString textOr(const i18n::MessageTable& m, int entry, const QString& builtIn) {
    const QString t = m.at(entry);
    return t.isEmpty() ? builtIn : t;
}

}  // namespace

CounterChartWindow::CounterChartWindow(const i18n::MessageTable& messages, Prompts& prompts,
                                       QString folder, QWidget* parent)
    : QDialog(parent),
      m_messages(messages),
      m_prompts(prompts),
      m_folder(std::move(folder)),
      m_picture(std::make_unique<charts::CounterChartPicture>()) {
    setObjectName(u"TChartF"_s);
    setWindowTitle(u"Zählerdiagramm"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* top = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    m_monthA = radio(u"RadioMonthA"_s, u"A"_s, this);
    m_monthB = radio(u"RadioMonthB"_s, u"B"_s, this);
    m_setup1 = radio(u"RadioSetup1"_s, u"Setup 1"_s, this);
    m_setup2 = radio(u"RadioSetup2"_s, u"Setup 2"_s, this);
    m_hours = radio(u"RadioHours"_s, u"Stunden eines Tages"_s, this);
    m_days = radio(u"RadioDays"_s, u"Tage des Monats"_s, this);
    choices->addWidget(group(u"GroupMonth"_s, u"Monat"_s, m_monthA, m_monthB, this));
    choices->addWidget(group(u"GroupSetup"_s, u"Setup"_s, m_setup1, m_setup2, this));
    QGroupBox* by = group(u"GroupBy"_s, u"Darstellung"_s, m_hours, m_days, this);
    // Each pair excludes only itself once it sits in its own group.
    m_monthA->setChecked(true);
    m_setup1->setChecked(true);
    m_hours->setChecked(true);
    // The spin box counts days from 1, while the chart functions take a 0-based day, so readers
    // subtract 1 and writers add 1.
    m_day = new QSpinBox(by);
    m_day->setObjectName(u"DayBox"_s);
    m_day->setRange(1, kCounterDays);
    QLabel* dayLabel = widgets::label(u"LabelDay"_s, u"Tag:"_s, by);
    dayLabel->setBuddy(m_day);
    by->layout()->addWidget(dayLabel);
    by->layout()->addWidget(m_day);
    choices->addWidget(by);
    choices->addStretch();
    top->addLayout(choices);

    m_view = new ChartCanvas(*m_picture, this);
    m_view->setObjectName(u"ChartView"_s);
    top->addWidget(m_view, 1, Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    QPushButton* png = widgets::button(u"SavePng"_s, u"Als PNG speichern..."_s, this);
    QPushButton* svg = widgets::button(u"SaveSvg"_s, u"Als SVG speichern..."_s, this);
    QPushButton* close = widgets::button(u"Close"_s, u"Schließen"_s, this);
    buttons->addWidget(png);
    buttons->addWidget(svg);
    buttons->addStretch();
    buttons->addWidget(close);
    top->addLayout(buttons);

    // Switching a pair emits toggled twice, once off and once on. Acting only on true gives a
    // single redraw per switch.
    for (QRadioButton* r : {m_monthA, m_monthB, m_setup1, m_setup2, m_hours, m_days})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) redraw();
        });
    connect(m_day, &QSpinBox::valueChanged, this, [this] { redraw(); });
    connect(png, &QPushButton::clicked, this, [this] { save(false); });
    connect(svg, &QPushButton::clicked, this, [this] { save(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The first chart is drawn from the still empty m_data.
    redraw();
}

CounterChartWindow::~CounterChartWindow() {
    // The view goes before the picture it shows.
    delete m_view;
    m_view = nullptr;
}

CounterData CounterChartWindow::counters() const {
    return CounterData(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(m_data.constData()), std::size_t(m_data.size())));
}

// The bytes are copied into m_data, and counters() views that copy, so the caller's span need not
// stay alive.
void CounterChartWindow::showCounters(std::span<const std::uint8_t> counterData) {
    m_data = QByteArray(reinterpret_cast<const char*>(counterData.data()),
                        qsizetype(counterData.size()));
    const CounterMonth month = m_monthB->isChecked() ? CounterMonth::B : CounterMonth::A;
    {
        const QSignalBlocker block(m_day);
        // firstDayWithCounts gives a 0-based day, which becomes 1-based here. For example, 0 shows
        // as day 1. The blocker stops this change from drawing before the redraw below.
        m_day->setValue(firstDayWithCounts(counters(), month, m_setup2->isChecked() ? 1 : 0) + 1);
    }
    redraw();
    show();
    raise();
}

// day is 0-based like the chart functions, and setup 0 selects Setup 1. Blocking all seven
// controls lets the whole choice produce one redraw.
void CounterChartWindow::choose(CounterMonth month, int setup, CounterGrouping grouping, int day) {
    {
        const QSignalBlocker a(m_monthA), b(m_monthB), c(m_setup1), d(m_setup2), e(m_hours),
            f(m_days), g(m_day);
        (month == CounterMonth::A ? m_monthA : m_monthB)->setChecked(true);
        (setup == 0 ? m_setup1 : m_setup2)->setChecked(true);
        (grouping == CounterGrouping::Hour ? m_hours : m_days)->setChecked(true);
        m_day->setValue(day + 1);
    }
    redraw();
}

void CounterChartWindow::redraw() {
    const CounterGrouping grouping =
        m_hours->isChecked() ? CounterGrouping::Hour : CounterGrouping::Day;
    // The day only matters when hours of a single day are shown.
    m_day->setEnabled(grouping == CounterGrouping::Hour);
    const CounterData all = counters();
    const CounterMonth month = m_monthB->isChecked() ? CounterMonth::B : CounterMonth::A;
    // m_now can be replaced through setClock. The date tells which year the device's month number
    // belongs to.
    const QDate today = m_now().date();
    {
        // Only the days the month has can be chosen.
        const QSignalBlocker block(m_day);
        // When the new maximum is below the current value, QSpinBox clamps the value and would
        // emit valueChanged. That would call redraw again from inside this redraw.
        m_day->setMaximum(daysOfCounterMonth(all.month(month), today));
    }
    m_picture->setData(counterChartData(all, month, m_setup2->isChecked() ? 1 : 0, grouping,
                                        m_day->value() - 1, today));
    m_view->update();
}

// Message entries 0 to 6 map in order onto the seven chart texts. Empty entries keep their
// defaults.
void CounterChartWindow::applyTexts() {
    charts::CounterChartTexts t = charts::defaultCounterChartTexts();
    t.counter = textOr(m_messages, 0, t.counter);
    t.in = textOr(m_messages, 1, t.in);
    t.out = textOr(m_messages, 2, t.out);
    t.hours = textOr(m_messages, 3, t.hours);
    t.days = textOr(m_messages, 4, t.days);
    t.heading = textOr(m_messages, 5, t.heading);
    t.headingDay = textOr(m_messages, 6, t.headingDay);
    m_picture->setTexts(t);
    m_view->update();
}

void CounterChartWindow::save(bool svg) {
    const QString path =
        m_prompts.saveFileName(windowTitle(), m_folder, svg ? u"SVG (*.svg)"_s : u"PNG (*.png)"_s,
                               svg ? u"svg"_s : u"png"_s);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    const QString error = m_picture->save(path);
    // The picture returns an error text, and an empty text means the file was written.
    if (!error.isEmpty()) m_prompts.message(Prompts::Icon::Error, windowTitle(), error);
}

}  // namespace quorva
