#pragma once
// Puts language file texts into one window's widgets, found by object name.
//
// Qt has no counterpart for several controls of the original design; a text is
// mapped by the kind of object found:
//   Title       -> the window's setWindowTitle
//   Caption     -> QAction::setText, QMenu::setTitle, the tab text of a page
//                  inside a QTabWidget, QGroupBox::setTitle,
//                  QAbstractButton::setText (buttons, check and radio boxes),
//                  QLabel::setText
//   Hint        -> setToolTip of the widget or action
//   ItemText    -> item `index` of a QComboBox (current index kept) or
//                  QListWidget (missing items are appended), the `index`-th
//                  action of a QMenu (separators not counted), tab `index` of a
//                  QTabWidget, button `index` of a QButtonGroup, or else the
//                  `index`-th QAbstractButton inside the widget (radio groups
//                  and button panels, in creation order)
//   ItemHint    -> tool tip of the same item
//   ColumnTitle -> horizontal header `index` of an item view's model
//   BuddyLabel  -> the QLabel whose buddy is the control
// A window registers its own setter for a name that is no plain widget (a
// status bar panel, a scrolling text) or that needs another mapping; a
// registered setter wins over the object lookup.
//
// Applying is idempotent: the same text twice leaves the same state, and
// nothing is appended twice.

#include "i18n/LineTables.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace quorva::i18n {

class TextTargets {
public:
    using Setter = std::function<void(TextRole role, int index, const QString& text)>;

    explicit TextTargets(QWidget* window) : m_window(window) {}

    QWidget* window() const { return m_window; }

    void registerTarget(const QString& name, Setter setter);
    // Runs after the window's section was applied (the area editor refreshes
    // its panels there).
    void setAfterApply(std::function<void()> hook) { m_afterApply = std::move(hook); }
    void afterApply() const {
        if (m_afterApply) m_afterApply();
    }

    // Puts one text where `target` says. Message targets are not captions and
    // are ignored here. False when no object of that name, or no mapping for
    // its kind, was found.
    bool apply(const LineTarget& target, const QString& text);
    // Texts applied from here on may find controls built since the last
    // texts were applied (the window is walked again for a name not seen).
    void startPass() { ++m_pass; }
    // A text whose control did not exist yet is kept; a window that builds a
    // part of itself later (a page on first showing) calls this to label the
    // new controls with the texts in force. Returns how many found their control.
    int applyMissed();

private:
    bool applyNow(const LineTarget& target, const QString& text);
    QObject* find(QStringView name);

    QPointer<QWidget> m_window;
    QHash<QString, Setter> m_setters;
    // Every named object of the window, from one walk of it; kept so that a
    // language switch does not walk the tree again.
    QHash<QString, QPointer<QObject>> m_found;
    int m_pass = 1;
    int m_walkedPass = 0;
    std::function<void()> m_afterApply;
    // Texts that found no control, by object name, role and index.
    struct Missed {
        LineTarget target;
        QString text;
    };
    QHash<QString, Missed> m_missed;
};

}  // namespace quorva::i18n
