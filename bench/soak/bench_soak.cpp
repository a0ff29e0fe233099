// The long soak: the program's live view, with every overlay drawn, against a
// stand-in device serving 25 pictures a second, for --minutes M. Every period
// (5 minutes) the device process is killed (SIGKILL) and started again on the
// same port; automatic reconnect brings the live view back. Per period one
// line: resident memory, heap in use, threads, open descriptors, pictures
// shown, the reconnect time of the restart before it (from the device
// accepting connections again to the first picture shown), and the heap
// allocations per picture in steady state, split by what the event loop was
// delivering when they happened, and how many of them are the program's own
// (judged by their call stacks; see CountingAlloc.h). The soak fails (exit 1)
// when the program's own count in steady state is not 0; Qt's own repaint of
// the same widget tree is printed beside it.
//
//   QT_QPA_PLATFORM=offscreen nice -n 5 bench_soak --minutes 60

#include <malloc.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "CountingAlloc.h"
#include "ProcessFigures.h"
#include "core/DeviceLink.h"
#include "core/LinkReconnect.h"
#include "i18n/MessageTable.h"
#include "setup/SetupData.h"
#include "setup/SetupImage.h"
#include "support/SilentPrompts.h"
#include "ui/live/LiveWindow.h"

using namespace Qt::StringLiterals;

using quorva::soak::heapInUseKb;
using quorva::soak::residentKb;
using quorva::soak::say;

namespace {

// --- what the process holds -------------------------------------------------

int entriesIn(const QString& dir) {
    return int(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// --- allocations by what the event loop delivers ----------------------------

enum Category { Socket, Paint, Timer, Other, kCategories };
const char* const kCategoryNames[kCategories] = {"socket", "paint", "timer", "other"};

Category categoryOf(const QEvent* e) {
    switch (e->type()) {
        case QEvent::SockAct:
            return Socket;
        case QEvent::UpdateRequest:
        case QEvent::Paint:
        case QEvent::UpdateLater:
            return Paint;
        case QEvent::Timer:
            return Timer;
        default:
            return Other;
    }
}

// Allocations are put down to what the event loop was delivering: painting
// (a paint or update request at any depth: a progress bar repaints at once
// from inside the socket's data event), else the outermost event.
class SoakApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (!soak::counting()) return QApplication::notify(receiver, event);
        const bool outer = m_depth == 0;
        const bool paint = m_paintDepth == 0 && categoryOf(event) == Paint;
        const std::uint64_t before = soak::allocationsCounted();
        const std::uint64_t paintBefore = byCategory[Paint];
        ++m_depth;
        if (paint) {
            ++m_paintDepth;
            soak::holdTrace(traceSocketOnly);
        }
        const bool r = QApplication::notify(receiver, event);
        --m_depth;
        const std::uint64_t spent = soak::allocationsCounted() - before;
        if (paint) {
            --m_paintDepth;
            soak::holdTrace(false);
            byCategory[Paint] += spent;
        }
        if (outer && !paint)
            byCategory[categoryOf(event)] += spent - (byCategory[Paint] - paintBefore);
        return r;
    }

    std::uint64_t byCategory[kCategories] = {};
    bool traceSocketOnly = false;  // traces leave out what painting allocates

private:
    int m_depth = 0;
    int m_paintDepth = 0;
};

// Qt's own cost of repainting a widget tree of the live view's shape: a
// window, the sunken panel, the picture surface and the overlay surface over
// it, each surface painting nothing (or only opening a painter). What the
// live view allocates per picture beyond this is the program's own.
class EmptySurface : public QWidget {
public:
    EmptySurface(QWidget* parent, bool painter) : QWidget(parent), m_painter(painter) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_painter) QPainter p(this);
    }

private:
    bool m_painter;
};

double repaintFloor(bool painters) {
    QWidget top;
    top.setFixedSize(quorva::LiveWindow::kClientSize);
    auto* frame = new QFrame(&top);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(8, 3, 727, 585);
    auto* surface = new EmptySurface(frame, painters);
    surface->setAttribute(Qt::WA_OpaquePaintEvent);  // as the picture covers it
    surface->setGeometry(2, 2, 723, 581);
    auto* overlay = new EmptySurface(surface, painters);
    overlay->setAttribute(Qt::WA_NoSystemBackground);
    overlay->setGeometry(0, 0, 723, 581);
    top.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    constexpr int kRepaints = 500;
    const std::uint64_t before = soak::allocationsCounted();
    soak::setCounting(true);
    for (int i = 0; i < kRepaints; ++i) {
        surface->update();
        QCoreApplication::processEvents();
    }
    soak::setCounting(false);
    return double(soak::allocationsCounted() - before) / kRepaints;
}

quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    SoakApplication app(argc, argv);

    QCommandLineParser p;
    p.setApplicationDescription(u"Live view soak against kvtsim restarted every period."_s);
    p.addHelpOption();
    const QCommandLineOption minutesOpt(u"minutes"_s, u"How long to run (default 60)."_s, u"M"_s,
                                        u"60"_s);
    const QCommandLineOption periodOpt(
        u"period-s"_s, u"Seconds between device restarts and report lines (default 300)."_s, u"S"_s,
        u"300"_s);
    const QCommandLineOption fpsOpt(
        u"fps"_s, u"Pictures per second the device serves (default 25)."_s, u"N"_s, u"25"_s);
    const QCommandLineOption kvtsimOpt(u"kvtsim"_s, u"The stand-in device program."_s, u"PATH"_s,
                                       QStringLiteral(KVTSIM_PROGRAM));
    const QCommandLineOption traceOpt(
        u"trace-allocations"_s,
        u"Print the call stacks of the first N allocations counted in steady state."_s, u"N"_s,
        u"0"_s);
    const QCommandLineOption tracePaintOpt(u"trace-painting"_s,
                                           u"The traced allocations include painting."_s);
    const QCommandLineOption traceOwnOpt(
        u"trace-own"_s,
        u"Print the call stacks of the first N allocations judged the program's own."_s, u"N"_s,
        u"5"_s);
    for (const auto* o :
         {&minutesOpt, &periodOpt, &fpsOpt, &kvtsimOpt, &traceOpt, &tracePaintOpt, &traceOwnOpt})
        p.addOption(*o);
    p.process(app);
    app.traceSocketOnly = !p.isSet(tracePaintOpt);
    const double minutes = p.value(minutesOpt).toDouble();
    const int periodMs = p.value(periodOpt).toInt() * 1000;
    const int fps = p.value(fpsOpt).toInt();
    const int traceCount = p.value(traceOpt).toInt();
    const int traceOwnCount = p.value(traceOwnOpt).toInt();
    if (minutes <= 0 || periodMs <= 0 || fps <= 0) {
        std::fputs("bench_soak: --minutes, --period-s and --fps must be positive\n", stderr);
        return 2;
    }
    const quint16 port = freeLoopbackPort();
    if (port == 0) {
        std::fputs("bench_soak: no free loopback port\n", stderr);
        return 1;
    }

    QElapsedTimer clock;
    clock.start();

    // --- the device, a child process killed and started again --------------
    QProcess device;
    device.setProgram(p.value(kvtsimOpt));
    device.setArguments({u"--listen"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(port),
                         u"--udp-port"_s, u"0"_s, u"--fps"_s, QString::number(fps)});
    device.setProcessChannelMode(QProcess::SeparateChannels);
    std::optional<qint64> acceptingAt;  // ms on `clock` when the device said it listens
    QByteArray deviceOut;
    QObject::connect(&device, &QProcess::readyReadStandardOutput, &app, [&] {
        deviceOut += device.readAllStandardOutput();
        if (!acceptingAt && deviceOut.contains("kvtsim: KVT device on")) {
            acceptingAt = clock.elapsed();
            deviceOut.clear();
        }
        if (deviceOut.size() > 4096) deviceOut.clear();
    });
    auto startDevice = [&] {
        acceptingAt.reset();
        deviceOut.clear();
        device.start();
        return device.waitForStarted(10000);
    };
    if (!startDevice()) {
        std::fputs("bench_soak: kvtsim did not start\n", stderr);
        return 1;
    }

    // --- the program's side: link, reconnect, live view ------------------
    quorva::SetupData setup;
    quorva::Timings timings;
    quorva::DeviceLink link(quorva::setupImageReader(setup), timings);
    quorva::LinkReconnector reconnector(link);
    reconnector.setTarget(u"127.0.0.1"_s, port);
    reconnector.setEnabled(true);
    // A box during the soak means live did not carry on by itself: it is
    // printed and counted, and the run goes on.
    bench::SilentPrompts prompts(false);
    prompts.onMessage = [](const QString& title, const QString& text) {
        say(u"box: %1: %2"_s.arg(title, text));
    };
    quorva::i18n::MessageTable messages(10);
    messages.set(0, u"no connection"_s);

    // First connection and login, as the connection and password windows make them.
    bool loggedIn = false;
    QTimer retry;
    retry.setSingleShot(true);
    auto firstConnect =
        QObject::connect(&link, &quorva::DeviceLink::connected, &app, [&] { link.login("1234"); });
    auto firstFail = QObject::connect(&link, &quorva::DeviceLink::connectFailed, &app,
                                      [&] { retry.start(100); });
    QObject::connect(&retry, &QTimer::timeout, &app,
                     [&] { link.connectToDevice(u"127.0.0.1"_s, port); });
    auto firstLogin =
        QObject::connect(&link, &quorva::DeviceLink::loginAccepted, &app, [&] { loggedIn = true; });
    while (!acceptingAt && clock.elapsed() < 10000)
        app.processEvents(QEventLoop::WaitForMoreEvents, 100);
    link.connectToDevice(u"127.0.0.1"_s, port);
    while (!loggedIn && clock.elapsed() < 20000)
        app.processEvents(QEventLoop::WaitForMoreEvents, 100);
    QObject::disconnect(firstConnect);
    QObject::disconnect(firstFail);
    QObject::disconnect(firstLogin);
    if (!loggedIn) {
        std::fputs("bench_soak: no login to kvtsim\n", stderr);
        device.kill();
        device.waitForFinished(5000);
        return 1;
    }

    auto window = std::make_unique<quorva::LiveWindow>(link, messages, prompts);
    window->followReconnects(reconnector);
    // Every overlay on: cells, object frames with their labels, sabotage levels.
    for (const QString& name : {u"LMDSpeedButton5"_s, u"LMDSpeedButton6"_s, u"LMDSpeedButton8"_s}) {
        auto* option = window->findChild<QPushButton*>(name);
        if (!option) {
            std::fprintf(stderr, "bench_soak: no overlay option %s\n", qPrintable(name));
            return 1;
        }
        option->setChecked(true);
    }

    // --- figures ---------------------------------------------------------
    struct Period {
        qint64 frames = 0;
        std::uint64_t allocations = 0;  // in the counted part of the period
        std::uint64_t own = 0;          // of them the program's own
        qint64 countedFrames = 0;
        std::uint64_t byCategory[kCategories] = {};
        std::optional<qint64> reconnectMs;
    } period;
    qint64 totalFrames = 0;
    int restarts = 0;
    int reconnectsOver5s = 0;
    qint64 worstReconnectMs = 0;
    std::optional<qint64> baselineRssKb;  // after the first period
    qint64 maxRssKb = 0;
    std::uint64_t allAllocations = 0;
    std::uint64_t allOwn = 0;
    std::uint64_t ownBefore = 0;
    qint64 allCountedFrames = 0;
    std::uint64_t allByCategory[kCategories] = {};
    bool waitingForFirstFrame = false;  // after a restart
    std::uint64_t countedBefore = 0;
    std::uint64_t allThreadsBefore = 0;
    std::uint64_t allThreadsAllocations = 0;
    std::uint64_t categoriesBefore[kCategories] = {};
    int reconnects = 0;
    int drops = 0;

    // Allocations are counted from a while after the first picture of a
    // period (the connection and the window have settled) until the restart.
    const int kSettleMs = std::min(20000, periodMs / 4);
    QTimer settle;
    settle.setSingleShot(true);
    auto startCounting = [&] {
        // Under a sanitizer nothing is counted: no figure rather than a 0.
        if (!soak::allocationCountingAvailable()) return;
        countedBefore = soak::allocationsCounted();
        ownBefore = soak::ownAllocationsCounted();
        soak::setJudgingOwners(true);
        if (allCountedFrames == 0) soak::traceNextOwnAllocations(traceOwnCount);
        allThreadsBefore = soak::allocationsOfAllThreads();
        for (int c = 0; c < kCategories; ++c) categoriesBefore[c] = app.byCategory[c];
        period.countedFrames = 0;
        soak::setCounting(true);
        if (traceCount > 0 && allCountedFrames == 0) soak::traceNextAllocations(traceCount);
    };
    auto stopCounting = [&] {
        if (!soak::counting()) return;
        soak::setCounting(false);
        soak::setJudgingOwners(false);
        period.allocations += soak::allocationsCounted() - countedBefore;
        period.own += soak::ownAllocationsCounted() - ownBefore;
        allThreadsAllocations += soak::allocationsOfAllThreads() - allThreadsBefore;
        for (int c = 0; c < kCategories; ++c)
            period.byCategory[c] += app.byCategory[c] - categoriesBefore[c];
    };
    QObject::connect(&settle, &QTimer::timeout, &app, startCounting);

    QObject::connect(&window->feed(), &quorva::live::LiveFeed::pictureShown, &app, [&] {
        ++period.frames;
        ++totalFrames;
        if (soak::counting()) ++period.countedFrames;
        if (waitingForFirstFrame) {
            waitingForFirstFrame = false;
            if (acceptingAt) {
                const qint64 ms = clock.elapsed() - *acceptingAt;
                period.reconnectMs = ms;
                worstReconnectMs = std::max(worstReconnectMs, ms);
                if (ms > 5000) ++reconnectsOver5s;
            }
            settle.start(kSettleMs);
        }
    });
    QObject::connect(&reconnector, &quorva::LinkReconnector::connectionDropped, &app,
                     [&] { ++drops; });
    QObject::connect(&reconnector, &quorva::LinkReconnector::reconnected, &app,
                     [&] { ++reconnects; });

    say(u"soak: kvtsim on 127.0.0.1 port %1 at %2 pictures/s, restarted every %3 s, %4 minutes"_s
            .arg(port)
            .arg(fps)
            .arg(periodMs / 1000)
            .arg(minutes));
    say(u"soak: allocation counting %1"_s.arg(
        soak::allocationCountingAvailable() ? u"on"_s : u"not available (sanitizer build)"_s));
    say(u"minute  rss_kb  heap_kb  threads  fds  frames  fps   reconnect_ms  allocs/frame  "
        "(socket paint timer other loop)  own/frame"_s);

    auto report = [&](double minute) {
        stopCounting();
        const qint64 rss = residentKb();
        maxRssKb = std::max(maxRssKb, rss);
        const double seconds = double(periodMs) / 1000.0;
        QString allocs = u"-"_s;
        QString split;
        QString own = u"-"_s;
        if (period.countedFrames > 0) {
            const double n = double(period.countedFrames);
            allocs = QString::number(double(period.allocations) / n, 'f', 2);
            std::uint64_t inEvents = 0;
            for (int c = 0; c < kCategories; ++c) {
                split += QString::number(double(period.byCategory[c]) / n, 'f', 2) + u' ';
                inEvents += period.byCategory[c];
                allByCategory[c] += period.byCategory[c];
            }
            split += QString::number(double(period.allocations - inEvents) / n, 'f', 2);
            allAllocations += period.allocations;
            allOwn += period.own;
            own = QString::number(double(period.own) / n, 'f', 2);
            allCountedFrames += period.countedFrames;
        }
        say(u"%1  %2  %3  %4  %5  %6  %7  %8  %9  (%10)  %11"_s.arg(minute, 6, 'f', 1)
                .arg(rss, 6)
                .arg(heapInUseKb(), 7)
                .arg(entriesIn(u"/proc/self/task"_s), 7)
                .arg(entriesIn(u"/proc/self/fd"_s), 3)
                .arg(period.frames, 6)
                .arg(double(period.frames) / seconds, 5, 'f', 1)
                .arg(period.reconnectMs ? QString::number(*period.reconnectMs) : u"-"_s, 12)
                .arg(allocs, 12)
                .arg(split)
                .arg(own, 9));
        if (!baselineRssKb) baselineRssKb = rss;
        period = {};
    };

    const qint64 endMs = qint64(minutes * 60000.0);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        const qint64 now = clock.elapsed();
        report(double(now) / 60000.0);
        if (now + 1000 >= endMs) {
            app.quit();
            return;
        }
        // The restart: SIGKILL, then the same program on the same port.
        settle.stop();
        device.kill();
        device.waitForFinished(5000);
        ++restarts;
        waitingForFirstFrame = true;
        if (!startDevice()) {
            say(u"soak: kvtsim did not start again"_s);
            app.exit(1);
        }
    });
    tick.start(periodMs);

    window->show();  // starts live ("Kamerabild übernehmen" is checked)
    waitingForFirstFrame = true;
    const int rc = app.exec();

    stopCounting();
    const qint64 finalRss = residentKb();
    window->close();
    window.reset();
    link.closeByOperator();
    device.kill();
    device.waitForFinished(5000);

    say(u"soak: %1 minutes, %2 pictures, %3 restarts, %4 drops seen, %5 reconnects, worst "
        "reconnect %6 ms, %7 over 5 s, %8 boxes"_s.arg(double(clock.elapsed()) / 60000.0, 0, 'f', 1)
            .arg(totalFrames)
            .arg(restarts)
            .arg(drops)
            .arg(reconnects)
            .arg(worstReconnectMs)
            .arg(reconnectsOver5s)
            .arg(prompts.boxes));
    if (baselineRssKb)
        say(u"soak: RSS after the first period %1 kB, at the end %2 kB (growth %3 kB), highest %4 kB"_s
                .arg(*baselineRssKb)
                .arg(finalRss)
                .arg(finalRss - *baselineRssKb)
                .arg(maxRssKb));
    if (allCountedFrames > 0) {
        QString split;
        std::uint64_t inEvents = 0;
        for (int c = 0; c < kCategories; ++c) {
            split += u"%1 %2, "_s.arg(QString::fromLatin1(kCategoryNames[c]))
                         .arg(double(allByCategory[c]) / double(allCountedFrames), 0, 'f', 2);
            inEvents += allByCategory[c];
        }
        split += u"event loop %1"_s.arg(
            double(allAllocations - inEvents) / double(allCountedFrames), 0, 'f', 2);
        say(u"soak: %1 heap allocations over %2 pictures in steady state: %3 per picture (%4)"_s
                .arg(allAllocations)
                .arg(allCountedFrames)
                .arg(double(allAllocations) / double(allCountedFrames), 0, 'f', 2)
                .arg(split));
        say(u"soak: every thread of the process together: %1 heap allocations, %2 per picture"_s
                .arg(allThreadsAllocations)
                .arg(double(allThreadsAllocations) / double(allCountedFrames), 0, 'f', 2));
    }
    // Measured last, with the device and the live view gone, so that nothing
    // else is delivered meanwhile and the figures above are not touched.
    if (soak::allocationCountingAvailable())
        say(u"soak: Qt's own repaint of the same widget tree, surfaces drawing nothing: "
            "%1 heap allocations per repaint (%2 with a painter opened on each surface)"_s
                .arg(repaintFloor(false), 0, 'f', 2)
                .arg(repaintFloor(true), 0, 'f', 2));
    if (allCountedFrames > 0) {
        say(u"soak: the program's own heap allocations in steady state: %1 over %2 pictures, %3 "
            "per picture (goal 0)"_s.arg(allOwn)
                .arg(allCountedFrames)
                .arg(double(allOwn) / double(allCountedFrames), 0, 'f', 3));
        if (allOwn > 0) {
            say(u"soak: FAILED: the program allocates per picture in steady state "
                "(--trace-own N prints where)"_s);
            if (rc == 0) return 1;
        }
    }
    return rc;
}
