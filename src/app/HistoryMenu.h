#pragma once
// The undo part of the "Bearbeiten" menu: "Rückgängig: <step>" (Ctrl+Z),
// "Wiederholen: <step>" (Ctrl+Shift+Z, Ctrl+Y) and "Verlauf anzeigen", which
// shows the list of steps in a dock at the main window's side. The texts are
// main window message entries, so they follow the language file.
//
// The keys undo the setup wherever the focus is in the main window, a number
// field included: a line edit would otherwise take them for its own text.
// Only while a text is being typed into a field do they act on that text,
// until the field is left.

#include <QObject>

class QAction;
class QDockWidget;
class QEvent;
class QMainWindow;
class QMenu;
class QUndoView;

namespace quorva {

class SetupHistory;
namespace i18n {
class MessageTable;
}

// Main window message entries of the undo texts.
inline constexpr int kUndoText = 30;
inline constexpr int kRedoText = 31;
inline constexpr int kHistoryText = 32;
inline constexpr int kHistoryStartText = 33;  // the list's first row: the setup as loaded
inline constexpr int kFirstStepName = 34;     // then one entry per EditStep

class HistoryMenu : public QObject {
    Q_OBJECT

public:
    HistoryMenu(QMainWindow& window, QMenu& menu, SetupHistory& history,
                const i18n::MessageTable& messages);

    // After a language file was applied.
    void retranslate();

    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }
    QAction* historyAction() const { return m_show; }
    QUndoView* view() const { return m_view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString text(int entry, const QString& builtIn) const;
    void updateTexts();

    QMainWindow& m_window;
    SetupHistory& m_history;
    const i18n::MessageTable& m_messages;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_show = nullptr;
    QDockWidget* m_dock = nullptr;
    QUndoView* m_view = nullptr;
};

}  // namespace quorva
