/*
 * Writes language-file texts into the widgets of one window, looking each target up by object name
 * and picking a setter by the kind of object found. TextTargets::apply first tries a setter the
 * window registered for the name, then a cached name index built by walking the window tree
 * breadth-first, and dispatches on the role to the helpers in the unnamed namespace. The index is
 * rebuilt at most once per pass, and startPass opens a new one. A text whose object is not found
 * is kept under a name/role/index key so that applyMissed can retry it once the window has built
 * more of itself.
 */
#include "ui/i18n/TextTargets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

#include <utility>

namespace quorva::i18n {
namespace {

// A page of a QTabWidget sits in the tab widget's internal stack.
QTabWidget* tabWidgetOf(QWidget* page) {
    // The page's direct parent is the stack, and the stack's parent is the QTabWidget; indexOf
    // then confirms the page really is a tab, so a widget that merely sits two levels below a tab
    // widget yields nullptr.
    QWidget* stack = page->parentWidget();
    auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
    return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

// Counts only non-separator actions, so with actions [Open, separator, Save], index 1 gives Save.
// A negative index or one past the last item never matches and gives nullptr.
QAction* menuItem(QMenu* menu, int index) {
    int n = 0;
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        if (n++ == index) return a;
    }
    return nullptr;
}

// findChildren searches recursively, so buttons nested in sub-widgets count as well, in the order
// Qt returns them. Any index outside the list yields nullptr rather than an assertion.
QAbstractButton* panelButton(QWidget* panel, int index) {
    const QList<QAbstractButton*> buttons = panel->findChildren<QAbstractButton*>();
    return index >= 0 && index < buttons.size() ? buttons.at(index) : nullptr;
}

QAbstractButton* groupButton(QButtonGroup* group, int index) {
    const QList<QAbstractButton*> buttons = group->buttons();
    return index >= 0 && index < buttons.size() ? buttons.at(index) : nullptr;
}

// The tab-page test comes before the group box, button and label tests, so a tab page that is
// itself a QGroupBox gets its tab text, not its title. Returns false for any other kind of widget
// or non-widget object.
bool setCaption(QObject* o, const QString& text) {
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setText(text);
        return true;
    }
    if (auto* m = qobject_cast<QMenu*>(o)) {
        m->setTitle(text);
        return true;
    }
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    if (QTabWidget* tabs = tabWidgetOf(w)) {
        const int i = tabs->indexOf(w);
        // Skips setTabText when the text is unchanged, so applying the same text twice does not
        // relayout the tab bar.
        if (tabs->tabText(i) != text) tabs->setTabText(i, text);
        return true;
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
        return true;
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
        return true;
    }
    return false;
}

bool setHint(QObject* o, const QString& text) {
    // A tool button takes its tool tip from its action again whenever the
    // action changes, so the hint belongs on the action.
    if (auto* b = qobject_cast<QToolButton*>(o); b && b->defaultAction()) {
        // The tool tip is also set on the button itself, so the new hint shows at once without
        // waiting for the action to push it.
        b->defaultAction()->setToolTip(text);
        b->setToolTip(text);
        return true;
    }
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setToolTip(text);
        return true;
    }
    if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setToolTip(text);
        return true;
    }
    return false;
}

// Check order matters: QComboBox, QListWidget and QTabWidget are all QWidgets, so each must be
// tested before the generic QWidget fallback, which would otherwise treat them as button panels. A
// negative index is refused for every kind.
bool setItemText(QObject* o, int index, const QString& text) {
    if (index < 0) return false;
    if (auto* c = qobject_cast<QComboBox*>(o)) {
        // Relabelling must not look like a choice of the operator: no signals,
        // and the current item stays what it was.
        const QSignalBlocker block(c);
        const int current = c->currentIndex();
        while (c->count() <= index) c->addItem(QString());
        c->setItemText(index, text);
        // addItem on an empty combo makes item 0 current, so this restores the earlier index,
        // which may be -1.
        if (c->currentIndex() != current) c->setCurrentIndex(current);
        return true;
    }
    if (auto* l = qobject_cast<QListWidget*>(o)) {
        while (l->count() <= index) l->addItem(QString());
        // As with the combo, missing rows are appended empty first; the text is written only when
        // it differs.
        if (l->item(index)->text() != text) l->item(index)->setText(text);
        return true;
    }
    if (auto* m = qobject_cast<QMenu*>(o)) {
        QAction* a = menuItem(m, index);
        if (a) a->setText(text);
        return a != nullptr;
    }
    if (auto* g = qobject_cast<QButtonGroup*>(o)) {
        QAbstractButton* b = groupButton(g, index);
        if (b) b->setText(text);
        return b != nullptr;
    }
    if (auto* t = qobject_cast<QTabWidget*>(o)) {
        // Tabs are never appended; an index at or past count() reports a miss.
        if (index >= t->count()) return false;
        if (t->tabText(index) != text) t->setTabText(index, text);
        return true;
    }
    if (auto* w = qobject_cast<QWidget*>(o)) {
        QAbstractButton* b = panelButton(w, index);
        if (b) b->setText(text);
        return b != nullptr;
    }
    return false;
}

// No combo or list case here: a QComboBox or QListWidget falls to the QWidget branch and is
// searched for child buttons.
bool setItemHint(QObject* o, int index, const QString& text) {
    if (auto* m = qobject_cast<QMenu*>(o)) {
        QAction* a = menuItem(m, index);
        if (a) a->setToolTip(text);
        return a != nullptr;
    }
    if (auto* g = qobject_cast<QButtonGroup*>(o)) {
        QAbstractButton* b = groupButton(g, index);
        if (b) b->setToolTip(text);
        return b != nullptr;
    }
    if (auto* w = qobject_cast<QWidget*>(o)) {
        QAbstractButton* b = panelButton(w, index);
        if (b) b->setToolTip(text);
        return b != nullptr;
    }
    return false;
}

// Fails without a model or for a column outside 0..columnCount()-1. Otherwise the result is
// whatever the model's setHeaderData returns, which for a model without editable headers is false.
bool setColumnTitle(QObject* o, int index, const QString& text) {
    auto* view = qobject_cast<QAbstractItemView*>(o);
    QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model || index < 0 || index >= model->columnCount()) return false;
    // An unchanged title counts as success without touching the model.
    if (model->headerData(index, Qt::Horizontal).toString() == text) return true;
    return model->setHeaderData(index, Qt::Horizontal, text);
}

// Labels the first QLabel in the window whose buddy is this control; further labels sharing the
// buddy stay as they are.
bool setBuddyLabel(QWidget* window, QObject* o, const QString& text) {
    auto* control = qobject_cast<QWidget*>(o);
    if (!control || !window) return false;
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (QLabel* l : labels) {
        if (l->buddy() == control) {
            l->setText(text);
            return true;
        }
    }
    return false;
}

// Names are unique within one window, not across windows: a dialog whose
// parent is the main window is not searched from there. Menus are windows
// too, but their actions belong to the window that owns the menu. Every named
// object of the window in one walk, level by level: where a name repeats, the
// one nearest the window wins.
void indexWindow(QObject* root, QHash<QString, QPointer<QObject>>& index) {
    // Breadth-first: all direct children first, then their children, so the first holder of a name
    // found is the one nearest the root. A skipped child window is not descended into either.
    QList<QObject*> level = root->children();
    while (!level.isEmpty()) {
        QList<QObject*> next;
        for (QObject* o : std::as_const(level)) {
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && !qobject_cast<QMenu*>(w))
                continue;
            const QString& name = o->objectName();
            // Objects without a name are still walked for their children; only the first object
            // with a given name is kept.
            if (!name.isEmpty() && !index.contains(name)) index.insert(name, o);
            next += o->children();
        }
        level = std::move(next);
    }
}

}  // namespace

// A second registration under the same name replaces the first setter.
void TextTargets::registerTarget(const QString& name, Setter setter) {
    m_setters.insert(name, std::move(setter));
}

QObject* TextTargets::find(QStringView name) {
    if (!m_window) return nullptr;
    const QString key = name.toString();
    // A cached entry whose object was destroyed is null and falls through to the rewalk check.
    if (const auto it = m_found.constFind(key); it != m_found.cend() && !it->isNull())
        return it->data();
    // One walk of the window answers every name of a language pass; a name
    // it did not find is looked for again in the next pass (a part of the
    // window built in between).
    if (m_walkedPass == m_pass) return nullptr;
    // Recording the pass before walking means a name still missing after this walk returns nullptr
    // without another walk until startPass is called. m_pass starts at 1 and m_walkedPass at 0, so
    // the very first lookup always walks.
    m_walkedPass = m_pass;
    // Cleared before the walk, so names of objects destroyed since the last walk do not linger.
    m_found.clear();
    indexWindow(m_window, m_found);
    const auto it = m_found.constFind(key);
    return it != m_found.cend() && !it->isNull() ? it->data() : nullptr;
}

namespace {
// The key joins name, numeric role and index with slashes, e.g. object "LMDEdit1", a role valued 3
// and index -1 give "LMDEdit1/3/-1"; the same target always yields the same key, so a retried miss
// replaces its older entry.
QString missedKey(const LineTarget& t) {
    return t.object.toString() + u'/' + QString::number(int(t.role)) + u'/' +
           QString::number(t.index);
}
}  // namespace

int TextTargets::applyMissed() {
    // Opens a new pass so find may walk the window again and see controls built since the last
    // walk.
    startPass();
    // m_missed is emptied before the retry; apply puts back each text that still finds nothing, so
    // the map afterwards holds only the remaining misses.
    const QHash<QString, Missed> missed = std::exchange(m_missed, {});
    int found = 0;
    for (const Missed& m : missed)
        if (apply(m.target, m.text)) ++found;
    return found;
}

bool TextTargets::apply(const LineTarget& target, const QString& text) {
    if (!m_window) return false;
    const bool done = applyNow(target, text);
    // A target with an empty object name is never kept; a success removes any miss stored for the
    // same key.
    if (!done && !target.object.isEmpty())
        m_missed.insert(missedKey(target), Missed{target, text});
    else if (!m_missed.isEmpty())
        m_missed.remove(missedKey(target));
    return done;
}

// Message and Title never reach a name lookup. A registered setter counts as done whatever it
// does, and a name found but not mapped for its role returns false, which apply then keeps as a
// miss.
bool TextTargets::applyNow(const LineTarget& target, const QString& text) {
    switch (target.role) {
        case TextRole::Message:
            return true;
        case TextRole::Title:
            // Title always goes to the window itself, whatever object the target names.
            if (m_window->windowTitle() != text) m_window->setWindowTitle(text);
            return true;
        default:
            break;
    }
    const QString name = target.object.toString();
    if (const auto it = m_setters.constFind(name); it != m_setters.cend()) {
        (*it)(target.role, target.index, text);
        return true;
    }
    // Only reached when no setter was registered for the name.
    QObject* o = find(target.object);
    if (!o) return false;
    switch (target.role) {
        case TextRole::Caption:
            return setCaption(o, text);
        case TextRole::Hint:
            return setHint(o, text);
        case TextRole::ItemText:
            return setItemText(o, target.index, text);
        case TextRole::ItemHint:
            return setItemHint(o, target.index, text);
        case TextRole::ColumnTitle:
            return setColumnTitle(o, target.index, text);
        case TextRole::BuddyLabel:
            return setBuddyLabel(m_window, o, text);
        case TextRole::Title:
        case TextRole::Message:
            break;
    }
    return false;
}

}  // namespace quorva::i18n
