/*
 * Builds the NTP tab and edits the shared NtpSettings record in place. Octet edits of the own
 * server go through bindOctets and refresh; server cells write their fitted name into the record
 * on each change outside a refresh. Interval, offset and daylight saving live only in the controls
 * until collect. The clock label shows the device time, and its colours are kept in members for
 * the getters.
 */
#include "ui/network/TimeServerPage.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva::network::ui {

TimeServerPage::TimeServerPage(NtpSettings& settings, QWidget* parent)
    : QWidget(parent), m_s(settings) {
    setObjectName(u"LMDTabSheet3"_s);

    QGroupBox* server = group(this, u"LMDGroupBox3"_s, u"NTP-Server"_s);
    m_own = new QCheckBox(u"Eigenen NTP-Server verwenden"_s, server);
    m_own->setObjectName(u"LMDCheckBox1"_s);
    m_ownIp = addressRow(
        server, {u"LMDMaskEdit2"_s, u"LMDMaskEdit3"_s, u"LMDMaskEdit4"_s, u"LMDMaskEdit5"_s});
    // The height fits exactly kServerRows rows of 22 pixels plus 4 for the frame, so no scroll
    // bars are needed.
    m_servers = new QTableWidget(kServerRows, 1, server);
    m_servers->setObjectName(u"StringGrid1"_s);
    m_servers->horizontalHeader()->hide();
    m_servers->verticalHeader()->hide();
    m_servers->horizontalHeader()->setStretchLastSection(true);
    m_servers->verticalHeader()->setDefaultSectionSize(22);
    m_servers->setFixedHeight(22 * kServerRows + 4);
    m_servers->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_servers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Cells are not editable until the edit button is pressed.
    m_servers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One item per row is made here, so item(r, 0) is never null in refresh, serverNames or
    // setServerNames.
    for (int r = 0; r < kServerRows; ++r) m_servers->setItem(r, 0, new QTableWidgetItem);
    m_editServers = widgets::button(u"LMDSpeedButton5"_s, u"Eintrag editieren"_s, server);
    m_editServers->setCheckable(true);
    auto* own = caption(server, u"LMDSimpleLabel32"_s, u"IP-Adresse:"_s);
    own->hide();  // a second caption of the same field in the original layout
    auto* sg = new QGridLayout(server);
    sg->addWidget(m_own, 0, 0, 1, 2);
    sg->addWidget(caption(server, u"LMDSimpleLabel8"_s, u"IP-Adresse:"_s), 1, 0);
    sg->addWidget(m_ownIp.row, 1, 1);
    sg->addWidget(caption(server, u"LMDSimpleLabel1"_s, u"Serverliste:"_s), 2, 0, Qt::AlignTop);
    sg->addWidget(m_servers, 2, 1);
    sg->addWidget(m_editServers, 3, 1, Qt::AlignLeft);

    QGroupBox* interval = group(this, u"LMDGroupBox1"_s, u"Aktualisierungsintervall"_s);
    m_interval = new QComboBox(interval);
    m_interval->setObjectName(u"LMDComboBox1"_s);
    // Combo index i stands for kIntervalHours[i].
    for (int h : kIntervalHours) m_interval->addItem(QString::number(h));
    (new QHBoxLayout(interval))->addWidget(m_interval);

    QGroupBox* offset = group(this, u"LMDGroupBox2"_s, u"Offset"_s);
    m_offset = new QComboBox(offset);
    m_offset->setObjectName(u"LMDComboBox2"_s);
    // The offset index is the record's offsetEntry itself, both in refresh and collect.
    for (int k = 0; k < kOffsetEntries; ++k) m_offset->addItem(offsetText(k));
    m_dst = new QCheckBox(u"Sommerzeit aktiv"_s, offset);
    m_dst->setObjectName(u"LMDCheckBox2"_s);
    auto* og = new QGridLayout(offset);
    og->addWidget(caption(offset, u"LMDSimpleLabel5"_s, u"GMT-Offset:"_s), 0, 0);
    og->addWidget(m_offset, 0, 1);
    og->addWidget(m_dst, 1, 0, 1, 2);

    QGroupBox* clock = group(this, u"LMDGroupBox4"_s, u"KVT Zeit"_s);
    m_time = widgets::button(u"LMDSpeedButton2"_s, u"Zeit auslesen"_s, clock);
    m_clock = new QLabel(clock);
    m_clock->setObjectName(u"LMDSimpleLabel7"_s);
    m_clock->setMinimumWidth(200);
    m_clock->setAlignment(Qt::AlignCenter);
    m_clock->setAutoFillBackground(true);
    auto* cg = new QGridLayout(clock);
    cg->addWidget(caption(clock, u"LMDSimpleLabel6"_s, u"KVT-Uhrzeit:"_s), 0, 0);
    cg->addWidget(m_clock, 0, 1);
    cg->addWidget(m_time, 1, 1, Qt::AlignLeft);

    const SendReadRow buttons = sendReadRow(this, u"NTP-Setup senden"_s, u"LMDSpeedButton3"_s,
                                            u"NTP-Setup auslesen"_s, u"LMDSpeedButton4"_s);
    m_send = buttons.send;
    m_read = buttons.read;

    auto* right = new QVBoxLayout;
    right->addWidget(interval);
    right->addWidget(offset);
    right->addWidget(clock);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(server, 3);
    top->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch();
    layout->addLayout(buttons.row);

    bindOctets(m_ownIp, &m_s.ownIp, [this] { refresh(); });
    connect(m_own, &QCheckBox::toggled, this, &TimeServerPage::ownServerToggled);
    connect(m_editServers, &QPushButton::toggled, this, [this](bool down) {
        if (down) {
            m_servers->setEditTriggers(QAbstractItemView::AllEditTriggers);
            return;
        }
        // Releasing the button ends editing and keeps the cell being edited:
        // moving the current cell away commits an open editor.
        m_servers->setCurrentIndex(QModelIndex());
        m_servers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    });
    // setText in refresh also emits itemChanged, hence the guard. Setting the shortened text emits
    // itemChanged once more, but by then the text already fits, so it stops there.
    connect(m_servers, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        const QString cut = fittedServerName(item->text());
        if (cut != item->text()) item->setText(cut);
        if (!m_refreshing) m_s.servers[std::size_t(item->row())] = cut;
    });
    clearTime();
    m_clock->setText(u"--------------"_s);
    // The placeholder is shown dark grey with white text until the first time read.
    setTimeColours(QColor(0x40, 0x40, 0x40), Qt::white);
    refresh();
}

// The record is written only outside a refresh. The grey disabled text colour is set for both
// palette groups, so the fields look the same greyed in either state.
void TimeServerPage::ownServerToggled(bool on) {
    if (!m_refreshing) m_s.ownServer = on;
    for (QLineEdit* f : m_ownIp.fields) {
        f->setEnabled(on);
        QPalette p = f->palette();
        p.setColor(QPalette::Text, on ? QColor(Qt::black) : QColor(192, 192, 192));
        p.setColor(QPalette::Disabled, QPalette::Text, QColor(192, 192, 192));
        f->setPalette(p);
    }
}

void TimeServerPage::refresh() {
    m_refreshing = true;
    m_own->setChecked(m_s.ownServer);
    // Called directly because setChecked emits toggled only on a change; this sets the fields'
    // state even when the value is the same.
    ownServerToggled(m_s.ownServer);
    m_ownIp.show(m_s.ownIp);
    const auto it = std::find(kIntervalHours.begin(), kIntervalHours.end(), m_s.intervalHours);
    // An interval that is not listed shows the first entry, and collect would then send that
    // entry's hours.
    m_interval->setCurrentIndex(it == kIntervalHours.end() ? 0 : int(it - kIntervalHours.begin()));
    m_offset->setCurrentIndex(m_s.offsetEntry);
    m_dst->setChecked(m_s.daylightSaving);
    for (int r = 0; r < kServerRows; ++r)
        m_servers->item(r, 0)->setText(m_s.servers[std::size_t(r)]);
    m_refreshing = false;
}

void TimeServerPage::collect() {
    m_s.ownServer = m_own->isChecked();
    m_s.intervalHours = m_interval->currentText().toInt();
    m_s.offsetEntry = m_offset->currentIndex();
    m_s.daylightSaving = m_dst->isChecked();
    // The names are fitted again, so text typed into a cell that is still being edited is cut the
    // same way.
    m_s.servers = serverNames();
}

std::array<QString, kServerRows> TimeServerPage::serverNames() const {
    std::array<QString, kServerRows> names;
    for (int r = 0; r < kServerRows; ++r)
        names[std::size_t(r)] = fittedServerName(m_servers->item(r, 0)->text());
    return names;
}

void TimeServerPage::setServerNames(const std::array<QString, kServerRows>& names, int rows) {
    // Rows is clamped to kServerRows; rows past it keep their names, and zero or a negative count
    // changes nothing.
    for (int r = 0; r < std::min(rows, kServerRows); ++r) {
        m_s.servers[std::size_t(r)] = fittedServerName(names[std::size_t(r)]);
        m_servers->item(r, 0)->setText(m_s.servers[std::size_t(r)]);
    }
}

void TimeServerPage::clearTime() {
    m_clock->clear();
}

void TimeServerPage::showTime(const DeviceTime& t, const QString& noSyncText) {
    if (!t.synced) {
        setTimeColours(QColor(255, 0, 0), Qt::white);
        m_clock->setText(noSyncText);
        return;
    }
    setTimeColours(QColor(128, 128, 128), QColor(255, 255, 0));
    // A synced time is shown in yellow on grey, with four spaces between the parts that
    // deviceTimeText joins.
    m_clock->setText(deviceTimeText(t, u"    "_s));
}

void TimeServerPage::setTimeColours(const QColor& background, const QColor& text) {
    // Kept so the getters return the chosen colours directly, without reading them back from the
    // palette.
    m_clockBackground = background;
    m_clockText = text;
    QPalette p = m_clock->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    m_clock->setPalette(p);
}

QString TimeServerPage::timeText() const {
    return m_clock->text();
}
QColor TimeServerPage::timeBackground() const {
    return m_clockBackground;
}
QColor TimeServerPage::timeForeground() const {
    return m_clockText;
}

}  // namespace quorva::network::ui
