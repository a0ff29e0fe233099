#pragma once
// The area editor window: the camera picture with the areas of the selected
// setup drawn over it, the slot and setup selectors, the drawing tools and
// the parameter panel of the selected slot. Every change is written straight
// into SetupData; refreshPanels() brings the controls back in line with it.

#include <QWidget>

#include <array>
#include <optional>

#include "core/Prompts.h"
#include "editor/CounterZones.h"
#include "editor/EditorTimings.h"
#include "editor/ReferenceTool.h"
#include "i18n/MessageTable.h"
#include "setup/SetupData.h"
#include "setup/SetupHistory.h"

class QButtonGroup;
class QLabel;
class QMenu;
class QToolButton;

namespace quorva::i18n {
class TextTargets;
}

namespace quorva::editor {
class CounterPage;
class ParameterPanel;
class PictureView;
class PolygonTool;
}  // namespace quorva::editor

namespace quorva {

class AreaEditor : public QWidget {
    Q_OBJECT

public:
    AreaEditor(SetupData& data, const i18n::MessageTable& messages, Prompts& prompts,
               editor::EditorTimings timings = {}, QWidget* parent = nullptr);
    ~AreaEditor() override;

    // The background picture (LMDNImage1), stretched to 800 x 600.
    void setPicture(const QImage& picture);
    QImage picture() const;

    // Sets every control from SetupData; called after any whole-setup change.
    void refreshPanels();
    // As slot button `slot` (0..7) and setup button `setup` (0, 1) do.
    void selectSlot(int slot);
    void selectSetup(int setup);
    void repaintSurfaces();

    // Finished edits become steps of `history` (none: no steps are kept).
    void setHistory(SetupHistory* history) { m_history = history; }
    // The selected area as the history names it.
    QString areaName() const;
    // A parameter step's name: the control's caption and the area
    // ("Empfindlichkeit, Hauptfläche 1"); empty for a change by a menu.
    QString parameterStepName() const;
    // Undo or redo changed the setup: everything is shown again.
    void setupRestored();

    // Vertex editing of the selected slot's polygon: the selected vertex
    // (-1 none) and the vertex context menu ("VertexMenu").
    int selectedVertex() const { return m_vertex; }
    QMenu* vertexMenu() const { return m_vertexMenu; }
    // With a main area selected and no button held, the pointer position on
    // the picture: the object sizes of that row are drawn standing on it.
    std::optional<QPoint> sizeHover() const { return m_sizeHover; }

    // Registers the window with the language file relabelling: after the
    // window's section is applied the panels are refreshed.
    void attachTexts(i18n::TextTargets& targets);

    bool drawing() const;
    bool showAll() const { return m_showAll; }
    bool hatched() const { return m_hatched; }
    bool counterMode() const { return m_counterMode; }

    // Counter mode ("c"): the zone surface and the counter page.
    void enterCounterMode();
    editor::CounterPage* counterPage() const;
    const editor::ZoneEditor& zoneEditor() const { return m_zones; }
    // What a counter download fills in: the month buttons' captions, the
    // totals, and the month shown (0 A, 1 B).
    void setCounterMonths(int monthA, int monthB);
    void setCounterTotals(const std::array<std::uint32_t, 32>& totals);
    void showMonth(int month);
    // "csv-Datei speichern" is checked.
    bool counterCsvWanted() const;

Q_SIGNALS:
    // The polygon tool stored a polygon in `slot` of `setup`.
    void polygonStored(int setup, int slot);
    // A "SETUP" button: the main window opens the alarm parameters dialog.
    void alarmParametersRequested();
    // The image of the main window's thermal camera tool button: 12 when the
    // thermal camera is on, else 13.
    void thermalImageChanged(int image);
    // "Zähler auslesen", and "Zähler löschen" once the operator confirmed it:
    // the main window sends the request through the transfer dialog.
    void counterReadRequested();
    void counterClearRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildSelectors();
    void buildTools();
    void connectSurfaces();

    void polygonToolToggled(bool on);
    void polygonEnded();
    void fullFrameClicked();
    void clearClicked();
    void leaveCounterMode();
    void connectCounterPage();
    // Connects a counter page built on first use and gives it its texts.
    void counterPageBuilt(editor::CounterPage* page);
    void refreshCounterView();
    void informIfInactive();
    void showInformation(int entry);
    void syncSelectors();
    MainArea* selectedMainArea();
    void stepDone(EditStep step, const QString& name = {}, int joinKey = -1);
    // Vertex editing on the top surface; true when the event was the vertex's.
    bool vertexPress(QPoint p, Qt::MouseButton button);
    bool vertexMove(QPoint p);
    bool vertexRelease();
    void vertexDoubleClick(QPoint p);
    void vertexContextMenu(QPoint p, QPoint global);
    void deleteSelectedVertex();
    bool vertexKey(QKeyEvent* event);
    void vertexChanged();
    bool vertexEditing() const;
    void hoverSizes(QPoint p, Qt::MouseButtons buttons);

    SetupData& m_data;
    const i18n::MessageTable& m_messages;
    Prompts& m_prompts;

    SetupHistory* m_history = nullptr;
    int m_vertex = -1;
    bool m_vertexDrag = false;
    bool m_vertexMoved = false;
    QMenu* m_vertexMenu = nullptr;
    std::optional<QPoint> m_sizeHover;

    editor::PolygonTool* m_polygon = nullptr;
    editor::ReferenceTool m_reference;
    editor::ZoneEditor m_zones;
    bool m_showAll = false;
    bool m_hatched = false;
    bool m_counterMode = false;
    std::array<bool, 4> m_savedVisible{true, true, true, true};

    editor::PictureView* m_view = nullptr;
    editor::ParameterPanel* m_panel = nullptr;
    QButtonGroup* m_slotButtons = nullptr;
    QButtonGroup* m_setupButtons = nullptr;
    QToolButton* m_counterButton = nullptr;
    QLabel* m_polygonHint = nullptr;
    QWidget* m_toolPanel4 = nullptr;
    QWidget* m_toolPanel5 = nullptr;
    std::array<QToolButton*, 5> m_tools{};
    i18n::TextTargets* m_texts = nullptr;  // this window's, set by attachTexts
};

}  // namespace quorva
