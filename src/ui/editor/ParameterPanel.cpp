/*
 * Builds and drives the parameter panel: a header with the slot caption and a mode button, over a
 * stack of four built pages plus a holder for the counter page, indexed by PanelPage. The mode
 * button's popup switches a main record's model or an alarm area's mode. Controls listed by
 * panelControls() are wired once in connectControls. User changes go through writeControl into the
 * shared SetupData and come out as edited() or previewChanged(). refresh() reads the data back
 * through readControl with the widgets' signals blocked. Operand buttons open one shared link
 * menu: markOperand records which button opened it, and chooseLink or linkMenuOff consume that
 * mark.
 */
#include "ui/editor/ParameterPanel.h"

#include "ui/editor/CounterPage.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/EditorLog.h"
#include "setup/SetupSummary.h"

using namespace Qt::StringLiterals;

namespace quorva::editor {
namespace {

// Entries of the window's message table used by the panel.
constexpr int kSlotLabelEntry = 5;  // 5..12, one per slot
constexpr int kCaptionPerspective = 14;
constexpr int kCaptionObjectMode = 15;
constexpr int kCaptionObjectDetection = 16;
constexpr int kNetworkAlarmOn = 17;
constexpr int kNetworkAlarmOff = 18;
constexpr int kCaptionAreaAlarm = 19;
constexpr int kCaptionSabotage = 20;
constexpr int kDirectionsSet = 21;
constexpr int kDirectionsNone = 22;
constexpr int kNoLink = 23;
constexpr int kLinkSet = 24;

// Text shown on an operand button that has no area assigned.
const QString kNoOperand = u"----"_s;

// Operand images: 0 area active, 1 area inverted, 2 no operand.
QIcon linkIcon(int image) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Any image number other than 0 or 1 falls to the default dash.
    switch (image) {
        case 0:
            p.setPen(QPen(QColor(0x00, 0x80, 0x00), 1));
            p.setBrush(QColor(0x20, 0xC0, 0x20));
            p.drawEllipse(QRectF(2, 2, 12, 12));
            break;
        case 1:
            p.setPen(QPen(QColor(0x80, 0x00, 0x00), 1));
            p.setBrush(QColor(0xE0, 0x30, 0x30));
            p.drawEllipse(QRectF(2, 2, 12, 12));
            p.setPen(QPen(Qt::white, 2));
            p.drawLine(QPointF(5, 8), QPointF(11, 8));
            break;
        default:
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
            break;
    }
    return QIcon(pm);
}

// QLabel draws its text in the WindowText role, so changing that role recolours the label.
void setTextColour(QLabel* l, const QColor& c) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
}

}  // namespace

ParameterPanel::ParameterPanel(SetupData& setup, const i18n::MessageTable& messages,
                               QWidget* parent)
    : QWidget(parent), m_data(setup), m_messages(messages) {
    setObjectName(u"ParameterPanel"_s);
    // Icons are drawn once here and indexed by image number 0..2 in refreshLink.
    for (int i = 0; i < 3; ++i) m_linkIcons[static_cast<std::size_t>(i)] = linkIcon(i);

    buildMenus();

    auto* header = new QWidget(this);
    header->setObjectName(u"PanelHeader"_s);
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, QColor(0x40, 0x40, 0x48));
    header->setPalette(hp);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(8, 4, 6, 4);
    m_slotLabel = new QLabel(header);
    m_slotLabel->setObjectName(u"LMDSimpleLabel3"_s);
    QFont f = m_slotLabel->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    m_slotLabel->setFont(f);
    m_modeButton = new QToolButton(header);
    m_modeButton->setObjectName(u"LMDSpeedButton6"_s);
    m_modeButton->setPopupMode(QToolButton::InstantPopup);
    m_modeButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_modeButton->setMinimumWidth(150);
    m_modeButton->setToolTip(u"Betriebsart der Fläche"_s);
    hl->addWidget(m_slotLabel, 1);
    hl->addWidget(m_modeButton);

    // Page order here must match the PanelPage values, because refresh and showCounterPage select
    // pages by casting the enum to an index.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(u"LMDPageControl1"_s);
    m_pages->addWidget(buildMainPage());
    m_pages->addWidget(buildObjectPage());
    m_pages->addWidget(buildAreaPage());
    m_pages->addWidget(buildSabotagePage());
    m_counterHolder = new QWidget;
    m_counterHolder->setObjectName(u"LMDTabSheet5"_s);
    m_pages->addWidget(m_counterHolder);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(m_pages, 1);

    // Wiring comes after the pages are built so the named controls exist to be found.
    connectControls();
}

void ParameterPanel::buildMenus() {
    // The menus are parented to the panel, so Qt deletes them with it.
    m_mainMenu = new QMenu(this);
    m_mainMenu->setObjectName(u"PopupMenu1"_s);
    m_modelActions[0] = m_mainMenu->addAction(u"Objektmodus"_s);
    m_modelActions[1] = m_mainMenu->addAction(u"Perspektive"_s);
    for (std::size_t i = 0; i < 2; ++i) {
        m_modelActions[i]->setCheckable(true);
        // Action 0 selects model 1 and action 1 selects model 2; refresh treats model 2 as
        // perspective.
        const int model = int(i) + 1;
        connect(m_modelActions[i], &QAction::triggered, this, [this, model] { setModel(model); });
    }

    m_alarmMenu = new QMenu(this);
    m_alarmMenu->setObjectName(u"PopupMenu2"_s);
    const QString modeNames[3] = {u"Objektdetektion"_s, u"Flächenalarm"_s, u"Sabotage"_s};
    for (std::size_t i = 0; i < 3; ++i) {
        m_modeActions[i] = m_alarmMenu->addAction(modeNames[i]);
        m_modeActions[i]->setCheckable(true);
        // Modes are numbered from 3, so action i sets mode i+3: Objektdetektion 3, Flächenalarm 4,
        // Sabotage 5.
        const int mode = int(i) + 3;
        connect(m_modeActions[i], &QAction::triggered, this, [this, mode] { setMode(mode); });
    }

    m_linkMenu = new QMenu(this);
    m_linkMenu->setObjectName(u"PopupMenu3"_s);
    QAction* off = m_linkMenu->addAction(u"AUS"_s);
    off->setObjectName(u"PopUp31"_s);
    connect(off, &QAction::triggered, this, &ParameterPanel::linkMenuOff);
    // Object names count on from PopUp32: the AKTIV submenu takes 32 and its areas the numbers
    // after it, then the INAKTIV submenu and its areas follow.
    int number = 32;
    const QString titles[2] = {u"AKTIV"_s, u"INAKTIV"_s};
    for (std::size_t sub = 0; sub < 2; ++sub) {
        auto* menu = new QMenu(titles[sub], m_linkMenu);
        menu->setObjectName(u"PopUp%1"_s.arg(number++));
        m_linkMenu->addMenu(menu);
        for (int n = 1; n <= kAlarmAreas; ++n) {
            QAction* a = menu->addAction(u"Fläche %1"_s.arg(n));
            a->setObjectName(u"PopUp%1"_s.arg(number++));
            m_linkItems[sub][static_cast<std::size_t>(n - 1)] = a;
            // Entries of the second submenu choose the area as an inverted operand.
            const bool inverted = sub == 1;
            connect(a, &QAction::triggered, this, [this, n, inverted] { chooseLink(n, inverted); });
        }
    }
    // Availability is recomputed each time the menu opens, so it reflects the current slot.
    connect(m_linkMenu, &QMenu::aboutToShow, this, &ParameterPanel::prepareLinkMenu);
}

void ParameterPanel::connectControls() {
    for (const PanelControl& c : panelControls()) {
        QWidget* w = find(c.name);
        if (!w) {
            qCWarning(lcEditor) << "panel control missing:" << c.name;
            continue;
        }
        // The lambdas keep a pointer into the control table, so its entries must outlive the
        // connections.
        const PanelControl* pc = &c;
        switch (c.kind) {
            case ControlKind::Check:
            case ControlKind::Toggle:
                connect(static_cast<QAbstractButton*>(w), &QAbstractButton::toggled, this,
                        [this, pc](bool on) { onControl(*pc, on ? 1 : 0); });
                break;
            case ControlKind::Spin:
                connect(static_cast<QSpinBox*>(w), &QSpinBox::valueChanged, this,
                        [this, pc](int v) { onControl(*pc, v); });
                break;
            case ControlKind::ScrollBar:
            case ControlKind::TrackBar:
                connect(static_cast<QAbstractSlider*>(w), &QAbstractSlider::valueChanged, this,
                        [this, pc](int v) { onControl(*pc, v); });
                break;
            case ControlKind::Combo:
                connect(static_cast<QComboBox*>(w), &QComboBox::currentIndexChanged, this,
                        [this, pc](int v) {
                            // Index -1 arrives when the box is cleared and is not written to the
                            // data.
                            if (v >= 0) onControl(*pc, v);
                        });
                break;
            case ControlKind::Radio:
                // Every Radio entry listens to the one track button group and receives the clicked
                // button's id as its value.
                connect(m_trackGroup, &QButtonGroup::idClicked, this,
                        [this, pc](int v) { onControl(*pc, v); });
                break;
        }
        // sizeBar numbers are 1-based; such a bar is also watched for mouse press and release in
        // eventFilter.
        if (c.sizeBar > 0) {
            m_sizeBars[static_cast<std::size_t>(c.sizeBar - 1)] = w;
            w->installEventFilter(this);
        }
    }
}

void ParameterPanel::onControl(const PanelControl& c, int value) {
    bool refreshAfter = true;
    // A rejected write leaves the last edit and both signals untouched; writeControl may also
    // clear refreshAfter to suppress edited().
    if (!writeControl(m_data, c, value, &refreshAfter)) return;
    m_lastEdit = &c;
    // Size bar changes refresh the preview even when edited() is suppressed.
    if (c.sizeBar > 0) Q_EMIT previewChanged();
    if (refreshAfter) Q_EMIT edited();
}

bool ParameterPanel::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (press || release) {
        for (std::size_t i = 0; i < m_sizeBars.size(); ++i) {
            if (m_sizeBars[i] != watched) continue;
            // The held flag follows the mouse button: press sets it and release clears it. The
            // event is not consumed and still reaches the bar.
            m_heldBars[i] = press;
            Q_EMIT barHeld(press);
            Q_EMIT previewChanged();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ParameterPanel::setControl(const PanelControl& c, int value) {
    QWidget* w = find(c.name);
    if (!w) return;
    // Blocking the widget's signals keeps a value loaded from the data from flowing back through
    // onControl into writeControl.
    const QSignalBlocker block(w);
    switch (c.kind) {
        case ControlKind::Check:
        case ControlKind::Toggle:
            static_cast<QAbstractButton*>(w)->setChecked(value != 0);
            break;
        case ControlKind::Spin:
            static_cast<QSpinBox*>(w)->setValue(value);
            break;
        case ControlKind::ScrollBar:
        case ControlKind::TrackBar:
            static_cast<QAbstractSlider*>(w)->setValue(value);
            break;
        case ControlKind::Combo: {
            auto* box = static_cast<QComboBox*>(w);
            // A stored value outside the item range leaves the box with no selection; for example,
            // value 5 on a box of 3 items gives index -1.
            box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1);
            break;
        }
        case ControlKind::Radio: {
            // The group's idClicked is the Radio signal, so it is blocked as well.
            const QSignalBlocker blockGroup(m_trackGroup);
            if (QAbstractButton* b = m_trackGroup->button(value)) {
                b->setChecked(true);
            } else if (QAbstractButton* on = m_trackGroup->checkedButton()) {
                // An exclusive group refuses to uncheck its checked button. Exclusivity is lifted
                // briefly to show no selection when the value matches no button id.
                m_trackGroup->setExclusive(false);
                on->setChecked(false);
                m_trackGroup->setExclusive(true);
            }
            break;
        }
    }
    // The companion label shows the raw value followed by the control's suffix.
    if (!c.valueLabel.isEmpty())
        if (auto* l = qobject_cast<QLabel*>(find(c.valueLabel)))
            l->setText(QString::number(value) + c.suffix.toString());
}

void ParameterPanel::refresh() {
    // Only an already built counter page is refreshed here.
    if (m_counterPage) m_counterPage->refreshBasics();
    const int slot = m_data.currentSlot;
    // Slot captions start at entry 5, so slot 0 reads entry 5 and slot 7 reads entry 12.
    m_slotLabel->setText(m_messages.at(kSlotLabelEntry + slot));
    setTextColour(m_slotLabel, slotColour(slot));
    const SlotRecord rec = currentRecord(m_data);
    // A record carries either a main part or an alarm part; the branches below assume alarm is set
    // whenever main is not.
    m_modeButton->setMenu(rec.main ? m_mainMenu : m_alarmMenu);

    const PanelPage page = pageForSlot(m_data);
    bool setControls = true;
    if (rec.main) {
        const bool perspective = rec.main->model == 2;
        m_modelActions[0]->setChecked(!perspective);
        m_modelActions[1]->setChecked(perspective);
        m_backPanel->setVisible(perspective);
        m_modeButton->setText(
            m_messages.at(perspective ? kCaptionPerspective : kCaptionObjectMode));
    } else {
        const int mode = rec.alarm->mode;
        // Modes 3..5 map to actions 0..2; for example, mode 4 checks Flächenalarm. An unknown mode
        // checks the first action, is captioned as object detection and leaves the page controls
        // unwritten.
        const int checked = modeKnown(mode) ? mode - 3 : 0;
        for (int i = 0; i < 3; ++i)
            m_modeActions[static_cast<std::size_t>(i)]->setChecked(i == checked);
        const int caption = mode == 4   ? kCaptionAreaAlarm
                            : mode == 5 ? kCaptionSabotage
                                        : kCaptionObjectDetection;
        m_modeButton->setText(m_messages.at(caption));
        setControls = modeKnown(mode);
    }
    // The counter page is created on first use before the stack switches to it.
    if (page == PanelPage::Counter) counterPage();
    m_pages->setCurrentIndex(static_cast<int>(page));

    if (setControls) {
        for (const PanelControl& c : panelControls()) {
            int value = 0;
            // Only controls of the visible page are written, and only when readControl yields a
            // value.
            if (c.page == page && readControl(m_data, c, &value)) setControl(c, value);
        }
    }
    if (rec.alarm && setControls) {
        const AlarmArea& a = *rec.alarm;
        if (page == PanelPage::ObjectDetection) {
            bool any = false;
            // Any direction equal to 1 counts as set.
            for (std::int32_t d : a.directions) any = any || d == 1;
            if (auto* l = qobject_cast<QLabel*>(find(u"LMDSimpleLabel39")))
                l->setText(m_messages.at(any ? kDirectionsSet : kDirectionsNone));
        }
        // The object detection and area alarm pages each have their own network label; every other
        // alarm page uses LMDSimpleLabel5.
        const QString network = page == PanelPage::ObjectDetection ? u"LMDSimpleLabel1"_s
                                : page == PanelPage::AreaAlarm     ? u"LMDSimpleLabel2"_s
                                                                   : u"LMDSimpleLabel5"_s;
        setNetworkLabel(network, a);
        if (page == PanelPage::ObjectDetection) refreshLink(true);
        if (page == PanelPage::AreaAlarm) refreshLink(false);
    }
}

CounterPage* ParameterPanel::counterPage() {
    if (!m_counterPage) buildCounterPage();
    return m_counterPage;
}

void ParameterPanel::showCounterPage() {
    counterPage();
    m_pages->setCurrentIndex(static_cast<int>(PanelPage::Counter));
    // The header takes its caption from the counter page's title label and turns blue, until
    // refresh sets the slot caption again.
    if (auto* title = qobject_cast<QLabel*>(find(u"Label9"))) m_slotLabel->setText(title->text());
    setTextColour(m_slotLabel, QColor(0x00, 0x00, 0xFF));
}

void ParameterPanel::setNetworkLabel(const QString& name, const AlarmArea& a) {
    auto* l = qobject_cast<QLabel*>(find(name));
    if (!l) return;
    // Only the value 1 counts as on; on is shown dark red, anything else green.
    const bool on = a.networkAlarm == 1;
    l->setText(m_messages.at(on ? kNetworkAlarmOn : kNetworkAlarmOff));
    setTextColour(l, on ? QColor(0x80, 0x00, 0x00) : QColor(0x00, 0xFF, 0x00));
}

void ParameterPanel::refreshLink(bool objectPage) {
    const AlarmArea* a = currentRecord(m_data).alarm;
    if (!a) return;
    // Index 0 of m_operands holds the object page's two buttons, and index 1 holds the area
    // page's.
    const std::size_t p = objectPage ? 0 : 1;
    QToolButton* first = m_operands[p][0];
    QToolButton* second = m_operands[p][1];
    auto* status =
        qobject_cast<QLabel*>(find(objectPage ? u"LMDSimpleLabel41" : u"LMDSimpleLabel56"));
    auto show = [this](QToolButton* b, int value, std::size_t submenu) {
        // Value 0, or a value whose area decodes to 0, shows the dash. Icon image 2 is used only
        // for value 0; otherwise linkInverted picks the red or the green circle.
        const int area = linkArea(value);
        if (value == 0 || area == 0) {
            b->setText(kNoOperand);
        } else {
            b->setText(m_linkItems[submenu][static_cast<std::size_t>(area - 1)]->text());
        }
        b->setIcon(m_linkIcons[value == 0 ? 2 : linkInverted(value) ? 1 : 0]);
    };
    // Without a first operand both buttons are cleared and the second is disabled, so a second
    // operand can only be set once a first exists.
    if (a->link1 == 0) {
        if (status) status->setText(m_messages.at(kNoLink));
        show(first, 0, 0);
        show(second, 0, 1);
        second->setEnabled(false);
        return;
    }
    if (status) status->setText(m_messages.at(kLinkSet));
    second->setEnabled(true);
    show(first, a->link1, 0);
    show(second, a->link2, 1);
}

void ParameterPanel::markOperand(QToolButton* b) {
    m_marked = b;
    // The mark tells chooseLink and linkMenuOff which operand the chosen entry applies to.
    m_linkMenu->popup(b->mapToGlobal(QPoint(0, b->height())));
}

void ParameterPanel::prepareLinkMenu() {
    // All areas are re-enabled first so a choice blocked for a previous slot does not stay
    // disabled; without an alarm record everything stays enabled.
    for (auto& sub : m_linkItems)
        for (QAction* a : sub) a->setEnabled(true);
    const AlarmArea* a = currentRecord(m_data).alarm;
    if (!a) return;
    const auto offered = linkChoices(*a, m_data.currentSlot);
    // Entry n of linkChoices governs area n+1 in both the active and the inverted submenu; areas
    // beyond its length stay enabled.
    for (std::size_t n = 0; n < offered.size(); ++n)
        for (auto& sub : m_linkItems) sub[n]->setEnabled(offered[n]);
}

static LinkOperand operandOf(QToolButton* marked,
                             const std::array<std::array<QToolButton*, 2>, 2>& operands) {
    // Buttons of either page match, so the position alone decides the operand; a null or unknown
    // mark gives None.
    for (const auto& page : operands) {
        if (marked && marked == page[0]) return LinkOperand::First;
        if (marked && marked == page[1]) return LinkOperand::Second;
    }
    return LinkOperand::None;
}

void ParameterPanel::chooseLink(int area, bool inverted) {
    AlarmArea* a = currentRecord(m_data).alarm;
    const LinkOperand op = operandOf(m_marked, m_operands);
    // The mark is cleared before the record check, so a later trigger that was not opened through
    // markOperand maps to None.
    m_marked = nullptr;
    m_linkMenu->hide();
    if (!a) return;
    linkChoose(*a, op, area, inverted);
    // Link edits have no panel control, so lastEditCaption returns empty after them.
    m_lastEdit = nullptr;
    Q_EMIT edited();
}

void ParameterPanel::linkMenuOff() {
    AlarmArea* a = currentRecord(m_data).alarm;
    const LinkOperand op = operandOf(m_marked, m_operands);
    m_marked = nullptr;
    m_linkMenu->hide();
    if (!a) return;
    linkOff(*a, op);
    m_lastEdit = nullptr;
    Q_EMIT edited();
}

void ParameterPanel::setModel(int model) {
    MainArea* m = currentRecord(m_data).main;
    if (!m) return;
    // The model is stored without a range check; the menu offers only 1 and 2.
    m->model = model;
    m_lastEdit = nullptr;
    Q_EMIT edited();
}

void ParameterPanel::setMode(int mode) {
    AlarmArea* a = currentRecord(m_data).alarm;
    if (!a) return;
    // The mode is stored without a range check; the menu offers only 3..5.
    a->mode = mode;
    m_lastEdit = nullptr;
    Q_EMIT edited();
}

QString ParameterPanel::lastEditCaption() const {
    if (!m_lastEdit) return {};
    // The control is found by the object name recorded in its table entry.
    auto* w = findChild<QWidget*>(m_lastEdit->name.toString());
    if (!w) return {};
    // Strips mnemonic ampersands and one trailing colon; for example, "&Size:" becomes "Size".
    auto tidy = [](QString t) {
        t.remove(u'&');
        t = t.trimmed();
        if (t.endsWith(u':')) t.chop(1);
        return t.trimmed();
    };
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().trimmed().isEmpty())
        return tidy(b->text());
    // Otherwise the label in front of the control in its row.
    for (QGridLayout* g : findChildren<QGridLayout*>()) {
        const int at = g->indexOf(w);
        if (at < 0) continue;
        int row = 0, column = 0, rows = 0, columns = 0;
        g->getItemPosition(at, &row, &column, &rows, &columns);
        // Columns are walked right to left from the control, so the nearest non-empty label in the
        // row wins; later grids are searched if this one yields nothing.
        for (int c = column - 1; c >= 0; --c) {
            QLayoutItem* item = g->itemAtPosition(row, c);
            if (auto* l = item ? qobject_cast<QLabel*>(item->widget()) : nullptr)
                if (!l->text().trimmed().isEmpty()) return tidy(l->text());
        }
    }
    return {};
}

}  // namespace quorva::editor
