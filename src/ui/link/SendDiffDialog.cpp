#include "ui/link/SendDiffDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorva {

SendDiffDialog::SendDiffDialog(const QStringList& changes, QWidget* parent) : QDialog(parent) {
    setObjectName(u"SendDiffDialog"_s);
    setWindowTitle(u"Setup senden"_s);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(
        changes.isEmpty() ? u"Das Setup im KVT stimmt mit diesem Setup überein."_s
                          : u"Senden ändert im KVT %1 Einstellung(en):"_s.arg(changes.size()),
        this);
    label->setObjectName(u"DiffLabel"_s);
    layout->addWidget(label);
    if (!changes.isEmpty()) {
        auto* list = new QListWidget(this);
        list->setObjectName(u"DiffList"_s);
        list->addItems(changes);
        list->setMinimumSize(560, 260);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(list);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send = buttons->addButton(u"Senden"_s, QDialogButtonBox::AcceptRole);
    send->setObjectName(u"SendButton"_s);
    // Only a click sends: Enter, wherever the focus is, cancels.
    send->setAutoDefault(false);
    QPushButton* cancel = buttons->addButton(u"Abbruch"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"CancelButton"_s);
    cancel->setDefault(true);
    cancel->setFocus();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace quorva
