#pragma once
// Prompts for tests: every prompt is recorded; questions and file dialogs are
// answered from a script. A prompt with no scripted answer, or a message box
// nobody expected, is recorded in `unexpected` so the test can fail on it.

#include <QList>
#include <QQueue>
#include <QStringList>

#include "core/Prompts.h"

namespace quorva::test {

class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        enum Kind { Message, Question, OpenFile, SaveFile } kind;
        Icon icon = Icon::Information;
        QString title;
        QString text;
        QString folder;          // file dialogs: the folder (or proposed file) they start in
        bool defaultNo = false;  // questions: No is the default answer
    };

    QList<Shown> shown;
    QQueue<bool> answers;            // for ask()
    QQueue<QString> fileNames;       // for open and save dialogs
    QQueue<FileChoice> fileChoices;  // for dialogs where the filter matters
    QStringList unexpected;

    void message(Icon icon, const QString& title, const QString& text) override {
        shown.append({Shown::Message, icon, title, text, {}});
    }
    bool ask(const QString& title, const QString& text) override {
        return answer(Icon::Information, title, text);
    }
    bool askWarning(const QString& title, const QString& text) override {
        return answer(Icon::Warning, title, text);
    }
    bool askDefaultNo(const QString& title, const QString& text) override {
        const bool yes = answer(Icon::Warning, title, text);
        shown.last().defaultNo = true;
        return yes;
    }
    bool confirm(const QString& title, const QString& text) override {
        return answer(Icon::Information, title, text);
    }

    // The texts of the message boxes shown so far.
    QStringList messages() const {
        QStringList out;
        for (const Shown& s : shown)
            if (s.kind == Shown::Message) out << s.text;
        return out;
    }

private:
    bool answer(Icon icon, const QString& title, const QString& text) {
        shown.append({Shown::Question, icon, title, text, {}});
        if (answers.isEmpty()) {
            unexpected << QStringLiteral("question without a scripted answer: ") + text;
            return false;
        }
        return answers.dequeue();
    }

public:
    QString openFileName(const QString& title, const QString&, const QString&) override {
        shown.append({Shown::OpenFile, Icon::Information, title, {}, {}});
        return nextFile(title);
    }
    QString saveFileName(const QString& title, const QString& folder, const QString&,
                         const QString&) override {
        shown.append({Shown::SaveFile, Icon::Information, title, {}, folder});
        return nextFile(title);
    }
    FileChoice openFile(const QString& title, const QString&, const QStringList&, int) override {
        shown.append({Shown::OpenFile, Icon::Information, title, {}, {}});
        return nextChoice(title);
    }
    FileChoice saveFile(const QString& title, const QString&, const QStringList&, int,
                        const QString&) override {
        shown.append({Shown::SaveFile, Icon::Information, title, {}, {}});
        return nextChoice(title);
    }

private:
    FileChoice nextChoice(const QString& title) {
        if (fileChoices.isEmpty()) {
            unexpected << QStringLiteral("file dialog without a scripted answer: ") + title;
            return {};
        }
        return fileChoices.dequeue();
    }
    QString nextFile(const QString& title) {
        if (fileNames.isEmpty()) {
            unexpected << QStringLiteral("file dialog without a scripted answer: ") + title;
            return {};
        }
        return fileNames.dequeue();
    }
};

}  // namespace quorva::test
