#pragma once
// Prompts for a benchmark that nobody watches: every question gets the same
// answer, file dialogs are cancelled, and message boxes are counted (and
// handed to `onMessage` when it is set).

#include <functional>

#include <QString>
#include <QStringList>

#include "core/Prompts.h"

namespace bench {

class SilentPrompts : public quorva::Prompts {
public:
    explicit SilentPrompts(bool answer) : m_answer(answer) {}

    int boxes = 0;
    std::function<void(const QString& title, const QString& text)> onMessage;

    void message(Icon, const QString& title, const QString& text) override {
        ++boxes;
        if (onMessage) onMessage(title, text);
    }
    bool ask(const QString&, const QString&) override { return m_answer; }
    bool askWarning(const QString&, const QString&) override { return m_answer; }
    bool askDefaultNo(const QString&, const QString&) override { return m_answer; }
    bool confirm(const QString&, const QString&) override { return m_answer; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
    FileChoice openFile(const QString&, const QString&, const QStringList&, int) override {
        return {};
    }
    FileChoice saveFile(const QString&, const QString&, const QStringList&, int,
                        const QString&) override {
        return {};
    }

private:
    bool m_answer;
};

}  // namespace bench
