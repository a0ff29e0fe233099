#pragma once
// The time zone editor: the weekly tables of both setups painted with the
// mouse, and whether the device switches setups by them or by its
// twilight-switch contact. It works on a copy of the global block taken when
// it is shown; "OK" and "Übernehmen" write the copy back. "Wochenansicht"
// opens the week view of the copy in a window of its own.

#include <QDialog>

#include <functional>

#include "i18n/MessageTable.h"
#include "setup/SetupData.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace quorva {

class Prompts;
class WeekViewWindow;

namespace schedule {
class TimeGrid;
}

class TimeZoneEditor : public QDialog {
    Q_OBJECT
public:
    TimeZoneEditor(SetupData& data, const i18n::MessageTable& messages, QWidget* parent = nullptr);

    // "Setup" opens the device settings window on its time server tab. The
    // button stays disabled until that command is given.
    void setTimeServerCommand(std::function<void()> command);
    // Where the week view asks for file names; without, it saves nothing.
    void setPrompts(Prompts* prompts, const QString& folder);

    // Opens (or raises) the week view of the edit copy.
    void showWeekView();
    WeekViewWindow* weekView() const { return m_week; }

    const GlobalBlock& editCopy() const { return m_copy; }
    schedule::TimeGrid* grid(int table) const { return m_grids[table]; }

    void fillTable(int table, std::int32_t value);
    void setSyncMode(int mode);
    void apply();  // "Übernehmen"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void refreshRadios();
    void repaintGrids();

    SetupData& m_data;
    const i18n::MessageTable& m_messages;
    GlobalBlock m_copy{};
    std::function<void()> m_timeServer;
    schedule::TimeGrid* m_grids[2] = {};
    QLabel* m_cursor[2] = {};
    QRadioButton* m_twilight = nullptr;
    QRadioButton* m_timeServerMode = nullptr;
    QPushButton* m_setup = nullptr;
    WeekViewWindow* m_week = nullptr;
};

}  // namespace quorva
