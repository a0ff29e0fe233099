#pragma once
// The panel right of the picture: the slot label, the mode button with its
// menus, and the parameter pages of the selected slot. Every control writes
// its field of SetupData at once (see editor/PanelMap.h) and asks the window
// to refresh; refresh() sets every control back from SetupData.

#include <QHash>
#include <QIcon>
#include <QWidget>

#include <array>

#include "editor/AreaRules.h"
#include "editor/PanelMap.h"
#include "i18n/MessageTable.h"
#include "setup/SetupData.h"

class QAction;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace quorva::editor {

class CounterPage;

class ParameterPanel : public QWidget {
    Q_OBJECT

public:
    ParameterPanel(SetupData& data, const i18n::MessageTable& messages, QWidget* parent);

    // Sets the slot label, the mode button, the page and its controls.
    void refresh();
    // Counter mode: the counter page, the label in blue with the counter title.
    void showCounterPage();

    QLabel* slotLabel() const { return m_slotLabel; }
    QToolButton* modeButton() const { return m_modeButton; }
    QMenu* linkMenu() const { return m_linkMenu; }
    // The counter page is built when first needed (counter mode, a counter
    // read); counterPage() builds it, builtCounterPage() does not.
    CounterPage* counterPage();
    CounterPage* builtCounterPage() const { return m_counterPage; }
    // Which size bars (1..4 at 0..3) the operator holds.
    const std::array<bool, 4>& heldBars() const { return m_heldBars; }
    // The caption of the control whose change was reported last, as the
    // panel shows it ("Empfindlichkeit"); empty for a change made by a menu
    // or a button without a caption of its own.
    QString lastEditCaption() const;

Q_SIGNALS:
    // A control changed SetupData: the window refreshes and repaints.
    void edited();
    // The size preview changed (a bar was pressed, moved or released).
    void previewChanged();
    void barHeld(bool held);
    // A "SETUP" button: the alarm parameters dialog is to be opened.
    void alarmParametersRequested();
    // The counter page was just built: its controls want their texts.
    void counterPageBuilt(quorva::editor::CounterPage* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Control factories: the object name is the designed control name.
    QLabel* label(const QString& name, const QString& text, QWidget* parent, bool heading = false);
    QWidget* control(const PanelControl& c, QWidget* parent);
    QWidget* find(QStringView name) const { return m_controls.value(name.toString()); }
    QToolButton* button(const QString& name, const QString& text, QWidget* parent);

    QWidget* buildMainPage();
    QWidget* buildObjectPage();
    QWidget* buildAreaPage();
    QWidget* buildSabotagePage();
    void buildCounterPage();
    QWidget* buildLinkRow(QWidget* page, const QString& first, const QString& andLabel,
                          const QString& second, const QString& status);
    QWidget* buildDirectionRing(QWidget* page);
    // A row "label  control  value" on a grid.
    void addRow(QGridLayout* grid, int row, const QString& labelName, const QString& text,
                const PanelControl& c, QWidget* page);
    void buildMenus();

    void connectControls();
    void onControl(const PanelControl& c, int value);
    void setControl(const PanelControl& c, int value);
    void refreshLink(bool objectPage);
    void setNetworkLabel(const QString& name, const AlarmArea& a);
    void markOperand(QToolButton* b);
    void prepareLinkMenu();
    void chooseLink(int area, bool inverted);
    void linkMenuOff();
    void setModel(int model);
    void setMode(int mode);

    SetupData& m_data;
    const i18n::MessageTable& m_messages;

    QLabel* m_slotLabel = nullptr;
    QToolButton* m_modeButton = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_backPanel = nullptr;
    QWidget* m_counterHolder = nullptr;    // the counter page's place in m_pages
    CounterPage* m_counterPage = nullptr;  // built on first use
    QButtonGroup* m_trackGroup = nullptr;
    QHash<QString, QWidget*> m_controls;

    QMenu* m_mainMenu = nullptr;   // PopupMenu1: object mode, perspective
    QMenu* m_alarmMenu = nullptr;  // PopupMenu2: the three modes
    QMenu* m_linkMenu = nullptr;   // PopupMenu3
    std::array<QAction*, 2> m_modelActions{};
    std::array<QAction*, 3> m_modeActions{};
    // [0] "AKTIV" items, [1] "INAKTIV" items, areas 1..6 at 0..5.
    std::array<std::array<QAction*, kAlarmAreas>, 2> m_linkItems{};

    // Operand buttons: [page][operand], page 0 object detection, 1 area alarm.
    std::array<std::array<QToolButton*, 2>, 2> m_operands{};
    QToolButton* m_marked = nullptr;
    std::array<QIcon, 3> m_linkIcons;

    std::array<bool, 4> m_heldBars{};
    const PanelControl* m_lastEdit = nullptr;
    std::array<QWidget*, 4> m_sizeBars{};
};

}  // namespace quorva::editor
