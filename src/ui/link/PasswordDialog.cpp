/*
 * Login dialog for a freshly made connection: the password is converted to Windows-1252 and handed
 * to DeviceLink::login from the OK button or from Enter in the field, and only when the field is
 * not empty. The dialog itself never decides success: the link's loginAccepted signal accepts it,
 * disconnected rejects it, and Cancel asks the link to cancel the login. done clears the link's
 * pending-login flag for every way out.
 */
#include "ui/link/PasswordDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/DeviceFrames.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace quorva {

PasswordDialog::PasswordDialog(DeviceLink& link, QWidget* parent) : QDialog(parent), m_link(link) {
    setObjectName(u"TPassF"_s);
    setWindowTitle(u"Passwort"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_prompt = new QLabel(u"Bitte Passwort eingeben:"_s, this);
    m_prompt->setObjectName(u"LMDSimpleLabel1"_s);
    m_password = new QLineEdit(this);
    m_password->setObjectName(u"LMDEdit1"_s);
    m_password->setEchoMode(QLineEdit::Password);
    // Input is capped at kMaxPasswordLength characters.
    m_password->setMaxLength(kMaxPasswordLength);
    m_password->setMinimumWidth(200);
    // The buddy lets the language file relabel the prompt through a BuddyLabel target naming the
    // edit.
    m_prompt->setBuddy(m_password);

    m_ok = new QPushButton(u"OK"_s, this);
    m_ok->setObjectName(u"LMDSpeedButton1"_s);
    m_cancel = new QPushButton(u"Abbruch"_s, this);
    m_cancel->setObjectName(u"LMDSpeedButton2"_s);
    // Enter is the password field's business: with an empty field it must do
    // nothing, which a default button would not respect.
    for (QPushButton* b : {m_ok, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(m_prompt);
    layout->addWidget(m_password);
    layout->addSpacing(4);
    layout->addLayout(buttons);
    // Width and height are both fixed to the layout's preferred size.
    setFixedSize(sizeHint());

    connect(m_password, &QLineEdit::textChanged, this, &PasswordDialog::updateOk);
    connect(m_password, &QLineEdit::returnPressed, this, [this] {
        if (m_ok->isEnabled()) sendLogin();
    });
    connect(m_ok, &QPushButton::clicked, this, &PasswordDialog::sendLogin);
    connect(m_cancel, &QPushButton::clicked, this, &PasswordDialog::cancel);
    connect(&m_link, &DeviceLink::loginAccepted, this, [this] {
        // The visibility checks keep signals that arrive while the dialog is hidden from ending it
        // a second time.
        if (isVisible()) accept();
    });
    // A password for a connection that is gone can only fail.
    connect(&m_link, &DeviceLink::disconnected, this, [this] {
        if (isVisible()) reject();
    });
    updateOk();
}

void PasswordDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    updateOk();
    m_password->setFocus();
    // Selecting the text lets a retry after a refused login replace the previous entry by typing.
    m_password->selectAll();
}

void PasswordDialog::updateOk() {
    m_ok->setEnabled(!m_password->text().isEmpty());
}

void PasswordDialog::sendLogin() {
    // Only sends; the dialog stays open until the link reports the result.
    m_link.login(toWin1252(m_password->text()));
}

void PasswordDialog::cancel() {
    // Closing the socket may already have closed the dialog (disconnected).
    m_link.cancelLogin();
    if (isVisible()) reject();
}

void PasswordDialog::done(int result) {
    m_link.pending().pendingLogin = false;
    QDialog::done(result);
}

}  // namespace quorva
