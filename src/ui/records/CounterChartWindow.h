#pragma once
// The counter chart window: after a counter download, per counter the In and
// Out counts per hour of a chosen day or per day of the month, for month A or
// B and setup 1 or 2, drawn by charts/CounterChart and saved as PNG or SVG.

#include <QByteArray>
#include <QDateTime>
#include <QDialog>

#include <functional>

#include "charts/CounterChart.h"
#include "i18n/MessageTable.h"

class QPushButton;
class QRadioButton;
class QSpinBox;

namespace quorva {

class Prompts;

class CounterChartWindow : public QDialog {
    Q_OBJECT
public:
    CounterChartWindow(const i18n::MessageTable& messages, Prompts& prompts, QString folder,
                       QWidget* parent = nullptr);
    ~CounterChartWindow() override;

    // Keeps a copy of the downloaded counter data, shows the chart of the
    // current choices (the day: the first with counts) and the window.
    void showCounters(std::span<const std::uint8_t> counterData);

    // The clock that says which year a month number of the device means.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // The choices, as the controls set them.
    void choose(CounterMonth month, int setup, CounterGrouping grouping, int day);
    charts::CounterChartPicture& picture() { return *m_picture; }
    QWidget* view() const { return m_view; }

    // Asks for a file name and writes the chart as PNG (svg false) or SVG.
    void save(bool svg);
    // The window's message table changed (a language was applied).
    void applyTexts();

private:
    void redraw();
    CounterData counters() const;

    const i18n::MessageTable& m_messages;
    Prompts& m_prompts;
    QString m_folder;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    QByteArray m_data;
    std::unique_ptr<charts::CounterChartPicture> m_picture;
    QWidget* m_view = nullptr;
    QRadioButton* m_monthA = nullptr;
    QRadioButton* m_monthB = nullptr;
    QRadioButton* m_setup1 = nullptr;
    QRadioButton* m_setup2 = nullptr;
    QRadioButton* m_hours = nullptr;
    QRadioButton* m_days = nullptr;
    QSpinBox* m_day = nullptr;
};

}  // namespace quorva
