#include "ui/network/DeviceSettingsWindow.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "network/NetworkLog.h"
#include "network/NtpServerFile.h"
#include "ui/common/NamedWidgets.h"
#include "ui/i18n/TextTargets.h"
#include "ui/link/TransferDialog.h"
#include "ui/network/MonitoringPage.h"
#include "ui/network/NetworkPage.h"
#include "ui/network/StreamingPage.h"
#include "ui/network/TimeServerPage.h"

using namespace Qt::StringLiterals;

namespace quorva {

using namespace network;

namespace {

// A request of the transfer dialog's, or one that must not be crossed, is
// under way or waiting for the dialog.
bool transferBusy(const PendingRequests& p) {
    return p.pendingSetupLoad || p.pendingSetupSend || p.pendingNtpSend || p.pendingNetworkRead ||
           p.pendingNtpRead || p.pendingSettingsRead || p.pendingNetworkSend ||
           p.pendingSettingsSend || p.pendingPasswordChange || p.pendingTimeRead ||
           p.pendingFirmwareUpload || p.pendingFirmwareVersion || p.pendingCounterRead ||
           p.pendingCounterClear || p.pendingReset || p.pendingClockSet || p.awaitingResult ||
           p.pendingLogin || p.pendingCameraScan;
}

}  // namespace

DeviceSettingsWindow::DeviceSettingsWindow(DeviceLink& link, TransferDialog& transfer,
                                           const i18n::MessageTable& messages,
                                           const i18n::MessageTable& transferMessages,
                                           Prompts& prompts, QString programFolder,
                                           const Timings& timings, QWidget* parent)
    : QDialog(parent),
      m_link(link),
      m_transfer(transfer),
      m_messages(messages),
      m_transferMessages(transferMessages),
      m_prompts(prompts),
      m_programFolder(std::move(programFolder)) {
    setObjectName(u"TNetConF"_s);
    setWindowTitle(u"Netzwerkverbindungen"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_cameras = readCameraList(QDir(m_programFolder).filePath(u"camera.txt"_s));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"LMDPageControl1"_s);
    m_networkPage = new ui::NetworkPage(m_network, m_tabs);
    m_streamingPage = new ui::StreamingPage(m_cameras, m_tabs);
    m_monitoringPage = new ui::MonitoringPage(m_monitoring, m_tabs);
    m_timePage = new ui::TimeServerPage(m_ntp, m_tabs);
    m_tabs->addTab(m_networkPage, u"KVT-Netzwerk"_s);
    m_tabs->addTab(m_streamingPage, u"Streaming"_s);
    m_tabs->addTab(m_monitoringPage, u"Monitoring"_s);
    m_tabs->addTab(m_timePage, u"Time-Sync Server"_s);
    m_streamingPage->loadMakers();

    m_close = new QPushButton(u"Schliessen"_s, this);
    m_close->setObjectName(u"LMDSpeedButton1"_s);
    m_close->setAutoDefault(false);
    m_status = new QLabel(this);
    m_status->setObjectName(u"StatusPanel0"_s);
    m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_status->setContentsMargins(4, 0, 4, 0);
    m_status->setFixedHeight(22);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 2);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(closeRow);
    layout->addWidget(m_status);
    resize(760, 560);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_networkPage->readButton(), &QPushButton::clicked, this,
            &DeviceSettingsWindow::readNetwork);
    connect(m_networkPage->sendButton(), &QPushButton::clicked, this,
            &DeviceSettingsWindow::sendNetwork);
    connect(m_streamingPage->readButton(), &QPushButton::clicked, this,
            &DeviceSettingsWindow::readStreaming);
    connect(m_streamingPage->sendButton(), &QPushButton::clicked, this,
            &DeviceSettingsWindow::sendStreaming);
    connect(m_monitoringPage->readButton(), &QPushButton::clicked, this,
            &DeviceSettingsWindow::readMonitoring);
    connect(m_monitoringPage->sendButton(), &QPushButton::clicked, this,
            &DeviceSettingsWindow::sendMonitoring);
    connect(m_monitoringPage->scanButton(), &QPushButton::clicked, this,
            &DeviceSettingsWindow::startScan);
    connect(m_timePage->readButton(), &QPushButton::clicked, this, &DeviceSettingsWindow::readNtp);
    connect(m_timePage->sendButton(), &QPushButton::clicked, this, &DeviceSettingsWindow::sendNtp);
    connect(m_timePage->timeButton(), &QPushButton::clicked, this, &DeviceSettingsWindow::readTime);
    // A tab opens with its first field focused, never one of its buttons,
    // and with the device's values when the window opened connected.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        if (!isVisible()) return;
        widgets::focusFirstField(m_tabs->currentWidget());
        readShownTab();
    });
    // A tab shown while the transfer dialog was busy is read once it has closed.
    connect(&m_transfer, &QDialog::finished, this,
            [this] { QTimer::singleShot(0, this, &DeviceSettingsWindow::readShownTab); });
    connect(m_networkPage, &ui::NetworkPage::alarmStreamingChanged, m_streamingPage,
            &ui::StreamingPage::alarmStreamingChanged);
    connect(m_monitoringPage, &ui::MonitoringPage::cameraAddressChanged, m_streamingPage,
            &ui::StreamingPage::rebuildAddress);

    m_scan = new CameraScan(
        m_link, {timings.cameraScanFirstMs, timings.cameraScanRunMs, timings.cameraScanLastMs},
        this);
    connect(m_scan, &CameraScan::statusEntry, this, &DeviceSettingsWindow::setStatus);
    connect(m_scan, &CameraScan::tickerVisible, m_monitoringPage,
            &ui::MonitoringPage::setTickerVisible);
    connect(m_scan, &CameraScan::finished, m_monitoringPage, &ui::MonitoringPage::showScanResult);

    // The decoders of the replies this window asked for.
    m_link.setDataReplyHandler(DataReplyKind::NetworkSettings, [this](DataBlock block) {
        m_fromDevice[int(Tab::Network)] = true;
        decodeNetworkRead(block, m_network);
        m_networkPage->showRead();
    });
    m_link.setDataReplyHandler(DataReplyKind::StreamingSettings, [this](DataBlock block) {
        m_fromDevice[int(Tab::Streaming)] = true;
        StreamingSettings s;
        decodeStreamingRead(block, s);
        m_streamingPage->showRead(s);
    });
    m_link.setDataReplyHandler(DataReplyKind::MonitoringSettings, [this](DataBlock block) {
        // Only an edit of the camera address rebuilds the stream address; a
        // read must not overwrite the address the streaming tab has read.
        m_fromDevice[int(Tab::Monitoring)] = true;
        decodeMonitoringRead(block, m_monitoring);
        m_monitoringPage->refresh();
    });
    m_link.setDataReplyHandler(DataReplyKind::NtpSettings, [this](DataBlock block) {
        m_fromDevice[int(Tab::TimeServer)] = true;
        decodeNtpRead(block, m_ntp);
        m_timePage->refresh();
    });
    m_link.setDataReplyHandler(DataReplyKind::DeviceTime, [this](DataBlock block) {
        m_timePage->showTime(decodeDeviceTime(block), entry(0));
    });
    // Another connection may be another device: what was read is forgotten.
    connect(&m_link, &DeviceLink::connected, this, &DeviceSettingsWindow::forgetReads);
    connect(&m_link, &DeviceLink::disconnected, this, &DeviceSettingsWindow::forgetReads);
    // What was sent is what the device holds.
    connect(&m_link, &DeviceLink::requestFinished, this,
            [this](LinkRequest request, LinkOutcome outcome) {
                if (outcome != LinkOutcome::Done) return;
                if (request == LinkRequest::NetworkSend)
                    m_fromDevice[int(Tab::Network)] = true;
                else if (request == LinkRequest::SettingsSend)
                    m_fromDevice[int(m_sending)] = true;
                else if (request == LinkRequest::NtpSend)
                    m_fromDevice[int(Tab::TimeServer)] = true;
            });
    // The streaming settings apply to MJPEG devices only.
    connect(&m_link, &DeviceLink::loginAccepted, this, [this](const LoginReply& reply) {
        if (reply.video == VideoKind::Mjpeg)
            m_tabs->setTabEnabled(int(Tab::Streaming), true);
        else if (reply.video != VideoKind::Unknown)
            m_tabs->setTabEnabled(int(Tab::Streaming), false);
    });
}

DeviceSettingsWindow::~DeviceSettingsWindow() {
    for (DataReplyKind k :
         {DataReplyKind::NetworkSettings, DataReplyKind::StreamingSettings,
          DataReplyKind::MonitoringSettings, DataReplyKind::NtpSettings, DataReplyKind::DeviceTime})
        m_link.setDataReplyHandler(k, {});
}

void DeviceSettingsWindow::attachTexts(i18n::TextTargets& targets) {
    targets.registerTarget(u"LMDScrollText1"_s, [this](i18n::TextRole, int, const QString& t) {
        m_monitoringPage->setTickerText(t);
    });
}

void DeviceSettingsWindow::showOnTab(Tab tab) {
    selectTab(tab);
    exec();
}

void DeviceSettingsWindow::selectTab(Tab tab) {
    m_tabs->setCurrentIndex(int(tab));
}

DeviceSettingsWindow::Tab DeviceSettingsWindow::currentTab() const {
    return Tab(m_tabs->currentIndex());
}

QString DeviceSettingsWindow::statusText() const {
    return m_status->text();
}

void DeviceSettingsWindow::setStatus(int n) {
    m_status->setText(n < 0 ? QString() : entry(n));
}

void DeviceSettingsWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    // Values shown when the window closed last may have changed on the device since.
    forgetReads();
    m_networkPage->refresh();
    m_monitoringPage->refresh();
    m_timePage->refresh();
    widgets::focusFirstField(m_tabs->currentWidget());
    QStringList titles;
    for (int n = 3; n <= 8; ++n) titles << entry(n);
    m_monitoringPage->setGridTitles(titles);
    const NtpServerFileResult file =
        readNtpServerFile(QDir(m_programFolder).filePath(u"NTPServer.ini"_s));
    m_timePage->setServerNames(file.names, file.rows);
    if (file.status == NtpServerFileResult::Status::Bad) {
        qCWarning(lcNetwork) << file.error;
        m_prompts.message(Prompts::Icon::Error, windowTitle(), file.error);
    }
    // Connected, the window shows what the device holds rather than the
    // values of its last opening or its placeholders; without a connection
    // it opens as it is.
    m_readThisOpening.fill(false);
    m_readOnShowing = m_link.isConnected();
    readShownTab();
}

void DeviceSettingsWindow::done(int result) {
    QString error;
    if (!writeNtpServerFile(QDir(m_programFolder).filePath(u"NTPServer.ini"_s),
                            m_timePage->serverNames(), &error))
        qCWarning(lcNetwork) << "NTPServer.ini not written:" << error;
    QDialog::done(result);
}

// ---- requests -------------------------------------------------------------------

std::pair<Frame, bool PendingRequests::*> DeviceSettingsWindow::readRequest(Tab tab) {
    switch (tab) {
        case Tab::Network:
            return {networkReadFrame(), &PendingRequests::pendingNetworkRead};
        case Tab::Streaming:
            return {streamingReadFrame(), &PendingRequests::pendingSettingsRead};
        case Tab::Monitoring:
            return {monitoringReadFrame(), &PendingRequests::pendingSettingsRead};
        case Tab::TimeServer:
            break;
    }
    return {ntpReadFrame(), &PendingRequests::pendingNtpRead};
}

void DeviceSettingsWindow::request(const Frame& frame, bool PendingRequests::*flag) {
    m_link.prepareFrame(frame);
    m_link.pending().*flag = true;
    m_transfer.startTransfer();
}

void DeviceSettingsWindow::forgetReads() {
    m_fromDevice.fill(false);
}

bool DeviceSettingsWindow::maySend(Tab tab) {
    // Without a connection nothing goes out; the transfer dialog says so.
    if (m_fromDevice[int(tab)] || !m_link.isConnected()) return true;
    QString question = entry(12);
    if (question.isEmpty())
        question = u"Die Werte wurden nicht vom KVT gelesen. Trotzdem senden?"_s;
    return m_prompts.askDefaultNo(windowTitle(), question);
}

void DeviceSettingsWindow::readShownTab() {
    if (!m_readOnShowing || !isVisible() || !m_link.isConnected()) return;
    const Tab tab = currentTab();
    if (m_readThisOpening[int(tab)] || !m_tabs->isTabEnabled(int(tab))) return;
    // One request at a time: the transfer dialog sends the one frame prepared
    // for it, and starts a request only when it is shown.
    if (m_transfer.isVisible() || transferBusy(m_link.pending())) return;
    m_readThisOpening[int(tab)] = true;
    const auto [frame, flag] = readRequest(tab);
    // The pending flag is set now, so that nothing else takes the link; the
    // transfer dialog is shown from the event loop, above this window, which
    // may still be on its way to the screen.
    m_link.prepareFrame(frame);
    m_link.pending().*flag = true;
    m_waitingRead = flag;
    QTimer::singleShot(0, this, [this] {
        if (!m_waitingRead) return;
        m_waitingRead = nullptr;
        m_transfer.startTransfer();
    });
}

void DeviceSettingsWindow::dropWaitingRead() {
    if (!m_waitingRead) return;
    m_link.pending().*m_waitingRead = false;
    m_waitingRead = nullptr;
}

void DeviceSettingsWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Closed before its read began: nothing is left waiting for it.
    if (!event->spontaneous()) dropWaitingRead();
}

void DeviceSettingsWindow::readNetwork() {
    const auto [frame, flag] = readRequest(Tab::Network);
    request(frame, flag);
}

void DeviceSettingsWindow::sendNetwork() {
    if (!maySend(Tab::Network)) return;
    m_networkPage->collect();
    request(networkSendFrame(m_network), &PendingRequests::pendingNetworkSend);
}

void DeviceSettingsWindow::readStreaming() {
    const auto [frame, flag] = readRequest(Tab::Streaming);
    request(frame, flag);
}

void DeviceSettingsWindow::sendStreaming() {
    StreamingSettings s;
    QString error;
    if (!m_streamingPage->collect(s, &error)) {
        // The address does not fit the record: nothing is sent.
        m_prompts.message(Prompts::Icon::Warning, windowTitle(), error);
        return;
    }
    if (!maySend(Tab::Streaming)) return;
    m_sending = Tab::Streaming;
    request(streamingSendFrame(s), &PendingRequests::pendingSettingsSend);
}

void DeviceSettingsWindow::readMonitoring() {
    const auto [frame, flag] = readRequest(Tab::Monitoring);
    request(frame, flag);
}

void DeviceSettingsWindow::sendMonitoring() {
    if (!maySend(Tab::Monitoring)) return;
    m_sending = Tab::Monitoring;
    request(monitoringSendFrame(m_monitoring), &PendingRequests::pendingSettingsSend);
}

void DeviceSettingsWindow::startScan() {
    if (!m_link.isConnected()) {
        m_prompts.message(Prompts::Icon::Information, windowTitle(), m_transferMessages.at(1));
        m_link.resetPendingRequests();
        return;
    }
    m_monitoringPage->clearGrid();
    m_scan->start();
}

void DeviceSettingsWindow::readNtp() {
    const auto [frame, flag] = readRequest(Tab::TimeServer);
    request(frame, flag);
}

void DeviceSettingsWindow::sendNtp() {
    if (!maySend(Tab::TimeServer)) return;
    m_timePage->collect();
    request(ntpSendFrame(m_ntp), &PendingRequests::pendingNtpSend);
}

void DeviceSettingsWindow::readTime() {
    m_timePage->clearTime();
    request(timeReadFrame(), &PendingRequests::pendingTimeRead);
}

}  // namespace quorva
