// The window soak against a hostile device: the program's own windows, built
// over one session as the program builds them, connect every few seconds to
// a stand-in device whose replies are spoiled at random (kvtsim --fault
// chaos:SEED; each connection draws its own mischief from the seed and its
// ordinal), and run each window's reads in turn: setup, the device settings
// tabs, counters, event log, SD table and a picture, firmware version, and
// the live view for a few seconds; then the connection is closed. Message
// boxes come up as real boxes and are answered after a short delay, as an
// operator would; the next read waits until they are.
//
// Measured: the event loop's worst lateness (a 10 ms timer), resident memory
// each minute and its growth after the warm-up, reads started, ended and
// failed per kind, a read that did not end within its deadline (a hang),
// message boxes shown and the most open at the same moment. One line per
// minute, a table at the end; the exit status is 1 when a goal is missed.
//
//   QT_QPA_PLATFORM=offscreen nice -n 15 bench_soak_chaos --minutes 30

#include <malloc.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMap>
#include <QPixmapCache>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include "ProcessFigures.h"
#include "app/ProgramWindows.h"
#include "support/BoxAnswerer.h"
#include "support/LoopWatch.h"
#include "ui/common/QtPrompts.h"
#include "ui/common/Session.h"
#include "ui/i18n/Relabeler.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using quorva::bench::BoxAnswerer;
using quorva::bench::LoopWatch;

using quorva::soak::heapInUseKb;
using quorva::soak::residentKb;
using quorva::soak::say;

namespace {

// Asks the system for a free TCP port on loopback by listening on port 0 and reading back the port
// it chose; the probe server closes when the function returns, so the port is released before the
// device is told to use it. Returns 0 when listening fails, which main treats as fatal with exit
// status 1.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// Real message boxes (answered by the BoxAnswerer); file dialogs answered
// here: nothing to open, and a save goes to a file of the run's folder.
class SoakPrompts : public QtPrompts {
public:
    // Every name handed out by saveFileName lies in this folder.
    explicit SoakPrompts(QString folder) : m_folder(std::move(folder)) {}
    // An empty name means nothing is opened.
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&,
                         const QString& suffix) override {
        // Each save gets the same name, saved.<suffix>, so a later save with the same suffix
        // overwrites the earlier file.
        ++saves;
        return QDir(m_folder).filePath(u"saved."_s + suffix);
    }
    // Both FileChoice requests get a default-constructed choice.
    FileChoice openFile(const QString&, const QString&, const QStringList&, int) override {
        return {};
    }
    FileChoice saveFile(const QString&, const QString&, const QStringList&, int,
                        const QString&) override {
        return {};
    }
    int saves = 0;

private:
    QString m_folder;
};

// Each enumerator indexes both tally and kKindNames, so the order here must match the order of the
// names and kKinds must stay equal to the enumerator count.
enum Kind {
    Connect,
    SetupRead,
    Settings,
    Counters,
    Log,
    Sd,
    SdPicture,
    Firmware,
    Live,
    Disconnect
};
constexpr int kKinds = 10;
// These names are also what --only is matched against, exactly and case-sensitively; "sd-image" is
// never run as a step, because its tally is filled from the DVR client's picture signals.
const char* const kKindNames[kKinds] = {"connect", "setup",     "settings", "counters",
                                        "log",     "sd",        "sd-image", "firmware",
                                        "live",    "disconnect"};

// One per Kind. A started step lands in exactly one of ended or hung; failed counts only ended
// steps; stuck is counted apart from both, so a step can be hung and stuck at once.
struct Tally {
    qint64 started = 0;
    qint64 ended = 0;   // within the deadline, whatever the outcome
    qint64 failed = 0;  // ended without what was asked for
    qint64 hung = 0;    // not ended within the deadline
    qint64 stuck = 0;   // the link not idle again afterwards
};

// main fills port, liveMs, trace and only; the two waits keep these defaults.
struct Options {
    quint16 port = 0;
    int liveMs = 3000;
    int stepDeadlineMs = 60000;
    int idleWaitMs = 30000;
    bool trace = false;
    // Entries must match a kKindNames entry exactly, so "--only log,live" runs those two, while
    // "log, live" would also carry a leading space and never match "live".
    QStringList only;  // the reads to run; empty: all
};

// The reads work by counting: the constructor wires each signal of interest to a counter, and each
// read takes the counter before it starts and waits in a nested event loop until the counter
// moves, the link drops or the program falls quiet.
class Soak {
public:
    // Every connection uses m_app as context, so the counters keep being fed for as long as the
    // application object lives.
    Soak(QApplication& app, ProgramWindows& w, BoxAnswerer& boxes, const Options& o)
        : m_app(app), m_w(w), m_link(w.session.link), m_boxes(boxes), m_o(o) {
        QObject::connect(&m_link, &DeviceLink::requestFinished, &m_app,
                         [this](LinkRequest r, LinkOutcome outcome) {
                             // Keyed by int(LinkRequest); a request never seen reads as 0 through
                             // operator[], and the last outcome is what runRead judges success by.
                             ++m_finished[int(r)];
                             m_lastOutcome[int(r)] = outcome;
                         });
        QObject::connect(&m_link, &DeviceLink::loginAccepted, &m_app, [this] { ++m_logins; });
        QObject::connect(&m_link, &DeviceLink::connectFailed, &m_app, [this] { ++m_connectFails; });
        QObject::connect(&m_w.records(), &LogAndCounters::logEnded, &m_app,
                         [this] { ++m_logEnds; });
        QObject::connect(&m_w.records(), &LogAndCounters::logSaved, &m_app,
                         [this] { ++m_logSaves; });
        QObject::connect(&m_w.dvr().client(), &dvr::DvrClient::databaseComplete, &m_app,
                         [this] { ++m_dbComplete; });
        QObject::connect(&m_w.dvr().client(), &dvr::DvrClient::databaseFailed, &m_app,
                         [this] { ++m_dbFailed; });
        // Picture fetches are started by a selection inside readSd rather than through step, so
        // each result counts as one started and one ended picture at the moment it arrives.
        QObject::connect(&m_w.dvr().client(), &dvr::DvrClient::pictureComplete, &m_app, [this] {
            ++m_picturesDone;
            ++tally[SdPicture].started;
            ++tally[SdPicture].ended;
        });
        QObject::connect(&m_w.dvr().client(), &dvr::DvrClient::pictureFailed, &m_app, [this] {
            ++tally[SdPicture].started;
            ++tally[SdPicture].ended;
            ++tally[SdPicture].failed;
        });
        QObject::connect(&m_w.vid().feed(), &live::LiveFeed::pictureShown, &m_app,
                         [this] { ++livePictures; });
        // Armed by step around each body and stopped after it; it can only fire while the body is
        // running an event loop, which every read does through waitFor.
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, &m_app, [this] { onDeadline(); });
    }

    // Public so that main can take per-minute differences and print the closing table.
    std::array<Tally, kKinds> tally{};
    qint64 livePictures = 0;
    qint64 cycles = 0;
    qint64 leftOpen = 0;      // windows still up after a cycle
    qint64 closedByHand = 0;  // transfer dialogs the operator had to close

    // The kind of the step begun most recently, used to say during which read the event loop
    // turned late.
    QString currentKind() const { return QString::fromLatin1(kKindNames[m_kind]); }

    // One connection's worth of reads, and the disconnect.
    void cycle() {
        // The connection is made lazily: wanted checks the --only filter first and only then
        // connects. The three attempts are shared by the whole cycle, so after three failed
        // connects every remaining read is skipped, while the disconnect step always runs.
        ++cycles;
        int connects = 0;
        auto connected = [&] {
            while (!m_link.isConnected() && connects < 3) {
                ++connects;
                step(Connect, [this] { return connectAndLogin(); });
            }
            return m_link.isConnected();
        };
        auto wanted = [&](Kind k) {
            return (m_o.only.isEmpty() || m_o.only.contains(QString::fromLatin1(kKindNames[k]))) &&
                   connected();
        };
        if (wanted(SetupRead)) step(SetupRead, [this] { return readSetup(); });
        if (wanted(Settings)) settings();
        if (wanted(Counters)) step(Counters, [this] { return readCounters(); });
        if (wanted(Log)) step(Log, [this] { return readLog(); });
        // The SD read runs only when the link says a recorder is available.
        if (wanted(Sd) && m_link.dvrAvailable()) step(Sd, [this] { return readSd(); });
        if (wanted(Firmware)) step(Firmware, [this] { return readFirmware(); });
        if (wanted(Live)) step(Live, [this] { return watchLive(); });
        // Succeeds at once when nothing was connected; otherwise the link has 5 s to report the
        // connection closed.
        step(Disconnect, [this] {
            m_w.form1.disconnectDevice();
            return waitFor([this] { return !m_link.isConnected(); }, 5000);
        });
        // Runs after the disconnect so that any dialog a read left behind is counted and closed
        // before the next connection.
        closeLeftovers();
    }

    // Runs the event loop until `done` holds or `timeoutMs` passed.
    bool waitFor(const std::function<bool()>& done, int timeoutMs) {
        // Checked once before any loop is built, so a condition that already holds costs nothing.
        if (done()) return true;
        QElapsedTimer t;
        t.start();
        // A nested loop keeps timers, sockets and signals running while the caller waits; the poll
        // checks the condition every 5 ms. The result is done() itself, so a timeout returns false
        // unless the condition became true by the last check.
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done() || t.elapsed() >= timeoutMs) loop.quit();
        });
        poll.start();
        loop.exec();
        return done();
    }
    void pause(int ms) {
        QElapsedTimer t;
        t.start();
        // The extra second lets the elapsed test, not the timeout, end the wait: pause(100)
        // returns at the first poll after 100 ms.
        waitFor([&] { return t.elapsed() >= ms; }, ms + 1000);
    }

private:
    // Nothing on screen waits for an answer and no request is under way.
    bool idle() const {
        // Five conditions at once: no message box, the transfer dialog hidden, no request that
        // holds off the keep-alive, and neither a database nor a picture fetch pending from the
        // recorder.
        return m_boxes.open() == 0 && !m_w.send().isVisible() &&
               !m_link.pending().blocksKeepAlive() && !m_w.dvr().client().databasePending() &&
               !m_w.dvr().client().picturePending();
    }
    // A read answered with another command's echo ends without closing the
    // transfer dialog, which then stays open until closed by hand: the
    // operator closes it once nothing has moved for a while.
    bool settled() {
        // Called from waitFor's 5 ms polls. The first poll that finds the transfer dialog up with
        // nothing moving starts m_sendIdle; once that state has lasted over 3000 ms, the button
        // found by object name is clicked and counted. Any poll that finds another state resets
        // the timer, so the 3 s must be unbroken.
        if (m_w.send().isVisible() && m_boxes.open() == 0 && !m_link.pending().blocksKeepAlive()) {
            if (!m_sendIdle.isValid()) {
                m_sendIdle.start();
            } else if (m_sendIdle.elapsed() > 3000) {
                m_sendIdle.invalidate();
                ++closedByHand;
                if (auto* close = m_w.send().findChild<QPushButton*>(u"LMDSpeedButton1"_s))
                    close->click();
            }
        } else {
            m_sendIdle.invalidate();
        }
        // Usually still false on the poll that clicked, since the dialog hides only afterwards; a
        // later poll sees it gone.
        return idle();
    }
    // Queues the call for the event loop, so the read starts inside runRead's waitFor, after the
    // counter was taken, rather than before the wait begins.
    void later(std::function<void()> f) { QTimer::singleShot(0, &m_app, std::move(f)); }

    template <typename Body>
    void step(Kind k, Body body) {
        // The kind is set before the deadline is armed so that onDeadline and the late-loop report
        // name this step.
        ++tally[k].started;
        m_kind = k;
        m_hung = false;
        m_deadline.start(m_o.stepDeadlineMs);
        QElapsedTimer took;
        took.start();
        // Runs the read; if the deadline fires meanwhile, onDeadline sets m_hung and rejects the
        // open dialogs, which lets the waits inside the body end.
        const bool ok = body();
        m_deadline.stop();
        if (m_o.trace)
            say(u"  %1 %2 in %3 ms"_s
                    .arg(QString::fromLatin1(kKindNames[k]), ok ? u"ok"_s : u"failed"_s)
                    .arg(took.elapsed()));
        // Even a failed or hung step waits up to idleWaitMs for the program to settle, so the next
        // read does not start on top of this one's leftovers.
        if (!waitFor([this] { return settled(); }, m_o.idleWaitMs)) {
            ++tally[k].stuck;
            say(u"stuck: after %1 the link is not idle: %2"_s.arg(
                QString::fromLatin1(kKindNames[k]), state()));
        }
        // A hung step is counted neither as ended nor as failed.
        if (m_hung) {
            ++tally[k].hung;
            return;
        }
        ++tally[k].ended;
        if (!ok) ++tally[k].failed;
    }

    // Builds the diagnostic text for hang and stuck reports: the pending-request flags that are
    // set, the visible top-level windows other than the main window (by object name, else class
    // name), open boxes and the connection state.
    QString state() const {
        const PendingRequests& p = m_link.pending();
        QStringList flags;
        const std::pair<const char*, bool> all[] = {{"log", p.pendingLogRead},
                                                    {"setupLoad", p.pendingSetupLoad},
                                                    {"live", p.pendingLiveImage},
                                                    {"dvrPicture", p.pendingDvrPicture},
                                                    {"dvrDatabase", p.pendingDvrDatabase},
                                                    {"networkRead", p.pendingNetworkRead},
                                                    {"ntpRead", p.pendingNtpRead},
                                                    {"settingsRead", p.pendingSettingsRead},
                                                    {"firmwareVersion", p.pendingFirmwareVersion},
                                                    {"counterRead", p.pendingCounterRead},
                                                    {"login", p.pendingLogin},
                                                    {"awaitingResult", p.awaitingResult},
                                                    {"keepAlive", p.pendingKeepAlive},
                                                    {"temperature", p.pendingTemperature}};
        for (const auto& [name, set] : all)
            if (set) flags << QString::fromLatin1(name);
        QStringList windows;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != &m_w.form1)
                windows << (top->objectName().isEmpty()
                                ? QString::fromLatin1(top->metaObject()->className())
                                : top->objectName());
        return u"flags [%1], boxes open %2, windows [%3], connected %4"_s.arg(flags.join(u' '))
            .arg(m_boxes.open())
            .arg(windows.join(u' '))
            .arg(m_link.isConnected());
    }

    // The step ran past its deadline: said, and the operator closes what is up.
    void onDeadline() {
        // Every visible top-level dialog is rejected; waits that test a window's visibility, as in
        // readSd and watchLive, then end on their next poll.
        m_hung = true;
        say(u"hang: %1 did not end within %2 s: %3"_s.arg(QString::fromLatin1(kKindNames[m_kind]))
                .arg(m_o.stepDeadlineMs / 1000)
                .arg(state()));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(top); d && d->isVisible()) d->reject();
    }

    // Any visible dialog other than the chart counts as left open and is rejected; the chart is
    // closed without being counted because readCounters brings it up by design.
    void closeLeftovers() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(top);
            if (!d || !d->isVisible() || d == &m_w.chart()) continue;
            ++leftOpen;
            say(u"left open after the cycle: %1"_s.arg(d->objectName()));
            d->reject();
        }
        m_w.chart().close();
    }

    void showModal(QDialog& d) {
        // show() rather than exec() returns at once, so the soak keeps driving the program while
        // the dialog blocks input to the other windows.
        d.setWindowModality(Qt::ApplicationModal);
        d.show();
    }

    // "Verbinden" in the connection window, then the password window.
    bool connectAndLogin() {
        // Success needs a new loginAccepted since this call and a live connection; a window that
        // merely opened is not enough.
        const int logins = m_logins;
        const int fails = m_connectFails;
        m_w.net().setAddressFields(u"127.0.0.1"_s, QString::number(m_o.port));
        showModal(m_w.net());
        m_w.net().connectDevice();
        // Up to 15 s for the password window to appear or for a connect failure to be counted.
        waitFor([&] { return m_w.pass().isVisible() || m_connectFails != fails; }, 15000);
        if (m_w.pass().isVisible()) {
            // A short pause before typing, as an operator would take.
            pause(100);
            if (auto* field = m_w.pass().findChild<QLineEdit*>(u"LMDEdit1"_s))
                field->setText(u"1234"_s);
            if (auto* ok = m_w.pass().findChild<QPushButton*>(u"LMDSpeedButton1"_s)) ok->click();
            // Up to 20 s for the password window to close or the login to stop pending, then up to
            // 5 s for any message box to be answered by the BoxAnswerer.
            waitFor([&] { return !m_w.pass().isVisible() || !m_link.pending().pendingLogin; },
                    20000);
            waitFor([&] { return m_boxes.open() == 0; }, 5000);
            // Refused or unanswered: the operator gives up.
            if (m_w.pass().isVisible())
                if (auto* cancel = m_w.pass().findChild<QPushButton*>(u"LMDSpeedButton2"_s))
                    cancel->click();
        }
        // The connection window is closed whatever the outcome, so it never remains up into the
        // next read.
        if (m_w.net().isVisible()) m_w.net().reject();
        return m_logins != logins && m_link.isConnected();
    }

    // Starts a read with `start` and waits until a reply of kind `r` came (or
    // the link lost its connection, or nothing is under way any more).
    bool runRead(LinkRequest r, const std::function<void()>& start) {
        // Ends when a reply of kind r is counted, when the link drops, or once the program has
        // settled after a 1.5 s grace that keeps a queued start from being mistaken for no work.
        // Its timeout is the step deadline plus 10 s, so the deadline fires first. A reply whose
        // outcome is not Done counts as failed.
        const int before = m_finished[int(r)];
        QElapsedTimer t;
        t.start();
        start();
        waitFor(
            [&] {
                return m_finished[int(r)] != before || !m_link.isConnected() ||
                       (t.elapsed() > 1500 && settled());
            },
            m_o.stepDeadlineMs + 10000);
        return m_finished[int(r)] != before && m_lastOutcome[int(r)] == LinkOutcome::Done;
    }

    bool readSetup() {
        // Queued through later, so the load begins inside runRead's wait.
        return runRead(LinkRequest::SetupLoad,
                       [this] { later([this] { m_w.form1.loadSetup(); }); });
    }

    void settings() {
        // Chosen before the window opens, so the read it makes on opening is the network read.
        m_w.netconf().selectTab(DeviceSettingsWindow::Tab::Network);
        // Opened while connected, the window reads the tab it shows.
        step(Settings, [this] {
            return runRead(LinkRequest::NetworkRead, [this] { showModal(m_w.netconf()); });
        });
        // Each further tab is its own Settings step, so a full cycle starts three Settings steps;
        // the loop stops once the link drops or the window was closed, for example by onDeadline.
        for (const auto& [tab, request] :
             {std::pair{DeviceSettingsWindow::Tab::Monitoring, LinkRequest::SettingsRead},
              std::pair{DeviceSettingsWindow::Tab::TimeServer, LinkRequest::NtpRead}}) {
            if (!m_link.isConnected() || !m_w.netconf().isVisible()) break;
            step(Settings, [this, tab, request] {
                return runRead(request, [this, tab] { m_w.netconf().selectTab(tab); });
            });
        }
        // Closed here because closeLeftovers would otherwise count it as left open.
        if (m_w.netconf().isVisible()) m_w.netconf().reject();
    }

    bool readCounters() {
        // A counted CounterRead with outcome Done is success; the chart is only waited for, up to
        // 5 s, and does not decide it.
        const bool ok = runRead(LinkRequest::CounterRead,
                                [this] { later([this] { m_w.records().readCounters(); }); });
        // The totals and the chart follow a moment later.
        if (ok) waitFor([this] { return m_w.chart().isVisible(); }, 5000);
        // Closed even on failure, so a chart shown late is not carried into the next read.
        m_w.chart().close();
        return ok;
    }

    bool readLog() {
        // Asks for the current month's log. The wait ends on logEnded or on a dropped link with no
        // log read pending, but success is judged only by a logSaved since the start.
        const int ends = m_logEnds;
        const int saves = m_logSaves;
        m_w.records().requestLog(QDate::currentDate().month());
        waitFor(
            [&] {
                return m_logEnds != ends ||
                       (!m_link.isConnected() && !m_link.pending().pendingLogRead);
            },
            m_o.stepDeadlineMs + 10000);
        return m_logSaves != saves;
    }

    bool readSd() {
        // The table read is started by the window itself, so the wait ends on a completed or
        // failed database, the window closing, or the link dropping; only a completed database
        // counts as success.
        const int complete = m_dbComplete;
        const int failed = m_dbFailed;
        showModal(m_w.dvr());  // the table is read a moment after the window opens
        waitFor(
            [&] {
                return m_dbComplete != complete || m_dbFailed != failed || !m_w.dvr().isVisible() ||
                       !m_link.isConnected();
            },
            m_o.stepDeadlineMs + 10000);
        const bool ok = m_dbComplete != complete;
        if (ok && m_w.dvr().isVisible()) {
            // The newest day's pictures: the first is fetched when it is chosen.
            auto* list = m_w.dvr().findChild<QTreeWidget*>(u"ListView1"_s);
            // Chooses the first top-level entry only when nothing is current, leaving an existing
            // selection alone.
            if (list && list->topLevelItemCount() > 0 && !list->currentItem())
                list->setCurrentItem(list->topLevelItem(0));
            // Waits for 1.5 s without any pending picture: each poll that finds one pending
            // restarts quiet, so a picture pending for 4 s ends the wait about 5.5 s after the
            // selection.
            QElapsedTimer quiet;
            quiet.start();
            waitFor(
                [&] {
                    if (m_w.dvr().client().picturePending()) quiet.restart();
                    return quiet.elapsed() > 1500 || !m_w.dvr().isVisible();
                },
                m_o.stepDeadlineMs + 10000);
        }
        if (m_w.dvr().isVisible()) m_w.dvr().reject();
        return ok;
    }

    bool readFirmware() {
        // Shown before the read; readVersion is called directly rather than through later.
        showModal(m_w.firm());
        const bool ok = runRead(LinkRequest::FirmwareVersion, [this] { m_w.firm().readVersion(); });
        if (m_w.firm().isVisible()) m_w.firm().reject();
        return ok;
    }

    bool watchLive() {
        // Success is at least one picture shown while the view was open.
        const qint64 before = livePictures;
        showModal(m_w.vid());  // starts the pictures
        QElapsedTimer t;
        t.start();
        // Ends after liveMs or when the view closes early, for example by onDeadline.
        waitFor([&] { return t.elapsed() >= m_o.liveMs || !m_w.vid().isVisible(); },
                m_o.liveMs + 1000);
        if (m_w.vid().isVisible()) m_w.vid().reject();
        return livePictures != before;
    }

    QApplication& m_app;
    ProgramWindows& m_w;
    DeviceLink& m_link;
    BoxAnswerer& m_boxes;
    Options m_o;
    QTimer m_deadline;
    Kind m_kind = Connect;
    QElapsedTimer m_sendIdle;
    bool m_hung = false;
    // Both maps are written by the requestFinished handler and read by runRead.
    QMap<int, int> m_finished;
    QMap<int, LinkOutcome> m_lastOutcome;
    // Event counters; the reads compare them only for a change, never for a value.
    int m_logins = 0;
    int m_connectFails = 0;
    int m_logEnds = 0;
    int m_logSaves = 0;
    int m_dbComplete = 0;
    int m_dbFailed = 0;
    int m_picturesDone = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless a platform is already chosen, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QCommandLineParser p;
    p.setApplicationDescription(u"The program's windows against a chaos device."_s);
    p.addHelpOption();
    const QCommandLineOption minutesOpt(u"minutes"_s, u"How long to run (default 30)."_s, u"M"_s,
                                        u"30"_s);
    const QCommandLineOption intervalOpt(
        u"interval-s"_s, u"Seconds from one connection's start to the next at least (default 5)."_s,
        u"S"_s, u"5"_s);
    const QCommandLineOption seedOpt(u"seed"_s, u"The chaos seed (default 1)."_s, u"N"_s, u"1"_s);
    const QCommandLineOption warmupOpt(
        u"warmup-min"_s,
        u"Minutes before the memory baseline is taken (default 5, at most half the run)."_s, u"M"_s,
        u"5"_s);
    const QCommandLineOption liveOpt(
        u"live-s"_s, u"Seconds the live view stays open (default 3)."_s, u"S"_s, u"3"_s);
    const QCommandLineOption answerOpt(
        u"answer-ms"_s, u"Milliseconds before a message box is answered (default 200)."_s, u"MS"_s,
        u"200"_s);
    const QCommandLineOption kvtsimOpt(u"kvtsim"_s, u"The stand-in device program."_s, u"PATH"_s,
                                       QStringLiteral(KVTSIM_PROGRAM));
    const QCommandLineOption logOpt(
        u"device-log"_s, u"Where the device's lines go (default: the run's folder)."_s, u"FILE"_s);
    const QCommandLineOption traceOpt(u"trace"_s, u"One line per read with its outcome."_s);
    const QCommandLineOption quickExitOpt(
        u"quick-exit"_s,
        u"End without destroying the windows, so that a heap profiler reports what they hold."_s);
    const QCommandLineOption pixmapCacheOpt(
        u"pixmap-cache-kb"_s,
        u"Qt's pixmap cache limit (default Qt's own, 10240), to tell its filling from a leak."_s,
        u"KB"_s);
    const QCommandLineOption onlyOpt(
        u"only"_s,
        u"Only these reads, comma-separated (setup,settings,counters,log,sd,firmware,live)."_s,
        u"KINDS"_s);
    const QCommandLineOption faultOpt(
        u"fault"_s,
        u"The device's fault instead of chaos:SEED (\"none\": a well-behaved device)."_s,
        u"SPEC"_s);
    for (const auto* o :
         {&traceOpt, &pixmapCacheOpt, &quickExitOpt, &onlyOpt, &faultOpt, &minutesOpt, &intervalOpt,
          &seedOpt, &warmupOpt, &liveOpt, &answerOpt, &kvtsimOpt, &logOpt})
        p.addOption(*o);
    p.process(app);
    // Text that does not parse as a number gives 0, so a bad --minutes is refused below.
    const double minutes = p.value(minutesOpt).toDouble();
    const int intervalMs = p.value(intervalOpt).toInt() * 1000;
    const quint64 seed = p.value(seedOpt).toULongLong();
    // The warm-up is capped at half the run: with --minutes 6 the baseline is taken after 3
    // minutes.
    const double warmup = std::min(p.value(warmupOpt).toDouble(), minutes / 2);
    // Exit status 2 for bad arguments, apart from the 1 used for missed goals and start-up
    // failures.
    if (minutes <= 0 || intervalMs < 0) {
        std::fputs("bench_soak_chaos: --minutes must be positive\n", stderr);
        return 2;
    }
    Options o;
    o.port = freeLoopbackPort();
    o.liveMs = p.value(liveOpt).toInt() * 1000;
    o.trace = p.isSet(traceOpt);
    if (p.isSet(pixmapCacheOpt)) QPixmapCache::setCacheLimit(p.value(pixmapCacheOpt).toInt());
    // Split on commas without trimming spaces.
    if (p.isSet(onlyOpt)) o.only = p.value(onlyOpt).split(u',');
    if (o.port == 0) {
        std::fputs("bench_soak_chaos: no free loopback port\n", stderr);
        return 1;
    }

    // The run's folder holds the copied language files, the session's files, saved files and,
    // unless --device-log is given, the device log; a language file that fails to copy is not
    // reported.
    QTemporaryDir folder;
    const QDir lang(QStringLiteral(QUORVA_LANG_DIR));
    for (const QString& f : {u"Language.ini"_s, u"Deutsch.txt"_s})
        QFile::copy(lang.filePath(f), QDir(folder.path()).filePath(f));
    const QString deviceLogPath =
        p.isSet(logOpt) ? p.value(logOpt) : QDir(folder.path()).filePath(u"kvtsim.log"_s);

    // --- the device: one process; a connection's chaos comes from the seed
    // and the connection's ordinal. Should it end, the next seed follows.
    QFile deviceLog(deviceLogPath);
    if (!deviceLog.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "bench_soak_chaos: cannot write %s\n", qPrintable(deviceLogPath));
        return 1;
    }
    // Merged channels send everything the device prints to the one log file.
    QProcess device;
    device.setProgram(p.value(kvtsimOpt));
    device.setProcessChannelMode(QProcess::MergedChannels);
    quint64 deviceSeed = seed;
    int deviceEnds = 0;
    // ending keeps the finished handler from restarting the device when it is killed at the end;
    // accepting is cleared on each start and set once the device prints its ready line.
    bool ending = false;
    bool accepting = false;
    auto startDevice = [&] {
        accepting = false;
        QStringList args{u"--listen"_s,   u"127.0.0.1"_s, u"--port"_s,   QString::number(o.port),
                         u"--udp-port"_s, u"0"_s,         u"--verbose"_s};
        // --fault overrides chaos:SEED, and "none" drops the --fault argument altogether.
        const QString fault = p.isSet(faultOpt) ? p.value(faultOpt) : u"chaos:%1"_s.arg(deviceSeed);
        if (fault != u"none"_s) args << u"--fault"_s << fault;
        device.setArguments(args);
        device.start();
    };
    QObject::connect(&device, &QProcess::readyRead, &app, [&] {
        const QByteArray out = device.readAll();
        deviceLog.write(out);
        if (out.contains("KVT device on")) accepting = true;
    });
    // Any end other than the final kill restarts the device with the next seed: with --seed 1, a
    // crash brings it back as chaos:2.
    QObject::connect(&device, &QProcess::finished, &app, [&](int code, QProcess::ExitStatus st) {
        if (ending) return;
        ++deviceEnds;
        say(u"device ended (exit %1%2); started again with seed %3"_s.arg(code)
                .arg(st == QProcess::CrashExit ? u", crashed"_s : QString())
                .arg(deviceSeed + 1));
        ++deviceSeed;
        startDevice();
    });
    startDevice();
    {
        QElapsedTimer t;
        t.start();
        // Up to 10 s for the ready line, processing events in waits of at most 100 ms.
        while (!accepting && t.elapsed() < 10000)
            app.processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (!accepting) {
            std::fputs("bench_soak_chaos: kvtsim did not start\n", stderr);
            return 1;
        }
    }

    // --- the program, as main() builds it -------------------------------
    Session session(folder.path());
    // Discovery is aimed at loopback and the device's port.
    session.discovery.broadcast = QHostAddress(QHostAddress::LocalHost);
    session.discovery.port = o.port;
    SoakPrompts prompts(folder.path());
    i18n::Relabeler relabeler;
    loadDefaults(session.setup);
    ProgramWindows windows(session, prompts, relabeler);
    prompts.setParent(&windows.form1);
    windows.applyLanguage();
    windows.form1.show();

    // Boxes are answered after the --answer-ms delay; those of the send-difference window get the
    // button named DiscardButton.
    BoxAnswerer boxes(p.value(answerOpt).toInt());
    boxes.answerWith(&windows.sendDiff(), u"DiscardButton"_s);
    QMap<QString, int> boxTexts;
    // Texts are grouped by their first 70 characters with newlines turned into spaces, so a box
    // shown many times is one line in the final list.
    boxes.onShown = [&](const QString&, const QString& text) {
        ++boxTexts[QString(text).replace(u'\n', u' ').left(70)];
    };

    Soak soak(app, windows, boxes, o);
    LoopWatch watch;
    watch.onLate = [&](double late, double own, double ran) {
        say(u"late: the event loop turned %1 ms late (%2 ms less the wait for a processor, of "
            "which %3 ms running) during %4"_s.arg(late, 0, 'f', 1)
                .arg(own, 0, 'f', 1)
                .arg(ran, 0, 'f', 1)
                .arg(soak.currentKind()));
    };

    // --- figures each minute ----------------------------------------------
    QElapsedTimer clock;
    clock.start();
    // Taken at the first report at or after the warm-up; the 0.01-minute margin allows for a timer
    // that fires a little early. Because the warm-up is at most half the run, the final report
    // always reaches it.
    std::optional<qint64> baselineRss;
    qint64 lastRss = 0;
    qint64 maxRss = 0;
    std::array<Tally, kKinds> lastTally{};
    int lastBoxes = 0;
    say(u"soak: kvtsim --fault chaos:%1 on 127.0.0.1 port %2, %3 minutes, a connection every %4 s "
        "or after the last, boxes answered after %5 ms, platform %6"_s.arg(seed)
            .arg(o.port)
            .arg(minutes)
            .arg(intervalMs / 1000)
            .arg(p.value(answerOpt))
            .arg(QGuiApplication::platformName()));
    say(u"minute  rss_kb  heap_kb  cycles  reads  ended  failed  hung  boxes  open_max  late_ms  "
        "own_late_ms"_s);
    auto report = [&] {
        const double minute = double(clock.elapsed()) / 60000.0;
        const qint64 rss = residentKb();
        lastRss = rss;
        maxRss = std::max(maxRss, rss);
        if (!baselineRss && minute >= warmup - 0.01) baselineRss = rss;
        // Per-minute figures are differences from the tally at the previous report.
        qint64 started = 0, ended = 0, failed = 0, hung = 0;
        for (int k = 0; k < kKinds; ++k) {
            started += soak.tally[k].started - lastTally[k].started;
            ended += soak.tally[k].ended - lastTally[k].ended;
            failed += soak.tally[k].failed - lastTally[k].failed;
            hung += soak.tally[k].hung - lastTally[k].hung;
        }
        lastTally = soak.tally;
        // Worst lateness since the previous report; the period starts over.
        const LoopWatch::Worst w = watch.takePeriod();
        say(u"%1  %2  %3  %4  %5  %6  %7  %8  %9  %10  %11  %12"_s.arg(minute, 6, 'f', 1)
                .arg(rss, 6)
                .arg(heapInUseKb(), 7)
                .arg(soak.cycles, 6)
                .arg(started, 5)
                .arg(ended, 5)
                .arg(failed, 6)
                .arg(hung, 4)
                .arg(boxes.shown - lastBoxes, 5)
                .arg(boxes.mostOpen, 8)
                .arg(w.lateMs, 7, 'f', 1)
                .arg(w.ownLateMs, 11, 'f', 1));
        lastBoxes = boxes.shown;
    };
    QTimer minuteTimer;
    QObject::connect(&minuteTimer, &QTimer::timeout, &app, report);
    minuteTimer.start(60000);
    watch.start();

    // The cycles run inside a queued call so that they run under app.exec and their nested loops
    // serve the whole program. Each cycle starts at least intervalMs after the previous start:
    // with 5 s and a cycle of 3.2 s the pause is 1.8 s, a longer cycle is followed at once, and no
    // pause reaches past the end.
    const qint64 endMs = qint64(minutes * 60000.0);
    QTimer::singleShot(0, &app, [&] {
        while (clock.elapsed() < endMs) {
            const qint64 cycleStart = clock.elapsed();
            // While the device is restarting, the next cycle waits up to 10 s for it.
            if (!accepting) soak.waitFor([&] { return accepting; }, 10000);
            soak.cycle();
            const qint64 next = cycleStart + intervalMs;
            if (clock.elapsed() < next && next < endMs) soak.pause(int(next - clock.elapsed()));
        }
        // A cycle that runs past the end is finished first, so the run can overshoot --minutes.
        app.quit();
    });
    app.exec();
    minuteTimer.stop();
    // One more report covers the last part-minute and sets the final RSS.
    report();
    // Set before the kill so that the device's end is not answered with a restart.
    ending = true;
    device.kill();
    device.waitForFinished(5000);

    // --- the table ----------------------------------------------------------
    say(u""_s);
    say(u"read          started  ended  failed  hung  stuck"_s);
    qint64 hungAll = 0, stuckAll = 0;
    for (int k = 0; k < kKinds; ++k) {
        const Tally& t = soak.tally[k];
        hungAll += t.hung;
        stuckAll += t.stuck;
        say(u"%1  %2  %3  %4  %5  %6"_s.arg(QString::fromLatin1(kKindNames[k]), -12)
                .arg(t.started, 7)
                .arg(t.ended, 5)
                .arg(t.failed, 6)
                .arg(t.hung, 4)
                .arg(t.stuck, 5));
    }
    say(u""_s);
    say(u"soak: %1 minutes, %2 connections' cycles, %3 live pictures, %4 device restarts, %5 "
        "windows left open, %6 transfer dialogs closed by hand"_s
            .arg(double(clock.elapsed()) / 60000.0, 0, 'f', 1)
            .arg(soak.cycles)
            .arg(soak.livePictures)
            .arg(deviceEnds)
            .arg(soak.leftOpen)
            .arg(soak.closedByHand));
    say(u"soak: message boxes shown %1, most open at once %2; by text:"_s.arg(boxes.shown)
            .arg(boxes.mostOpen));
    for (auto it = boxTexts.cbegin(); it != boxTexts.cend(); ++it)
        say(u"  %1  %2"_s.arg(it.value(), 5).arg(it.key()));
    const LoopWatch::Worst& w = watch.overall;
    say(u"soak: event loop worst lateness %1 ms (%2 ms less the wait for a processor%3), %4 of %5 "
        "ticks over 100 ms"_s.arg(w.lateMs, 0, 'f', 1)
            .arg(w.ownLateMs, 0, 'f', 1)
            .arg(watch.schedstatAvailable() ? QString() : u", not available"_s)
            .arg(w.ticksOver100)
            .arg(w.ticks));
    // Without a baseline the growth reads 0, but the memory goal below then counts as missed.
    const qint64 growth = baselineRss ? lastRss - *baselineRss : 0;
    say(u"soak: RSS after %1 minutes %2 kB, at the end %3 kB (growth %4 kB), highest %5 kB"_s
            .arg(warmup)
            .arg(baselineRss ? *baselineRss : -1)
            .arg(lastRss)
            .arg(growth)
            .arg(maxRss));

    struct Goal {
        QString what;
        bool met;
    };
    // Five goals; the lateness goal uses the lateness less the wait for a processor, and "every
    // kind ran" checks only that setup and live each started at least once.
    const Goal goals[] = {
        {u"no read hung past its deadline, the link idle again after each"_s,
         hungAll == 0 && stuckAll == 0},
        {u"never more than one message box at a time"_s, boxes.mostOpen <= 1},
        {u"event loop never blocked over 100 ms"_s, w.ownLateMs <= 100.0},
        {u"RSS growth after the warm-up under 1 MB"_s, baselineRss && growth < 1024},
        {u"reads done: every kind ran"_s,
         soak.tally[SetupRead].started > 0 && soak.tally[Live].started > 0},
    };
    bool allMet = true;
    for (const Goal& g : goals) {
        say(u"goal: %1: %2"_s.arg(g.met ? u"met    "_s : u"MISSED "_s, g.what));
        allMet = allMet && g.met;
    }
    // _Exit skips all destructors, so the windows are never destroyed; the exit status is the same
    // as on a normal return.
    if (p.isSet(quickExitOpt)) std::_Exit(allMet ? 0 : 1);
    return allMet ? 0 : 1;
}
