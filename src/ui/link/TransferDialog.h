#pragma once
// The transfer dialog: a small borderless window that stays on top while one
// request runs. It shows what the link reports (caption, progress, status
// line and its colour) and closes when the link says so; showing it starts the
// request whose pending flag is set. Closing it by its button does not cancel
// anything: the request ends by its reply, its time-out or a reset.

#include <QDialog>

#include "core/DeviceLink.h"
#include "i18n/MessageTable.h"
#include "network/LinkTexts.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorva {

class TransferDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 321;
    static constexpr int kHeight = 143;

    // `messages` is this dialog's table, `mainMessages` the main window's
    // (most status lines are main window entries). Both must outlive the dialog.
    TransferDialog(DeviceLink& link, const i18n::MessageTable& messages,
                   const i18n::MessageTable& mainMessages, QWidget* parent = nullptr);

    // Shows the dialog modally without blocking the caller; the request starts
    // once it is on screen. exec() works as well and blocks until it closes.
    void startTransfer();

    QString captionText() const;
    QString statusText() const;
    StatusColour statusColour() const { return m_statusColour; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

public:
    void done(int result) override;

private:
    void setStatusColour(StatusColour colour);
    void closeByLink();

    DeviceLink& m_link;
    network::LinkTables m_texts;
    StatusColour m_statusColour = StatusColour::Black;

    QLabel* m_caption = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace quorva
