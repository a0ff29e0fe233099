/*
 * Builds the AlarmCodes tab and ties its receiver, management and CGI controls to the edit copy's
 * global block. The three reporting pages sit in a stack; refresh() picks the visible groups and
 * the shown page from reportingPage() and copies the receiver, port and lists back into the
 * controls. Key releases on the address and port edits reach the tab through its event filter,
 * where rule functions correct the text. The address reaches the block only when valid.
 * startOver() is to run for each new edit copy so a wrong octet has a last valid address to go
 * back to. Handlers that change the block emit edited().
 */
#include "ui/alarm/AlarmCodesTab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "setup/AlarmCodeRules.h"
#include "setup/AlarmRules.h"
#include "ui/alarm/AlarmCgiPage.h"
#include "ui/alarm/AlarmCodePage.h"
#include "ui/alarm/AlarmControls.h"
#include "ui/alarm/AlarmVdsPage.h"
#include "ui/common/NamedWidgets.h"

using namespace Qt::StringLiterals;

namespace quorva::alarm {
namespace {

using widgets::label;
using widgets::named;

// The twelve digit positions of the address edit, the mask's blanks included
// (its plain text drops them).
QString ipPositions(const QLineEdit* e) {
    // Removing the three dots from the 15 displayed characters leaves 12 positions, three per
    // octet.
    QString s = e->displayText();
    s.remove(u'.');
    return s;
}

bool isPortKey(int key) {
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Backspace ||
           key == Qt::Key_Delete;
}

}  // namespace

AlarmCodesTab::AlarmCodesTab(AlarmEditCopy& edit, Prompts& prompts, QWidget* parent)
    : QWidget(parent), m_edit(edit) {
    setObjectName(u"LMDTabSheet3"_s);

    auto* receiver = named(new QGroupBox(u"Empfänger"_s, this), u"LMDGroupBox3"_s);
    m_ip = named(new QLineEdit(receiver), u"LMDMaskEdit1"_s);
    m_ip->setInputMask(u"999.999.999.999;_"_s);
    m_ip->setFixedWidth(130);
    // Key releases on this edit and on the port edit are handled in eventFilter, after the edit
    // has processed the key.
    m_ip->installEventFilter(this);
    m_port = named(new QLineEdit(receiver), u"LMDEdit1"_s);
    m_port->setMaxLength(5);
    m_port->setFixedWidth(60);
    m_port->installEventFilter(this);
    auto* rl = new QGridLayout(receiver);
    rl->addWidget(label(u"LMDSimpleLabel8"_s, u"IP-Adresse:"_s, receiver), 0, 0);
    rl->addWidget(m_ip, 0, 1);
    rl->addWidget(label(u"LMDSimpleLabel1"_s, u"Port:"_s, receiver), 1, 0);
    rl->addWidget(m_port, 1, 1, Qt::AlignLeft);

    m_managementGroup = named(new QGroupBox(u"Management System"_s, this), u"LMDGroupBox9"_s);
    m_system = named(new QComboBox(m_managementGroup), u"ComboBox1"_s);
    for (int s = 0; s < kManagementSystems; ++s) m_system->addItem(managementSystemName(s));
    m_index = named(new QComboBox(m_managementGroup), u"ComboBox2"_s);
    m_index->setMaxVisibleItems(16);
    auto* ml = new QGridLayout(m_managementGroup);
    ml->addWidget(m_system, 0, 0, 1, 2);
    ml->addWidget(label(u"Label1"_s, u"Index"_s, m_managementGroup), 1, 0);
    ml->addWidget(m_index, 1, 1);
    // activated fires only on a user choice, so setCurrentIndex in refresh() does not write back
    // into the block.
    connect(m_system, &QComboBox::activated, this, &AlarmCodesTab::managementSystemChosen);
    connect(m_index, &QComboBox::activated, this,
            [this](int item) { m_edit.global().managementIndex = item; });

    m_cgiGroup = named(new QGroupBox(u"CGI - Command"_s, this), u"LMDGroupBox10"_s);
    m_cgiOn = named(new QRadioButton(u"an"_s, m_cgiGroup), u"LMDRadioButton3"_s);
    m_cgiOff = named(new QRadioButton(u"aus"_s, m_cgiGroup), u"LMDRadioButton4"_s);
    auto* cl = new QVBoxLayout(m_cgiGroup);
    cl->addWidget(m_cgiOn);
    cl->addWidget(m_cgiOff);
    // clicked fires only on a user click, not when showCgiSwitch checks a button.
    connect(m_cgiOn, &QRadioButton::clicked, this, [this] { cgiSwitched(true); });
    connect(m_cgiOff, &QRadioButton::clicked, this, [this] { cgiSwitched(false); });

    m_pages = named(new QStackedWidget(this), u"LMDPageControl2"_s);
    // The pages get no parent here; adding them to the stack reparents them.
    m_codePage = new AlarmCodePage(edit, prompts);
    m_cgiPage = new AlarmCgiPage(edit);
    m_vdsPage = new AlarmVdsPage(edit);
    m_pages->addWidget(m_codePage);
    m_pages->addWidget(m_cgiPage);
    m_pages->addWidget(m_vdsPage);

    auto* top = new QHBoxLayout;
    top->addWidget(receiver);
    top->addWidget(m_managementGroup);
    top->addWidget(m_cgiGroup);
    top->addStretch(1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);
    v->addLayout(top);
    v->addWidget(m_pages, 1);
    // Takes the room of the pages while a management system hides them.
    v->addStretch(0);
}

void AlarmCodesTab::addIndexes() {
    // Item n shows n + 1, and the block stores the item index n.
    for (int i = 1; i <= kManagementIndexes; ++i) m_index->addItem(QString::number(i));
}

void AlarmCodesTab::startOver() {
    // Taken as the last valid address, so a wrong octet typed later is restored from the address
    // the block holds now.
    m_lastValidIp = receiverIpDigits(m_edit.global().alarmReceiverIp);
}

void AlarmCodesTab::showCgiSwitch() {
    // Checking one exclusive radio button unchecks the other.
    setChecked(m_edit.global().cgiCommandOn == 1 ? m_cgiOn : m_cgiOff, true);
}

void AlarmCodesTab::refresh() {
    const GlobalBlock& g = m_edit.global();
    const ReportingPage page = reportingPage(g);
    const bool tcp = page != ReportingPage::Vds;
    m_managementGroup->setVisible(tcp);
    m_cgiGroup->setVisible(tcp);
    QWidget* shown = m_codePage;
    if (page == ReportingPage::Vds)
        shown = m_vdsPage;
    else if (page == ReportingPage::Cgi)
        shown = m_cgiPage;
    m_pages->setCurrentWidget(shown);

    const QString ip = receiverIpDigits(g.alarmReceiverIp);
    // The text is set only when it differs, so typing is not disturbed and the caret keeps its
    // place.
    if (ipPositions(m_ip) != ip) {
        const int caret = m_ip->cursorPosition();
        m_ip->setText(ip);
        m_ip->setCursorPosition(caret);
    }
    setEditText(m_port, QString::number(g.alarmReceiverPort));
    m_system->setCurrentIndex(listItem(g.managementSystem, kManagementSystems));
    m_index->setCurrentIndex(listItem(g.managementIndex, kManagementIndexes));
    // The pages show only when the system value is 0 or below.
    m_pages->setVisible(g.managementSystem <= 0);
}

void AlarmCodesTab::storeManagement() {
    GlobalBlock& g = m_edit.global();
    g.managementSystem = m_system->currentIndex();
    g.managementIndex = m_index->currentIndex();
}

bool AlarmCodesTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        if (watched == m_ip)
            receiverIpKeyReleased();
        else if (watched == m_port)
            receiverPortKeyReleased(static_cast<QKeyEvent*>(event)->key());
    }
    // The base result, false unless a base class filters, lets the edit handle the event as well.
    return QWidget::eventFilter(watched, event);
}

void AlarmCodesTab::receiverIpKeyReleased() {
    const QString positions = ipPositions(m_ip);
    // Corrects the positions against the last valid address.
    const ReceiverIpEdit r = correctReceiverIp(positions, m_lastValidIp);
    if (r.digits != positions) {
        const int caret = m_ip->cursorPosition();
        m_ip->setText(r.digits);
        // A restored octet n puts the caret at position 4 × n, its first digit after n dots;
        // otherwise the caret stays where it was.
        m_ip->setCursorPosition(r.restoredOctet >= 0 ? 4 * r.restoredOctet : caret);
    }
    // Only a valid address reaches the block and becomes the address to go back to.
    if (r.valid) {
        for (int o = 0; o < 4; ++o) m_edit.global().alarmReceiverIp[o] = r.octets[o];
        m_lastValidIp = r.digits;
    }
}

void AlarmCodesTab::receiverPortKeyReleased(int key) {
    // Other keys, such as the arrow keys, leave the port alone.
    if (!isPortKey(key)) return;
    // Read before storing, since the emptied edit is refilled with 0 by the dialog after edited().
    const bool emptied = m_port->text().isEmpty();
    m_edit.global().alarmReceiverPort = correctReceiverPort(m_port->text());
    Q_EMIT edited();
    // The 0 an emptied edit shows is selected, so that the next digit replaces it.
    if (emptied) m_port->selectAll();
}

void AlarmCodesTab::managementSystemChosen(int item) {
    GlobalBlock& g = m_edit.global();
    g.managementSystem = item;
    // Choosing system 0 sets the index list to its first item before the index is stored.
    if (item == 0) m_index->setCurrentIndex(0);
    g.managementIndex = m_index->currentIndex();
    Q_EMIT edited();
}

void AlarmCodesTab::cgiSwitched(bool on) {
    // The switch sets the reporting method in the block: on selects TCP with CGI, off plain TCP.
    setReporting(m_edit.global(), on ? Reporting::TcpWithCgi : Reporting::Tcp);
    Q_EMIT edited();
}

}  // namespace quorva::alarm
