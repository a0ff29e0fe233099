#include "ui/common/QtPrompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quorva {

void QtPrompts::message(Icon icon, const QString& title, const QString& text) {
    const QMessageBox::Icon i = icon == Icon::Information ? QMessageBox::Information
                                : icon == Icon::Warning   ? QMessageBox::Warning
                                                          : QMessageBox::Critical;
    QMessageBox box(i, title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtPrompts::ask(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    return box.exec() == QMessageBox::Yes;
}

bool QtPrompts::askWarning(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    return box.exec() == QMessageBox::Yes;
}

bool QtPrompts::askDefaultNo(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QtPrompts::confirm(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    m_parent);
    return box.exec() == QMessageBox::Ok;
}

QString QtPrompts::openFileName(const QString& title, const QString& folder,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(m_parent, title, folder, filter);
}

QString QtPrompts::saveFileName(const QString& title, const QString& folder, const QString& filter,
                                const QString& defaultSuffix) {
    QFileDialog dlg(m_parent, title, folder, filter);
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
    QFileDialog dlg(m_parent, title, folder);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dlg, filters, initialFilter);
}

Prompts::FileChoice QtPrompts::saveFile(const QString& title, const QString& folder,
                                        const QStringList& filters, int initialFilter,
                                        const QString& defaultSuffix) {
    QFileDialog dlg(m_parent, title, folder);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(defaultSuffix);
    return runFileDialog(dlg, filters, initialFilter);
}

}  // namespace quorva
