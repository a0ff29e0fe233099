#pragma once
// The password dialog shown right after the connection is made. "OK" sends
// the login frame at once; the device's answer decides. An accepted login
// closes the dialog (the connection dialog closes itself as well); a refused
// one leaves it open for another try, with the link's warning box.

#include <QDialog>

#include "core/DeviceLink.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorva {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(DeviceLink& link, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateOk();
    void sendLogin();
    void cancel();

    DeviceLink& m_link;
    QLabel* m_prompt = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace quorva
