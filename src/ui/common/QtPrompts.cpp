#include "ui/common/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace quorva {

// A prompt stands over the window the operator works in (the week view, the
// chart window), so that the window comes back to the front when the prompt
// closes; the main window when none of ours is active.
QWidget* QtPrompts::owner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return m_parent;
}

void QtPrompts::message(Icon icon, const QString& title, const QString& text) {
    const QMessageBox::Icon i = icon == Icon::Information ? QMessageBox::Information
                                : icon == Icon::Warning   ? QMessageBox::Warning
                                                          : QMessageBox::Critical;
    QMessageBox box(i, title, text, QMessageBox::Ok, owner());
    box.exec();
}

bool QtPrompts::ask(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Yes | QMessageBox::No,
                    owner());
    return box.exec() == QMessageBox::Yes;
}

bool QtPrompts::askWarning(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, owner());
    return box.exec() == QMessageBox::Yes;
}

bool QtPrompts::askDefaultNo(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, owner());
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QtPrompts::confirm(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    owner());
    return box.exec() == QMessageBox::Ok;
}

QString QtPrompts::openFileName(const QString& title, const QString& folder,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(owner(), title, folder, filter);
}

QString QtPrompts::saveFileName(const QString& title, const QString& folder, const QString& filter,
                                const QString& defaultSuffix) {
    QFileDialog dlg(owner(), title, folder, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(defaultSuffix);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().constFirst();
}

namespace {

Prompts::FileChoice runFileDialog(QFileDialog& dlg, const QStringList& filters, int initialFilter) {
    dlg.setNameFilters(filters);
    if (initialFilter >= 0 && initialFilter < filters.size())
        dlg.selectNameFilter(filters.at(initialFilter));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return {dlg.selectedFiles().constFirst(),
            static_cast<int>(filters.indexOf(dlg.selectedNameFilter()))};
}

}  // namespace

Prompts::FileChoice QtPrompts::openFile(const QString& title, const QString& folder,
                                        const QStringList& filters, int initialFilter) {
    QFileDialog dlg(owner(), title, folder);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dlg, filters, initialFilter);
}

Prompts::FileChoice QtPrompts::saveFile(const QString& title, const QString& folder,
                                        const QStringList& filters, int initialFilter,
                                        const QString& defaultSuffix) {
    QFileDialog dlg(owner(), title, folder);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(defaultSuffix);
    return runFileDialog(dlg, filters, initialFilter);
}

}  // namespace quorva
