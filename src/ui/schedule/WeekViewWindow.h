#pragma once
// The week view of the time zone editor: both setups' weekly tables as one
// week picture, per alarm area the setup that arms it, saved as PNG or SVG.
// It shows what the editor holds (its edit copy), so a painted cell shows at
// once; its texts come from the editor's message table.

#include <QDialog>

#include <functional>

#include "i18n/MessageTable.h"
#include "schedule/WeekPicture.h"
#include "setup/SetupData.h"

class QPushButton;

namespace quorva {

class Prompts;

namespace schedule {

// The picture itself, at its natural size.
class WeekPictureView : public QWidget {
public:
    explicit WeekPictureView(QWidget* parent = nullptr);
    void setWeek(const WeekModel& model, const WeekTexts& texts);
    QSize sizeHint() const override { return weekPictureSize(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WeekModel m_model;
    WeekTexts m_texts = defaultWeekTexts();
};

}  // namespace schedule

class WeekViewWindow : public QDialog {
    Q_OBJECT
public:
    // `tables` gives the weekly tables and sync mode to show.
    WeekViewWindow(const SetupData& setup, std::function<const GlobalBlock&()> tables,
                   const i18n::MessageTable& messages, QWidget* parent = nullptr);

    // Save buttons stay disabled until prompts are given.
    void setPrompts(Prompts* prompts, const QString& folder);

    // Builds the model anew from the setup and the tables and repaints.
    void refresh();
    const schedule::WeekModel& model() const { return m_model; }
    schedule::WeekPictureView* view() const { return m_view; }

    // Asks for a file name and writes the picture as PNG (svg false) or SVG.
    void save(bool svg);

protected:
    void showEvent(QShowEvent* event) override;

private:
    schedule::WeekTexts texts() const;
    void applyTexts();

    const SetupData& m_data;
    std::function<const GlobalBlock&()> m_tables;
    const i18n::MessageTable& m_messages;
    Prompts* m_prompts = nullptr;
    QString m_folder;
    schedule::WeekModel m_model;
    schedule::WeekPictureView* m_view = nullptr;
    QPushButton* m_png = nullptr;
    QPushButton* m_svg = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace quorva
