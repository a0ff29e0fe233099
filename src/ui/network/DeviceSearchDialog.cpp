#include "ui/network/DeviceSearchDialog.h"

#include <algorithm>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "network/NetworkLog.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva {

namespace network {

ScrollText::ScrollText(QWidget* parent) : QLabel(parent) {
    m_step.setInterval(40);
    connect(&m_step, &QTimer::timeout, this, &ScrollText::step);
}

void ScrollText::run(bool on) {
    // The text starts at the left edge.
    m_travelled = 0;
    if (on)
        m_step.start();
    else
        m_step.stop();
    setVisible(on);
    update();
}

void ScrollText::step() {
    m_travelled += 2;
    update();
}

QRect ScrollText::textRect() const {
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // From the left edge to where the text's end meets the right edge, and back.
    const int room = std::max(0, width() - textWidth);
    int x = 0;
    if (room > 0) {
        const int at = m_travelled % (2 * room);
        x = at <= room ? at : 2 * room - at;
    }
    return {x, 0, textWidth, height()};
}

QSize ScrollText::minimumSizeHint() const {
    // Room for the whole text, whatever the language file made it.
    const QSize hint = QLabel::minimumSizeHint();
    return {std::max(hint.width(), fontMetrics().horizontalAdvance(text())), hint.height()};
}

void ScrollText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip,
               text());
}

}  // namespace network

namespace {

using widgets::button;

// The grid has five rows with its header, four of them for devices; each
// device beyond the fourth adds one.
constexpr int kBaseDataRows = 4;
constexpr int kColumnWidths[4] = {120, 120, 60, 170};

}  // namespace

DeviceSearchDialog::DeviceSearchDialog(DeviceLink& link, const i18n::MessageTable& messages,
                                       Prompts& prompts, network::DiscoverySettings settings,
                                       const Timings& timings, QWidget* parent)
    : QDialog(parent),
      m_link(link),
      m_messages(messages),
      m_prompts(prompts),
      m_client(std::move(settings), timings.discoveryAnswersMs, timings.addressChangeMs) {
    setObjectName(u"TUDPF"_s);
    setWindowTitle(u"UDP-Broadcast"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildWindow();
    clearCells();

    connect(m_refresh, &QPushButton::clicked, this, [this] { search(); });
    connect(m_send, &QPushButton::clicked, this, &DeviceSearchDialog::sendAddress);
    connect(m_take, &QPushButton::clicked, this, &DeviceSearchDialog::takeAddress);
    connect(m_close, &QPushButton::clicked, this, &DeviceSearchDialog::close);
    connect(m_edit, &QPushButton::toggled, this, &DeviceSearchDialog::editToggled);
    // The grid makes a cell current by itself when it first gets the focus;
    // that is no choice of the operator's. A click or a move from one cell to
    // another is.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previousRow, int previousColumn) {
                if (row >= 0 && previousRow >= 0 && previousColumn >= 0) m_selectedRow = row;
            });
    connect(m_grid, &QTableWidget::cellPressed, this, [this](int row, int) {
        if (row >= 0) m_selectedRow = row;
    });
    connect(&m_client, &network::DiscoveryClient::searchFinished, this,
            &DeviceSearchDialog::onSearchFinished);
    connect(&m_client, &network::DiscoveryClient::noAnswer, this, &DeviceSearchDialog::onNoAnswer);
    connect(&m_client, &network::DiscoveryClient::addressAnswered, this,
            &DeviceSearchDialog::onAddressAnswered);
}

void DeviceSearchDialog::buildWindow() {
    auto* list = new QGroupBox(u"Netzwerkliste"_s, this);
    list->setObjectName(u"LMDGroupBox2"_s);
    m_grid = new QTableWidget(kBaseDataRows, 4, list);
    m_grid->setObjectName(u"StringGrid1"_s);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int width = 0;
    for (int c = 0; c < 4; ++c) {
        m_grid->setColumnWidth(c, kColumnWidths[c]);
        width += kColumnWidths[c];
    }
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->setFixedWidth(width + m_grid->verticalScrollBar()->sizeHint().width() +
                          2 * m_grid->frameWidth());
    m_grid->setMinimumHeight(150);
    m_take = button(u"LMDSpeedButton2"_s, u"IP-Adresse übernehmen"_s, list);
    m_edit = button(u"LMDSpeedButton5"_s, u"IP-Adresse editieren"_s, list);
    m_edit->setCheckable(true);
    m_send = button(u"LMDSpeedButton6"_s, u"IP-Adresse senden"_s, list);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_take);
    listButtons->addWidget(m_edit);
    listButtons->addWidget(m_send);
    listButtons->addStretch();
    auto* lg = new QVBoxLayout(list);
    lg->addWidget(m_grid, 1);
    lg->addLayout(listButtons);

    auto* searchBox = new QGroupBox(u"Netzwerksuche"_s, this);
    searchBox->setObjectName(u"LMDGroupBox3"_s);
    m_refresh = button(u"LMDSpeedButton8"_s, u"Liste aktualisieren"_s, searchBox);
    m_ticker = new network::ScrollText(searchBox);
    m_ticker->setObjectName(u"LMDScrollText1"_s);
    m_ticker->setText(u"Scan data transfer"_s);
    m_ticker->setMinimumWidth(220);
    m_ticker->setVisible(false);
    auto* sg = new QHBoxLayout(searchBox);
    sg->addWidget(m_refresh);
    sg->addWidget(m_ticker, 1);

    m_close = button(u"LMDSpeedButton1"_s, u"Beenden"_s, this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(searchBox, 1);
    bottom->addWidget(m_close, 0, Qt::AlignBottom);

    auto* status = new QStatusBar(this);
    status->setObjectName(u"StatusBar1"_s);
    status->setSizeGripEnabled(false);
    m_status = new QLabel(status);
    m_status->setObjectName(u"StatusPanel0"_s);
    m_status->setContentsMargins(4, 0, 4, 0);
    status->addWidget(m_status, 1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 6);
    body->setSpacing(8);
    body->addWidget(list, 1);
    body->addLayout(bottom);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(body, 1);
    outer->addWidget(status);
}

QString DeviceSearchDialog::statusText() const {
    return m_status->text();
}

void DeviceSearchDialog::setStatus(const QString& text) {
    m_status->setText(text);
}

void DeviceSearchDialog::setColumnTitles() {
    m_grid->setHorizontalHeaderLabels({entry(0), entry(1), entry(2), entry(3)});
}

void DeviceSearchDialog::clearCells() {
    m_grid->setRowCount(kBaseDataRows);
    for (int r = 0; r < m_grid->rowCount(); ++r)
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem;
            // Only the address column can be edited, and only while the
            // edit button is down (the grid's edit triggers say when).
            if (c != 1) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(r, c, item);
        }
    m_nextRow = 0;
}

QString DeviceSearchDialog::cellText(int row, int column) const {
    const QTableWidgetItem* item = m_grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

void DeviceSearchDialog::setBusy(bool busy) {
    for (QPushButton* b : {m_take, m_edit, m_send, m_refresh}) b->setEnabled(!busy);
    m_ticker->run(busy);
}

void DeviceSearchDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    setColumnTitles();
    search();
}

void DeviceSearchDialog::search(bool keepStatus) {
    if (m_edit->isChecked()) m_edit->setChecked(false);
    clearCells();
    if (!keepStatus) setStatus({});
    setBusy(true);
    if (!m_client.search()) {
        setStatus(m_client.errorText());
        setBusy(false);
    }
}

void DeviceSearchDialog::onSearchFinished(const QList<network::DeviceRecord>& devices) {
    setBusy(false);
    for (const network::DeviceRecord& d : devices) {
        if (m_nextRow >= m_grid->rowCount()) {
            m_grid->setRowCount(m_nextRow + 1);
            for (int c = 0; c < 4; ++c) {
                auto* item = new QTableWidgetItem;
                if (c != 1) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                m_grid->setItem(m_nextRow, c, item);
            }
        }
        const QString cells[4] = {QString::number(d.number), d.ipText(), QString::number(d.port),
                                  d.macText()};
        for (int c = 0; c < 4; ++c) m_grid->item(m_nextRow, c)->setText(cells[c]);
        // The address the device answered with, for the question before a new one is sent.
        m_grid->item(m_nextRow, 1)->setData(Qt::UserRole, d.ipText());
        ++m_nextRow;
        setStatus(entry(6));
    }
}

void DeviceSearchDialog::onNoAnswer() {
    setStatus(entry(12));
    setBusy(false);
}

void DeviceSearchDialog::onAddressAnswered(bool accepted) {
    // The device takes its new address at once; a connection to the old one is
    // dead, and making it again would reach nothing.
    m_link.closeByOperator();
    if (accepted) {
        setStatus(entry(4));
        search(true);
    } else {
        setStatus(entry(5));
    }
}

void DeviceSearchDialog::editToggled(bool on) {
    if (on) {
        m_grid->setEditTriggers(
            QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        return;
    }
    // Moving the cursor one column and back commits the cell being edited.
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    if (row >= 0 && column >= 0) {
        const int other = column + 1 < m_grid->columnCount() ? column + 1 : column - 1;
        m_grid->setCurrentCell(row, other);
        m_grid->setCurrentCell(row, column);
    }
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

std::optional<network::Ipv4> DeviceSearchDialog::checkedAddress(int noRowEntry) {
    if (m_selectedRow < 0 || m_selectedRow >= m_grid->rowCount()) {
        m_prompts.message(Prompts::Icon::Information, windowTitle(), entry(noRowEntry));
        return std::nullopt;
    }
    const QString ip = cellText(m_selectedRow, 1);
    if (ip.isEmpty()) {
        m_prompts.message(Prompts::Icon::Information, windowTitle(), entry(8));
        return std::nullopt;
    }
    const auto address = network::parseIpv4(ip);
    if (!address) m_prompts.message(Prompts::Icon::Information, windowTitle(), entry(9));
    return address;
}

void DeviceSearchDialog::sendAddress() {
    setStatus({});
    const auto address = checkedAddress(7);
    if (!address) return;
    const auto number = network::deviceNumberOf(cellText(m_selectedRow, 0));
    if (!number) {
        m_prompts.message(Prompts::Icon::Information, windowTitle(), entry(10));
        return;
    }
    // The device takes the address at once and is then reachable only there,
    // so the operator confirms the device and the address first.
    const QString now = m_grid->item(m_selectedRow, 1)->data(Qt::UserRole).toString();
    const QString next = u"%1.%2.%3.%4"_s.arg((*address)[0])
                             .arg((*address)[1])
                             .arg((*address)[2])
                             .arg((*address)[3]);
    QString question = entry(14);
    if (question.isEmpty())
        question =
            u"KVT %1 (%2) bekommt die IP-Adresse %3 und ist danach nur dort erreichbar. Senden?"_s;
    if (!m_prompts.askDefaultNo(windowTitle(), question.arg(QString::number(*number), now, next)))
        return;
    setStatus(entry(11));
    if (!m_client.sendAddress(*number, *address)) setStatus(m_client.errorText());
}

void DeviceSearchDialog::takeAddress() {
    if (!checkedAddress(13)) return;
    if (m_takeOver) m_takeOver(cellText(m_selectedRow, 1), cellText(m_selectedRow, 2));
    close();
}

void DeviceSearchDialog::done(int result) {
    if (m_edit->isChecked()) m_edit->setChecked(false);
    m_client.close();
    m_ticker->run(false);
    QDialog::done(result);
}

}  // namespace quorva
