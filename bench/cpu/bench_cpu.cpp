// The program's CPU time as a user's desktop runs it: the main window and
// every other window of the program built as at start, on the xcb platform,
// connected to kvtsim in another process, measured from /proc/PID/stat
// (utime + stime) by a driver that starts both. Cases:
//
//   idle    connected and logged in, no window but the main one
//   live10  the live view with cells and object frames on, 10 pictures/s
//   live25  the same at 25 pictures/s
//
// Beside the CPU time: the frame's own work (decode and analysis parse as the
// live feed times them, wall clock; the painting of the two picture surfaces
// in the main thread's CPU time, measured in the program), the
// wake-ups of its event loop (context switches of the main thread), the timer
// events by receiver, and the repaints per widget with those that painted the
// same content as the repaint before them (a label with the same text and
// colours, a button in the same state, a container of the same size).
//
//   bench_cpu [--seconds 60] [--cases idle,live10,live25] [--perf DIR]
//
// Without DISPLAY the driver starts an Xvfb of its own (-displayfd). The
// program side is this executable started again with --client.

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "app/ProgramWindows.h"
#include "support/SilentPrompts.h"
#include "ui/common/FillBar.h"
#include "ui/common/Session.h"
#include "ui/i18n/Relabeler.h"

using namespace Qt::StringLiterals;

namespace {

void say(const QString& line) {
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString nameOf(const QObject* o) {
    if (!o) return u"-"_s;
    QString n = QString::fromLatin1(o->metaObject()->className());
    if (!o->objectName().isEmpty()) n += u'/' + o->objectName();
    return n;
}

// ---- the program's side ------------------------------------------------------

// CPU time of the calling thread: a paint's cost without the time other
// processes of a shared machine held the core.
qint64 threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct PaintCount {
    QString name;
    qint64 paints = 0;
    qint64 same = 0;  // painted what the repaint before it had painted
    qint64 ns = 0;
    std::size_t lastSignature = 0;
    bool painted = false;
};

class ClientApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint && receiver->isWidgetType()) {
            auto* w = static_cast<QWidget*>(receiver);
            PaintCount& c = m_paints[w];
            const std::size_t sig = signature(w);
            const bool same = c.painted && c.lastSignature == sig;
            c.lastSignature = sig;
            c.painted = true;
            const qint64 before = threadCpuNs();
            const bool r = QApplication::notify(receiver, event);
            if (m_counting) {
                if (c.name.isEmpty()) c.name = nameOf(w);
                ++c.paints;
                c.same += same;
                c.ns += threadCpuNs() - before;
            }
            return r;
        }
        if (m_counting && type == QEvent::SockAct) {
            // Receiving, decoding and parsing a picture happen here.
            ++m_events;
            ++m_socketEvents;
            const qint64 before = threadCpuNs();
            const bool r = QApplication::notify(receiver, event);
            m_socketNs += threadCpuNs() - before;
            return r;
        }
        if (m_counting) {
            ++m_events;
            if (type == QEvent::Timer) {
                // A QTimer's events name its owner.
                const QObject* owner = receiver->inherits("QTimer") && receiver->parent()
                                           ? receiver->parent()
                                           : receiver;
                auto& [name, n] = m_timers[owner];
                if (name.isEmpty()) {
                    name = nameOf(owner);
                    if (const auto* t = qobject_cast<const QTimer*>(receiver))
                        name += u" (QTimer %1 ms)"_s.arg(t->interval());
                }
                ++n;
            }
        }
        return QApplication::notify(receiver, event);
    }

    // What a widget's repaint shows, as far as it is known here; a change
    // in picture or overlay counts through `pictureCounter`.
    std::size_t signature(const QWidget* w) const {
        std::size_t h = qHash(w->size()) ^ (w->isEnabled() ? 1 : 2);
        if (w->objectName() == u"Image1"_s || w->objectName() == u"PaintBox1"_s)
            return h ^ qHash(pictureCounter) ^ qHash(overlayState);
        if (const auto* l = qobject_cast<const QLabel*>(w))
            return h ^ qHash(l->text()) ^ qHash(l->palette().color(QPalette::Window).rgba()) ^
                   qHash(l->palette().color(QPalette::WindowText).rgba() + 7u);
        if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            return h ^ qHash(b->text()) ^ (b->isChecked() ? 4 : 8) ^ (b->isDown() ? 16 : 32) ^
                   (b->underMouse() ? 64 : 128) ^ (b->hasFocus() ? 256 : 512);
        if (const auto* f = qobject_cast<const quorva::widgets::FillBar*>(w))
            return h ^ qHash(f->paintedWidth());
        return h;
    }

    void startCounting() {
        m_paints.clear();
        m_timers.clear();
        m_events = 0;
        m_socketEvents = 0;
        m_socketNs = 0;
        m_counting = true;
    }
    void stopCounting() { m_counting = false; }

    std::map<const QWidget*, PaintCount> m_paints;
    std::map<const QObject*, std::pair<QString, qint64>> m_timers;
    qint64 m_events = 0;
    qint64 m_socketEvents = 0;
    qint64 m_socketNs = 0;  // main thread CPU time in socket notices
    quint64 pictureCounter = 0;
    int overlayState = 0;

private:
    bool m_counting = false;
};

int runClient(int argc, char** argv) {
    ClientApplication app(argc, argv);
    QCommandLineParser p;
    const QCommandLineOption clientOpt(u"client"_s);
    const QCommandLineOption portOpt(u"port"_s, {}, u"N"_s);
    const QCommandLineOption modeOpt(u"mode"_s, {}, u"idle|live"_s);
    const QCommandLineOption settleOpt(u"settle-ms"_s, {}, u"MS"_s, u"5000"_s);
    for (const auto* o : {&clientOpt, &portOpt, &modeOpt, &settleOpt}) p.addOption(*o);
    p.process(app);
    const quint16 port = quint16(p.value(portOpt).toUInt());
    const bool live = p.value(modeOpt) == u"live"_s;
    const int settleMs = p.value(settleOpt).toInt();

    QTemporaryDir folder;
    for (const QString& f : {u"Deutsch.txt"_s, u"Language.ini"_s})
        QFile::copy(QDir(QStringLiteral(QUORVA_LANG_DIR)).filePath(f), folder.filePath(f));
    quorva::Session session(folder.path());
    bench::SilentPrompts prompts(false);
    prompts.onMessage = [](const QString& title, const QString& text) {
        say(u"box: %1: %2"_s.arg(title, text));
    };
    quorva::i18n::Relabeler relabeler;
    quorva::loadDefaults(session.setup);
    quorva::ProgramWindows windows(session, prompts, relabeler);
    windows.applyLanguage();
    windows.form1.showMaximized();

    quorva::DeviceLink& link = session.link;
    QObject::connect(&link, &quorva::DeviceLink::connected, &app, [&] { link.login("1234"); });

    quorva::live::LiveFeedStats statsAtStart;
    const quorva::LiveWindow* liveWindow = nullptr;
    auto ready = [&] { say(u"ready %1"_s.arg(QCoreApplication::applicationPid())); };
    QTimer settle;
    settle.setSingleShot(true);
    QObject::connect(&settle, &QTimer::timeout, &app, ready);

    QObject::connect(&link, &quorva::DeviceLink::loginAccepted, &app, [&] {
        if (!live) {
            settle.start(settleMs);
            return;
        }
        // The window is built when first needed; it is opened below and runs
        // its own event loop.
        liveWindow = &windows.vid();
        QTimer::singleShot(0, &app, [&] {
            if (!liveWindow) {
                say(u"error: no live window"_s);
                QCoreApplication::exit(1);
                return;
            }
            for (const QString& name : {u"LMDSpeedButton5"_s, u"LMDSpeedButton6"_s})
                if (auto* b = liveWindow->findChild<QPushButton*>(name)) b->setChecked(true);
            app.overlayState = 3;
            bool first = true;
            QObject::connect(&liveWindow->feed(), &quorva::live::LiveFeed::pictureShown, &app,
                             [&, first]() mutable {
                                 ++app.pictureCounter;
                                 if (std::exchange(first, false)) settle.start(settleMs);
                             });
        });
        QTimer::singleShot(0, &windows.form1, [&] { windows.form1.showLiveView(); });
    });
    link.connectToDevice(u"127.0.0.1"_s, port);

    // Commands from the driver on standard input: start, report, quit.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buf[256];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buf, n);
        while (pending.contains('\n')) {
            const qsizetype at = pending.indexOf('\n');
            const QByteArray command = pending.left(at);
            pending.remove(0, at + 1);
            if (command == "start") {
                if (liveWindow) statsAtStart = liveWindow->feed().stats();
                app.startCounting();
            } else if (command == "report") {
                app.stopCounting();
                if (liveWindow) {
                    const auto& s = liveWindow->feed().stats();
                    say(u"pictures %1 decode_ns %2 parse_ns %3"_s
                            .arg(s.frames - statsAtStart.frames)
                            .arg(s.decodeNs - statsAtStart.decodeNs)
                            .arg(s.parseNs - statsAtStart.parseNs));
                }
                say(u"events %1 socket %2 socket_ns %3"_s.arg(app.m_events)
                        .arg(app.m_socketEvents)
                        .arg(app.m_socketNs));
                for (const auto& [w, c] : app.m_paints)
                    if (c.paints > 0)
                        say(u"paint %1 %2 %3 %4"_s.arg(c.name).arg(c.paints).arg(c.same).arg(c.ns));
                for (const auto& [o, t] : app.m_timers)
                    say(u"timer %1 %2"_s.arg(t.second).arg(t.first));
                say(u"end"_s);
            } else if (command == "quit") {
                QCoreApplication::exit(0);
            }
        }
    });
    return app.exec();
}

// ---- the driver ----------------------------------------------------------------

quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// utime + stime of the process in clock ticks.
qint64 cpuTicks(qint64 pid) {
    QFile f(u"/proc/%1/stat"_s.arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = f.readAll();
    // The command name may hold spaces; the fields follow its closing ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // Field 3 of the list is state; utime and stime are fields 14 and 15 of the line.
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

// Context switches of the main thread, where the event loop runs: how often
// it woke. (Threads that end take their counts with them.)
qint64 wakeUps(qint64 pid) {
    QFile f(u"/proc/%1/status"_s.arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    qint64 total = 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("voluntary_ctxt_switches:") || l.startsWith("nonvoluntary_ctxt_switches:"))
            total += l.mid(l.indexOf(':') + 1).trimmed().toLongLong();
    return total;
}

bool waitForLine(QProcess& p, const QByteArray& start, int ms, QByteArray* line = nullptr,
                 bool echo = true) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        while (p.canReadLine()) {
            const QByteArray l = p.readLine().trimmed();
            if (l.startsWith(start)) {
                if (line) *line = l;
                return true;
            }
            if (echo && !l.isEmpty()) say(u"  | "_s + QString::fromLocal8Bit(l));
        }
        if (p.state() == QProcess::NotRunning) return false;
        p.waitForReadyRead(100);
    }
    return false;
}

struct Case {
    QString name;
    bool live;
    int fps;
    double goalPercent;  // of a core
};

int runDriver(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(u"The program's CPU time, idle and with the live view."_s);
    p.addHelpOption();
    const QCommandLineOption secondsOpt(u"seconds"_s, u"Measured seconds per case (default 60)."_s,
                                        u"S"_s, u"60"_s);
    const QCommandLineOption casesOpt(
        u"cases"_s, u"Cases to run, comma separated (default idle,live10,live25)."_s, u"LIST"_s,
        u"idle,live10,live25"_s);
    const QCommandLineOption kvtsimOpt(u"kvtsim"_s, u"The stand-in device program."_s, u"PATH"_s,
                                       QStringLiteral(KVTSIM_PROGRAM));
    const QCommandLineOption perfOpt(
        u"perf"_s, u"Records each case with perf record -g into DIR/CASE.data."_s, u"DIR"_s);
    for (const auto* o : {&secondsOpt, &casesOpt, &kvtsimOpt, &perfOpt}) p.addOption(*o);
    p.process(app);
    const int seconds = p.value(secondsOpt).toInt();
    if (seconds <= 0) {
        std::fputs("bench_cpu: --seconds must be positive\n", stderr);
        return 2;
    }
    const std::vector<Case> all = {
        {u"idle"_s, false, 10, 0.1}, {u"live10"_s, true, 10, 3.0}, {u"live25"_s, true, 25, 6.0}};
    std::vector<Case> cases;
    for (const QString& name : p.value(casesOpt).split(u',', Qt::SkipEmptyParts)) {
        auto it =
            std::find_if(all.begin(), all.end(), [&](const Case& c) { return c.name == name; });
        if (it == all.end()) {
            std::fprintf(stderr, "bench_cpu: no case %s\n", qPrintable(name));
            return 2;
        }
        cases.push_back(*it);
    }

    // The display: the one given, or an Xvfb of our own.
    QProcess xvfb;
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s,
                               u"0"_s, u"1920x1080x24"_s});
        QByteArray number;
        if (!xvfb.waitForStarted(10000) || !xvfb.waitForReadyRead(10000) ||
            (number = xvfb.readLine().trimmed()).isEmpty()) {
            std::fputs("bench_cpu: Xvfb did not start (install xvfb or set DISPLAY)\n", stderr);
            return 1;
        }
        display = u":"_s + QString::fromLatin1(number);
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    say(u"bench_cpu: display %1 (xcb), %2 s per case, %3 clock ticks/s"_s.arg(display)
            .arg(seconds)
            .arg(ticksPerSecond));

    int failures = 0;
    for (const Case& c : cases) {
        const quint16 port = freeLoopbackPort();
        QProcess device;
        device.setProgram(p.value(kvtsimOpt));
        device.setArguments({u"--listen"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(port),
                             u"--udp-port"_s, u"0"_s, u"--fps"_s, QString::number(c.fps)});
        device.start();
        if (!waitForLine(device, "kvtsim: KVT device on", 10000, nullptr, false)) {
            std::fputs("bench_cpu: kvtsim did not start\n", stderr);
            return 1;
        }
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, display);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(QCoreApplication::applicationFilePath(),
                     {u"--client"_s, u"--port"_s, QString::number(port), u"--mode"_s,
                      c.live ? u"live"_s : u"idle"_s});
        QByteArray readyLine;
        if (!waitForLine(client, "ready", 60000, &readyLine)) {
            say(u"%1: the program did not get ready"_s.arg(c.name));
            ++failures;
            client.kill();
            client.waitForFinished(5000);
            device.kill();
            device.waitForFinished(5000);
            continue;
        }
        const qint64 pid = client.processId();
        QProcess perf;
        if (p.isSet(perfOpt)) {
            QDir().mkpath(p.value(perfOpt));
            perf.start(u"perf"_s, {u"record"_s, u"-g"_s, u"-q"_s, u"-p"_s, QString::number(pid),
                                   u"-o"_s, QDir(p.value(perfOpt)).filePath(c.name + u".data"_s),
                                   u"--"_s, u"sleep"_s, QString::number(seconds)});
            perf.waitForStarted(5000);
        }
        client.write("start\n");
        client.waitForBytesWritten(1000);
        const qint64 ticks0 = cpuTicks(pid);
        const qint64 wakes0 = wakeUps(pid);
        QElapsedTimer clock;
        clock.start();
        QThread::msleep(ulong(seconds) * 1000);
        const qint64 ticks1 = cpuTicks(pid);
        const qint64 wakes1 = wakeUps(pid);
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        client.write("report\n");
        client.waitForBytesWritten(1000);
        QStringList lines;
        QByteArray l;
        while (client.waitForReadyRead(10000) || client.canReadLine()) {
            bool ended = false;
            while (client.canReadLine()) {
                l = client.readLine().trimmed();
                if (l == "end")
                    ended = true;
                else
                    lines << QString::fromLocal8Bit(l);
            }
            if (ended) break;
        }
        client.write("quit\n");
        client.closeWriteChannel();
        if (!client.waitForFinished(10000)) client.kill();
        device.kill();
        device.waitForFinished(5000);
        if (p.isSet(perfOpt)) perf.waitForFinished(seconds * 1000 + 10000);

        const double cpuSeconds = double(ticks1 - ticks0) / double(ticksPerSecond);
        const double percent = 100.0 * cpuSeconds / wall;
        say(u"%1: %2 % of a core (goal %6 %; %3 s CPU over %4 s), %5 wake-ups/s of the main "
            "thread"_s.arg(c.name)
                .arg(percent, 0, 'f', 3)
                .arg(cpuSeconds, 0, 'f', 2)
                .arg(wall, 0, 'f', 1)
                .arg(double(wakes1 - wakes0) / wall, 0, 'f', 1)
                .arg(c.goalPercent, 0, 'f', 1));
        qint64 pictures = 0;
        double socketNs = 0;
        double decodeNs = 0;
        double parseNs = 0;
        double surfaceNs = 0;
        qint64 paints = 0;
        qint64 same = 0;
        QStringList paintLines;
        QStringList timerLines;
        for (const QString& line : lines) {
            const QStringList f = line.split(u' ');
            if (f.value(0) == u"pictures"_s) {
                pictures = f.value(1).toLongLong();
                decodeNs = f.value(3).toDouble();
                parseNs = f.value(5).toDouble();
            } else if (f.value(0) == u"paint"_s) {
                const qint64 n = f.value(2).toLongLong();
                const qint64 s = f.value(3).toLongLong();
                paints += n;
                const bool surface =
                    f.value(1).endsWith(u"/Image1"_s) || f.value(1).endsWith(u"/PaintBox1"_s);
                if (surface)
                    surfaceNs += f.value(4).toDouble();
                else
                    same += s;
                paintLines << u"    %1: %2 repaints, %3 with unchanged content, %4 ms"_s
                                  .arg(f.value(1))
                                  .arg(n)
                                  .arg(surface ? 0 : s)
                                  .arg(f.value(4).toDouble() / 1e6, 0, 'f', 1);
            } else if (f.value(0) == u"timer"_s) {
                timerLines << u"    %1: %2 timer events (%3/s)"_s.arg(line.section(u' ', 2))
                                  .arg(f.value(1))
                                  .arg(f.value(1).toDouble() / wall, 0, 'f', 2);
            } else if (f.value(0) == u"events"_s) {
                socketNs = f.value(5).toDouble();
                say(u"  events delivered: %1 (%2/s), socket notices %3 (%4/s)"_s.arg(f.value(1))
                        .arg(f.value(1).toDouble() / wall, 0, 'f', 1)
                        .arg(f.value(3))
                        .arg(f.value(3).toDouble() / wall, 0, 'f', 1));
            } else {
                say(u"  | "_s + line);
            }
        }
        if (c.live) {
            const double n = std::max<qint64>(pictures, 1);
            const double workMs = (decodeNs + parseNs + surfaceNs) / n / 1e6;
            const double workPercent = 100.0 * (decodeNs + parseNs + surfaceNs) / 1e9 / wall;
            say(u"  pictures shown: %1 (%2/s); the frame's own work per picture: decode %3 ms + "
                "parse %4 ms + paint %5 ms = %6 ms, %7 % of a core; the rest: %8 % of a core"_s
                    .arg(pictures)
                    .arg(double(pictures) / wall, 0, 'f', 1)
                    .arg(decodeNs / n / 1e6, 0, 'f', 3)
                    .arg(parseNs / n / 1e6, 0, 'f', 3)
                    .arg(surfaceNs / n / 1e6, 0, 'f', 3)
                    .arg(workMs, 0, 'f', 3)
                    .arg(workPercent, 0, 'f', 2)
                    .arg(percent - workPercent, 0, 'f', 2));
            // In CPU time of the main thread: the socket notices (receiving,
            // decoding, parsing, asking for the next picture) and the two
            // surfaces' painting; what is left is the event loop, the other
            // widgets, the flush to the display and the other threads.
            const double ownPercent = 100.0 * (socketNs + surfaceNs) / 1e9 / wall;
            say(u"  in CPU time: socket notices %1 ms + painting %2 ms = %3 ms per picture, %4 % "
                "of a core; outside them: %5 % of a core"_s.arg(socketNs / n / 1e6, 0, 'f', 3)
                    .arg(surfaceNs / n / 1e6, 0, 'f', 3)
                    .arg((socketNs + surfaceNs) / n / 1e6, 0, 'f', 3)
                    .arg(ownPercent, 0, 'f', 2)
                    .arg(percent - ownPercent, 0, 'f', 2));
        }
        say(u"  repaints: %1, of widgets whose content did not change: %2"_s.arg(paints).arg(same));
        for (const QString& line : paintLines) say(line);
        for (const QString& line : timerLines) say(line);
    }
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        if (!xvfb.waitForFinished(5000)) xvfb.kill();
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (QByteArrayView(argv[i]) == "--client") return runClient(argc, argv);
    return runDriver(argc, argv);
}
