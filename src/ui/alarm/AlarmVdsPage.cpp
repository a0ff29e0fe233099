/*
 * Builds the VDS protocol tab and writes each operator change into the global block of the shared
 * edit copy, then emits edited. The dialog answers with a full refresh, which calls refresh() here
 * to set every control back from the copy. Base addresses are taken on key release through an
 * event filter; the receiver type and client address come from signals that fire only on the
 * operator's choice. The per-setup switches read and write the entry for the setup the dialog has
 * selected.
 */
#include "ui/alarm/AlarmVdsPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cstdint>

#include "setup/AlarmRules.h"
#include "ui/alarm/AlarmControls.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva::alarm {
namespace {

using widgets::label;
using widgets::named;

}  // namespace

AlarmVdsPage::AlarmVdsPage(AlarmEditCopy& edit, QWidget* parent) : QWidget(parent), m_edit(edit) {
    setObjectName(u"LMDTabSheet5"_s);
    auto* params = named(new QGroupBox(u"Globale Parameter"_s, this), u"LMDGroupBox5"_s);
    auto* bl = new QGridLayout(params);
    bl->addWidget(label(u"LMDSimpleLabel12"_s, u"Basisadressen:"_s, params), 0, 0, 1, 6);
    // Together with setMaxLength(2), the validator lets each field be empty or hold at most two
    // hex digits.
    const auto hex = QRegularExpression(u"[0-9A-Fa-f]{0,2}"_s);
    for (int i = 0; i < 3; ++i) {
        m_base[i] = named(new QLineEdit(params), u"LMDMaskEdit%1"_s.arg(i + 2));
        m_base[i]->setMaxLength(2);
        m_base[i]->setFixedWidth(36);
        m_base[i]->setValidator(new QRegularExpressionValidator(hex, m_base[i]));
        m_base[i]->installEventFilter(this);
        // Each field sits after its number label, with labels in grid columns 0, 2 and 4 and
        // fields in 1, 3 and 5; this is why the captions above and below span six columns.
        bl->addWidget(new QLabel(u"%1."_s.arg(i + 1), params), 1, 2 * i);
        bl->addWidget(m_base[i], 1, 2 * i + 1);
    }
    bl->addWidget(label(u"LMDSimpleLabel13"_s, u"(Hex -Eingabe)"_s, params), 2, 0, 1, 6);
    m_sabotage = checkBox(u"LMDCheckBox11"_s, u"Sabotagealarm senden"_s, params);
    m_sabotage->hide();
    connect(m_sabotage, &QCheckBox::clicked, this, [this](bool on) {
        m_edit.global().vdsSabotageAlarm = on ? 1 : 0;
        Q_EMIT edited();
    });

    auto* receiver = named(new QGroupBox(u"Empfänger"_s, this), u"LMDGroupBox6"_s);
    auto* types = named(new QWidget(receiver), u"LMDRadioGroup1"_s);
    auto* tl = new QVBoxLayout(types);
    tl->setContentsMargins(0, 0, 0, 0);
    m_receiverType = new QButtonGroup(this);
    const QString typeNames[3] = {u"BZ"_s, u"GMZ"_s, u"DMD-4"_s};
    for (int t = 0; t < 3; ++t) {
        auto* r = new QRadioButton(typeNames[t], types);
        // Button ids 0, 1 and 2 are stored as vdsReceiverType as they stand, and refresh finds the
        // button again by the same id.
        m_receiverType->addButton(r, t);
        tl->addWidget(r);
    }
    connect(m_receiverType, &QButtonGroup::idClicked, this, [this](int t) {
        m_edit.global().vdsReceiverType = t;
        Q_EMIT edited();
    });
    m_clientAddress = named(new QComboBox(receiver), u"LMDLabeledListComboBox1"_s);
    for (int a = 1; a <= 8; ++a) m_clientAddress->addItem(QString::number(a));
    auto* clientLabel = new QLabel(u"Client - Adresse"_s, receiver);
    clientLabel->setBuddy(m_clientAddress);
    // activated fires only on the operator's choice, not on refresh's setCurrentIndex. The stored
    // value is the index, so item 1 is stored as 0 and item 8 as 7.
    connect(m_clientAddress, &QComboBox::activated, this, [this](int a) {
        m_edit.global().vdsClientAddress = a;
        Q_EMIT edited();
    });
    auto* rl = new QGridLayout(receiver);
    rl->addWidget(types, 0, 0, 2, 1);
    rl->addWidget(clientLabel, 0, 1);
    rl->addWidget(m_clientAddress, 1, 1, Qt::AlignTop);

    // The per-setup VDS switches exist but are not offered.
    auto* perSetup = named(new QGroupBox(u"Zeitzonenparameter"_s, this), u"LMDGroupBox12"_s);
    m_vdsAlarm = checkBox(u"LMDCheckBox12"_s, u"VDS-Alarm senden"_s, perSetup);
    m_preAlarm = checkBox(u"LMDCheckBox13"_s, u"Voralarm senden"_s, perSetup);
    m_globalAlarm = checkBox(u"LMDCheckBox14"_s, u"Globalen Alarm senden"_s, perSetup);
    auto* pl = new QVBoxLayout(perSetup);
    for (QCheckBox* c : {m_vdsAlarm, m_preAlarm, m_globalAlarm}) pl->addWidget(c);
    perSetup->hide();
    connect(m_vdsAlarm, &QCheckBox::clicked, this, [this](bool on) {
        // These write the entry of the selected setup; the dialog keeps m_edit.setup clamped to 0
        // or 1.
        m_edit.global().vdsAlarm[m_edit.setup] = on ? 1 : 0;
        Q_EMIT edited();
    });
    connect(m_preAlarm, &QCheckBox::clicked, this, [this](bool on) {
        m_edit.global().vdsPreAlarm[m_edit.setup] = on ? 1 : 0;
        Q_EMIT edited();
    });
    connect(m_globalAlarm, &QCheckBox::clicked, this, [this](bool on) {
        m_edit.global().vdsGlobalAlarm[m_edit.setup] = on ? 1 : 0;
        Q_EMIT edited();
    });

    auto* row = new QHBoxLayout;
    row->addWidget(params);
    row->addWidget(receiver);
    row->addWidget(perSetup);
    row->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading(u"LMDSimpleLabel9"_s, u"VDS - Protokoll"_s, this));
    v->addSpacing(6);
    v->addLayout(row);
    v->addStretch(1);
}

void AlarmVdsPage::refresh() {
    const GlobalBlock& g = m_edit.global();
    // listItem shows an out-of-range stored value as the first item, so receiver type 5 shows BZ
    // and client address 9 shows 1; the stored value itself is not changed here.
    if (QAbstractButton* b = m_receiverType->button(listItem(g.vdsReceiverType, 3)))
        setChecked(b, true);
    m_clientAddress->setCurrentIndex(listItem(g.vdsClientAddress, 8));
    // setEditText keeps the caret in place, since this runs after every key released in one of the
    // fields.
    for (int i = 0; i < 3; ++i) setEditText(m_base[i], baseAddressText(g.vdsBaseAddress[i]));
    setChecked(m_sabotage, g.vdsSabotageAlarm == 1);
    setChecked(m_vdsAlarm, g.vdsAlarm[m_edit.setup] == 1);
    setChecked(m_preAlarm, g.vdsPreAlarm[m_edit.setup] == 1);
    setChecked(m_globalAlarm, g.vdsGlobalAlarm[m_edit.setup] == 1);
}

bool AlarmVdsPage::eventFilter(QObject* watched, QEvent* event) {
    // Key releases in any of the three fields are handled here; the event still passes on to the
    // field.
    if (event->type() == QEvent::KeyRelease) {
        for (int i = 0; i < 3; ++i)
            if (watched == m_base[i]) baseAddressKeyReleased(i);
    }
    return QWidget::eventFilter(watched, event);
}

void AlarmVdsPage::baseAddressKeyReleased(int index) {
    std::int32_t& v = m_edit.global().vdsBaseAddress[index];
    // Whether the field was empty is read before the value is parsed and stored.
    const bool emptied = m_base[index]->text().isEmpty();
    // The previous value is passed to parseBaseAddress together with the text.
    v = parseBaseAddress(m_base[index]->text(), v);
    Q_EMIT edited();
    // edited makes the dialog refresh this page, which sets the field from the stored value.
    // Selecting all of it afterwards lets the next digit replace whatever the refresh put back
    // into the emptied field.
    if (emptied) m_base[index]->selectAll();
}

}  // namespace quorva::alarm
