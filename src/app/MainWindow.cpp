#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QTcpSocket>
#include <QToolBar>
#include <QToolButton>

#include <memory>
#include <span>

#include "app/HistoryMenu.h"
#include "core/ByteIO.h"
#include "core/DeviceFrames.h"
#include "i18n/DiffTexts.h"
#include "i18n/LanguageFile.h"
#include "setup/SetupDiff.h"
#include "setup/SetupFile.h"
#include "setup/SetupImage.h"
#include "ui/alarm/AlarmDialog.h"
#include "ui/common/Session.h"
#include "ui/editor/AreaEditor.h"
#include "ui/i18n/Relabeler.h"
#include "ui/link/ChangePasswordDialog.h"
#include "ui/link/PasswordDialog.h"
#include "ui/link/SendDiffDialog.h"
#include "ui/link/TransferDialog.h"
#include "ui/live/LiveWindow.h"
#include "ui/live/ToolboxWindow.h"
#include "ui/network/ConnectionDialog.h"
#include "ui/network/DeviceSettingsWindow.h"
#include "ui/report/ReportActions.h"

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMain, "quorva.main", QtInfoMsg)

namespace quorva {
namespace {

// The gradient under the tool bar; the area editor sits on it.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x3A, 0x4E, 0x6E));
        g.setColorAt(1, QColor(0x16, 0x1E, 0x2C));
        p.fillRect(rect(), g);
    }
};

// The tool bar's pictures side by side, 32 x 32 each, in one PNG file stored
// without compression: one decode instead of one for each picture, each of
// which cost more in setting up the decoder than in its 1024 pixels. Read
// with Qt's own PNG reader, without asking the format plugins first.
const QImage& toolBarStrip() {
    static const QImage strip = [] {
        QImageReader reader(u":/icons/toolbar.png"_s, "png");
        reader.setAutoDetectImageFormat(false);
        return reader.read();
    }();
    return strip;
}

// Picture `index` (0..14) of the tool bar.
QIcon picture(int index) {
    return QIcon(QPixmap::fromImage(toolBarStrip().copy(32 * index, 0, 32, 32)));
}

const char* const kMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

}  // namespace

MainWindow::MainWindow(Session& session, Prompts& prompts, i18n::Relabeler& relabeler,
                       QWidget* parent)
    : QMainWindow(parent), m_session(session), m_prompts(prompts), m_relabeler(relabeler) {
    setObjectName(u"Form1"_s);
    resize(1592, 714 + 90);
    m_central = new Backdrop(this);
    m_central->setObjectName(u"Backdrop"_s);
    setCentralWidget(m_central);
    // Texts of the reset and clock questions: hidden labels the language file fills.
    for (int i = 0; i < 4; ++i) {
        m_questionLabels[i] = new QLabel(this);
        m_questionLabels[i]->setObjectName(u"Label%1"_s.arg(i + 1));
        m_questionLabels[i]->hide();
    }
    buildMenus();
    buildToolBar();
    buildStatusBar();
    connectLink();
    m_counterTimer.setSingleShot(true);
    m_counterTimer.setInterval(m_session.timings.counterExportMs);
    connect(&m_counterTimer, &QTimer::timeout, this, [this] {
        if (m_counterExport) m_counterExport();
    });
    setStatus(0, mainText(1), StatusColour::Black);
    m_baselines = std::make_unique<SetupBaselines>(m_session.setup);
    // Every window reports a finished edit to the history, and undo, redo and
    // a loaded setup go through it too: the comparison runs on its notice.
    // Opening, saving, sending and loading move the baselines and compare
    // where they do; the question before a setup is lost compares anew.
    connect(&m_session.history, &SetupHistory::recorded, this, &MainWindow::refreshSetupAtRisk);
    updateTitle();
}

MainWindow::~MainWindow() = default;

void MainWindow::setWindows(const Windows& windows) {
    m_windows = windows;
    if (m_windows.draw) {
        // The editor keeps its designed size; where the main window is smaller
        // than the placement rule allows for, its frame scrolls.
        m_editorFrame = new QScrollArea(m_central);
        m_editorFrame->setObjectName(u"EditorFrame"_s);
        m_editorFrame->setFrameShape(QFrame::NoFrame);
        m_editorFrame->setWidget(m_windows.draw.get());
        m_windows.draw->show();
        placeEditor();
    }
    updateThermalButton();
}

void MainWindow::followConnectionDialog(ConnectionDialog& net) {
    connect(&net, &ConnectionDialog::connectionLineChanged, this,
            [this](const QString& text, StatusColour colour) { setStatus(0, text, colour); });
}

// ---- building --------------------------------------------------------------

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    auto menu = [&](const QString& name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };
    auto item = [&](QMenu* m, const QString& name, const QString& text, auto slot) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // Windows of later releases have their menu entries already, shown disabled.
    auto later = [&](QMenu* m, const QString& name, const QString& text) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        a->setEnabled(false);
        return a;
    };
    auto spacer = [&] {
        QAction* a = bar->addAction(u"   "_s);
        a->setEnabled(false);
    };

    QMenu* d = menu(u"D1"_s, u"Datei"_s);
    item(d, u"D11"_s, u"Öffnen"_s, &MainWindow::openSetupFile)->setShortcut(QKeySequence::Open);
    item(d, u"D12"_s, u"Bild laden"_s, &MainWindow::loadPicture);
    item(d, u"D13"_s, u"Speichern"_s, &MainWindow::saveSetupFile)->setShortcut(QKeySequence::Save);
    item(d, u"D14"_s, u"Bild speichern"_s, &MainWindow::savePicture);
    m_report = std::make_unique<ReportActions>(
        m_session, m_prompts,
        ReportActions::Context{
            [this] { return m_windows.draw ? m_windows.draw->picture() : QImage(); },
            [this] { return m_peer; }, [this] { return m_fileName; },
            [this] { return m_windows.send.get(); }});
    item(d, u"ReportPdf"_s, u"Bericht als PDF…"_s, [this] { m_report->savePdf(); });
    item(d, u"ReportPrint"_s, u"Drucken…"_s, [this] { m_report->print(); });
    d->addSeparator();
    item(d, u"D15"_s, u"Beenden"_s, &QWidget::close);
    spacer();
    QMenu* b = menu(u"B1"_s, u"Bearbeiten"_s);
    later(b, u"B11"_s, u"Zeitzonen editieren"_s);
    item(b, u"B12"_s, u"Alarmmanagement"_s, &MainWindow::editAlarmParameters);
    buildHistoryMenu(*b);
    QMenu* e = menu(u"E1"_s, u"KVT"_s);
    item(e, u"E11"_s, u"Verbinden"_s, &MainWindow::connectDevice);
    item(e, u"E12"_s, u"Verbindung trennen"_s, &MainWindow::disconnectDevice);
    e->addSeparator();
    item(e, u"E14"_s, u"Setup senden"_s, &MainWindow::sendSetup);
    item(e, u"E15"_s, u"Setup laden"_s, &MainWindow::loadSetup);
    e->addSeparator();
    item(e, u"E17"_s, u"Netzwerkeinstellungen"_s, &MainWindow::showNetworkSettings);
    item(e, u"E18"_s, u"Passwort ändern"_s, &MainWindow::changePassword);
    item(e, u"E19"_s, u"Firmware"_s, &MainWindow::showFirmware);
    e->addSeparator();
    item(e, u"RESET1"_s, u"RESET"_s, &MainWindow::resetDevice);
    spacer();
    QMenu* f = menu(u"F1"_s, u"Ansicht"_s);
    item(f, u"F11"_s, u"Flächeneditor ein-/ ausblenden"_s, &MainWindow::toggleEditor);
    item(f, u"F12"_s, u"Kamerabild"_s, &MainWindow::showLiveView);
    spacer();
    QMenu* g = menu(u"G1"_s, u"Tools"_s);
    item(g, u"G11"_s, u"KVT scannen"_s, &MainWindow::showDiscovery);
    item(g, u"G12"_s, u"Defaultwerte laden"_s, &MainWindow::loadDefaultsCommand);
    later(g, u"G13"_s, u"Zeitzone kopieren"_s);
    item(g, u"G14"_s, u"Sprache"_s, &MainWindow::chooseLanguage);
    item(g, u"Toolbox1"_s, u"Toolbox"_s, &MainWindow::showToolbox);
    item(g, u"UhrzeitDatum1"_s, u"Uhrzeit/Datum stellen"_s, &MainWindow::setDeviceClock);
    m_logMenu = g->addMenu(u"Log File speichern"_s);
    m_logMenu->setObjectName(u"LogFilespeichern1"_s);
    m_logMenu->menuAction()->setObjectName(u"LogFilespeichern1"_s);
    for (int m = 0; m < 12; ++m) {
        const QString name = QString::fromUtf8(kMonths[m]);
        QAction* a = m_logMenu->addAction(name);
        a->setObjectName(QString(name).replace(u"ä"_s, u"ae"_s) + u"1"_s);
        connect(a, &QAction::triggered, this, [this, m] { Q_EMIT logRequested(m + 1); });
    }
    m_logMenu->menuAction()->setVisible(false);
    spacer();
    QMenu* i = menu(u"I1"_s, u"?"_s);
    item(i, u"Info1"_s, u"Info"_s, &MainWindow::showInfo);
}

void MainWindow::buildHistoryMenu(QMenu& edit) {
    m_historyMenu = new HistoryMenu(*this, edit, m_session.history,
                                    m_session.language.messages(i18n::Section::Unit1));
    connect(&m_session.history, &SetupHistory::setupChanged, this, [this] {
        if (m_windows.draw) m_windows.draw->setupRestored();
        updateThermalButton();
    });
}

QToolButton* MainWindow::addToolButton(int number, int image, QAction* action) {
    auto* button = new QToolButton(this);
    button->setObjectName(u"ToolButton%1"_s.arg(number));
    if (!action) {
        action = new QAction(this);
        action->setEnabled(false);
    }
    action->setIcon(picture(image));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setIconSize(QSize(32, 32));
    m_toolBarHolders.insert(button, findChild<QToolBar*>(u"ToolBar1"_s)->addWidget(button));
    return button;
}

void MainWindow::buildToolBar() {
    auto* tb = addToolBar(u"Tools"_s);
    tb->setObjectName(u"ToolBar1"_s);
    tb->setMovable(false);
    tb->setIconSize(QSize(32, 32));
    auto act = [this](const QString& name) { return findChild<QAction*>(name); };
    // A tool button shows its action's tool tip, so hints go on the action.
    auto hint = [](QToolButton* b, const QString& text) {
        b->defaultAction()->setToolTip(text);
        return b;
    };
    hint(addToolButton(1, 0, act(u"D13"_s)), u"Setup speichern"_s);
    addToolButton(2, 1, act(u"D11"_s));
    tb->addSeparator();
    addToolButton(4, 2, act(u"E11"_s));
    addToolButton(6, 3, act(u"E12"_s));
    tb->addSeparator();
    addToolButton(7, 4, act(u"E14"_s));
    addToolButton(8, 5, act(u"E15"_s));
    tb->addSeparator();
    addToolButton(10, 6, act(u"F11"_s));
    tb->addSeparator();
    addToolButton(12, 7, act(u"F12"_s));
    tb->addSeparator();
    addToolButton(13, 8, act(u"B12"_s));
    tb->addSeparator();
    addToolButton(14, 9, nullptr);  // time zones
    tb->addSeparator();
    m_thermalButton = hint(addToolButton(20, 13, nullptr), u"Wärmebildkamera"_s);
    tb->addSeparator();
    hint(addToolButton(21, 11, nullptr), u"Tracking"_s);
    tb->addSeparator();
    hint(addToolButton(18, 10, act(u"E17"_s)), u"Network"_s);
    tb->addSeparator();
    m_dvrButton = hint(addToolButton(24, 14, nullptr), u"DVR"_s);
    // Hidden until a login reports SD-card functions.
    setDvrVisible(false);
}

void MainWindow::buildStatusBar() {
    const int widths[3] = {200, 150, 120};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(u"StatusPanel%1"_s.arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        setPanelColour(i, m_panelColours[i]);
        statusBar()->addWidget(m_panels[i]);
    }
    statusBar()->setObjectName(u"StatusBar1"_s);
}

void MainWindow::connectLink() {
    DeviceLink& link = m_session.link;
    connect(&link, &DeviceLink::mainStatusText, this,
            [this](int panel, const LinkText& text, StatusColour colour) {
                setStatus(panel, linkText(text), colour);
            });
    connect(&link, &DeviceLink::mainStatusColour, this, [this](int panel, StatusColour colour) {
        setStatus(panel, statusText(panel), colour);
    });
    connect(&link, &DeviceLink::mainStatusClear, this,
            [this](int panel) { setStatus(panel, {}, StatusColour::Black); });
    connect(&link, &DeviceLink::messageBox, this, [this](BoxKind kind, const LinkText& text) {
        // A failed read before a send is asked about by the send itself.
        if (m_readingDeviceSetup) return;
        m_prompts.message(
            kind == BoxKind::Warning ? Prompts::Icon::Warning : Prompts::Icon::Information,
            windowTitle(), linkText(text));
    });
    // A closed connection forgets what the login reported; the next login
    // reports it again.
    // The keep-alive text of the last answer would claim a connection that is gone.
    connect(&link, &DeviceLink::disconnected, this, [this] {
        endDeviceSetupRead();
        m_session.link.setDvrAvailable(false);
        setStatus(2, {}, StatusColour::Black);
    });
    connect(&link, &DeviceLink::dvrAvailableChanged, this, &MainWindow::setDvrVisible);
    // A connection being made again is reported here rather than in a box.
    connect(&m_session.reconnector, &LinkReconnector::connectionDropped, this, [this] {
        setStatus(1, linkText({MessageTableId::Connection, 8, {}}), StatusColour::Red);
    });
    connect(&m_session.reconnector, &LinkReconnector::reconnected, this,
            [this] { setStatus(1, {}, StatusColour::Black); });
    connect(&link, &DeviceLink::setupLoaded, this, [this](DecodeStatus status) {
        if (m_readingDeviceSetup) return;
        m_session.history.reset();
        afterWholeSetupChange();
        if (status == DecodeStatus::Ok) m_baselines->deviceSynced(m_session.setup, m_peer);
        refreshSetupAtRisk();
    });
    connect(&link, &DeviceLink::requestFinished, this,
            [this](LinkRequest request, LinkOutcome outcome) {
                if (request == LinkRequest::SetupLoad) endDeviceSetupRead();
                if (request == LinkRequest::SetupSend && m_sending) {
                    if (outcome == LinkOutcome::Done) m_baselines->deviceSynced(*m_sending, m_peer);
                    m_sending.reset();
                    refreshSetupAtRisk();
                }
            });
    // Another device's setup says nothing about what this one holds.
    connect(&link, &DeviceLink::connected, this, [this](const QHostAddress& peer) {
        m_peer = peer.toString() + u':' +
                 QString::number(m_session.link.socket() ? m_session.link.socket()->peerPort() : 0);
        m_baselines->connectedTo(m_peer);
        refreshSetupAtRisk();
    });
    connect(&link, &DeviceLink::counterDataReceived, this, [this] { m_counterTimer.start(); });
}

void MainWindow::setDvrVisible(bool visible) {
    if (QAction* holder = m_toolBarHolders.value(m_dvrButton)) holder->setVisible(visible);
    m_logMenu->menuAction()->setVisible(visible);
}

bool MainWindow::dvrVisible() const {
    const QAction* holder = m_toolBarHolders.value(m_dvrButton);
    return holder && holder->isVisible();
}

// ---- texts and status --------------------------------------------------------

QString MainWindow::mainText(int entry) const {
    return m_session.language.messages(i18n::Section::Unit1).at(entry);
}

QString MainWindow::linkText(const LinkText& text) const {
    if (!text.literal.isEmpty()) return text.literal;
    const i18n::Section s = text.table == MessageTableId::Main       ? i18n::Section::Unit1
                            : text.table == MessageTableId::Transfer ? i18n::Section::SendF
                                                                     : i18n::Section::NetF;
    return m_session.language.messages(s).at(text.entry);
}

void MainWindow::setStatus(int panel, const QString& text, StatusColour colour) {
    if (panel < 0 || panel > 2) return;
    m_panels[panel]->setText(text);
    // The keep-alive reports the same text and colour every few seconds.
    if (m_panelColours[panel] != colour) setPanelColour(panel, colour);
}

// The colour through the panel's palette: it repaints that panel only, where
// a style sheet polished it anew and repainted the whole status bar.
void MainWindow::setPanelColour(int panel, StatusColour colour) {
    m_panelColours[panel] = colour;
    QPalette pal = m_panels[panel]->palette();
    pal.setColor(QPalette::WindowText, statusQColor(colour));
    m_panels[panel]->setPalette(pal);
}

QString MainWindow::statusText(int panel) const {
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

QColor MainWindow::statusColour(int panel) const {
    return panel >= 0 && panel < 3 ? statusQColor(m_panelColours[panel]) : QColor();
}

void MainWindow::updateTitle(const QString& fileName) {
    if (!fileName.isNull()) m_fileName = fileName;
    setWindowTitle(i18n::mainWindowTitle(mainText(0), m_fileName) +
                   (m_atRisk ? u"*"_s : QString()));
}

void MainWindow::refreshSetupAtRisk() {
    const bool atRisk = m_baselines->atRisk(m_session.setup);
    if (atRisk == m_atRisk) return;
    m_atRisk = atRisk;
    updateTitle();
}

bool MainWindow::settleUnsentChanges() {
    refreshSetupAtRisk();
    if (!m_atRisk || !m_windows.sendDiff) return true;
    const QStringList changes = m_baselines->changes(
        m_session.setup, i18n::diffWording(m_session.language.messages(i18n::Section::DiffF)));
    switch (m_windows.sendDiff->askUnsent(changes, m_session.link.isConnected())) {
        case SendDiffDialog::Unsent::Send:
            sendSetup();
            break;
        case SendDiffDialog::Unsent::Save:
            saveSetupFile();
            break;
        case SendDiffDialog::Unsent::Discard:
            return true;
        case SendDiffDialog::Unsent::Cancel:
            return false;
    }
    // Sent or saved: go on. Cancelled or failed on the way: the changes stay.
    refreshSetupAtRisk();
    return !m_atRisk;
}

void MainWindow::updateThermalButton() {
    setThermalImage(m_session.setup.global.thermalActive == 1 ? 12 : 13);
}

void MainWindow::setThermalImage(int image) {
    if (!m_thermalButton || !m_thermalButton->defaultAction() || (image != 12 && image != 13))
        return;
    QIcon& shown = m_thermalPictures[image - 12];
    if (shown.isNull()) shown = picture(image);
    m_thermalButton->defaultAction()->setIcon(shown);
}

void MainWindow::setCommand(const QString& item, int button, const std::function<void()>& command) {
    QList<QAction*> actions;
    if (!item.isEmpty())
        if (auto* a = findChild<QAction*>(item)) actions << a;
    if (button != 0)
        if (auto* b = findChild<QToolButton*>(u"ToolButton%1"_s.arg(button)))
            if (b->defaultAction() && !actions.contains(b->defaultAction()))
                actions << b->defaultAction();
    for (QAction* a : actions) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, [command] { command(); });
    }
}

// ---- commands ----------------------------------------------------------------

void MainWindow::showTransferDialog() {
    if (m_windows.send) m_windows.send->exec();
}

void MainWindow::afterWholeSetupChange() {
    if (m_windows.draw) {
        m_windows.draw->repaintSurfaces();
        m_windows.draw->refreshPanels();
    }
    updateThermalButton();
    Q_EMIT setupReplaced();
}

void MainWindow::openSetupFile() {
    if (!settleUnsentChanges()) return;
    const QString path =
        m_prompts.openFileName(QString(), m_session.programFolder, u"QUORVA (*.qrs)"_s);
    if (path.isEmpty()) return;
    if (m_windows.draw) m_windows.draw->selectSlot(0);
    QImage picture;
    const SetupFileResult r = readSetupFile(path, m_session.setup, picture);
    if (!r.ok()) {
        qCWarning(lcMain) << r.message;
        if (r.error == SetupFileError::LengthBeyondLimit)
            m_prompts.message(Prompts::Icon::Warning, windowTitle(), mainText(26));
        else
            m_prompts.message(Prompts::Icon::Error, windowTitle(), r.message);
        return;
    }
    if (m_windows.draw) {
        m_windows.draw->setPicture(picture);
        m_windows.draw->selectSetup(0);
        m_windows.draw->selectSlot(0);
    }
    m_session.history.reset();
    afterWholeSetupChange();
    m_baselines->fileSynced(m_session.setup);
    refreshSetupAtRisk();
    updateTitle(QFileInfo(path).fileName());
}

void MainWindow::saveSetupFile() {
    const QString path =
        m_prompts.saveFileName(QString(), m_session.programFolder, u"QUORVA (*.qrs)"_s, u"qrs"_s);
    if (path.isEmpty()) return;
    const QImage picture = m_windows.draw ? m_windows.draw->picture() : QImage();
    const SetupFileResult r = writeSetupFile(path, m_session.setup, picture, m_session.now());
    if (!r.ok()) {
        m_prompts.message(Prompts::Icon::Error, windowTitle(), r.message);
        return;
    }
    m_baselines->fileSynced(m_session.setup);
    refreshSetupAtRisk();
}

void MainWindow::loadPicture() {
    const Prompts::FileChoice c =
        m_prompts.openFile(QString(), m_session.programFolder, loadPictureFilters(), 2);
    if (c.path.isEmpty()) return;
    QString error;
    const QImage img = loadEditorPicture(c.path, pictureFilterFromIndex(c.filter), &error);
    if (img.isNull()) {
        m_prompts.message(Prompts::Icon::Error, windowTitle(), error);
        return;
    }
    if (m_windows.draw) m_windows.draw->setPicture(img);
}

void MainWindow::savePicture() {
    // Unlike a dialog that only accepts existing files, a new file name is
    // allowed: saving a picture under a new name is the common case.
    const Prompts::FileChoice c =
        m_prompts.saveFile(QString(), m_session.programFolder, savePictureFilters(), 2, u"bmp"_s);
    if (c.path.isEmpty() || !m_windows.draw) return;
    QString error;
    if (!saveEditorPicture(m_windows.draw->picture(), c.path, pictureFilterFromIndex(c.filter),
                           &error))
        m_prompts.message(Prompts::Icon::Error, windowTitle(), error);
}

void MainWindow::connectDevice() {
    if (!settleUnsentChanges()) return;
    if (m_windows.net) m_windows.net->exec();
}

void MainWindow::disconnectDevice() {
    m_session.link.resetPendingRequests();
    m_session.link.closeByOperator();
}

void MainWindow::sendSetup() {
    if (!m_session.link.isConnected()) {
        m_prompts.message(Prompts::Icon::Information, windowTitle(), mainText(3));
        return;
    }
    // What sending will change, against what the device holds now: another
    // PC or a script may have changed it since this program last saw it.
    auto onDevice = std::make_unique<SetupData>(m_session.setup);
    const i18n::MessageTable& texts = m_session.language.messages(i18n::Section::DiffF);
    if (readDeviceSetup(*onDevice)) {
        const QStringList changes =
            diffSetups(*onDevice, m_session.setup, i18n::diffWording(texts));
        if (changes.isEmpty()) {
            // The device holds this setup already.
            m_baselines->deviceSynced(m_session.setup, m_peer);
            refreshSetupAtRisk();
            m_prompts.message(Prompts::Icon::Information, windowTitle(),
                              i18n::diffText(texts, i18n::DiffText::Same));
            return;
        }
        if (!m_windows.sendDiff || !m_windows.sendDiff->ask(changes)) return;
    } else {
        // Closed before the read ended: the download still runs, nothing is sent.
        if (m_readingDeviceSetup) return;
        if (!m_prompts.askDefaultNo(windowTitle(),
                                    i18n::diffText(texts, i18n::DiffText::Unreadable)))
            return;
    }
    if (!m_session.link.isConnected()) {
        m_prompts.message(Prompts::Icon::Information, windowTitle(), mainText(3));
        return;
    }
    m_sending = std::make_unique<SetupData>(m_session.setup);
    const EncodedImage image = encodeSetupImage(m_session.setup, m_session.now());
    m_session.link.prepareSetupUpload(bytesOf(image.bytes));
    m_session.link.pending().pendingSetupSend = true;
    showTransferDialog();
}

bool MainWindow::readDeviceSetup(SetupData& into) {
    bool whole = false;
    m_readingDeviceSetup = true;
    m_session.link.setSetupImageReader([&into, &whole](std::span<const std::uint8_t> image) {
        const DecodeStatus status = decodeSetupImage(image, into);
        whole = status == DecodeStatus::Ok;
        return status;
    });
    m_session.link.pending().pendingSetupLoad = true;
    showTransferDialog();
    // Should the dialog have closed with the download still running, a late
    // image must not land in `into`, which is gone by then.
    if (m_readingDeviceSetup)
        m_session.link.setSetupImageReader(
            [](std::span<const std::uint8_t>) { return DecodeStatus::GlobalRestored; });
    return whole;
}

void MainWindow::endDeviceSetupRead() {
    if (!m_readingDeviceSetup) return;
    m_readingDeviceSetup = false;
    m_session.link.setSetupImageReader(setupImageReader(m_session.setup));
}

void MainWindow::loadSetup() {
    if (!m_session.link.isConnected()) {
        m_prompts.message(Prompts::Icon::Information, windowTitle(), mainText(3));
        return;
    }
    if (!settleUnsentChanges()) return;
    if (m_windows.draw) m_windows.draw->selectSlot(0);
    m_session.link.pending().pendingSetupLoad = true;
    showTransferDialog();
}

void MainWindow::changePassword() {
    if (m_windows.cpass) m_windows.cpass->exec();
}

void MainWindow::resetDevice() {
    if (!m_prompts.confirm(m_questionLabels[0]->text(), m_questionLabels[1]->text())) return;
    m_session.link.prepareFrame(buildResetFrame());
    m_session.link.pending().pendingReset = true;
    showTransferDialog();
}

void MainWindow::setDeviceClock() {
    // The frame carries the time read before the question, however long the
    // operator takes to answer.
    const ClockReading reading = readClock(m_session.now(), m_session.zone);
    if (!m_prompts.confirm(m_questionLabels[2]->text(), m_questionLabels[3]->text())) return;
    m_session.link.prepareFrame(buildClockFrame(reading));
    m_session.link.pending().pendingClockSet = true;
    showTransferDialog();
}

void MainWindow::toggleEditor() {
    if (m_editorFrame) m_editorFrame->setVisible(!m_editorFrame->isVisible());
}

QRect MainWindow::editorFrameGeometry() const {
    return m_editorFrame ? m_editorFrame->geometry() : QRect();
}

void MainWindow::showLiveView() {
    if (m_windows.vid) m_windows.vid->exec();
}

void MainWindow::showToolbox() {
    if (m_windows.toolbox) m_windows.toolbox->exec();
}

void MainWindow::showNetworkSettings() {
    if (m_windows.netconf) m_windows.netconf->exec();
}

void MainWindow::showFirmware() {
    if (m_windows.firmware) m_windows.firmware->exec();
}

void MainWindow::showDiscovery() {
    if (m_windows.discovery) m_windows.discovery->exec();
}

void MainWindow::showInfo() {
    if (m_windows.info) m_windows.info->exec();
}

void MainWindow::editAlarmParameters() {
    if (!m_windows.alarm) return;
    m_windows.alarm->resize(placeWindows(size()).alarm);
    m_windows.alarm->exec();
}

void MainWindow::loadDefaultsCommand() {
    if (m_windows.draw) m_windows.draw->selectSlot(0);
    if (!m_prompts.askWarning(windowTitle(), mainText(25))) return;
    loadDefaults(m_session.setup);
    m_session.link.setDvrAvailable(false);
    if (m_windows.draw) {
        m_windows.draw->selectSetup(0);
        m_windows.draw->selectSlot(0);
    }
    m_session.history.commit(EditStep::Defaults);
    afterWholeSetupChange();
}

void MainWindow::chooseLanguage() {
    const QString path =
        m_prompts.openFileName(QString(), m_session.programFolder, u"Sprachdatei (*.txt)"_s);
    if (path.isEmpty()) return;
    if (!i18n::applyLanguageFile(path, m_session.language, m_relabeler)) return;
    // The language is applied either way; only the next start falls back.
    QString error;
    if (!i18n::writeLanguageIni(m_session.programFolder,
                                i18n::languageIniEntry(m_session.programFolder, path), &error))
        qCWarning(lcMain) << "Language.ini not written:" << error;
    languageApplied();
}

void MainWindow::languageApplied() {
    updateTitle();
    if (m_historyMenu) m_historyMenu->retranslate();
    if (!m_session.link.isConnected()) setStatus(0, mainText(1), StatusColour::Black);
}

// ---- window events -------------------------------------------------------------

void MainWindow::placeEditor() {
    if (!m_editorFrame) return;
    const WindowPlacement p = placeWindows(size());
    m_editorFrame->setGeometry(6, 6, p.editor.width(), p.editor.height());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeEditor();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!settleUnsentChanges()) {
        event->ignore();
        return;
    }
    if (ConnectionDialog* net = m_windows.net.ifBuilt())
        net->closeForQuit();
    else
        m_session.link.closeByOperator();
    QMainWindow::closeEvent(event);
}

}  // namespace quorva
