#include "ui/schedule/TimeZoneEditor.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "schedule/TimeTable.h"
#include "ui/common/NamedWidgets.h"
#include "ui/schedule/TimeGrid.h"
#include "ui/schedule/WeekViewWindow.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

using widgets::button;
using widgets::label;

// A coloured square of the legend with its text.
QWidget* legendEntry(QRgb colour, const QString& name, const QString& text, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 3, 12, 3);
    auto* square = new QLabel(w);
    square->setFixedSize(14, 14);
    square->setStyleSheet(
        u"background: %1; border: 1px solid #606060"_s.arg(QColor(colour).name()));
    h->addWidget(square);
    h->addWidget(label(name, text, w));
    return w;
}

}  // namespace

TimeZoneEditor::TimeZoneEditor(SetupData& setup, const i18n::MessageTable& messages,
                               QWidget* parent)
    : QDialog(parent), m_data(setup), m_messages(messages) {
    setObjectName(u"TTimeF"_s);
    setWindowTitle(u" Zeitzonen"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildWindow();
    // A window of its own, but a child of this one, so that it stays usable
    // while the editor runs modally.
    m_week = new WeekViewWindow(
        m_data, [this]() -> const GlobalBlock& { return m_copy; }, m_messages, this);
    m_week->setWindowFlag(Qt::Window, true);
}

void TimeZoneEditor::buildWindow() {
    auto* top = new QVBoxLayout(this);
    const QString buttonNames[2][2] = {{u"LMDSpeedButton1"_s, u"LMDSpeedButton2"_s},
                                       {u"LMDSpeedButton3"_s, u"LMDSpeedButton4"_s}};
    const QString titleNames[2] = {u"LMDLabel3"_s, u"LMDLabel6"_s};
    const QString cursorCaptions[2] = {u"LMDLabel2"_s, u"LMDLabel5"_s};
    const QString cursorNames[2] = {u"LMDLabel1"_s, u"LMDLabel4"_s};
    for (int t = 0; t < 2; ++t) {
        // Title, cursor and buttons span the grid's width, however wide the window.
        auto* block = new QWidget(this);
        auto* blockLayout = new QVBoxLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        auto* head = new QHBoxLayout;
        QLabel* title = label(titleNames[t], t == 0 ? u"SETUP 1"_s : u"SETUP 2"_s, this);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        head->addWidget(title);
        head->addSpacing(30);
        head->addWidget(label(cursorCaptions[t], u"Cursorposition:"_s, this));
        m_cursor[t] = label(cursorNames[t], u"---"_s, this);
        m_cursor[t]->setMinimumWidth(50);
        head->addWidget(m_cursor[t]);
        head->addStretch();
        QPushButton* all = button(buttonNames[t][0], u"0:00 - 24:00"_s, this);
        QPushButton* none = button(buttonNames[t][1], u"Löschen"_s, this);
        head->addWidget(all);
        head->addWidget(none);
        blockLayout->addLayout(head);
        m_grids[t] = new schedule::TimeGrid(
            t, [this]() -> GlobalBlock& { return m_copy; }, this);
        m_grids[t]->setObjectName(t == 0 ? u"StringGrid1"_s : u"StringGrid2"_s);
        blockLayout->addWidget(m_grids[t]);
        block->setFixedWidth(m_grids[t]->sizeHint().width());
        top->addWidget(block, 0, Qt::AlignLeft);
        connect(m_grids[t], &schedule::TimeGrid::cursorTextChanged, m_cursor[t], &QLabel::setText);
        connect(m_grids[t], &schedule::TimeGrid::paintingEnded, this,
                &TimeZoneEditor::repaintGrids);
        connect(all, &QPushButton::clicked, this, [this, t] { fillTable(t, 1); });
        connect(none, &QPushButton::clicked, this, [this, t] { fillTable(t, 0); });
        top->addSpacing(8);
    }

    auto* legend = new QHBoxLayout;
    legend->addWidget(legendEntry(qRgb(255, 255, 255), u"LMDLabel10"_s, u"Setup  inaktiv"_s, this));
    legend->addWidget(legendEntry(qRgb(255, 0, 0), u"LMDLabel8"_s, u"Setup aktiv"_s, this));
    legend->addWidget(
        legendEntry(qRgb(255, 255, 0), u"LMDLabel12"_s, u"Überschneidung mit Setup 1"_s, this));
    legend->addWidget(
        legendEntry(qRgb(128, 128, 128), u"LMDLabel15"_s, u"Dämmerungsschalter aktiv"_s, this));
    legend->addStretch();
    QPushButton* week = button(u"WeekViewButton"_s, u"Wochenansicht"_s, this);
    connect(week, &QPushButton::clicked, this, &TimeZoneEditor::showWeekView);
    legend->addWidget(week);
    top->addLayout(legend);
    top->addStretch();

    auto* bottom = new QHBoxLayout;
    auto* sync = new QGroupBox(u"Synchronisation"_s, this);
    sync->setObjectName(u"LMDGroupBox1"_s);
    auto* syncLayout = new QGridLayout(sync);
    m_twilight = new QRadioButton(u"Dämmerungsschalter auswerten "_s, sync);
    m_twilight->setObjectName(u"LMDRadioButton1"_s);
    m_timeServerMode = new QRadioButton(u"Zeitserver "_s, sync);
    m_timeServerMode->setObjectName(u"LMDRadioButton2"_s);
    m_setup = button(u"LMDSpeedButton5"_s, u"Setup"_s, sync);
    m_setup->setEnabled(false);
    syncLayout->addWidget(m_twilight, 0, 0);
    syncLayout->addWidget(label(u"LMDLabel13"_s, u"(Kontakt: Offen --> Setup 1)"_s, sync), 1, 0);
    syncLayout->addWidget(m_timeServerMode, 2, 0);
    syncLayout->addWidget(m_setup, 2, 1);
    connect(m_twilight, &QRadioButton::clicked, this, [this] { setSyncMode(1); });
    connect(m_timeServerMode, &QRadioButton::clicked, this, [this] { setSyncMode(0); });
    connect(m_setup, &QPushButton::clicked, this, [this] {
        if (m_timeServer) m_timeServer();
    });
    bottom->addWidget(sync);
    bottom->addStretch();

    QPushButton* ok = button(u"LMDSpeedButton6"_s, u"OK"_s, this);
    QPushButton* apply = button(u"LMDSpeedButton7"_s, u"Übernehmen"_s, this);
    QPushButton* cancel = button(u"LMDSpeedButton8"_s, u"Abbruch"_s, this);
    for (QPushButton* b : {ok, apply, cancel}) {
        b->setMinimumWidth(100);
        bottom->addWidget(b, 0, Qt::AlignBottom);
    }
    connect(ok, &QPushButton::clicked, this, [this] {
        this->apply();
        accept();
    });
    connect(apply, &QPushButton::clicked, this, &TimeZoneEditor::apply);
    connect(cancel, &QPushButton::clicked, this, &TimeZoneEditor::reject);
    top->addLayout(bottom);
}

void TimeZoneEditor::setTimeServerCommand(std::function<void()> command) {
    m_timeServer = std::move(command);
    m_setup->setEnabled(bool(m_timeServer));
}

void TimeZoneEditor::setPrompts(Prompts* prompts, const QString& folder) {
    m_week->setPrompts(prompts, folder);
}

void TimeZoneEditor::showWeekView() {
    m_week->refresh();
    m_week->show();
    m_week->raise();
}

void TimeZoneEditor::showEvent(QShowEvent* event) {
    m_copy = m_data.global;
    refreshRadios();
    QStringList days;
    for (int d = 0; d < schedule::kDays; ++d) days << m_messages.at(d);
    for (auto* g : m_grids) g->setDayNames(days);
    repaintGrids();
    QDialog::showEvent(event);
}

void TimeZoneEditor::fillTable(int table, std::int32_t value) {
    schedule::fillTable(m_copy, table, value);
    repaintGrids();
}

void TimeZoneEditor::setSyncMode(int mode) {
    m_copy.syncMode = mode;
    refreshRadios();
    repaintGrids();
}

void TimeZoneEditor::apply() {
    m_data.global = m_copy;
}

void TimeZoneEditor::refreshRadios() {
    (m_copy.syncMode == 1 ? m_twilight : m_timeServerMode)->setChecked(true);
}

void TimeZoneEditor::repaintGrids() {
    for (auto* g : m_grids) g->update();
    if (m_week->isVisible()) m_week->refresh();
}

}  // namespace quorva
