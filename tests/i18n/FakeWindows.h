#pragma once
// Stand-ins for the windows that the language file labels: for every section a
// top-level widget holding a control of a plausible Qt kind under every name the
// line tables use. The dialogs are children of the main window, as Qt dialogs
// with a parent are, so that a name used in two windows is a real test of where
// the lookup stops.

#include "i18n/LineTables.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <map>
#include <memory>

namespace quorva::i18n::test {

using namespace Qt::StringLiterals;

inline constexpr QStringView kBuiltIn = u"built-in";

class FakeWindows {
public:
    FakeWindows() {
        m_main = std::make_unique<QWidget>();
        m_main->setObjectName(u"TForm1"_s);
        m_main->setWindowTitle(kBuiltIn.toString());
        // The main window's own controls sit one level deeper than a dialog's,
        // so a lookup that strayed into a dialog would find the dialog's first.
        auto* central = new QWidget(m_main.get());
        m_mainControls = new QWidget(central);
        m_menuBar = new QMenuBar(m_main.get());
        for (const SectionInfo& info : kSections) {
            QWidget* w = m_main.get();
            if (info.section != Section::Unit1) {
                w = new QWidget(m_main.get(), Qt::Dialog);
                w->setObjectName(info.objectName.toString());
                w->setWindowTitle(kBuiltIn.toString());
            }
            m_windows[static_cast<std::size_t>(info.section)] = w;
        }
        // Every section's targets, plus the largest index each one needs.
        std::map<std::pair<Section, QString>, std::pair<TextRole, int>> needed;
        for (const SectionInfo& info : kSections) {
            for (const LineTarget& t : lineTable(info.section)) {
                if (t.object.isEmpty()) continue;
                const Section owner = t.window.value_or(info.section);
                auto& n = needed[{owner, t.object.toString()}];
                if (n.second == 0 || t.role != TextRole::Caption) n.first = t.role;
                n.second = std::max(n.second, t.index + 1);
            }
        }
        for (const auto& [key, what] : needed)
            create(key.first, key.second, what.first, what.second);
    }

    QWidget* window(Section s) const { return m_windows[static_cast<std::size_t>(s)]; }
    QWidget* main() const { return m_main.get(); }

private:
    QWidget* parentFor(Section s) { return s == Section::Unit1 ? m_mainControls : window(s); }

    QTabWidget* tabs(Section s) {
        auto& t = m_tabs[s];
        if (!t) t = new QTabWidget(parentFor(s));
        return t;
    }

    void create(Section s, const QString& name, TextRole role, int count) {
        QWidget* parent = parentFor(s);
        QObject* made = nullptr;
        const auto builtIn = kBuiltIn.toString();
        if (s == Section::Unit1 && (name.size() == 2 || name == u"LogFilespeichern1"_s)) {
            made =
                m_menuBar->addMenu(builtIn);  // top-level menus D1, B1, ... and the month submenu
        } else if (s == Section::Unit1 && !name.startsWith(u"ToolButton"_s) &&
                   !name.startsWith(u"Label"_s)) {
            made = new QAction(builtIn, m_main.get());  // menu items
        } else if (name.startsWith(u"PopupMenu"_s)) {
            auto* m = new QMenu(parent);
            for (int i = 0; i < count; ++i) {
                m->addAction(builtIn);
                if (i == 0) m->addSeparator();  // separators are not items
            }
            made = m;
        } else if (name.startsWith(u"PopUp"_s)) {
            made = new QAction(builtIn, parent);
        } else if (role == TextRole::ColumnTitle) {
            auto* t = new QTreeWidget(parent);
            t->setColumnCount(count);
            made = t;
        } else if (role == TextRole::BuddyLabel) {
            auto* c = new QComboBox(parent);
            auto* l = new QLabel(builtIn, parent);
            l->setBuddy(c);
            made = c;
        } else if (name.contains(u"ComboBox"_s)) {
            auto* c = new QComboBox(parent);
            for (int i = 0; i < count; ++i) c->addItem(builtIn);
            made = c;
        } else if (name.startsWith(u"ListBox"_s)) {
            auto* l = new QListWidget(parent);
            for (int i = 0; i < count; ++i) l->addItem(builtIn);
            made = l;
        } else if (name.startsWith(u"LMDButtonPanel"_s)) {
            auto* p = new QWidget(parent);
            auto* lay = new QHBoxLayout(p);
            for (int i = 0; i < count; ++i) lay->addWidget(new QToolButton(p));
            made = p;
        } else if (name.startsWith(u"LMDRadioGroup"_s)) {
            auto* g = new QGroupBox(builtIn, parent);
            for (int i = 0; i < std::max(count, 3); ++i) new QRadioButton(builtIn, g);
            made = g;
        } else if (name.startsWith(u"LMDTabSheet"_s)) {
            auto* page = new QWidget;
            tabs(s)->addTab(page, builtIn);
            made = page;
        } else if (name.startsWith(u"LMDGroupBox"_s)) {
            made = new QGroupBox(builtIn, parent);
        } else if (name.startsWith(u"LMDCheckBox"_s)) {
            made = new QCheckBox(builtIn, parent);
        } else if (name.startsWith(u"LMDRadioButton"_s)) {
            made = new QRadioButton(builtIn, parent);
        } else if (name.contains(u"Button"_s)) {
            auto* b = new QToolButton(parent);
            b->setText(builtIn);
            made = b;
        } else {
            made = new QLabel(builtIn, parent);  // labels, the scrolling texts
        }
        made->setObjectName(name);
    }

    std::unique_ptr<QWidget> m_main;
    QWidget* m_mainControls = nullptr;
    QMenuBar* m_menuBar = nullptr;
    std::array<QWidget*, kSectionCount> m_windows{};
    std::map<Section, QTabWidget*> m_tabs;
};

}  // namespace quorva::i18n::test
