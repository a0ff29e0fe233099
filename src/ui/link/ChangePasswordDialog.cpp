/*
 * Dialog that takes the old password and the new one twice, and hands the change to the device
 * link. The apply button is enabled only while all three fields are filled and the two new entries
 * match. A click converts the texts to Windows-1252, asks the link to prepare the change and then
 * shows the transfer dialog, whose showing starts the pending request. Every way the dialog ends
 * goes through done, which clears the link's pending-password-change flag.
 */
#include "ui/link/ChangePasswordDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DeviceFrames.h"
#include "core/Text.h"
#include "ui/link/TransferDialog.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

// Gives `group` a vertical layout holding one password edit capped at kMaxPasswordLength; the
// group becomes the edit's parent.
QLineEdit* passwordField(const QString& name, QGroupBox* group) {
    auto* edit = new QLineEdit(group);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kMaxPasswordLength);
    auto* l = new QVBoxLayout(group);
    l->setContentsMargins(8, 6, 8, 8);
    l->addWidget(edit);
    return edit;
}

}  // namespace

ChangePasswordDialog::ChangePasswordDialog(DeviceLink& link, TransferDialog& transfer,
                                           QWidget* parent)
    : QDialog(parent), m_link(link), m_transfer(transfer) {
    setObjectName(u"TCPassF"_s);
    setWindowTitle(u"Passwort ändern"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* oldGroup = new QGroupBox(u"Altes Passwort oder Masterpasswort:"_s, this);
    oldGroup->setObjectName(u"LMDGroupBox3"_s);
    m_old = passwordField(u"LMDEdit1"_s, oldGroup);
    auto* newGroup = new QGroupBox(u"Neues Passwort:"_s, this);
    newGroup->setObjectName(u"LMDGroupBox1"_s);
    m_new = passwordField(u"LMDEdit2"_s, newGroup);
    auto* repeatGroup = new QGroupBox(u"Neues Passwort wiederholen:"_s, this);
    repeatGroup->setObjectName(u"LMDGroupBox2"_s);
    m_repeat = passwordField(u"LMDEdit3"_s, repeatGroup);

    m_apply = new QPushButton(u"Neues Passwort übernehmen"_s, this);
    m_apply->setObjectName(u"LMDSpeedButton8"_s);
    m_cancel = new QPushButton(u"Abbruch"_s, this);
    m_cancel->setObjectName(u"LMDSpeedButton1"_s);
    for (QPushButton* b : {m_apply, m_cancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_apply, 1);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(oldGroup);
    layout->addWidget(newGroup);
    layout->addWidget(repeatGroup);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    setMinimumWidth(320);
    // The height is fixed to what the layout asks for, while the width may grow from 320.
    setFixedHeight(sizeHint().height());

    for (QLineEdit* e : {m_old, m_new, m_repeat})
        connect(e, &QLineEdit::textChanged, this, &ChangePasswordDialog::updateButton);
    connect(m_apply, &QPushButton::clicked, this, &ChangePasswordDialog::sendChange);
    connect(m_cancel, &QPushButton::clicked, this, &ChangePasswordDialog::reject);
    updateButton();
}

void ChangePasswordDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Fields are cleared on each showing, so a reopened dialog never carries passwords typed
    // before.
    m_old->clear();
    m_new->clear();
    m_repeat->clear();
    updateButton();
    m_old->setFocus();
}

void ChangePasswordDialog::updateButton() {
    // Upper and lower case are distinct: the device compares bytes.
    m_apply->setEnabled(!m_old->text().isEmpty() && !m_new->text().isEmpty() &&
                        !m_repeat->text().isEmpty() && m_new->text() == m_repeat->text());
}

void ChangePasswordDialog::sendChange() {
    // Refuses when the field state does not allow sending, whatever triggered the call.
    if (!m_apply->isEnabled()) return;
    // When the link refuses to prepare the change, no transfer starts and the dialog stays open
    // with its entries.
    if (!m_link.preparePasswordChange(toWin1252(m_old->text()), toWin1252(m_new->text()))) return;
    m_transfer.startTransfer();
}

void ChangePasswordDialog::done(int result) {
    // QDialog's accept and reject both end in done, so the pending flag is cleared however the
    // dialog closes.
    m_link.pending().pendingPasswordChange = false;
    QDialog::done(result);
}

}  // namespace quorva
