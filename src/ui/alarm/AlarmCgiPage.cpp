/*
 * Builds the CGI page and moves its texts between its controls and the edit copy's global block.
 * The CGI string is kept per setup and per area slot, with slot 2 as the first row, while the user
 * and password form one login shared by all slots. load() fills the controls and store() writes
 * them back; typing and "Add" in between change only the controls. The login box enables or
 * disables both name edits as it toggles.
 */
#include "ui/alarm/AlarmCgiPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "setup/AlarmRules.h"
#include "ui/alarm/AlarmControls.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva::alarm {
namespace {

using widgets::button;
using widgets::label;
using widgets::named;

}  // namespace

AlarmCgiPage::AlarmCgiPage(AlarmEditCopy& edit, QWidget* parent) : QWidget(parent), m_edit(edit) {
    setObjectName(u"LMDTabSheet2"_s);
    auto* loginGroup = named(new QGroupBox(u"Login"_s, this), u"LMDGroupBox11"_s);
    m_login = checkBox(u"LMDCheckBox16"_s, u"Login"_s, loginGroup);
    m_user = named(new QLineEdit(loginGroup), u"LMDEdit3"_s);
    m_password = named(new QLineEdit(loginGroup), u"LMDEdit5"_s);
    for (QLineEdit* e : {m_user, m_password}) {
        // Typing is limited to the byte size of the counted fields these texts are stored into.
        e->setMaxLength(kCgiNameBytes);
        e->setFixedWidth(180);
    }
    auto* ll = new QGridLayout(loginGroup);
    ll->addWidget(m_login, 0, 0, 1, 2);
    ll->addWidget(label(u"LMDSimpleLabel43"_s, u"Benutzername :"_s, loginGroup), 1, 0);
    ll->addWidget(m_user, 1, 1);
    ll->addWidget(label(u"LMDSimpleLabel44"_s, u"Passwort :"_s, loginGroup), 2, 0);
    ll->addWidget(m_password, 2, 1);
    connect(m_login, &QCheckBox::toggled, this, [this](bool on) {
        m_user->setEnabled(on);
        m_password->setEnabled(on);
    });

    m_commands = named(new QComboBox(this), u"ComboBox3"_s);
    m_commands->setMinimumWidth(420);
    m_commands->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* add = button(u"LMDSpeedButton5"_s, u"Add"_s, this);
    connect(add, &QPushButton::clicked, this,
            [this] { m_cgiString->setText(m_cgiString->text() + m_commands->currentText()); });
    m_cgiString = named(new QLineEdit(this), u"LMDEdit4"_s);
    m_cgiString->setMaxLength(kCgiStringBytes);

    auto* grid = new QGridLayout;
    grid->addWidget(label(u"Label2"_s, u"Commands:"_s, this), 0, 0);
    grid->addWidget(m_commands, 0, 1);
    grid->addWidget(add, 0, 2, Qt::AlignLeft);
    grid->addWidget(label(u"Label3"_s, u"CGI - String:"_s, this), 1, 0);
    grid->addWidget(m_cgiString, 1, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(heading(u"LMDSimpleLabel18"_s, u"CGI - Code über TCP/IP"_s, this));
    v->addSpacing(6);
    v->addWidget(loginGroup, 0, Qt::AlignLeft);
    v->addLayout(grid);
    v->addStretch(1);
}

void AlarmCgiPage::addCommands(const QStringList& commands) {
    m_commands->addItems(commands);
}

void AlarmCgiPage::load() {
    const GlobalBlock& g = m_edit.global();
    // slot - 2 turns the area slot into the row index: slot 2 is row 0.
    m_cgiString->setText(countedText(g.cgiString[m_edit.setup][m_edit.slot - 2], kCgiStringBytes));
    const bool login = g.cgiLoginOn == 1;
    m_login->setChecked(login);
    // With login off, the name edits are shown empty whatever the block's name fields still hold.
    m_user->setText(login ? countedText(g.cgiUser, kCgiNameBytes) : QString());
    m_password->setText(login ? countedText(g.cgiPassword, kCgiNameBytes) : QString());
    // The edits are enabled here directly because setChecked emits no toggled signal when the box
    // is already in that state.
    m_user->setEnabled(login);
    m_password->setEnabled(login);
}

void AlarmCgiPage::store() {
    GlobalBlock& g = m_edit.global();
    storeCountedText(g.cgiString[m_edit.setup][m_edit.slot - 2], kCgiStringBytes,
                     m_cgiString->text());
    if (m_login->isChecked()) {
        g.cgiLoginOn = 1;
        storeCountedText(g.cgiUser, kCgiNameBytes, m_user->text());
        storeCountedText(g.cgiPassword, kCgiNameBytes, m_password->text());
    } else {
        g.cgiLoginOn = 0;
        // With login off, only the first byte of each name field is zeroed.
        g.cgiUser[0] = 0;
        g.cgiPassword[0] = 0;
    }
}

}  // namespace quorva::alarm
