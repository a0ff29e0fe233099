/*
 * Builds the network tab and keeps its controls in step with the shared NetworkSettings record.
 * Octet and port edits are written into the record at once, and refresh() then redraws every
 * control from it. Check boxes and the stream-time list write only outside a refresh, so refresh's
 * own setChecked and setCurrentIndex calls never feed back into the record. showRead paints the
 * LAN indicators and LAN boxes from the read bit masks, and collect copies the values only the
 * controls hold before a send.
 */
#include "ui/network/NetworkPage.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorva::network::ui {
namespace {

// A LAN link indicator: a filled circle.
class Indicator : public QWidget {
public:
    // Fixed at 18 by 18 pixels, so the circle keeps the same size in any layout cell.
    Indicator(QWidget* parent, const QString& name) : QWidget(parent) {
        setObjectName(name);
        setFixedSize(18, 18);
    }
    void setColour(const QColor& c) {
        // update() schedules a repaint, so the new colour appears on the next paint event and not
        // at once.
        m_colour = c;
        update();
    }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::darkGray, 1));
        p.setBrush(m_colour);
        // Inset by one pixel on each side, so the one-pixel outline is not clipped at the widget's
        // edge.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QColor m_colour = Qt::black;
};

}  // namespace

NetworkPage::NetworkPage(NetworkSettings& settings, QWidget* parent)
    : QWidget(parent), m_s(settings) {
    setObjectName(u"LMDTabSheet1"_s);

    // Own address.
    QGroupBox* own = group(this, u"LMDGroupBox5"_s, u"Eigene IP-Adresse"_s);
    m_ip = addressRow(own,
                      {u"LMDMaskEdit1"_s, u"LMDMaskEdit6"_s, u"LMDMaskEdit7"_s, u"LMDMaskEdit8"_s});
    m_mask = addressRow(
        own, {u"LMDMaskEdit9"_s, u"LMDMaskEdit10"_s, u"LMDMaskEdit11"_s, u"LMDMaskEdit12"_s});
    m_gateway = addressRow(
        own, {u"LMDMaskEdit13"_s, u"LMDMaskEdit14"_s, u"LMDMaskEdit15"_s, u"LMDMaskEdit16"_s});
    // Port 1 is stored at index 1 so that m_ports follows the order remote, 1, 2, 3 that both
    // portFields and refresh's ports array use.
    m_ports[1] = digitField(own, u"LMDMaskEdit22"_s, 5, 56);
    m_mac = new QLineEdit(own);
    m_mac->setObjectName(u"LMDEdit1"_s);
    // Read-only: the MAC comes only from the record, and refresh shows it empty while m_s.mac has
    // no value.
    m_mac->setReadOnly(true);
    m_mac->setFixedWidth(150);
    m_dhcp = new QCheckBox(u"DHCP"_s, own);
    m_dhcp->setObjectName(u"LMDCheckBox7"_s);
    auto* og = new QGridLayout(own);
    og->addWidget(caption(own, u"LMDSimpleLabel18"_s, u"IP-Adresse:"_s), 0, 0);
    og->addWidget(m_ip.row, 0, 1);
    og->addWidget(caption(own, u"LMDSimpleLabel22"_s, u"Submask:"_s), 1, 0);
    og->addWidget(m_mask.row, 1, 1);
    og->addWidget(caption(own, u"LMDSimpleLabel26"_s, u"Gateway:"_s), 2, 0);
    og->addWidget(m_gateway.row, 2, 1);
    og->addWidget(caption(own, u"LMDSimpleLabel13"_s, u"Port 1:"_s), 3, 0);
    og->addWidget(m_ports[1], 3, 1, Qt::AlignLeft);
    og->addWidget(caption(own, u"LMDSimpleLabel27"_s, u"MAC-Adr.:"_s), 4, 0);
    og->addWidget(m_mac, 4, 1, Qt::AlignLeft);
    og->addWidget(m_dhcp, 5, 1);

    // The device's own use of these is its business; they are read and sent
    // like the rest but not shown.
    QGroupBox* remote = group(this, u"LMDGroupBox6"_s, u"Standard Remote IP"_s);
    m_remote = addressRow(
        remote, {u"LMDMaskEdit17"_s, u"LMDMaskEdit18"_s, u"LMDMaskEdit19"_s, u"LMDMaskEdit20"_s});
    m_ports[0] = digitField(remote, u"LMDMaskEdit21"_s, 5, 56);
    auto* rg = new QGridLayout(remote);
    rg->addWidget(caption(remote, u"LMDSimpleLabel12"_s, u"IP-Adresse:"_s), 0, 0);
    rg->addWidget(m_remote.row, 0, 1);
    rg->addWidget(caption(remote, u"LMDSimpleLabel28"_s, u"Port:"_s), 1, 0);
    rg->addWidget(m_ports[0], 1, 1, Qt::AlignLeft);
    remote->hide();
    QGroupBox* reserved = group(this, u"LMDGroupBox7"_s, u"Reservierte Ports"_s);
    m_ports[2] = digitField(reserved, u"LMDMaskEdit23"_s, 5, 56);
    m_ports[3] = digitField(reserved, u"LMDMaskEdit24"_s, 5, 56);
    auto* pg = new QGridLayout(reserved);
    pg->addWidget(caption(reserved, u"LMDSimpleLabel14"_s, u"Port 2:"_s), 0, 0);
    pg->addWidget(m_ports[2], 0, 1);
    pg->addWidget(caption(reserved, u"LMDSimpleLabel29"_s, u"Port 3:"_s), 1, 0);
    pg->addWidget(m_ports[3], 1, 1);
    // Like the remote group, the hidden reserved ports are still bound and refreshed, so a read
    // fills them and a send carries them.
    reserved->hide();

    QGroupBox* mjpeg = group(this, u"LMDGroupBox14"_s, u"MJPEG - Alarm Streaming"_s);
    m_dark = new QCheckBox(u"Dunkelschaltung - Modus"_s, mjpeg);
    m_dark->setObjectName(u"LMDCheckBox8"_s);
    m_streamTime = new QComboBox(mjpeg);
    m_streamTime->setObjectName(u"ComboBox3"_s);
    // The items follow kStreamSeconds in order, so combo index i stands for kStreamSeconds[i];
    // both the change handler and refresh depend on this.
    for (int s : kStreamSeconds) m_streamTime->addItem(QString::number(s));
    auto* mg = new QHBoxLayout;
    mg->addWidget(caption(mjpeg, u"LMDSimpleLabel48"_s, u"nach"_s));
    mg->addWidget(m_streamTime);
    mg->addWidget(caption(mjpeg, u"LMDSimpleLabel47"_s, u"sec"_s));
    mg->addStretch();
    auto* ml = new QVBoxLayout(mjpeg);
    ml->addWidget(m_dark);
    ml->addLayout(mg);

    QGroupBox* lan = group(this, u"LMDGroupBox16"_s, u"LAN Port"_s);
    auto* lg = new QGridLayout(lan);
    for (int i = 0; i < 2; ++i) {
        m_lan[i] = new QCheckBox(u"LAN %1"_s.arg(i + 1), lan);
        m_lan[i]->setObjectName(u"LMDCheckBox%1"_s.arg(9 + i));
        m_lan[i]->setChecked(true);
        m_lan[i]->setEnabled(false);  // until the first read
        m_shape[i] = new Indicator(lan, u"Shape%1"_s.arg(i + 1));
        lg->addWidget(m_shape[i], i, 0);
        lg->addWidget(m_lan[i], i, 1);
        // clicked, unlike toggled, fires only on a user click, so the setChecked calls in
        // lanToggled and showRead never run the LAN rule again.
        connect(m_lan[i], &QCheckBox::clicked, this, [this, i] { lanToggled(i + 1); });
    }

    const SendReadRow buttons = sendReadRow(this, u"Settings senden"_s, u"LMDSpeedButton6"_s,
                                            u"Daten auslesen"_s, u"LMDSpeedButton7"_s);
    m_send = buttons.send;
    m_read = buttons.read;

    auto* right = new QVBoxLayout;
    right->addWidget(mjpeg);
    right->addWidget(lan);
    right->addStretch();
    auto* top = new QHBoxLayout;
    // The own-address group takes three parts of the width and the right column two.
    top->addWidget(own, 3);
    top->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(remote);
    layout->addWidget(reserved);
    layout->addStretch();
    layout->addLayout(buttons.row);

    // Each octet edit stores its value and then redraws the whole page from the record.
    const auto refreshAll = [this] { refresh(); };
    bindOctets(m_ip, &m_s.ip, refreshAll);
    bindOctets(m_mask, &m_s.mask, refreshAll);
    bindOctets(m_gateway, &m_s.gateway, refreshAll);
    bindOctets(m_remote, &m_s.remoteIp, refreshAll);
    // Pointers to members in the same order as m_ports, so field i edits the port it shows.
    int NetworkSettings::*portFields[4] = {&NetworkSettings::remotePort, &NetworkSettings::port1,
                                           &NetworkSettings::port2, &NetworkSettings::port3};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* f = m_ports[i];
        int NetworkSettings::*field = portFields[i];
        // textEdited fires only on typing, not on setText, so refresh writing the stored value
        // back cannot loop; the field then shows what portFieldValue stored.
        connect(f, &QLineEdit::textEdited, this, [this, f, field] {
            m_s.*field = portFieldValue(f->text());
            refresh();
        });
    }
    connect(m_dhcp, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing) m_s.dhcp = on;
    });
    connect(m_dark, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing) m_s.darkMode = on;
    });
    connect(m_streamTime, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A negative index comes from a combo with no current item; during a refresh neither the
        // record nor the streaming tab is touched.
        if (m_refreshing || index < 0) return;
        m_s.alarmStreamSeconds = kStreamSeconds[std::size_t(index)];
        Q_EMIT alarmStreamingChanged();
    });
    refresh();
}

// While m_refreshing is set, the toggle handlers leave the record alone. A stream time that is not
// in kStreamSeconds leaves the list on its previous entry.
void NetworkPage::refresh() {
    m_refreshing = true;
    m_ip.show(m_s.ip);
    m_mask.show(m_s.mask);
    m_gateway.show(m_s.gateway);
    m_remote.show(m_s.remoteIp);
    const int ports[4] = {m_s.remotePort, m_s.port1, m_s.port2, m_s.port3};
    for (int i = 0; i < 4; ++i) setFieldText(m_ports[i], QString::number(ports[i]));
    m_mac->setText(m_s.mac ? macText(*m_s.mac, u':') : QString());
    m_dhcp->setChecked(m_s.dhcp);
    m_dark->setChecked(m_s.darkMode);
    const auto it = std::find(kStreamSeconds.begin(), kStreamSeconds.end(), m_s.alarmStreamSeconds);
    if (it != kStreamSeconds.end()) m_streamTime->setCurrentIndex(int(it - kStreamSeconds.begin()));
    m_refreshing = false;
}

// Bit 0 belongs to LAN 1 and bit 1 to LAN 2. For example, lanLink 2 paints LAN 1 black and LAN 2
// green, and lanUse 1 checks only LAN 1. setChecked does not emit clicked, so no LAN rule runs
// here.
void NetworkPage::showRead() {
    for (int i = 0; i < 2; ++i) {
        static_cast<Indicator*>(m_shape[i])
            ->setColour((m_s.lanLink >> i) & 1u ? QColor(0, 255, 0) : QColor(Qt::black));
        m_lan[i]->setEnabled(true);
        m_lan[i]->setChecked((m_s.lanUse >> i) & 1u);
    }
    refresh();
}

// Addresses and ports are already in the record from the edit bindings; only these four values
// live in the controls until now. The stream time is taken from the combo's text, not its index.
void NetworkPage::collect() {
    m_s.dhcp = m_dhcp->isChecked();
    m_s.darkMode = m_dark->isChecked();
    m_s.alarmStreamSeconds = m_streamTime->currentText().toInt();
    m_s.lanUse = lanUseByte(m_lan[0]->isChecked(), m_lan[1]->isChecked());
}

QColor NetworkPage::indicatorColour(int lan) const {
    // Only 2 picks the second indicator; any other value, 0 or 1, gives LAN 1's colour.
    return static_cast<Indicator*>(m_shape[lan == 2 ? 1 : 0])->colour();
}

// which is 1 or 2. The boxes already hold their state after the click; applyLanRule gets both
// states, the clicked box and the link bits, and its result is written back to both boxes.
void NetworkPage::lanToggled(int which) {
    const LanBoxes after =
        applyLanRule({m_lan[0]->isChecked(), m_lan[1]->isChecked()}, which, m_s.lanLink);
    m_lan[0]->setChecked(after.lan1);
    m_lan[1]->setChecked(after.lan2);
}

}  // namespace quorva::network::ui
