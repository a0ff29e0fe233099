#include "app/HistoryMenu.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QUndoView>

#include "i18n/MessageTable.h"
#include "setup/SetupHistory.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

enum class HistoryKey { None, Undo, Redo };

HistoryKey historyKey(const QKeyEvent& key) {
    const QKeyCombination k = key.keyCombination();
    if (k == QKeyCombination(Qt::CTRL, Qt::Key_Z)) return HistoryKey::Undo;
    if (k == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z) ||
        k == QKeyCombination(Qt::CTRL, Qt::Key_Y))
        return HistoryKey::Redo;
    return HistoryKey::None;
}

// The text field of a line edit or a spin box.
QLineEdit* fieldOf(QObject* object) {
    if (auto* edit = qobject_cast<QLineEdit*>(object)) return edit;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(object))
        return spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

}  // namespace

HistoryMenu::HistoryMenu(QMainWindow& window, QMenu& menu, SetupHistory& history,
                         const i18n::MessageTable& messages)
    : QObject(&window), m_window(window), m_history(history), m_messages(messages) {
    menu.addSeparator();
    m_undo = menu.addAction(QString());
    m_undo->setObjectName(u"Undo1"_s);
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo = menu.addAction(QString());
    m_redo->setObjectName(u"Redo1"_s);
    m_redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    m_show = menu.addAction(QString());
    m_show->setObjectName(u"History1"_s);
    m_show->setCheckable(true);
    // The editor has the focus most of the time: the keys work anywhere in the window.
    for (QAction* a : {m_undo, m_redo}) a->setShortcutContext(Qt::WindowShortcut);

    m_dock = new QDockWidget(&window);
    m_dock->setObjectName(u"HistoryDock"_s);
    m_dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_view = new QUndoView(history.stack(), m_dock);
    m_view->setObjectName(u"HistoryView"_s);
    m_dock->setWidget(m_view);
    window.addDockWidget(Qt::RightDockWidgetArea, m_dock);
    m_dock->hide();

    connect(m_undo, &QAction::triggered, &history, &SetupHistory::undo);
    connect(m_redo, &QAction::triggered, &history, &SetupHistory::redo);
    connect(m_show, &QAction::toggled, m_dock, &QDockWidget::setVisible);
    connect(m_dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // A hidden main window hides its docks too; only the operator's close unchecks.
        if (!visible && m_dock->isHidden()) m_show->setChecked(false);
    });
    // Fields take the keys before a shortcut sees them; the filter decides
    // first. It looks at key and focus events only.
    qApp->installEventFilter(this);
    QUndoStack* stack = history.stack();
    connect(stack, &QUndoStack::indexChanged, this, &HistoryMenu::updateTexts);
    connect(stack, &QUndoStack::cleanChanged, this, &HistoryMenu::updateTexts);
    updateTexts();
}

bool HistoryMenu::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::FocusOut)
        return false;
    QLineEdit* field = fieldOf(watched);
    if (!field || field->window() != &m_window) return false;
    // Leaving a field ends its typing: from then on the keys undo the setup.
    if (type == QEvent::FocusOut) {
        field->setModified(false);
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const HistoryKey which = historyKey(*key);
    if (which == HistoryKey::None || field->isModified()) return false;
    // Claimed here, so that the field's own undo never runs; the key press
    // that follows undoes or redoes the setup.
    if (type == QEvent::ShortcutOverride) {
        key->accept();
        return true;
    }
    QAction* action = which == HistoryKey::Undo ? m_undo : m_redo;
    if (action->isEnabled()) action->trigger();
    return true;
}

QString HistoryMenu::text(int entry, const QString& builtIn) const {
    const QString t = m_messages.at(entry);
    return t.isEmpty() ? builtIn : t;
}

void HistoryMenu::retranslate() {
    QStringList names;
    for (int i = 0; i < kEditStepCount; ++i) names << m_messages.at(kFirstStepName + i);
    m_history.setStepNames(names);
    updateTexts();
}

void HistoryMenu::updateTexts() {
    const QUndoStack* stack = m_history.stack();
    const QString undo = text(kUndoText, u"Rückgängig"_s);
    const QString redo = text(kRedoText, u"Wiederholen"_s);
    m_undo->setText(stack->canUndo() ? u"%1: %2"_s.arg(undo, stack->undoText()) : undo);
    m_redo->setText(stack->canRedo() ? u"%1: %2"_s.arg(redo, stack->redoText()) : redo);
    m_undo->setEnabled(stack->canUndo());
    m_redo->setEnabled(stack->canRedo());
    m_show->setText(text(kHistoryText, u"Verlauf anzeigen"_s));
    m_dock->setWindowTitle(m_show->text().remove(u'&'));
    m_view->setEmptyLabel(text(kHistoryStartText, u"<Setup geladen>"_s));
}

}  // namespace quorva
