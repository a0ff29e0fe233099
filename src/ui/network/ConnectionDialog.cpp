#include "ui/network/ConnectionDialog.h"

#include <QTimer>
#include <utility>

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/LinkReconnect.h"
#include "network/AddressRules.h"
#include "network/LinkTexts.h"
#include "network/NetworkLog.h"
#include "network/PcInfo.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

using widgets::button;
using widgets::label;

constexpr int kColumnWidths[network::AddressList::kColumns] = {120, 120, 70, 170};
constexpr int kPanel0Width = 200;
const QString kUnknown = u"---"_s;

}  // namespace

ConnectionDialog::ConnectionDialog(DeviceLink& link, const i18n::MessageTable& messages,
                                   Prompts& prompts, QString programFolder, QWidget* parent)
    : QDialog(parent),
      m_link(link),
      m_messages(messages),
      m_prompts(prompts),
      m_programFolder(std::move(programFolder)),
      m_deviceAddress(network::kDefaultDeviceAddress.toString()),
      m_devicePort(network::kDefaultDevicePort) {
    setObjectName(u"TNetF"_s);
    setWindowTitle(u"Netzwerkverbindung QUORVA"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildWindow();

    m_ip->setText(m_deviceAddress);
    m_port->setText(QString::number(m_devicePort));
    setPanel(0, entry(0), StatusColour::Black);
    setConnectButtons(true, false);
    fillGrid();

    connect(m_ip, &QLineEdit::textChanged, this, &ConnectionDialog::ipChanged);
    connect(m_ip, &QLineEdit::returnPressed, this, &ConnectionDialog::connectDevice);
    connect(m_port, &QLineEdit::textChanged, this, &ConnectionDialog::portChanged);
    connect(m_port, &QLineEdit::editingFinished, this, &ConnectionDialog::applyPortField);
    for (QLineEdit* field : {m_ip, m_port, m_host})
        connect(field, &QLineEdit::textEdited, this, &ConnectionDialog::fieldsEdited);
    connect(m_connect, &QPushButton::clicked, this, &ConnectionDialog::connectDevice);
    connect(m_disconnect, &QPushButton::clicked, this, &ConnectionDialog::disconnectDevice);
    connect(m_close, &QPushButton::clicked, this, [this] {
        m_keepList = true;
        close();
        m_keepList = false;
    });
    connect(m_pcInfo, &QPushButton::clicked, this, &ConnectionDialog::showPcInfo);
    connect(m_edit, &QPushButton::toggled, this, &ConnectionDialog::editToggled);
    connect(m_delete, &QPushButton::clicked, this, &ConnectionDialog::deleteEntry);
    connect(m_new, &QPushButton::clicked, this, &ConnectionDialog::newEntry);
    connect(m_search, &QPushButton::clicked, this, [this] {
        if (m_discoveryDialog) m_discoveryDialog->exec();
    });
    connect(m_reconnect, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling) m_list.setReconnect(m_chosenRow, on);
    });
    connect(m_grid, &QTableWidget::cellChanged, this, &ConnectionDialog::gridCellChanged);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (m_filling || m_committing || m_edit->isChecked() || row < 0) return;
        chooseRow(row);
        // A press that moved to this row has chosen it already.
        m_rowJustChosen = true;
        QTimer::singleShot(0, this, [this] { m_rowJustChosen = false; });
    });
    // A press on the row that is already current chooses it too: with a
    // single entry there is no other row to move to first.
    connect(m_grid, &QTableWidget::cellPressed, this, [this](int row, int) {
        const bool chosen = std::exchange(m_rowJustChosen, false);
        if (chosen || m_filling || m_committing || m_edit->isChecked() || row < 0) return;
        chooseRow(row);
    });

    connect(&m_link, &DeviceLink::connected, this, &ConnectionDialog::onConnected);
    connect(&m_link, &DeviceLink::connectFailed, this, &ConnectionDialog::onConnectFailed);
    connect(&m_link, &DeviceLink::disconnected, this, &ConnectionDialog::onDisconnected);
    connect(&m_link, &DeviceLink::socketError, this, &ConnectionDialog::onSocketError);
    connect(&m_link, &DeviceLink::loginAccepted, this, &ConnectionDialog::onLoginAccepted);
}

void ConnectionDialog::buildWindow() {
    // Connection: address or host name and port.
    auto* connection = new QGroupBox(u"Verbindung KVT-1"_s, this);
    connection->setObjectName(u"LMDGroupBox1"_s);
    m_ip = new QLineEdit(connection);
    m_ip->setObjectName(u"IpField"_s);
    m_ip->setMaxLength(15);
    m_port = new QLineEdit(connection);
    m_port->setObjectName(u"PortField"_s);
    m_port->setMaxLength(5);
    m_port->setFixedWidth(60);
    m_host = new QLineEdit(connection);
    m_host->setObjectName(u"HostNameField"_s);
    m_connect = button(u"LMDSpeedButton2"_s, u"Verbinden"_s, connection);
    m_disconnect = button(u"LMDSpeedButton3"_s, u"Trennen"_s, connection);
    auto* ipLabel = label(u"LMDSimpleLabel8"_s, u"IP-Adresse:"_s, connection);
    auto* portLabel = label(u"LMDSimpleLabel1"_s, u"Port:"_s, connection);
    auto* hostLabel = label(u"LMDSimpleLabel6"_s, u"Hostname:"_s, connection);
    ipLabel->setBuddy(m_ip);
    portLabel->setBuddy(m_port);
    hostLabel->setBuddy(m_host);
    auto* cg = new QGridLayout(connection);
    cg->setContentsMargins(10, 8, 10, 10);
    cg->setHorizontalSpacing(8);
    cg->addWidget(ipLabel, 0, 0);
    cg->addWidget(m_ip, 0, 1);
    cg->addWidget(portLabel, 0, 2);
    cg->addWidget(m_port, 0, 3);
    cg->addWidget(hostLabel, 1, 0);
    cg->addWidget(m_host, 1, 1, 1, 3);
    auto* connectRow = new QHBoxLayout;
    connectRow->addWidget(m_connect);
    connectRow->addWidget(m_disconnect);
    connectRow->addStretch();
    cg->addLayout(connectRow, 2, 0, 1, 4);
    m_reconnect = new QCheckBox(u"Automatisch wiederverbinden"_s, connection);
    m_reconnect->setObjectName(u"ReconnectCheckBox"_s);
    cg->addWidget(m_reconnect, 3, 0, 1, 4);
    cg->setColumnStretch(1, 1);

    // The PC's own name and address.
    auto* pc = new QGroupBox(this);
    pc->setObjectName(u"PcInfoPanel"_s);
    m_pcInfo = button(u"LMDSpeedButton1"_s, u"PC INFO"_s, pc);
    m_pcAddress = label(u"PcAddressLabel"_s, kUnknown, pc);
    m_pcHost = label(u"PcHostLabel"_s, kUnknown, pc);
    for (QLabel* l : {m_pcAddress, m_pcHost}) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* pg = new QGridLayout(pc);
    pg->setContentsMargins(10, 8, 10, 10);
    pg->addWidget(m_pcInfo, 0, 0, 1, 2);
    pg->addWidget(label(u"LMDSimpleLabel2"_s, u"IP-Adresse:"_s, pc), 1, 0);
    pg->addWidget(m_pcAddress, 1, 1);
    pg->addWidget(label(u"LMDSimpleLabel3"_s, u"Host-Name:"_s, pc), 2, 0);
    pg->addWidget(m_pcHost, 2, 1);
    pg->setColumnStretch(1, 1);
    // Room for a full address and a host name, so the window does not jump
    // when "PC INFO" fills the labels.
    pc->setMinimumWidth(190);

    auto* search = new QGroupBox(u"Netzwerksuche"_s, this);
    search->setObjectName(u"LMDGroupBox3"_s);
    m_search = button(u"LMDSpeedButton8"_s, u"KVT suchen"_s, search);
    m_search->setEnabled(false);
    auto* sg = new QVBoxLayout(search);
    sg->setContentsMargins(10, 8, 10, 10);
    sg->addWidget(m_search);

    auto* right = new QVBoxLayout;
    right->addWidget(pc);
    right->addWidget(search);

    auto* top = new QHBoxLayout;
    top->addWidget(connection, 1);
    top->addLayout(right);

    // The list of known devices.
    auto* list = new QGroupBox(u"KVT-1 Adressen"_s, this);
    list->setObjectName(u"LMDGroupBox2"_s);
    m_grid = new QTableWidget(list);
    m_grid->setObjectName(u"StringGrid1"_s);
    m_grid->setColumnCount(network::AddressList::kColumns);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    int gridWidth = 0;
    for (int c = 0; c < network::AddressList::kColumns; ++c) {
        m_grid->setColumnWidth(c, kColumnWidths[c]);
        gridWidth += kColumnWidths[c];
    }
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setMinimumWidth(gridWidth + 2 * m_grid->frameWidth() +
                            m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    m_grid->setMinimumHeight(150);
    m_edit = button(u"LMDSpeedButton5"_s, u"Eintrag editieren"_s, list);
    m_edit->setCheckable(true);
    m_delete = button(u"LMDSpeedButton6"_s, u"Eintrag löschen"_s, list);
    m_new = button(u"LMDSpeedButton7"_s, u"Neuer Eintrag"_s, list);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_edit);
    listButtons->addWidget(m_delete);
    listButtons->addWidget(m_new);
    listButtons->addStretch();
    auto* lg = new QVBoxLayout(list);
    lg->setContentsMargins(10, 8, 10, 10);
    lg->addWidget(m_grid, 1);
    lg->addLayout(listButtons);

    m_close = button(u"LMDSpeedButton4"_s, u"Schließen"_s, this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_close);

    auto* status = new QStatusBar(this);
    status->setObjectName(u"StatusBar1"_s);
    status->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(status);
        m_panels[i]->setObjectName(u"StatusPanel%1"_s.arg(i));
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
    }
    m_panels[0]->setFixedWidth(kPanel0Width);
    status->addWidget(m_panels[0]);
    status->addWidget(m_panels[1], 1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 6);
    body->setSpacing(8);
    body->addLayout(top);
    body->addWidget(list, 1);
    body->addLayout(bottom);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(body, 1);
    outer->addWidget(status);
}

void ConnectionDialog::setDiscoveryDialog(QDialog* dialog) {
    m_discoveryDialog = dialog;
    m_search->setEnabled(dialog != nullptr);
}

void ConnectionDialog::setPanel(int panel, const QString& text, StatusColour colour) {
    QLabel* l = m_panels[panel];
    l->setText(text);
    l->setToolTip(text);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, statusQColor(colour));
    l->setPalette(pal);
}

void ConnectionDialog::setConnectButtons(bool connectEnabled, bool disconnectEnabled) {
    m_connect->setEnabled(connectEnabled);
    m_disconnect->setEnabled(disconnectEnabled);
}

void ConnectionDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    m_settingPort = true;
    m_port->setText(QString::number(m_devicePort));
    m_settingPort = false;
    const int lastRow = m_chosenRow;  // the list read below may no longer have it
    if (const auto read = network::loadAddressList(m_programFolder)) {
        if (read->status == network::AddressListRead::Status::Bad) {
            qCWarning(lcNetwork) << "Network.ini has no usable row and column counts; not read";
        } else {
            if (read->status == network::AddressListRead::Status::Truncated)
                qCWarning(lcNetwork) << "Network.ini ends early; the cells read so far are kept";
            m_list = read->list;
            fillGrid();
        }
    }
    // The fields and the list agree when the window opens: the entry the
    // fields were last taken from is chosen again, its fields filled from the
    // list as it is now; without it in the list no row is current, and the
    // fields stay as they are.
    int chosen = -1;
    if (lastRow >= 0 && lastRow < m_list.rowCount() && m_list.row(lastRow) == m_chosenEntry)
        chosen = lastRow;
    for (int r = 0; chosen < 0 && lastRow >= 0 && r < m_list.rowCount(); ++r)
        if (m_list.row(r) == m_chosenEntry) chosen = r;
    m_chosenRow = -1;
    if (chosen >= 0 &&
        network::chooseAddress(m_list.row(chosen)).verdict == network::AddressChoice::Verdict::Ok)
        chooseRow(chosen);
    showChosenRow();
    m_listAtShow = m_list;
    setColumnTitles();
    // The texts arrive with the language file after the window was built.
    if (!m_panelStateShown) setPanel(0, entry(0), StatusColour::Black);
}

void ConnectionDialog::setColumnTitles() {
    m_grid->setHorizontalHeaderLabels({entry(1), entry(2), entry(3), entry(4)});
}

void ConnectionDialog::done(int result) {
    if (m_edit->isChecked()) m_edit->setChecked(false);  // commits an edit in progress
    if (result == QDialog::Accepted || m_keepList) {
        QString error;
        if (!network::saveAddressList(m_programFolder, m_list, &error))
            qCWarning(lcNetwork) << "Network.ini not written:" << error;
    } else if (!(m_list == m_listAtShow)) {
        m_list = m_listAtShow;
        fillGrid();
    }
    QDialog::done(result);
}

// --- fields ---------------------------------------------------------------

void ConnectionDialog::ipChanged(const QString& text) {
    const QString canonical = network::canonicalIpv4(text);
    if (!canonical.isEmpty()) m_deviceAddress = canonical;
}

void ConnectionDialog::portChanged(const QString& text) {
    if (m_settingPort) return;
    m_devicePort = network::portFieldValue(text);
    // An emptied field stays empty while the operator types the new port;
    // it shows the value when he leaves it.
    if (text.isEmpty() && m_port->hasFocus()) return;
    const QString shown = QString::number(m_devicePort);
    if (shown != text) {
        m_settingPort = true;
        m_port->setText(shown);
        m_settingPort = false;
    }
}

void ConnectionDialog::setAddressFields(const QString& ip, const QString& port) {
    m_ip->setText(ip);
    m_port->setText(port);
    applyPortField();
    fieldsEdited();
}

void ConnectionDialog::fieldsEdited() {
    if (m_chosenRow < 0) return;
    const network::AddressChoice choice = network::chooseAddress(m_list.row(m_chosenRow));
    if (m_ip->text() == choice.ipField && m_host->text() == choice.hostField &&
        m_port->text() == QString::number(choice.port))
        return;
    m_chosenRow = -1;
    showChosenRow();
}

void ConnectionDialog::applyPortField() {
    m_devicePort = network::portFieldValue(m_port->text());
    const QString shown = QString::number(m_devicePort);
    if (m_port->text() != shown) {
        m_settingPort = true;
        m_port->setText(shown);
        m_settingPort = false;
    }
}

// --- connection -----------------------------------------------------------

void ConnectionDialog::connectDevice() {
    if (!m_connect->isEnabled()) return;
    const QString ipText = m_ip->text();
    QString host = m_host->text();
    const QString canonical = network::canonicalIpv4(ipText);
    if (canonical.isEmpty() && host.isEmpty()) {
        m_prompts.message(Prompts::Icon::Information, windowTitle(), entry(5));
        return;
    }
    QString address;
    if (!canonical.isEmpty()) {
        address = canonical;
        m_deviceAddress = canonical;
        host.clear();
        m_host->clear();
    }
    applyPortField();
    setPanel(0, {}, StatusColour::Black);
    setPanel(1, {}, StatusColour::Black);
    const QString target = host.isEmpty() ? address : host;
    qCDebug(lcNetwork) << "connecting to" << target << "port" << m_devicePort;
    // A second press while the attempt runs would start another one.
    setConnectButtons(false, true);
    if (m_reconnector) {
        m_reconnector->setTarget(target, quint16(m_devicePort));
        m_reconnector->setEnabled(m_reconnect->isChecked());
    }
    m_link.connectToDevice(target, quint16(m_devicePort));
}

void ConnectionDialog::disconnectDevice() {
    m_link.resetPendingRequests();
    m_link.closeByOperator();
    // An attempt still under way ends without any socket event.
    if (!m_link.isConnected()) setConnectButtons(true, false);
}

void ConnectionDialog::onConnected(const QHostAddress& peer) {
    m_connectionLine = entry(9) + u' ' + peer.toString();
    m_panelStateShown = true;
    setPanel(0, m_connectionLine, StatusColour::Green);
    setConnectButtons(false, true);
    Q_EMIT connectionLineChanged(m_connectionLine, StatusColour::Green);
    // A reconnect logs in by itself with the password of the last login.
    if (m_loginDialog && !(m_reconnector && m_reconnector->isReconnecting())) {
        m_loginDialog->setWindowModality(Qt::ApplicationModal);
        m_loginDialog->show();
        m_loginDialog->raise();
        m_loginDialog->activateWindow();
    }
}

void ConnectionDialog::onConnectFailed(int errorCode, const QString& errorText) {
    const auto error = static_cast<QAbstractSocket::SocketError>(errorCode);
    qCDebug(lcNetwork) << "connection attempt failed:" << errorText;
    setPanel(1, network::connectFailedText(entry(6), error, errorText), StatusColour::Red);
    setConnectButtons(true, false);
}

void ConnectionDialog::onDisconnected() {
    m_connectionLine.clear();
    m_panelStateShown = true;
    setPanel(0, entry(7), StatusColour::Black);
    setConnectButtons(true, false);
    Q_EMIT connectionLineChanged(entry(7), StatusColour::Black);
    // Being reconnected, the drop is reported in the main window's status bar.
    if (m_reconnector && m_reconnector->isReconnecting()) return;
    if (!m_quitting) m_prompts.message(Prompts::Icon::Information, windowTitle(), entry(8));
}

void ConnectionDialog::closeForQuit() {
    m_quitting = true;
    m_link.closeByOperator();
    m_quitting = false;
}

void ConnectionDialog::onSocketError(const QString& errorText) {
    qCDebug(lcNetwork) << "socket error:" << errorText;
    setPanel(1, entry(10), StatusColour::Red);
}

void ConnectionDialog::onLoginAccepted(const LoginReply& reply) {
    Q_EMIT connectionLineChanged(m_connectionLine + videoSuffix(reply.video), StatusColour::Green);
    if (isVisible()) accept();
}

void ConnectionDialog::showPcInfo() {
    m_pcAddress->setText(kUnknown);
    m_pcHost->setText(kUnknown);
    const network::PcInfo info = network::localPcInfo();
    m_pcAddress->setText(info.address);
    m_pcHost->setText(info.hostName);
}

// --- address list ---------------------------------------------------------

void ConnectionDialog::fillGrid() {
    m_filling = true;
    m_grid->setRowCount(m_list.rowCount());
    for (int r = 0; r < m_list.rowCount(); ++r) {
        for (int c = 0; c < network::AddressList::kColumns; ++c) {
            QTableWidgetItem* item = m_grid->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_grid->setItem(r, c, item);
            }
            item->setText(m_list.cell(r, c));
        }
    }
    if (m_chosenRow >= m_list.rowCount()) m_chosenRow = -1;
    if (m_chosenRow >= 0) m_reconnect->setChecked(m_list.reconnect(m_chosenRow));
    m_filling = false;
}

void ConnectionDialog::gridCellChanged(int row, int column) {
    if (m_filling) return;
    if (const QTableWidgetItem* item = m_grid->item(row, column))
        m_list.setCell(row, column, item->text());
    if (row == m_chosenRow) m_chosenEntry = m_list.row(row);
}

void ConnectionDialog::showChosenRow() {
    m_filling = true;
    if (m_chosenRow >= 0) {
        m_grid->setCurrentCell(m_chosenRow, 0);
    } else {
        // Set, not just left empty: a grid whose current cell was never set
        // makes its first cell current when it gets the focus, which would
        // choose that row although the operator chose nothing.
        m_grid->setCurrentIndex(QModelIndex());
        m_grid->clearSelection();
    }
    m_filling = false;
}

void ConnectionDialog::chooseRow(int row) {
    const network::AddressChoice choice = network::chooseAddress(m_list.row(row));
    switch (choice.verdict) {
        case network::AddressChoice::Verdict::NoAddress:
            m_prompts.message(Prompts::Icon::Information, windowTitle(), entry(5));
            return;
        case network::AddressChoice::Verdict::BadPort:
            m_prompts.message(Prompts::Icon::Information, windowTitle(), entry(12));
            return;
        case network::AddressChoice::Verdict::Ok:
            break;
    }
    m_chosenRow = row;
    m_chosenEntry = m_list.row(row);
    m_filling = true;
    m_reconnect->setChecked(m_list.reconnect(row));
    m_filling = false;
    m_ip->setText(choice.ipField);
    m_host->setText(choice.hostField);
    m_settingPort = true;
    m_port->setText(QString::number(choice.port));
    m_settingPort = false;
    m_devicePort = choice.port;
}

void ConnectionDialog::editToggled(bool on) {
    if (on) {
        m_grid->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
        return;
    }
    // Moving the cursor one column and back commits the cell being edited.
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    if (row >= 0 && column >= 0) {
        m_committing = true;
        const int other = column + 1 < m_grid->columnCount() ? column + 1 : column - 1;
        m_grid->setCurrentCell(row, other);
        m_grid->setCurrentCell(row, column);
        m_committing = false;
    }
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ConnectionDialog::deleteEntry() {
    const int row = m_grid->currentRow();
    if (row < 0) return;  // no row to delete
    if (!m_prompts.askWarning(windowTitle(), entry(13))) return;
    if (!m_list.removeRow(row)) return;
    if (row == m_chosenRow)
        m_chosenRow = -1;
    else if (row < m_chosenRow)
        --m_chosenRow;
    fillGrid();
    showChosenRow();
}

void ConnectionDialog::newEntry() {
    m_list.appendRow();
    fillGrid();
}

}  // namespace quorva
