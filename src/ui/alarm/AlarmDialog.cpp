/*
 * Builds the alarm dialog's left column and its two tabs, and keeps an edit copy of both setups
 * and the global block that is written back only on OK or Übernehmen. Changes flow one way: a
 * control's handler or a page's edited signal writes into m_edit, then refresh() sets every
 * control from the copy. While it does, m_edit.refreshing is raised so toggles it causes are not
 * taken as edits. takeEditCopy() refills the copy from the setup at construction and on each
 * non-spontaneous show, and apply() generates the codes in the copy before copying it back.
 */
#include "ui/alarm/AlarmDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "alarm/AlarmCodes.h"
#include "alarm/CgiIni.h"
#include "setup/AlarmRules.h"
#include "ui/alarm/AlarmCgiPage.h"
#include "ui/alarm/AlarmCodePage.h"
#include "ui/alarm/AlarmCodesTab.h"
#include "ui/alarm/AlarmControls.h"
#include "ui/alarm/AlarmPicturePage.h"
#include "ui/alarm/AlarmVdsPage.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

using alarm::checkBox;
using alarm::heading;
using alarm::setChecked;
using widgets::button;
using widgets::label;
using widgets::named;

// Unchecks a radio button whose siblings are all unchecked as well.
void clearRadio(QRadioButton* b) {
    // A checked auto-exclusive radio button ignores setChecked(false), so exclusivity is switched
    // off for the moment; this lets refresh clear both reporting buttons when neither method is
    // on.
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
}

}  // namespace

// m_edit is a member and exists before the body runs, so the pages built below can keep a
// reference to it for the dialog's whole life.
AlarmDialog::AlarmDialog(SetupData& setup, const i18n::MessageTable& messages, Prompts& prompts,
                         const QString& programFolder, QWidget* parent)
    : QDialog(parent), m_data(setup), m_messages(messages) {
    setObjectName(u"TAlarmF"_s);
    setWindowTitle(u"Alarmparameter"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_tabs = named(new QTabWidget(this), u"LMDPageControl1"_s);
    m_codesTab = new alarm::AlarmCodesTab(m_edit, prompts, this);
    m_tabs->addTab(m_codesTab, u"AlarmCodes"_s);
    m_picturePage = new alarm::AlarmPicturePage(m_edit, this);
    m_tabs->addTab(m_picturePage, u"Alarm Picture"_s);
    // A page that changed the edit copy has every control show it again.
    connect(m_codesTab, &alarm::AlarmCodesTab::edited, this, &AlarmDialog::refresh);
    connect(m_codesTab->codePage(), &alarm::AlarmCodePage::edited, this, &AlarmDialog::refresh);
    connect(m_codesTab->vdsPage(), &alarm::AlarmVdsPage::edited, this, &AlarmDialog::refresh);
    connect(m_picturePage, &alarm::AlarmPicturePage::edited, this, &AlarmDialog::refresh);
    // The picture page only asks; the request goes nowhere until setRemoteIpHandler has installed
    // a non-empty handler, and the page's button stays disabled until then.
    connect(m_picturePage, &alarm::AlarmPicturePage::remoteIpRequested, this, [this] {
        if (m_remoteIp) m_remoteIp();
    });

    // The main window sizes the dialog; where it is smaller than the
    // controls need, the content scrolls.
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    // buildLeftColumn() must run before takeEditCopy() below, because refresh() touches every
    // left-column control and would otherwise dereference null members.
    layout->addWidget(buildLeftColumn());
    layout->addWidget(m_tabs, 1);
    auto* scroll = named(new QScrollArea(this), u"ContentFrame"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    resize(1270, 617);

    // Indexes and CGI commands are added once, before the first refresh; Cgi.ini is read only
    // here, so a change to it shows only in a dialog built afterwards.
    m_codesTab->addIndexes();
    m_codesTab->cgiPage()->addCommands(alarm::readCgiCommands(alarm::cgiIniPath(programFolder)));
    // Until the first show, the controls show the setup as it is.
    takeEditCopy();
}

AlarmDialog::~AlarmDialog() = default;

void AlarmDialog::setRemoteIpHandler(std::function<void()> handler) {
    m_remoteIp = std::move(handler);
    // The button's state follows whether the handler is empty, so passing an empty function
    // disables it again.
    m_picturePage->setRemoteIpEnabled(static_cast<bool>(m_remoteIp));
}

// ---- building ----------------------------------------------------------------------

QWidget* AlarmDialog::buildLeftColumn() {
    auto* column = new QWidget(this);
    // As wide as the code grids leave room for; longer captions of another
    // language widen it, and then the dialog scrolls.
    column->setMinimumWidth(250);
    column->setMaximumWidth(320);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);

    auto* setupGroup = named(new QGroupBox(u"Zeitzone"_s, column), u"LMDGroupBox2"_s);
    auto* setupPanel = named(new QWidget(setupGroup), u"LMDButtonPanel3"_s);
    auto* sl = new QHBoxLayout(setupPanel);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(1);
    m_setupButtons = new QButtonGroup(this);
    // Button ids 0 and 1 are the setup numbers themselves, so idClicked hands selectSetup the
    // setup directly and refresh finds the button again by m_edit.setup.
    for (int z = 0; z < 2; ++z) {
        auto* b = new QToolButton(setupPanel);
        b->setText(u"Z%1"_s.arg(z + 1));
        b->setCheckable(true);
        b->setFixedSize(60, 30);
        m_setupButtons->addButton(b, z);
        sl->addWidget(b);
    }
    sl->addStretch(1);
    (new QVBoxLayout(setupGroup))->addWidget(setupPanel);
    connect(m_setupButtons, &QButtonGroup::idClicked, this, &AlarmDialog::selectSetup);

    auto* globalGroup =
        named(new QGroupBox(u"Globale Alarmparameter"_s, column), u"LMDGroupBox1"_s);
    m_relayBreak = checkBox(u"LMDCheckBox20"_s, u"Alarmrelais ist Öffnerkontakt"_s, globalGroup);
    m_contactBreak =
        checkBox(u"LMDCheckBox22"_s, u"Externer Kontakt ist Öffnerkontakt"_s, globalGroup);
    m_tcp = named(new QRadioButton(u"Alarm über TCP/IP"_s, globalGroup), u"LMDRadioButton1"_s);
    m_vds = named(new QRadioButton(u"VDS Protokoll aktiv"_s, globalGroup), u"LMDRadioButton2"_s);
    auto* gl = new QVBoxLayout(globalGroup);
    gl->setContentsMargins(6, 4, 6, 4);
    for (QWidget* w : std::initializer_list<QWidget*>{m_relayBreak, m_contactBreak, m_tcp, m_vds})
        gl->addWidget(w);
    // clicked fires only on the operator's action, not on refresh's setChecked, so these handlers
    // never write back a value that refresh has just shown.
    connect(m_relayBreak, &QCheckBox::clicked, this, [this](bool on) {
        global().relayBreakContact = on ? 1 : 0;
        refresh();
    });
    connect(m_contactBreak, &QCheckBox::clicked, this, [this](bool on) {
        global().contactBreakContact = on ? 1 : 0;
        refresh();
    });
    // Both radios go through reportingChosen, which records the choice with setReporting in the
    // global block; the buttons' own states are then set by refresh.
    connect(m_tcp, &QRadioButton::clicked, this, [this] { reportingChosen(m_tcp); });
    connect(m_vds, &QRadioButton::clicked, this, [this] { reportingChosen(m_vds); });

    auto* areaGroup = named(new QGroupBox(u"Flächenparameter"_s, column), u"LMDGroupBox4"_s);
    auto* slotPanel = named(new QWidget(areaGroup), u"LMDButtonPanel1"_s);
    auto* al = new QHBoxLayout(slotPanel);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(1);
    m_slotButtons = new QButtonGroup(this);
    for (int a = 1; a <= 6; ++a) {
        auto* b = new QToolButton(slotPanel);
        b->setText(QString::number(a));
        b->setCheckable(true);
        b->setFixedSize(36, 30);
        // Ids run from a + 1, so the buttons captioned 1 to 6 carry slot ids 2 to 7, the range
        // m_edit.slot is clamped to.
        m_slotButtons->addButton(b, a + 1);
        al->addWidget(b);
    }
    al->addStretch(1);
    connect(m_slotButtons, &QButtonGroup::idClicked, this, &AlarmDialog::selectSlot);
    m_areaLabel = heading(u"LMDSimpleLabel5"_s, {}, areaGroup);
    m_kindLabel = label(u"LMDSimpleLabel6"_s, {}, areaGroup);
    m_switchRelay = checkBox(u"LMDCheckBox1"_s, u"Alarmrelais schalten"_s, areaGroup);
    m_evalContact = checkBox(u"LMDCheckBox2"_s, u"Externen Kontakt auswerten"_s, areaGroup);
    m_networkAlarm = checkBox(u"LMDCheckBox3"_s, u"Alarmcode über Netzwerk senden"_s, areaGroup);
    m_videoStream = checkBox(u"LMDCheckBox4"_s, u"Videostream über Netzwerk senden"_s, areaGroup);
    m_videoStream->hide();
    auto* labels = new QHBoxLayout;
    labels->addWidget(m_areaLabel);
    labels->addSpacing(10);
    labels->addWidget(m_kindLabel, 1);
    auto* avl = new QVBoxLayout(areaGroup);
    avl->setContentsMargins(6, 4, 6, 4);
    avl->addWidget(slotPanel);
    avl->addLayout(labels);
    for (QWidget* w : std::initializer_list<QWidget*>{m_switchRelay, m_evalContact, m_networkAlarm})
        avl->addWidget(w);
    connect(m_switchRelay, &QCheckBox::clicked, this, [this](bool on) {
        area().switchRelay = on ? 1 : 0;
        refresh();
    });
    connect(m_evalContact, &QCheckBox::clicked, this, [this](bool on) {
        area().evalExternalContact = on ? 1 : 0;
        refresh();
    });
    connect(m_networkAlarm, &QCheckBox::clicked, this, &AlarmDialog::networkAlarmChanged);
    // toggled, unlike clicked, also fires on programmatic changes, which is why
    // networkAlarmChanged returns early while m_edit.refreshing is set.
    connect(m_videoStream, &QCheckBox::toggled, this, &AlarmDialog::networkAlarmChanged);

    auto* ok = button(u"LMDSpeedButton6"_s, u"OK"_s, column);
    auto* take = button(u"LMDSpeedButton7"_s, u"Übernehmen"_s, column);
    auto* cancel = button(u"LMDSpeedButton8"_s, u"Abbruch"_s, column);
    // OK writes the copy back and closes; accept() ends in done(), which emits closed().
    connect(ok, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    // Übernehmen writes back but keeps the dialog open, then shows the copy as apply() left it,
    // with the codes already generated in it.
    connect(take, &QPushButton::clicked, this, [this] {
        apply();
        refresh();
        m_codesTab->codePage()->refill();
    });
    // Abbruch only rejects, so m_data stays untouched; the edit copy keeps the operator's changes
    // until the next show replaces it.
    connect(cancel, &QPushButton::clicked, this, &AlarmDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(ok);
    buttons->addWidget(take);
    buttons->addWidget(cancel);

    v->addWidget(setupGroup);
    v->addWidget(globalGroup);
    v->addWidget(areaGroup);
    v->addStretch(1);
    v->addLayout(buttons);
    return column;
}

// ---- showing and refreshing ---------------------------------------------------------

void AlarmDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show through show() or exec() starts over from the setup and the first tab,
    // so a restore keeps unsaved edits.
    if (!event->spontaneous()) {
        takeEditCopy();
        m_tabs->setCurrentIndex(0);
    }
}

void AlarmDialog::takeEditCopy() {
    SetupData& edit = *m_edit.data;
    // Only the two setups and the global block are copied, and apply() writes back only these;
    // other SetupData fields are not edited by this dialog.
    edit.setups[0] = m_data.setups[0];
    edit.setups[1] = m_data.setups[1];
    edit.global = m_data.global;
    // The edit copy may come from anywhere; the grids rely on whole codes.
    alarm::normaliseCodes(edit);
    alarm::clampAlarmTexts(edit.global);
    // Setup and slot are clamped before refresh(), because area() indexes setups[setup] and
    // alarmArea[slot] without a check. For example, a stored slot 0 becomes 2 and a setup 3
    // becomes 1.
    m_edit.setup = std::clamp(m_data.currentSetup, 0, 1);
    m_edit.slot = std::clamp(m_data.currentSlot, 2, kSlots - 1);
    m_codesTab->startOver();
    m_codesTab->codePage()->closeCopyPanel();
    refresh();
    m_codesTab->cgiPage()->load();
    m_codesTab->codePage()->startOver();
}

void AlarmDialog::refresh() {
    // The flag stays up for the whole refresh, including the pages' own refreshes, so signals
    // caused by the setters below are not taken as operator edits.
    m_edit.refreshing = true;
    const GlobalBlock& g = global();
    const AlarmArea& a = area();
    // setChecked acts only when the state differs, so a refresh caused by a click leaves the
    // pressed button as it is.
    setChecked(m_setupButtons->button(m_edit.setup), true);
    setChecked(m_slotButtons->button(m_edit.slot), true);
    // The area number is the slot less one, so slot 2 reads as area 1 and slot 7 as area 6; the
    // code page is given the same text as its heading.
    const QString areaText = m_messages.at(0) + u' ' + QString::number(m_edit.slot - 1);
    m_areaLabel->setText(areaText);
    m_codesTab->codePage()->setAreaText(areaText);
    // Modes 3 and 4 take their texts from the message table and mode 5 is captioned Sabotage; any
    // other mode leaves the label empty.
    m_kindLabel->setText(a.mode == 3   ? m_messages.at(1)
                         : a.mode == 4 ? m_messages.at(2)
                         : a.mode == 5 ? u"Sabotage"_s
                                       : QString());

    setChecked(m_relayBreak, g.relayBreakContact == 1);
    setChecked(m_contactBreak, g.contactBreakContact == 1);
    setChecked(m_switchRelay, a.switchRelay == 1);
    setChecked(m_evalContact, a.evalExternalContact == 1);
    setChecked(m_networkAlarm, a.networkAlarm == 1);

    // Reporting method: the radio buttons here and on the codes tab, then
    // the tab's groups and page.
    if (alarm::reportingPage(g) == alarm::ReportingPage::Vds) {
        setChecked(m_vds, true);
    } else if (g.alarmOverTcp == 1) {
        setChecked(m_tcp, true);
        m_codesTab->showCgiSwitch();
    } else {
        clearRadio(m_tcp);
        clearRadio(m_vds);
    }
    m_codesTab->refresh();
    // A management system makes the codes itself; VDS is then no choice.
    m_vds->setEnabled(g.managementSystem <= 0);

    m_codesTab->vdsPage()->refresh();
    m_picturePage->refresh();
    m_edit.refreshing = false;
}

// ---- handlers ---------------------------------------------------------------------------

void AlarmDialog::selectSetup(int setup) {
    // Clamped as in takeEditCopy, since refresh() indexes the setups by this value.
    m_edit.setup = std::clamp(setup, 0, 1);
    refresh();
    // refresh() shows the new setup first; the CGI page then reloads and the code grid refills for
    // it.
    m_codesTab->cgiPage()->load();
    m_codesTab->codePage()->refill();
}

void AlarmDialog::selectSlot(int slot) {
    m_edit.slot = std::clamp(slot, 2, kSlots - 1);
    // Unlike selectSetup, this tells the code page of the new area before refresh() sets the
    // controls from it.
    m_codesTab->codePage()->areaChosen();
    refresh();
    m_codesTab->cgiPage()->load();
    m_codesTab->codePage()->refill();
}

void AlarmDialog::reportingChosen(QAbstractButton* b) {
    using alarm::Reporting;
    // Any other button leaves the global block as it is and only refreshes.
    if (b == m_tcp)
        alarm::setReporting(global(), Reporting::Tcp);
    else if (b == m_vds)
        alarm::setReporting(global(), Reporting::Vds);
    refresh();
}

void AlarmDialog::networkAlarmChanged() {
    // Toggles caused by refresh() itself are ignored; without this check, setting the box would
    // write the shown value back and start another refresh from inside refresh.
    if (m_edit.refreshing) return;
    area().networkAlarm = m_networkAlarm->isChecked() ? 1 : 0;
    refresh();
}

void AlarmDialog::apply() {
    // The order matters: management settings are stored and codes generated in the edit copy, the
    // CGI page stores its part, and only then is the copy written into m_data, so the setup
    // receives the generated codes.
    m_codesTab->storeManagement();
    alarm::generateCodes(*m_edit.data);
    m_codesTab->cgiPage()->store();
    m_data.setups[0] = m_edit.data->setups[0];
    m_data.setups[1] = m_edit.data->setups[1];
    m_data.global = m_edit.data->global;
    // Emitted after m_data holds the copy, so listeners read the new setup.
    Q_EMIT setupWritten();
}

void AlarmDialog::done(int result) {
    // accept(), reject() and any other call of done() all pass here; closed() is emitted after the
    // base handling has hidden the dialog.
    QDialog::done(result);
    Q_EMIT closed();
}

}  // namespace quorva
