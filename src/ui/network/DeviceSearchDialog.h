#pragma once
// The discovery window: finds the devices of the local network by UDP
// broadcast, lists number, address, port and MAC address of each, gives a
// listed device a new address, and hands a device's address and port to the
// connection dialog.

#include <functional>

#include <QDialog>
#include <QLabel>
#include <QTimer>

#include "core/DeviceLink.h"
#include "core/Prompts.h"
#include "core/Timings.h"
#include "i18n/MessageTable.h"
#include "network/Discovery.h"

class QPushButton;
class QTableWidget;

namespace quorva {

namespace network {
// The ticker that runs while a search goes on: its text moves to and fro
// between the field's edges, whole at every step, and turns where an edge
// would cut it; the language file sets the text like any caption. The field is
// never narrower than its text.
class ScrollText : public QLabel {
    Q_OBJECT
public:
    explicit ScrollText(QWidget* parent = nullptr);
    void run(bool on);
    bool running() const { return m_step.isActive(); }
    // One step of the run, as the ticker's timer takes it.
    void step();
    // Where the text stands now, in the field's coordinates.
    QRect textRect() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_step;
    int m_travelled = 0;  // pixels moved since the run began, both ways
};
}  // namespace network

class DeviceSearchDialog : public QDialog {
    Q_OBJECT
public:
    // Takes an address and a port into the connection dialog's fields.
    using TakeOver = std::function<void(const QString& ip, const QString& port)>;

    // `messages` is this window's table; it, `link` and `prompts` must outlive the window.
    DeviceSearchDialog(DeviceLink& link, const i18n::MessageTable& messages, Prompts& prompts,
                       network::DiscoverySettings settings, const Timings& timings,
                       QWidget* parent = nullptr);

    void setTakeOver(TakeOver takeOver) { m_takeOver = std::move(takeOver); }
    network::DiscoveryClient& client() { return m_client; }
    int selectedRow() const { return m_selectedRow; }
    QString statusText() const;

    // The buttons, as they run.
    void search(bool keepStatus = false);
    void sendAddress();
    void takeAddress();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    QString entry(int n) const { return m_messages.at(n); }
    void setStatus(const QString& text);
    void setBusy(bool busy);
    void clearCells();
    void setColumnTitles();
    void editToggled(bool on);
    void onSearchFinished(const QList<network::DeviceRecord>& devices);
    void onNoAnswer();
    void onAddressAnswered(bool accepted);
    QString cellText(int row, int column) const;
    // The address of the selected row, or the entry that says why there is none.
    std::optional<network::Ipv4> checkedAddress(int noRowEntry);

    DeviceLink& m_link;
    const i18n::MessageTable& m_messages;
    Prompts& m_prompts;
    network::DiscoveryClient m_client;
    TakeOver m_takeOver;
    int m_selectedRow = -1;
    int m_nextRow = 0;

    QTableWidget* m_grid = nullptr;
    QPushButton* m_take = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_close = nullptr;
    network::ScrollText* m_ticker = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace quorva
