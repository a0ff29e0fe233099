#pragma once

#include <QPointer>
#include <QWidget>

#include "core/Prompts.h"

namespace quorva {

// The real prompts: modal Qt message boxes and file dialogs over a parent window.
class QtPrompts : public Prompts {
public:
    explicit QtPrompts(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void message(Icon icon, const QString& title, const QString& text) override;
    bool ask(const QString& title, const QString& text) override;
    bool askWarning(const QString& title, const QString& text) override;
    bool askDefaultNo(const QString& title, const QString& text) override;
    bool confirm(const QString& title, const QString& text) override;
    QString openFileName(const QString& title, const QString& folder,
                         const QString& filter) override;
    QString saveFileName(const QString& title, const QString& folder, const QString& filter,
                         const QString& defaultSuffix) override;
    FileChoice openFile(const QString& title, const QString& folder, const QStringList& filters,
                        int initialFilter) override;
    FileChoice saveFile(const QString& title, const QString& folder, const QStringList& filters,
                        int initialFilter, const QString& defaultSuffix) override;

private:
    QWidget* owner() const;

    QPointer<QWidget> m_parent;
};

}  // namespace quorva
