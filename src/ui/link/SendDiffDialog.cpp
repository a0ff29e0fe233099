/*
 * Reusable dialog that lists setup differences and returns the operator's choice. ask and
 * askUnsent relabel the four buttons from the message table, show or hide Send, Save and Discard
 * as the question needs, fill label and list through showChanges and block in exec. Each button
 * ends the dialog with its own result code, which the two entry points map to their return values.
 */
#include "ui/link/SendDiffDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "i18n/DiffTexts.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

// Codes start at 10 so they cannot be mistaken for QDialog::Rejected (0) or Accepted (1).
enum Code { Sent = 10, Saved, Discarded };

}  // namespace

SendDiffDialog::SendDiffDialog(const i18n::MessageTable& texts, QWidget* parent)
    : QDialog(parent), m_texts(texts) {
    setObjectName(u"TDiffF"_s);
    setWindowTitle(u"Setup senden"_s);
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(u"DiffLabel"_s);
    layout->addWidget(m_label);
    m_list = new QListWidget(this);
    m_list->setObjectName(u"DiffList"_s);
    m_list->setMinimumSize(560, 260);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    // Every button gets ActionRole and ends the dialog through done with its code; the cancel
    // button uses QDialog::Rejected, the same code Esc and closing the window produce.
    const auto button = [this, buttons](const QString& name, const QString& text, int code) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Only a click sends, saves or discards: Enter, wherever the focus
        // is, takes the default button, which cancels.
        b->setAutoDefault(false);
        buttons->addButton(b, QDialogButtonBox::ActionRole);
        connect(b, &QPushButton::clicked, this, [this, code] { done(code); });
        return b;
    };
    m_send = button(u"SendButton"_s, u"Senden"_s, Sent);
    m_save = button(u"SaveButton"_s, u"Speichern"_s, Saved);
    m_discard = button(u"DiscardButton"_s, u"Verwerfen"_s, Discarded);
    m_cancel = button(u"CancelButton"_s, u"Abbruch"_s, QDialog::Rejected);
    // Being default, Cancel takes Enter, so Enter returns Rejected.
    m_cancel->setDefault(true);
    m_cancel->setFocus();
    layout->addWidget(buttons);
}

void SendDiffDialog::showChanges(const QString& title, const QString& text,
                                 const QStringList& changes) {
    setWindowTitle(title);
    // The count fills the text's first placeholder: three changes turn "%1 changes" into "3
    // changes".
    m_label->setText(text.arg(changes.size()));
    // The list is cleared first because the same dialog is shown again for each question.
    m_list->clear();
    m_list->addItems(changes);
    m_cancel->setFocus();
}

bool SendDiffDialog::ask(const QStringList& changes) {
    using i18n::DiffText;
    m_send->setText(i18n::diffText(m_texts, DiffText::SendButton));
    m_cancel->setText(i18n::diffText(m_texts, DiffText::SendCancel));
    // Save and Discard are hidden because an earlier askUnsent may have left them visible.
    m_send->show();
    m_save->hide();
    m_discard->hide();
    showChanges(i18n::diffText(m_texts, DiffText::SendTitle),
                i18n::diffText(m_texts, DiffText::WillChange), changes);
    // Only a click on Send returns true; Cancel, Esc and closing all give false.
    return exec() == Sent;
}

SendDiffDialog::Unsent SendDiffDialog::askUnsent(const QStringList& changes, bool canSend) {
    using i18n::DiffText;
    m_send->setText(i18n::diffText(m_texts, DiffText::UnsavedSend));
    m_save->setText(i18n::diffText(m_texts, DiffText::UnsavedSave));
    m_discard->setText(i18n::diffText(m_texts, DiffText::UnsavedDiscard));
    m_cancel->setText(i18n::diffText(m_texts, DiffText::UnsavedCancel));
    // Without `canSend`, Send stays hidden and only Save, Discard and Cancel remain.
    m_send->setVisible(canSend);
    m_save->show();
    m_discard->show();
    showChanges(i18n::diffText(m_texts, DiffText::UnsavedTitle),
                i18n::diffText(m_texts, DiffText::Unsaved), changes);
    switch (exec()) {
        case Sent:
            return Unsent::Send;
        case Saved:
            return Unsent::Save;
        case Discarded:
            return Unsent::Discard;
        default:
            // Rejected, and so Cancel, Esc, Enter and closing the window, all map to Cancel.
            return Unsent::Cancel;
    }
}

}  // namespace quorva
