/*
 * Lets the user draw and edit areas on a picture and set their parameters. Slot buttons (M1, M2,
 * 1-6), setup buttons (Z1, Z2) and a counter button select what `m_data` works on. A `PictureView`
 * stacks five numbered surfaces, and their mouse input goes to the polygon tool, to the vertex
 * editing here, to the reference handler `m_reference`, or, in counter mode, to the zone editor
 * `m_zones`. After a change the editor repaints the affected surfaces, refreshes the
 * `ParameterPanel` and, if a history is set, commits an undo step. Counter mode hides the tool
 * panels and surfaces 1-4, remembering which of them were visible, and leaving it restores them.
 */
#include "ui/editor/AreaEditor.h"

#include <QButtonGroup>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/AreaPainter.h"
#include "editor/AreaRules.h"
#include "editor/EditorLog.h"
#include "editor/PolygonTool.h"
#include "editor/VertexRules.h"
#include "ui/editor/CounterPage.h"
#include "ui/editor/ParameterPanel.h"
#include "ui/editor/PictureView.h"
#include "ui/i18n/TextTargets.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

// Entries of the window's message table.
constexpr int kSlotInactive = 0;
// Entry 1 is shown when `editor::setFullFrame` refuses, and entry 2 when `editor::clearSlot`
// refuses. Entries 3 and 4 are the two labels passed to `paintReferences`.
constexpr int kFullFrameOnlyM1 = 1;
constexpr int kM1NotCleared = 2;
constexpr int kReferenceLabel0 = 3;
constexpr int kReferenceLabel1 = 4;
// The vertex menu's one item.
constexpr QStringView kDeleteVertexText = u"Eckpunkt löschen";

// Surfaces on the picture.
constexpr int kDrawSurface = 1;
// `repaintSurfaces` walks numbers 1-5, and counter mode saves and hides 1-4, so the counter
// surface must stay last at 5.
constexpr int kStoredSurface = 2;
constexpr int kReferenceSurface = 3;
constexpr int kPreviewSurface = 4;
constexpr int kCounterSurface = 5;

// Top left of the picture view. The polygon hint sits 604 px below it, at (58, 650).
constexpr QPoint kPictureAt(58, 46);

// Draws a 28x28 icon for the tool buttons: indices 0-3 each get their own drawing and any other
// index gets the hatched one. `buildTools` asks for 0-4.
QIcon toolIcon(int tool) {
    QPixmap pm(28, 28);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x20, 0x20);
    p.setPen(QPen(ink, 2));
    switch (tool) {
        case 0: {  // polygon
            const QPoint pts[] = {{4, 22}, {9, 5}, {23, 8}, {20, 23}};
            p.drawPolyline(pts, 4);
            p.setBrush(ink);
            for (const QPoint& pt : pts) p.drawEllipse(pt, 2, 2);
            break;
        }
        case 1:  // full frame
            p.setPen(QPen(QColor(0xD0, 0x00, 0x00), 2));
            p.drawRect(4, 6, 20, 16);
            break;
        case 2:  // clear
            p.drawRect(5, 6, 18, 16);
            p.setPen(QPen(QColor(0xD0, 0x00, 0x00), 2.5));
            p.drawLine(8, 9, 20, 19);
            p.drawLine(20, 9, 8, 19);
            break;
        case 3:  // all areas
            p.setBrush(QColor(0xC0, 0xC0, 0xC0));
            p.drawRect(3, 3, 14, 12);
            p.setBrush(QColor(0xFF, 0xE0, 0x00));
            p.drawRect(11, 11, 14, 12);
            break;
        default:  // hatched
            p.drawRect(4, 5, 20, 18);
            p.setBrush(QBrush(ink, Qt::FDiagPattern));
            p.drawRect(4, 5, 20, 18);
            break;
    }
    return QIcon(pm);
}

// The frame gets a vertical layout so that `buildTools` can add buttons through `panel->layout()`.
QWidget* toolPanel(const QString& name, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(3, 3, 3, 3);
    v->setSpacing(4);
    return panel;
}

}  // namespace

// The polygon tool, view and panel are created first because `buildSelectors`, `buildTools` and
// `connectSurfaces` all reach into them.
AreaEditor::AreaEditor(SetupData& setup, const i18n::MessageTable& messages, Prompts& prompts,
                       editor::EditorTimings timings, QWidget* parent)
    : QWidget(parent), m_data(setup), m_messages(messages), m_prompts(prompts) {
    setObjectName(u"TDrawF"_s);
    setWindowTitle(u"Flächeneditor"_s);
    resize(1268, 671);
    setMinimumSize(1268, 671);

    m_polygon = new editor::PolygonTool(m_data, timings.polygonFinishMs, this);
    m_view = new editor::PictureView(this);
    m_view->move(kPictureAt);
    m_panel = new editor::ParameterPanel(m_data, m_messages, this);
    m_panel->setGeometry(862, 3, 400, 645);

    buildSelectors();
    buildTools();
    connectSurfaces();

    // The editor's status line under the picture: while a polygon is being
    // drawn, how it is finished.
    m_polygonHint = new QLabel(
        u"Klicken: Punkt setzen. Fertig: letzten Punkt gedrückt halten oder ersten anklicken. Esc: Abbruch"_s,
        this);
    m_polygonHint->setObjectName(u"PolygonHint"_s);
    // Under the picture, at x 58 and y 46 + 604 = 650, 800 px wide; it is shown only while the
    // polygon tool is on.
    m_polygonHint->setGeometry(kPictureAt.x(), kPictureAt.y() + 604, 800, 20);
    m_polygonHint->hide();

    connect(m_polygon, &editor::PolygonTool::stored, this, &AreaEditor::polygonStored);
    // Qt calls slots in the order they were connected, so `polygonStored` handles the new area
    // before the undo step is committed.
    connect(m_polygon, &editor::PolygonTool::stored, this, [this] { stepDone(EditStep::Polygon); });
    connect(m_polygon, &editor::PolygonTool::ended, this, &AreaEditor::polygonEnded);
    // Each change of the unfinished polygon repaints only the draw surface.
    connect(m_polygon, &editor::PolygonTool::changed, m_view->surface(kDrawSurface),
            qOverload<>(&QWidget::update));
    connect(m_panel, &editor::ParameterPanel::edited, this, [this] {
        // Named before the refresh, which may relabel the page.
        const QString name = parameterStepName();
        refreshPanels();
        repaintSurfaces();
        stepDone(EditStep::Parameters, name);
    });
    // A size bar writes its value without a refresh; its steps join one another.
    connect(m_panel, &editor::ParameterPanel::previewChanged, this,
            [this] { stepDone(EditStep::Parameters, parameterStepName()); });
    // The preview surface is repainted on each preview change, besides committing the joined step
    // above.
    connect(m_panel, &editor::ParameterPanel::previewChanged, m_view->surface(kPreviewSurface),
            qOverload<>(&QWidget::update));
    // While a size bar is held the preview surface comes up. On release it is hidden and the
    // reference surface goes back on top so that it gets the pointer again.
    connect(m_panel, &editor::ParameterPanel::barHeld, this, [this](bool held) {
        if (held) {
            m_view->bringUp(kPreviewSurface);
        } else {
            m_view->surface(kPreviewSurface)->hide();
            m_view->bringUp(kReferenceSurface);
        }
    });
    connect(m_panel, &editor::ParameterPanel::alarmParametersRequested, this,
            &AreaEditor::alarmParametersRequested);

    connectCounterPage();

    m_vertexMenu = new QMenu(this);
    m_vertexMenu->setObjectName(u"VertexMenu"_s);
    QAction* remove = m_vertexMenu->addAction(kDeleteVertexText.toString());
    remove->setObjectName(u"VertexDelete"_s);
    connect(remove, &QAction::triggered, this, &AreaEditor::deleteSelectedVertex);

    // At rest the reference rectangles lie on top and get the pointer.
    m_view->bringUp(kReferenceSurface);
    // The preview surface is raised before the reference surface is raised again, so the reference
    // surface ends above it. The counter surface stays hidden until counter mode.
    m_view->bringUp(kPreviewSurface);
    m_view->surface(kCounterSurface)->hide();
    m_view->bringUp(kReferenceSurface);
    // Brings the panel and the selector buttons in line with the data before the window is first
    // shown.
    refreshPanels();
}

AreaEditor::~AreaEditor() = default;

// Builds the three selector rows. Each slot button's id is its slot index, which `selectSlot`
// receives; `captions` has 8 entries sized by `kSlots`. The setup buttons get ids 0 and 1 for
// `selectSetup`, and the single counter button enters counter mode.
void AreaEditor::buildSelectors() {
    auto* slots = new QWidget(this);
    slots->setObjectName(u"LMDButtonPanel1"_s);
    auto* sl = new QHBoxLayout(slots);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(1);
    m_slotButtons = new QButtonGroup(this);
    const QString captions[kSlots] = {u"M1"_s, u"M2"_s, u"1"_s, u"2"_s,
                                      u"3"_s,  u"4"_s,  u"5"_s, u"6"_s};
    for (int s = 0; s < kSlots; ++s) {
        auto* b = new QToolButton(slots);
        b->setText(captions[s]);
        b->setCheckable(true);
        b->setFixedSize(30, 34);
        m_slotButtons->addButton(b, s);
        sl->addWidget(b);
    }
    slots->move(58, 6);
    slots->adjustSize();
    connect(m_slotButtons, &QButtonGroup::idClicked, this, &AreaEditor::selectSlot);

    auto* setups = new QWidget(this);
    setups->setObjectName(u"LMDButtonPanel3"_s);
    auto* zl = new QHBoxLayout(setups);
    zl->setContentsMargins(0, 0, 0, 0);
    zl->setSpacing(1);
    m_setupButtons = new QButtonGroup(this);
    // Two setups, Z1 and Z2, with ids 0 and 1, which is the range `selectSetup` accepts.
    for (int z = 0; z < 2; ++z) {
        auto* b = new QToolButton(setups);
        b->setText(u"Z%1"_s.arg(z + 1));
        b->setCheckable(true);
        b->setFixedSize(54, 34);
        m_setupButtons->addButton(b, z);
        zl->addWidget(b);
    }
    setups->move(313, 6);
    setups->adjustSize();
    connect(m_setupButtons, &QButtonGroup::idClicked, this, &AreaEditor::selectSetup);

    m_counterButton = new QToolButton(this);
    m_counterButton->setObjectName(u"LMDButtonPanel2"_s);
    m_counterButton->setText(u"c"_s);
    m_counterButton->setCheckable(true);
    m_counterButton->setFixedSize(34, 34);
    m_counterButton->move(432, 6);
    connect(m_counterButton, &QToolButton::clicked, this, &AreaEditor::enterCounterMode);
    // Checks the buttons that match the selection already stored in `m_data`.
    syncSelectors();
}

// Builds five tool buttons: 0-2 go in panel 4 and 3-4 in panel 5. Buttons 0, 3 and 4 are toggles,
// while 1 and 2 act on each click.
void AreaEditor::buildTools() {
    m_toolPanel4 = toolPanel(u"LMDBackPanel4"_s, this);
    m_toolPanel5 = toolPanel(u"LMDBackPanel5"_s, this);
    const QString hints[5] = {u"Polygon zeichnen"_s, u"Vollbild für M1"_s, u"Fläche löschen"_s,
                              u"Alle Flächen anzeigen"_s, u"Flächen schraffiert"_s};
    for (int i = 0; i < 5; ++i) {
        QWidget* panel = i < 3 ? m_toolPanel4 : m_toolPanel5;
        auto* b = new QToolButton(panel);
        b->setObjectName(u"LMDSpeedButton%1"_s.arg(i + 1));
        b->setIcon(toolIcon(i));
        b->setIconSize(QSize(28, 28));
        b->setFixedSize(38, 38);
        b->setToolTip(hints[i]);
        b->setCheckable(i == 0 || i >= 3);
        panel->layout()->addWidget(b);
        m_tools[static_cast<std::size_t>(i)] = b;
    }
    m_toolPanel4->move(10, 47);
    m_toolPanel4->adjustSize();
    m_toolPanel5->move(10, 185);
    m_toolPanel5->adjustSize();

    connect(m_tools[0], &QToolButton::toggled, this, &AreaEditor::polygonToolToggled);
    connect(m_tools[1], &QToolButton::clicked, this, &AreaEditor::fullFrameClicked);
    connect(m_tools[2], &QToolButton::clicked, this, &AreaEditor::clearClicked);
    // Tools 3 and 4 only set the flags that the `view` lambda in `connectSurfaces` reads at paint
    // time, then repaint the stored areas.
    connect(m_tools[3], &QToolButton::toggled, this, [this](bool on) {
        m_showAll = on;
        m_view->surface(kStoredSurface)->update();
    });
    connect(m_tools[4], &QToolButton::toggled, this, [this](bool on) {
        m_hatched = on;
        m_view->surface(kStoredSurface)->update();
    });
}

// Gives each surface its paint function and routes its mouse signals. The draw surface feeds the
// polygon tool directly. On the reference surface, vertex editing gets the first chance at each
// event and the reference handler gets the rest.
void AreaEditor::connectSurfaces() {
    using editor::Surface;
    // Built anew on each paint, so the stored and reference surfaces always draw with the current
    // drawing state and flags.
    auto view = [this] { return editor::AreaView{m_polygon->drawing(), m_showAll, m_hatched}; };
    m_view->surface(kDrawSurface)->setPaint([this](QPainter& p) {
        editor::paintDrawing(p, *m_polygon);
    });
    m_view->surface(kStoredSurface)->setPaint([this, view](QPainter& p) {
        editor::paintStored(p, m_data, view());
    });
    m_view->surface(kReferenceSurface)->setPaint([this, view](QPainter& p) {
        editor::paintReferences(p, m_data, view(), m_messages.at(kReferenceLabel0),
                                m_messages.at(kReferenceLabel1));
        if (vertexEditing()) editor::paintVertexHandles(p, m_data, m_vertex);
        if (m_sizeHover) editor::paintRowSizes(p, m_data, *m_sizeHover);
    });
    m_view->surface(kPreviewSurface)->setPaint([this](QPainter& p) {
        editor::paintSizePreview(p, m_data, m_panel->heldBars());
    });

    Surface* draw = m_view->surface(kDrawSurface);
    connect(draw, &Surface::pressed, m_polygon, [this](QPoint p) { m_polygon->press(p); });
    connect(draw, &Surface::moved, m_polygon, [this](QPoint p) { m_polygon->move(p); });
    connect(draw, &Surface::released, m_polygon, [this] { m_polygon->release(); });

    Surface* ref = m_view->surface(kReferenceSurface);
    // A press that hits a vertex stops here. Otherwise the selected main area, if any, gets the
    // press together with whether the left button is down.
    connect(ref, &Surface::pressed, this,
            [this](QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
                if (vertexPress(p, button)) return;
                if (MainArea* m = selectedMainArea())
                    m_reference.press(*m, p, buttons.testFlag(Qt::LeftButton));
            });
    // Size hover is updated before anything else on every move. A vertex drag then takes the move;
    // otherwise the reference handler does, but only while no polygon is being drawn. The cursor
    // follows the handler's shape on each move.
    connect(ref, &Surface::moved, this, [this, ref](QPoint p, Qt::MouseButtons buttons) {
        hoverSizes(p, buttons);
        if (vertexMove(p)) return;
        MainArea* m = selectedMainArea();
        if (!m || m_polygon->drawing()) return;
        const bool changed = m_reference.move(*m, p, buttons.testFlag(Qt::LeftButton));
        ref->setCursor(m_reference.shape());
        if (changed) ref->update();
    });
    // The end of a vertex drag stops here. Otherwise each release over a selected main area goes
    // to the reference handler and commits a Reference step.
    connect(ref, &Surface::released, this, [this] {
        if (vertexRelease()) return;
        if (MainArea* m = selectedMainArea()) {
            m_reference.release(*m);
            stepDone(EditStep::Reference);
        }
    });
    connect(ref, &Surface::doubleClicked, this, [this](QPoint p, Qt::MouseButton button) {
        if (button == Qt::LeftButton) vertexDoubleClick(p);
    });
    connect(ref, &Surface::contextMenuAt, this, &AreaEditor::vertexContextMenu);
    // Leaving the surface clears the size hover, and repaints only if one was shown.
    connect(ref, &Surface::left, this, [this, ref] {
        if (!m_sizeHover) return;
        m_sizeHover.reset();
        ref->update();
    });
}

// May return null; each caller here checks before use.
MainArea* AreaEditor::selectedMainArea() {
    return currentRecord(m_data).main;
}

void AreaEditor::setPicture(const QImage& picture) {
    m_view->setPicture(picture);
}

QImage AreaEditor::picture() const {
    return m_view->picture();
}

bool AreaEditor::drawing() const {
    return m_polygon->drawing();
}

// Surfaces are numbered 1-5, as the constants above.
void AreaEditor::repaintSurfaces() {
    for (int n = 1; n <= 5; ++n) m_view->surface(n)->update();
}

// The stored targets are used again when the counter page is built later. Each time a language is
// applied, the panels are refreshed.
void AreaEditor::attachTexts(i18n::TextTargets& targets) {
    m_texts = &targets;
    targets.setAfterApply([this] { refreshPanels(); });
}

// `QButtonGroup::button` returns null for an id it does not hold, so a selection outside the
// buttons leaves them as they are.
void AreaEditor::syncSelectors() {
    // Another window may have changed the selection (loading the defaults
    // selects M1 of setup 1); the buttons follow it.
    if (QAbstractButton* b = m_slotButtons->button(m_data.currentSlot)) b->setChecked(true);
    if (QAbstractButton* b = m_setupButtons->button(m_data.currentSetup)) b->setChecked(true);
}

void AreaEditor::refreshPanels() {
    Q_EMIT thermalImageChanged(m_data.global.thermalActive == 1 ? 12 : 13);
    m_panel->refresh();
    // In counter mode the selectors are not synced, so the slot buttons stay unchecked as
    // `enterCounterMode` left them.
    if (m_counterMode) {
        m_panel->showCounterPage();
        return;
    }
    syncSelectors();
}

void AreaEditor::showInformation(int entry) {
    m_prompts.message(Prompts::Icon::Information, windowTitle(), m_messages.at(entry));
}

// Shows message entry 0 when the selected slot's record reports `active()` as 0.
void AreaEditor::informIfInactive() {
    if (currentRecord(m_data).active() == 0) showInformation(kSlotInactive);
}

// Choosing a slot always leaves counter mode first. The selected vertex is cleared because its
// index belonged to the previous slot's polygon.
void AreaEditor::selectSlot(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    leaveCounterMode();
    m_data.currentSlot = slot;
    m_vertex = -1;
    m_view->surface(kStoredSurface)->update();
    m_view->surface(kReferenceSurface)->update();
    informIfInactive();
    refreshPanels();
}

// Unlike a slot, a new setup keeps counter mode: there it only reloads the zones of the chosen
// setup and returns.
void AreaEditor::selectSetup(int setup) {
    if (setup < 0 || setup > 1) return;
    m_data.currentSetup = setup;
    m_vertex = -1;
    if (m_counterMode) {
        refreshCounterView();
        return;
    }
    m_view->surface(kStoredSurface)->update();
    m_view->surface(kReferenceSurface)->update();
    informIfInactive();
    refreshPanels();
}

// Until the page exists, `shown` yields four false flags, so no zone is drawn or hit.
void AreaEditor::connectCounterPage() {
    // The counter page is built on first use; until then no zone is shown.
    editor::Surface* zones = m_view->surface(kCounterSurface);
    auto shown = [this] {
        const editor::CounterPage* page = m_panel->builtCounterPage();
        return page ? page->zonesShown() : std::array<bool, 4>{};
    };
    zones->setPaint(
        [this, shown](QPainter& p) { editor::paintZones(p, m_zones.zones(), shown()); });
    connect(zones, &editor::Surface::pressed, this, [this](QPoint p, Qt::MouseButton button) {
        if (button == Qt::LeftButton) m_zones.press(p);
    });
    // Each move updates the zones and sets the cursor from the editor's shape; it repaints only
    // when something changed.
    connect(zones, &editor::Surface::moved, this, [this, zones, shown](QPoint p) {
        const bool changed = m_zones.move(p, shown());
        switch (m_zones.shape()) {
            case editor::ZoneEditor::Shape::Drag:
                zones->setCursor(Qt::PointingHandCursor);
                break;
            case editor::ZoneEditor::Shape::SizeAll:
                zones->setCursor(Qt::SizeAllCursor);
                break;
            case editor::ZoneEditor::Shape::Default:
                zones->unsetCursor();
                break;
        }
        if (changed) zones->update();
    });
    // Only the left button counts. `release` writes the zones into `m_data` for the current setup,
    // and the surface is repainted if that returned true. A step is committed on each left
    // release.
    connect(zones, &editor::Surface::released, this, [this, zones](QPoint, Qt::MouseButton button) {
        if (button != Qt::LeftButton) return;
        if (m_zones.release(m_data, m_data.currentSetup)) zones->update();
        stepDone(EditStep::CounterZone);
    });
    connect(m_panel, &editor::ParameterPanel::counterPageBuilt, this,
            &AreaEditor::counterPageBuilt);
}

// Runs once the panel builds its counter page, and wires that page's signals. A changed counter
// box selects and loads one zone, while changed flags reload every zone of the current setup.
void AreaEditor::counterPageBuilt(editor::CounterPage* page) {
    editor::Surface* zones = m_view->surface(kCounterSurface);
    connect(page, &editor::CounterPage::counterBoxChanged, this, [this, zones](int zone) {
        m_zones.setHitZone(zone);
        m_zones.loadZone(m_data, zone);
        zones->update();
        stepDone(EditStep::CounterZone);
    });
    connect(page, &editor::CounterPage::flagsChanged, this, [this, zones] {
        m_zones.load(m_data, m_data.currentSetup);
        zones->update();
        stepDone(EditStep::CounterZone);
    });
    connect(page, &editor::CounterPage::readRequested, this, &AreaEditor::counterReadRequested);
    // The clear request is passed on only after the user confirms the page's own question.
    connect(page, &editor::CounterPage::clearRequested, this, [this, page] {
        if (m_prompts.confirm(page->clearTitle(), page->clearText()))
            Q_EMIT counterClearRequested();
    });
    // The language in force labels the new controls at once; a later change
    // finds them like every other control.
    if (m_texts) m_texts->applyMissed();
}

editor::CounterPage* AreaEditor::counterPage() const {
    return m_panel->counterPage();
}

void AreaEditor::refreshCounterView() {
    counterPage()->refreshCounterView();
    m_zones.load(m_data, m_data.currentSetup);
    m_view->surface(kCounterSurface)->update();
}

void AreaEditor::setCounterMonths(int monthA, int monthB) {
    counterPage()->setMonthCaptions(monthA, monthB);
}

void AreaEditor::setCounterTotals(const std::array<std::uint32_t, 32>& totals) {
    counterPage()->setTotals(totals);
}

void AreaEditor::showMonth(int month) {
    counterPage()->showMonth(month);
}

bool AreaEditor::counterCsvWanted() const {
    return counterPage()->csvWanted();
}

// Every press checks the button and reloads the view. The rest runs only on entry, so a second
// press does not overwrite the saved visibility with the hidden state.
void AreaEditor::enterCounterMode() {
    m_counterButton->setChecked(true);
    refreshCounterView();
    if (m_counterMode) return;  // pressed again: keep the saved surface state
    m_counterMode = true;
    m_toolPanel4->hide();
    m_toolPanel5->hide();
    m_panel->modeButton()->hide();
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // while all slot buttons are cleared.
    m_slotButtons->setExclusive(false);
    for (QAbstractButton* b : m_slotButtons->buttons()) b->setChecked(false);
    m_slotButtons->setExclusive(true);
    // Surfaces 1-4 are saved as visible-to-view before they are hidden, and `leaveCounterMode`
    // restores exactly these four flags.
    for (int n = 1; n <= 4; ++n) {
        m_savedVisible[static_cast<std::size_t>(n - 1)] = m_view->surface(n)->isVisibleTo(m_view);
        m_view->surface(n)->hide();
    }
    m_panel->showCounterPage();
    m_view->bringUp(kCounterSurface);
}

// The counter button is unchecked even when counter mode is not on. On leaving, the counter
// surface is hidden and lowered below the restored surfaces.
void AreaEditor::leaveCounterMode() {
    m_counterButton->setChecked(false);
    if (!m_counterMode) return;
    m_counterMode = false;
    m_panel->modeButton()->show();
    editor::Surface* counter = m_view->surface(kCounterSurface);
    counter->hide();
    counter->lower();
    for (int n = 1; n <= 4; ++n)
        m_view->surface(n)->setVisible(m_savedVisible[static_cast<std::size_t>(n - 1)]);
    m_toolPanel4->show();
    m_toolPanel5->show();
}

// While the tool is on, the reference surface is hidden so that the draw surface gets the mouse.
// Turning it off stops the tool and puts the reference surface back on top.
void AreaEditor::polygonToolToggled(bool on) {
    m_polygonHint->setVisible(on);
    if (on) {
        m_polygon->start();
        m_view->surface(kReferenceSurface)->hide();
        m_view->bringUp(kDrawSurface);
    } else {
        m_polygon->stop();
        m_view->surface(kStoredSurface)->update();
        m_view->bringUp(kReferenceSurface);
    }
}

// The signal blocker keeps `toggled` from reaching `polygonToolToggled`, which would call `stop`
// on a tool that has already ended. Panels are refreshed because the slot may now hold a new area.
void AreaEditor::polygonEnded() {
    m_polygonHint->hide();
    {
        const QSignalBlocker block(m_tools[0]);
        m_tools[0]->setChecked(false);
    }
    m_view->surface(kStoredSurface)->update();
    m_view->bringUp(kReferenceSurface);
    refreshPanels();
}

// A refusal shows entry 1 and records no step.
void AreaEditor::fullFrameClicked() {
    if (!editor::setFullFrame(m_data)) {
        showInformation(kFullFrameOnlyM1);
        return;
    }
    m_view->surface(kStoredSurface)->update();
    refreshPanels();
    stepDone(EditStep::FullFrame);
}

// A refusal shows entry 2. On success the vertex selection is dropped because its points are gone.
void AreaEditor::clearClicked() {
    if (!editor::clearSlot(m_data)) {
        showInformation(kM1NotCleared);
        return;
    }
    m_vertex = -1;
    m_view->surface(kStoredSurface)->update();
    m_view->surface(kReferenceSurface)->update();
    refreshPanels();
    stepDone(EditStep::ClearArea);
}

// Vertex keys are tried first. Keys other than Escape go to the base class. Escape is always
// accepted, and only when a polygon was being drawn does it also uncheck the tool (signals
// blocked) and restore the surfaces.
void AreaEditor::keyPressEvent(QKeyEvent* event) {
    if (vertexKey(event)) {
        event->accept();
        return;
    }
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_polygon->cancel()) {
        m_polygonHint->hide();
        const QSignalBlocker block(m_tools[0]);
        m_tools[0]->setChecked(false);
        m_view->surface(kDrawSurface)->update();
        m_view->surface(kStoredSurface)->update();
        m_view->bringUp(kReferenceSurface);
    }
    event->accept();
}

// ---- undo steps and vertex editing -------------------------------------------

void AreaEditor::stepDone(EditStep step, const QString& name, int joinKey) {
    if (m_history) m_history->commit(step, name, joinKey);
}

QString AreaEditor::areaName() const {
    // As the parameter panel's heading names it ("Hauptfläche 1").
    return m_panel->slotLabel()->text();
}

// With an empty caption the name is empty. For example, caption "X" with area "Hauptfläche 1"
// gives "X, Hauptfläche 1", and caption "X" with no area gives "X".
QString AreaEditor::parameterStepName() const {
    const QString caption = m_panel->lastEditCaption();
    const QString area = areaName();
    if (caption.isEmpty()) return {};
    return area.isEmpty() ? caption : u"%1, %2"_s.arg(caption, area);
}

// After the data is replaced, a selected vertex index that is beyond the current point count is
// dropped before anything is painted.
void AreaEditor::setupRestored() {
    if (m_vertex >= currentRecord(m_data).pointCount()) m_vertex = -1;
    if (m_counterMode) refreshCounterView();
    repaintSurfaces();
    refreshPanels();
}

// The sizes show only while no mouse button is held, vertex editing is possible and a main area is
// selected. When nothing is shown and nothing needs clearing, there is no repaint.
void AreaEditor::hoverSizes(QPoint p, Qt::MouseButtons buttons) {
    const bool shown = buttons == Qt::NoButton && vertexEditing() && selectedMainArea();
    if (!shown && !m_sizeHover) return;
    if (shown)
        m_sizeHover = p;
    else
        m_sizeHover.reset();
    m_view->surface(kReferenceSurface)->update();
}

// Vertices are edited only outside counter mode and while no polygon is being drawn.
bool AreaEditor::vertexEditing() const {
    return !m_counterMode && !m_polygon->drawing();
}

void AreaEditor::vertexChanged() {
    m_view->surface(kStoredSurface)->update();
    m_view->surface(kReferenceSurface)->update();
}

// A miss with the left button clears the selection. Either way a miss returns false so that the
// reference handler gets the press. A hit selects the vertex and starts a drag only for the left
// button.
bool AreaEditor::vertexPress(QPoint p, Qt::MouseButton button) {
    if (!vertexEditing()) return false;
    const int hit = editor::vertexAt(currentRecord(m_data), p);
    if (hit < 0) {
        if (m_vertex >= 0 && button == Qt::LeftButton) {
            m_vertex = -1;
            vertexChanged();
        }
        return false;
    }
    m_vertex = hit;
    m_vertexDrag = button == Qt::LeftButton;
    m_vertexMoved = false;
    vertexChanged();
    return true;
}

// Returns true for the whole drag, even when `moveVertex` refuses a point, so the reference
// handler never sees these moves.
bool AreaEditor::vertexMove(QPoint p) {
    if (!m_vertexDrag) return false;
    if (editor::moveVertex(currentRecord(m_data), m_vertex, p)) {
        m_vertexMoved = true;
        vertexChanged();
    }
    return true;
}

bool AreaEditor::vertexRelease() {
    if (!m_vertexDrag) return false;
    m_vertexDrag = false;
    // One drag, one step, however many moves it took.
    if (m_vertexMoved) stepDone(EditStep::MoveVertex);
    m_vertexMoved = false;
    return true;
}

// Double-clicking on an existing vertex does nothing. On an edge it inserts a vertex there and
// selects it, unless `insertVertex` returns a negative index.
void AreaEditor::vertexDoubleClick(QPoint p) {
    if (!vertexEditing()) return;
    const SlotRecord rec = currentRecord(m_data);
    if (editor::vertexAt(rec, p) >= 0) return;
    const int edge = editor::edgeAt(rec, p);
    if (edge < 0) return;
    const int added = editor::insertVertex(rec, edge, p);
    if (added < 0) return;
    m_vertex = added;
    vertexChanged();
    refreshPanels();
    stepDone(EditStep::InsertVertex);
}

// The delete item is enabled only when the record has more than `kMinVertices` points.
void AreaEditor::vertexContextMenu(QPoint p, QPoint global) {
    if (!vertexEditing()) return;
    const SlotRecord rec = currentRecord(m_data);
    const int hit = editor::vertexAt(rec, p);
    if (hit < 0) return;
    m_vertex = hit;
    vertexChanged();
    m_vertexMenu->actions().constFirst()->setEnabled(rec.pointCount() > editor::kMinVertices);
    m_vertexMenu->popup(global);
}

void AreaEditor::deleteSelectedVertex() {
    if (!vertexEditing() || !editor::deleteVertex(currentRecord(m_data), m_vertex)) return;
    m_vertex = -1;
    vertexChanged();
    refreshPanels();
    stepDone(EditStep::DeleteVertex);
}

// Returns false when no vertex is selected or for any key other than Delete and the arrows, so
// `keyPressEvent` can go on to Escape. Shift moves 10 px instead of 1.
bool AreaEditor::vertexKey(QKeyEvent* event) {
    if (m_vertex < 0 || !vertexEditing()) return false;
    if (event->key() == Qt::Key_Delete) {
        deleteSelectedVertex();
        return true;
    }
    const int step = event->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    QPoint d;
    switch (event->key()) {
        case Qt::Key_Left:
            d = {-step, 0};
            break;
        case Qt::Key_Right:
            d = {step, 0};
            break;
        case Qt::Key_Up:
            d = {0, -step};
            break;
        case Qt::Key_Down:
            d = {0, step};
            break;
        default:
            return false;
    }
    // The join key is unique per setup, slot and vertex. With `kSlots` 8, setup 1, slot 2 and
    // vertex 3 give (1*8+2)*kMaxPoints+3, so changing vertex starts a new step.
    if (editor::nudgeVertex(currentRecord(m_data), m_vertex, d.x(), d.y())) {
        vertexChanged();
        // Nudges of one vertex in a row are one step.
        stepDone(EditStep::MoveVertex, {},
                 (m_data.currentSetup * kSlots + m_data.currentSlot) * kMaxPoints + m_vertex);
    }
    return true;
}

// Each show refreshes from the data, which another window may have changed, and puts the reference
// surface on top.
void AreaEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refreshPanels();
    m_view->bringUp(kReferenceSurface);
}

}  // namespace quorva
