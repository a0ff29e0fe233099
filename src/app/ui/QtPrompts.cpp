/*
 * Answers the Prompts requests with modal Qt message boxes and file dialogs, each opened with
 * m_parent as parent.
 */
#include "app/ui/QtPrompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quorva {

void QtPrompts::message(Icon icon, const QString& title, const QString& text) {
    // Information and Warning map to their Qt icons; any other Icon value shows as Critical.
    const QMessageBox::Icon i = icon == Icon::Information ? QMessageBox::Information
                                : icon == Icon::Warning   ? QMessageBox::Warning
                                                          : QMessageBox::Critical;
    QMessageBox box(i, title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtPrompts::ask(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    // True only for Yes; any other result, such as No, gives false.
    return box.exec() == QMessageBox::Yes;
}

QString QtPrompts::openFileName(const QString& title, const QString& folder,
                                const QString& filter) {
    // An empty string when the user cancels.
    return QFileDialog::getOpenFileName(m_parent, title, folder, filter);
}

QString QtPrompts::saveFileName(const QString& title, const QString& folder,
                                const QString& filter, const QString& defaultSuffix) {
    QFileDialog dlg(m_parent, title, folder, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added when the chosen name has none.
    dlg.setDefaultSuffix(defaultSuffix);
    // Asks before overwriting an existing file.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    // Cancelling, or accepting with no file selected, yields an empty string.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().constFirst();
}

}  // namespace quorva
