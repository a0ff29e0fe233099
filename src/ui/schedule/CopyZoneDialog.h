#pragma once
// The copy dialog: copies the areas, counter zones and counter switches of
// one setup over the other, straight in SetupData, after a warning.

#include <QDialog>
#include <QTimer>

#include "core/Prompts.h"
#include "i18n/MessageTable.h"
#include "setup/SetupData.h"

class QRadioButton;

namespace quorva {

class CopyZoneDialog : public QDialog {
    Q_OBJECT
public:
    CopyZoneDialog(SetupData& data, const i18n::MessageTable& messages, Prompts& prompts,
                   int copyDoneMs = 1500, QWidget* parent = nullptr);

    int source() const;
    // "Kopieren": asks, copies, and reports when the timer fires.
    void copy();

Q_SIGNALS:
    // The setup changed: the area editor repaints and refreshes.
    void copied();

private:
    void buildWindow();
    void done();

    SetupData& m_data;
    const i18n::MessageTable& m_messages;
    Prompts& m_prompts;
    QTimer m_timer;
    QRadioButton* m_source[2] = {};
    QRadioButton* m_target[2] = {};
};

}  // namespace quorva
