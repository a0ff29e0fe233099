/*
 * Builds the counter page and keeps it in step with SetupData. The counter boxes, the dead time
 * bar and "aktiv" write SetupData as soon as they change and raise signals so the owner can redraw
 * the zones. The read and clear buttons only raise signals. refreshCounterView and refreshBasics
 * set the controls from SetupData with each control's signals blocked, so a refresh never writes
 * back. Totals arrive through setTotals and appear only when showMonth runs. Captions and the
 * clear question come from hidden labels and a hidden list that the language file can relabel.
 */
#include "ui/editor/CounterPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/CounterZones.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva::editor {
namespace {

using widgets::label;

// A text-only tool button carrying its designed object name; used for the month buttons and the
// read and clear buttons.
QToolButton* namedButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumHeight(26);
    return b;
}

// One setup's totals table: three columns and four fixed rows numbered 1 to 4. The In and Out
// cells start empty and are right-aligned; showMonth writes into them and never adds rows.
QTreeWidget* counterList(const QString& name, QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(3);
    list->setHeaderLabels({u"Zähler"_s, u"In"_s, u"Out"_s});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->header()->setSectionResizeMode(QHeaderView::Stretch);
    list->header()->setSectionsClickable(false);
    for (int c = 0; c < 4; ++c) {
        auto* row = new QTreeWidgetItem(list, {QString::number(c + 1), QString(), QString()});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The height fits exactly four rows, the header and 6 pixels, so the four counters show
    // without a scroll bar.
    list->setFixedHeight(list->sizeHintForRow(0) * 4 + list->header()->sizeHint().height() + 6);
    return list;
}

}  // namespace

// Every widget is created here with its designed object name, so the language file can relabel it.
CounterPage::CounterPage(SetupData& setup, QWidget* parent) : QWidget(parent), m_data(setup) {
    setObjectName(u"CounterPage"_s);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);

    m_aktiv = new QCheckBox(u"aktiv"_s, this);
    m_aktiv->setObjectName(u"LMDCheckBox24"_s);
    v->addWidget(m_aktiv);

    m_counterGroup = new QGroupBox(u"Objekt Zähler"_s, this);
    m_counterGroup->setObjectName(u"LMDGroupBox1"_s);
    auto* cg = new QGridLayout(m_counterGroup);
    // The four boxes get the names LMDCheckBox25 to 28 and sit in a 2 x 2 grid at row n / 2,
    // column n % 2; for example, n = 3 lands at row 1, column 1.
    for (int n = 0; n < 4; ++n) {
        auto* box = new QCheckBox(u"Counter %1"_s.arg(n + 1), m_counterGroup);
        box->setObjectName(u"LMDCheckBox%1"_s.arg(25 + n));
        cg->addWidget(box, n / 2, n % 2);
        m_boxes[std::size_t(n)] = box;
        // A toggle writes only the currently selected setup's counter, then reports the zone so it
        // can be loaded and drawn again.
        connect(box, &QCheckBox::toggled, this, [this, n](bool on) {
            setCounterEnabled(m_data, m_data.currentSetup, n, on);
            Q_EMIT counterBoxChanged(n);
        });
    }
    v->addWidget(m_counterGroup);

    m_deadTimeGroup = new QGroupBox(u"Totzeit"_s, this);
    m_deadTimeGroup->setObjectName(u"LMDGroupBox2"_s);
    auto* dg = new QHBoxLayout(m_deadTimeGroup);
    dg->addWidget(label(u"LMDSimpleLabel81"_s, u"Totzeit:"_s, m_deadTimeGroup));
    m_deadTime = new QSlider(Qt::Horizontal, m_deadTimeGroup);
    m_deadTime->setObjectName(u"LMDTrackBar6"_s);
    // The bar runs over 0..50 in the same units as the stored counterDeadTime. refreshBasics loads
    // the stored value straight into it, and the release handler writes it straight back.
    m_deadTime->setRange(0, 50);
    m_deadTime->setPageStep(5);
    m_deadTime->setTickInterval(5);
    m_deadTime->setTickPosition(QSlider::TicksBelow);
    dg->addWidget(m_deadTime, 1);
    m_deadTimeValue = label(u"LMDSimpleLabel84"_s, deadTimeLabel(0), m_deadTimeGroup);
    m_deadTimeValue->setMinimumWidth(48);
    m_deadTimeValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dg->addWidget(m_deadTimeValue);
    // The unit travels in the value label's text; this one only keeps its line
    // of the language file.
    label(u"LMDSimpleLabel82"_s, u"sec"_s, m_deadTimeGroup)->hide();
    v->addWidget(m_deadTimeGroup);
    // While the handle is dragged only the label follows the bar, and SetupData is written once on
    // release.
    connect(m_deadTime, &QSlider::valueChanged, this, [this](int pos) {
        m_deadTimeValue->setText(deadTimeLabel(pos));
        // Keys and clicks beside the handle move the bar without a release.
        if (!m_deadTime->isSliderDown())
            m_data.global.counterDeadTime = std::uint8_t(deadTimeStored(pos));
    });
    // On release the position goes through deadTimeStored, is written to SetupData, and is set
    // back on the bar with its signals blocked. The handle then shows exactly what was stored, and
    // valueChanged does not run a second time.
    connect(m_deadTime, &QSlider::sliderReleased, this, [this] {
        const int stored = deadTimeStored(m_deadTime->value());
        m_data.global.counterDeadTime = std::uint8_t(stored);
        const QSignalBlocker block(m_deadTime);
        m_deadTime->setValue(stored);
    });

    auto* totals = new QGroupBox(u"Zählerstände"_s, this);
    totals->setObjectName(u"LMDGroupBox3"_s);
    auto* tv = new QVBoxLayout(totals);
    auto* months = new QGridLayout;
    const QString monthNames[2] = {u"Monat A"_s, u"Monat B"_s};
    // Month A is column 0 and month B is column 1. Each column has a caption label (Label3,
    // Label4) above a checkable button, and clicking the button shows that month's totals.
    for (int m = 0; m < 2; ++m) {
        months->addWidget(label(u"Label%1"_s.arg(3 + m), monthNames[m], totals), 0, m);
        auto* b =
            namedButton(m == 0 ? u"MonthButtonA"_s : u"MonthButtonB"_s, monthNames[m], totals);
        b->setCheckable(true);
        b->setMinimumWidth(150);
        months->addWidget(b, 1, m);
        m_monthButtons[std::size_t(m)] = b;
        connect(b, &QToolButton::clicked, this, [this, m] { showMonth(m); });
    }
    tv->addLayout(months);
    // Lists CounterList1 and CounterList2 hold setup 1 and setup 2; each sits under its own "Setup
    // n" label.
    for (int s = 0; s < 2; ++s) {
        tv->addWidget(label(u"Label%1"_s.arg(1 + s), u"Setup %1"_s.arg(s + 1), totals));
        m_lists[std::size_t(s)] = counterList(u"CounterList%1"_s.arg(s + 1), totals);
        tv->addWidget(m_lists[std::size_t(s)]);
    }
    auto* legend = new QHBoxLayout;
    legend->addWidget(label(u"LMDSimpleLabel83"_s, u"Objekte ein"_s, totals));
    legend->addStretch(1);
    legend->addWidget(label(u"LMDSimpleLabel85"_s, u"Objekte aus"_s, totals));
    tv->addLayout(legend);
    v->addWidget(totals);

    // SetupData never sees this box; the owner reads it through csvWanted.
    m_csv = new QCheckBox(u"csv-Datei speichern"_s, this);
    m_csv->setObjectName(u"LMDCheckBox29"_s);
    v->addWidget(m_csv);
    auto* buttons = new QHBoxLayout;
    QToolButton* read = namedButton(u"LMDSpeedButton22"_s, u"Zähler auslesen"_s, this);
    QToolButton* clear = namedButton(u"LMDSpeedButton23"_s, u"Zähler löschen"_s, this);
    read->setMinimumWidth(150);
    clear->setMinimumWidth(150);
    buttons->addWidget(read);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    v->addLayout(buttons);
    v->addStretch(1);
    // The buttons are wired straight to the page's signals, so a click does nothing here.
    connect(read, &QToolButton::clicked, this, &CounterPage::readRequested);
    connect(clear, &QToolButton::clicked, this, &CounterPage::clearRequested);

    // Texts the language file fills for the clear question and the month names.
    m_clearTitle = label(u"Label8"_s, u"Zähler löschen"_s, this);
    m_clearText = label(u"Label7"_s, u"Alle Zählerstände im KVT löschen?"_s, this);
    m_clearTitle->hide();
    m_clearText->hide();
    // Hidden; its items 0 to 11 are the month names and items 12 and 13 are "Monat A" and "Monat
    // B". setMonthCaptions picks button captions from it by row, so a language file that replaces
    // these items also changes the captions.
    m_months = new QListWidget(this);
    m_months->setObjectName(u"ListBox1"_s);
    for (const char* name : {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August",
                             "September", "Oktober", "November", "Dezember", "Monat A", "Monat B"})
        m_months->addItem(QString::fromUtf8(name));
    m_months->hide();

    // Connected after the counter boxes exist, because aktivToggled checks and unchecks them.
    connect(m_aktiv, &QCheckBox::toggled, this, &CounterPage::aktivToggled);
    refreshCounterView();
}

void CounterPage::setGroupsEnabled(bool on) {
    m_counterGroup->setEnabled(on);
    m_deadTimeGroup->setEnabled(on);
}

// Both blockers stop the bar and "aktiv" handlers from firing, so loading them does not write
// SetupData or emit flagsChanged.
void CounterPage::refreshBasics() {
    const QSignalBlocker blockBar(m_deadTime);
    m_deadTime->setValue(m_data.global.counterDeadTime);
    // In seconds, as the bar shows it while it moves: the bare stored number
    // (tenths) beside "sec" would read ten times too long.
    m_deadTimeValue->setText(deadTimeLabel(m_data.global.counterDeadTime));
    // "aktiv" is checked, and both groups are enabled, when any counter flag of either setup is
    // set.
    const bool any = m_data.global.counterFlags != 0;
    const QSignalBlocker blockAktiv(m_aktiv);
    m_aktiv->setChecked(any);
    setGroupsEnabled(any);
}

// The counter boxes are loaded for the current setup only; blocking each box keeps its toggled
// handler from calling setCounterEnabled and emitting counterBoxChanged.
void CounterPage::refreshCounterView() {
    refreshBasics();
    for (int n = 0; n < 4; ++n) {
        const QSignalBlocker block(m_boxes[std::size_t(n)]);
        m_boxes[std::size_t(n)]->setChecked(counterEnabled(m_data, m_data.currentSetup, n));
    }
}

// Reads the boxes, not SetupData; the two agree because each box writes through as it toggles and
// each refresh loads it back.
std::array<bool, 4> CounterPage::zonesShown() const {
    std::array<bool, 4> shown{};
    for (int n = 0; n < 4; ++n) shown[std::size_t(n)] = m_boxes[std::size_t(n)]->isChecked();
    return shown;
}

// Turning "aktiv" on only enables the groups and leaves the flags alone, so with no flags set all
// four boxes stay unchecked until one is ticked.
void CounterPage::aktivToggled(bool on) {
    if (on) {
        setGroupsEnabled(true);
    } else {
        // Both setups' counters go off, not only the selected setup's.
        m_data.global.counterFlags = 0;
        setGroupsEnabled(false);
    }
    // Only reachable with "aktiv" on, since turning it off has just zeroed the flags; it reloads
    // the boxes of the current setup.
    if (m_data.global.counterFlags != 0) refreshCounterView();
    // The flags are already zero, so the boxes are cleared with their signals blocked and no
    // per-counter write happens.
    if (!on) {
        for (QCheckBox* box : m_boxes) {
            const QSignalBlocker block(box);
            box->setChecked(false);
        }
    }
    Q_EMIT flagsChanged();
}

// Month 1 is B and any other value is treated as A. One button is checked to match.
void CounterPage::showMonth(int month) {
    // Totals are kept in blocks of 16 per month. Each counter c has four entries at base + 4c: In
    // for setup 1, In for setup 2, Out for setup 1, Out for setup 2. For example, month B, counter
    // 3 (c = 2), setup 2 (s = 1) reads In from index 16 + 8 + 1 = 25 and Out from index 27.
    const int base = month == 1 ? 16 : 0;
    m_monthButtons[0]->setChecked(month != 1);
    m_monthButtons[1]->setChecked(month == 1);
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 4; ++c) {
            QTreeWidgetItem* row = m_lists[std::size_t(s)]->topLevelItem(c);
            row->setText(1, QString::number(m_totals[std::size_t(base + 4 * c + s)]));
            row->setText(2, QString::number(m_totals[std::size_t(base + 4 * c + 2 + s)]));
        }
}

// A missing list row gives an empty caption instead of a null access.
void CounterPage::setMonthCaptions(int monthA, int monthB) {
    auto item = [this](int row) {
        QListWidgetItem* i = m_months->item(row);
        return i ? i->text() : QString();
    };
    // A month from 1 to 12 selects row month - 1; for example, monthA = 3 selects row 2, "März".
    // Zero, a negative value or anything above 12 falls back to row 12 ("Monat A") for A and row
    // 13 ("Monat B") for B.
    m_monthButtons[0]->setText(item(monthA >= 1 && monthA <= 12 ? monthA - 1 : 12));
    m_monthButtons[1]->setText(item(monthB >= 1 && monthB <= 12 ? monthB - 1 : 13));
}

bool CounterPage::csvWanted() const {
    return m_csv->isChecked();
}

// Both texts come from the hidden labels, so they are whatever the language file last put there,
// or the German defaults.
QString CounterPage::clearTitle() const {
    return m_clearTitle->text();
}

QString CounterPage::clearText() const {
    return m_clearText->text();
}

}  // namespace quorva::editor
