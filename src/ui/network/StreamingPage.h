#pragma once
// The tab "Streaming" of the device settings window: where the device fetches
// its camera's stream. The operator picks maker and type from camera.txt and
// the tab composes the stream address; a read rebuilds it from the record,
// a send splits it into the record.

#include <QWidget>

#include "network/CameraList.h"
#include "network/StreamingRecord.h"
#include "ui/network/SettingsFields.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace quorva::network::ui {

class StreamingPage : public QWidget {
    Q_OBJECT
public:
    StreamingPage(const CameraList& cameras, QWidget* parent = nullptr);

    // Fills the maker list from the camera list (at start).
    void loadMakers();
    // Shows a read record: rebuilds the address, selects maker and type.
    void showRead(const StreamingSettings& s);
    // The record to send; false with `error` set when the address does not
    // fit the record (nothing may then be sent).
    bool collect(StreamingSettings& s, QString* error) const;

    // What a change elsewhere asks of this tab: the alarm streaming time of
    // the network tab reloads the maker's types (while streaming is on); a
    // camera address change on the monitoring tab rebuilds the address.
    void alarmStreamingChanged();
    void rebuildAddress();

    QString address() const;
    int makerCode() const { return m_makerCode; }
    int typeIndex() const { return m_typeIndex; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* readButton() const { return m_read; }

private:
    void chooseMaker(int index);
    void reloadMakerWhileOn();
    void streamingToggled(bool on);

    const CameraList& m_cameras;
    int m_makerCode = 0;
    int m_typeIndex = 0;
    bool m_rtsp = false;
    bool m_refreshing = false;
    // The address shows a read record and the operator has chosen no maker or
    // type since: a change of the login or the camera fields replaces only the
    // scheme, login and host, and the port and path stay as the device gave
    // them; the type list is not reloaded.
    bool m_keepsReadTail = false;

    QCheckBox* m_on = nullptr;
    QComboBox* m_maker = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_address = nullptr;
    QCheckBox* m_edit = nullptr;
    QCheckBox* m_jpeg = nullptr;
    QCheckBox* m_login = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    AddressRow m_camera;
    QCheckBox* m_locked = nullptr;
    QLineEdit* m_mac = nullptr;
    QComboBox* m_videoLoss = nullptr;
    QCheckBox* m_dns = nullptr;
    QLineEdit* m_hostName = nullptr;
    QList<QGroupBox*> m_switched;  // disabled while streaming is off
    QPushButton* m_send = nullptr;
    QPushButton* m_read = nullptr;
};

}  // namespace quorva::network::ui
