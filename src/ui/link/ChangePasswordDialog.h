#pragma once
// "Passwort ändern": the old (or the device's master) password, the new one
// and its repetition. The device checks the old password; the change request
// runs through the transfer dialog like any other programming request.

#include <QDialog>

#include "core/DeviceLink.h"

class QLineEdit;
class QPushButton;

namespace quorva {

class TransferDialog;

class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    ChangePasswordDialog(DeviceLink& link, TransferDialog& transfer, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateButton();
    void sendChange();

    DeviceLink& m_link;
    TransferDialog& m_transfer;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_repeat = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace quorva
