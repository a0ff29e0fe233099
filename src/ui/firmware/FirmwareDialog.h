#pragma once
// The firmware window: reads which firmware the connected device runs and
// programs a new firmware image into it, both through the transfer dialog.

#include <functional>

#include <QByteArray>
#include <QDateTime>
#include <QDialog>

#include "core/DeviceLink.h"
#include "core/Prompts.h"
#include "i18n/MessageTable.h"

class QLabel;
class QPushButton;

namespace quorva {

class TransferDialog;

class FirmwareDialog : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // `messages` is this window's table; it, the link, the transfer dialog
    // and the prompts must outlive the window. `now` is the PC's local clock.
    FirmwareDialog(DeviceLink& link, TransferDialog& transfer, const i18n::MessageTable& messages,
                   Prompts& prompts, QString programFolder, Clock now, QWidget* parent = nullptr);

    // "Version auslesen" and "Firmware programmieren", as the buttons run them.
    void readVersion();
    void programFirmware();

    // The image as it went to the upload area (stamped), for inspection.
    const QByteArray& lastImage() const { return m_image; }

private:
    void buildWindow();
    QString entry(int n) const { return m_messages.at(n); }
    void resetLabels();
    void versionReply(std::span<const std::uint8_t, kBlockSize> reply);

    DeviceLink& m_link;
    TransferDialog& m_transfer;
    const i18n::MessageTable& m_messages;
    Prompts& m_prompts;
    QString m_programFolder;
    Clock m_now;
    QByteArray m_image;

    QLabel* m_release = nullptr;     // LMDLabel4
    QLabel* m_created = nullptr;     // LMDLabel5
    QLabel* m_programmed = nullptr;  // LMDLabel6
    QPushButton* m_readVersion = nullptr;
    QPushButton* m_program = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace quorva
