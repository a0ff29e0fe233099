#pragma once
// The tab "Alarm Picture" of the alarm dialog (LMDTabSheet4): whether the
// alarm picture shows the object frames, the command that fetches the picture
// from a recorder, and "Remote IP", which leads to the device's own network
// settings.

#include <QWidget>

#include "ui/alarm/AlarmEditCopy.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quorva::alarm {

class AlarmPicturePage : public QWidget {
    Q_OBJECT
public:
    explicit AlarmPicturePage(AlarmEditCopy& edit, QWidget* parent = nullptr);

    // Every control from the edit copy.
    void refresh();
    // "Remote IP" stays disabled until the dialog has somewhere to lead it.
    void setRemoteIpEnabled(bool enabled);

Q_SIGNALS:
    // A control changed the edit copy: the dialog shows it again.
    void edited();
    void remoteIpRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AlarmEditCopy& m_edit;
    QCheckBox* m_objectFrame = nullptr;
    QLineEdit* m_pictureCommand = nullptr;
    QPushButton* m_remoteIp = nullptr;
};

}  // namespace quorva::alarm
