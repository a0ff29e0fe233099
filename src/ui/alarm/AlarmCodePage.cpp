/*
 * Builds the alarm code page and keeps its ASCII and HEX CodeGrid rows in step with the selected
 * area's code in the edit copy. A key release in either row goes to the rule functions
 * asciiKeyReleased or hexKeyReleased, which take the area and return a GridStep naming the next
 * column; the page then rewrites the rows through refill(). refill sets the edit copy's refreshing
 * flag while it writes cells, so the ASCII edit handler skips those writes. The copy panel copies
 * the code of one area slot to any set of other slots in bank 0 of the current setup.
 */
#include "ui/alarm/AlarmCodePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "alarm/AlarmCodes.h"
#include "ui/alarm/AlarmControls.h"
#include "ui/alarm/CodeGrid.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva::alarm {
namespace {

using widgets::button;
using widgets::label;
using widgets::named;

constexpr int kCellWidth = 24;
const QString kClearQuestion = u"ACHTUNG: Alarmcodes werden gelöscht!\nFortfahren?"_s;

}  // namespace

AlarmCodePage::AlarmCodePage(AlarmEditCopy& edit, Prompts& prompts, QWidget* parent)
    : QWidget(parent), m_edit(edit), m_prompts(prompts) {
    setObjectName(u"LMDTabSheet1"_s);
    m_areaLabel = label(u"LMDSimpleLabel7"_s, {}, this);
    m_ascii = new CodeGrid(u"StringGrid1"_s, kCellWidth, this);
    m_hex = new CodeGrid(u"StringGrid2"_s, kCellWidth, this);
    // A HEX cell takes at most three characters.
    for (int c = 0; c < kCodeColumns; ++c) m_hex->cell(c)->setMaxLength(3);

    connect(m_ascii, &CodeGrid::cellTextEdited, this, [this](int c, const QString& text) {
        // Skipped while refill writes the cells, so only typed text is trimmed.
        if (m_edit.refreshing) return;
        const QString t = trimAsciiCell(text);
        // The cell is written only when trimming changed the text, so unchanged text is not set
        // again.
        if (t != text) m_ascii->cell(c)->setText(t);
    });
    connect(m_hex, &CodeGrid::cellTextEdited, this, [this](int c, const QString& text) {
        const QString t = trimHexCell(text);
        if (t != text) m_hex->cell(c)->setText(t);
    });
    connect(m_ascii, &CodeGrid::keyReleased, this, &AlarmCodePage::asciiKeyReleased);
    connect(m_hex, &CodeGrid::keyReleased, this, &AlarmCodePage::hexKeyReleased);
    for (CodeGrid* g : {m_ascii, m_hex}) {
        // Entering or leaving either row rewrites both from the area's code, replacing any cell
        // text the key rules did not take.
        connect(g, &CodeGrid::focusEntered, this, [this] { refill(); });
        connect(g, &CodeGrid::focusLeft, this, [this] { refill(); });
    }

    m_clear = button(u"LMDSpeedButton1"_s, u"Löschen"_s, this);
    m_copyToggle = button(u"LMDSpeedButton2"_s, u"Alarmcodes kopieren"_s, this);
    m_copyToggle->setCheckable(true);
    connect(m_clear, &QPushButton::clicked, this, &AlarmCodePage::clearClicked);
    connect(m_copyToggle, &QPushButton::toggled, this, &AlarmCodePage::copyPanelToggled);

    m_copyPanel = named(new QGroupBox(this), u"LMDGroupBox7"_s);
    m_copyFrom = named(new QComboBox(m_copyPanel), u"LMDComboBox4"_s);
    // Item index n stands for area slot n + 2, as copyClicked and copyPanelToggled both use it.
    for (int a = 1; a <= 6; ++a) m_copyFrom->addItem(QString::number(a));
    auto* targets = new QHBoxLayout;
    for (int a = 0; a < 6; ++a) {
        m_copyTo[a] = checkBox(u"LMDCheckBox%1"_s.arg(a + 5), u"%1."_s.arg(a + 1), m_copyPanel);
        targets->addWidget(m_copyTo[a]);
    }
    targets->addStretch(1);
    auto* copy = button(u"LMDSpeedButton3"_s, u"Kopieren"_s, m_copyPanel);
    connect(copy, &QPushButton::clicked, this, &AlarmCodePage::copyClicked);
    auto* pl = new QGridLayout(m_copyPanel);
    pl->addWidget(label(u"LMDSimpleLabel11"_s, u"Von Ereignisfeld"_s, m_copyPanel), 0, 0);
    pl->addWidget(m_copyFrom, 0, 1, Qt::AlignLeft);
    pl->addWidget(label(u"LMDSimpleLabel10"_s, u"nach Ereignisfeld"_s, m_copyPanel), 1, 0);
    pl->addLayout(targets, 1, 1);
    pl->addWidget(copy, 2, 1, Qt::AlignLeft);
    pl->setColumnStretch(2, 1);
    // The panel stays hidden until the copy toggle is checked.
    m_copyPanel->hide();

    auto* title = new QHBoxLayout;
    title->addWidget(heading(u"LMDSimpleLabel4"_s, u"Alarmcode über TCP/IP"_s, this));
    title->addSpacing(20);
    title->addWidget(m_areaLabel);
    title->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_clear);
    actions->addWidget(m_copyToggle);
    actions->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addLayout(title);
    v->addSpacing(6);
    v->addWidget(label(u"LMDSimpleLabel2"_s, u"ASCII"_s, this));
    v->addWidget(m_ascii);
    v->addWidget(label(u"LMDSimpleLabel3"_s, u"HEX"_s, this));
    v->addWidget(m_hex);
    v->addSpacing(6);
    v->addLayout(actions);
    v->addWidget(m_copyPanel);
    v->addStretch(1);
}

void AlarmCodePage::setAreaText(const QString& text) {
    m_areaLabel->setText(text);
}

void AlarmCodePage::refill(bool keepCurrentHex) {
    m_edit.refreshing = true;
    const AlarmArea& a = m_edit.area();
    // The stored count is bounded to 0..kAlarmCodes so it never indexes past alarmCode; columns
    // from the count onward show kNoAlarmCode.
    const int count = std::clamp(a.alarmCodeCount, 0, kAlarmCodes);
    for (int c = 0; c < kCodeColumns; ++c) {
        const std::int32_t code = c < count ? a.alarmCode[c] : kNoAlarmCode;
        m_ascii->setCellText(c, asciiCellText(code));
        // With keepCurrentHex, the HEX cell under the caret keeps its typed text, while every
        // other cell is rewritten.
        if (!(keepCurrentHex && c == m_hex->currentColumn()))
            m_hex->setCellText(c, hexCellText(code));
    }
    m_edit.refreshing = false;
}

void AlarmCodePage::startOver() {
    m_ascii->setCurrentColumn(0);
    m_hex->setCurrentColumn(0);
    refill();
}

void AlarmCodePage::closeCopyPanel() {
    m_copyToggle->setChecked(false);
}

void AlarmCodePage::areaChosen() {
    if (m_copyToggle->isChecked()) copyPanelToggled(true);
}

void AlarmCodePage::asciiKeyReleased(int column, int key) {
    const GridStep step = alarm::asciiKeyReleased(
        m_edit.area(), column, m_ascii->cell(column)->text(), key, m_ascii->edited(column));
    refill();
    // The caret moves only when the step names another column.
    if (step.column != column) m_ascii->setCurrentColumn(step.column);
}

void AlarmCodePage::hexKeyReleased(int column, int key) {
    const GridStep step =
        alarm::hexKeyReleased(m_edit.area(), column, m_hex->cell(column)->text(), key);
    // A step without refillCurrent keeps the typed HEX cell as it is; with it, that cell is
    // rewritten from the code as well.
    refill(!step.refillCurrent);
    if (step.column != column) m_hex->setCurrentColumn(step.column);
}

void AlarmCodePage::clearClicked() {
    // Answering no leaves the code as it is.
    if (!m_prompts.askWarning(window()->windowTitle(), kClearQuestion)) return;
    clearCode(m_edit.area());
    refill();
}

void AlarmCodePage::copyPanelToggled(bool open) {
    if (open) {
        // The source starts at the current slot, and that slot's target box is unchecked and
        // disabled; changing the source list later does not move the disabled box.
        m_copyFrom->setCurrentIndex(m_edit.slot - 2);
        for (int a = 0; a < 6; ++a) {
            m_copyTo[a]->setChecked(false);
            m_copyTo[a]->setEnabled(a != m_edit.slot - 2);
        }
    }
    m_copyPanel->setVisible(open);
}

void AlarmCodePage::copyClicked() {
    unsigned targets = 0;
    for (int a = 0; a < 6; ++a)
        if (m_copyTo[a]->isChecked()) targets |= 1u << (a + 2);
    // Codes are copied only within bank 0 of the current setup.
    copyCode(m_edit.data->setups[m_edit.setup].banks[0], m_copyFrom->currentIndex() + 2, targets);
    Q_EMIT edited();
    refill();
    // Unchecking the toggle emits toggled, and copyPanelToggled(false) then hides the panel.
    m_copyToggle->setChecked(false);
}

}  // namespace quorva::alarm
