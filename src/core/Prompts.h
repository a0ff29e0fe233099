#pragma once
// Every message box and file dialog goes through this interface: the program
// shows Qt dialogs, tests answer from a script and fail on a prompt they did
// not expect.

#include <QString>
#include <QStringList>

namespace quorva {

class Prompts {
public:
    enum class Icon { Information, Warning, Error };

    virtual ~Prompts() = default;
    // A box with an OK button.
    virtual void message(Icon icon, const QString& title, const QString& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool ask(const QString& title, const QString& text) = 0;
    // The same as a warning box.
    virtual bool askWarning(const QString& title, const QString& text) = 0;
    // A question with Yes and No whose default is No: asked before something
    // reaches a device that the operator may not have meant.
    virtual bool askDefaultNo(const QString& title, const QString& text) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool confirm(const QString& title, const QString& text) = 0;
    // File dialogs; an empty result means cancelled. `filter` is in Qt's form
    // ("QUORVA (*.qrs)"). The save dialog asks before overwriting.
    virtual QString openFileName(const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString saveFileName(const QString& title, const QString& folder, const QString& filter,
                                 const QString& defaultSuffix) = 0;

    // File dialogs where the chosen filter matters (it decides the format).
    struct FileChoice {
        QString path;  // empty: cancelled
        int filter = 0;
    };
    virtual FileChoice openFile(const QString& title, const QString& folder,
                                const QStringList& filters, int initialFilter) = 0;
    virtual FileChoice saveFile(const QString& title, const QString& folder,
                                const QStringList& filters, int initialFilter,
                                const QString& defaultSuffix) = 0;
};

}  // namespace quorva
