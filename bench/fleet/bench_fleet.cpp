// bench_fleet: what one process for many devices buys. One kvtsim serves 200
// devices on loopback; then, in the same run,
//   (a) quorva-cli fleet --parallel 32 -- setup push X.qrs   (one process)
//   (b) 200 single quorva-cli setup push runs, one after another
// and prints both wall times, their ratio and the fleet process's peak RSS.
// With --playbook N it also times the example playbook over N devices with
// Ansible's default forks.
//
//   bench_fleet [--count 200] [--parallel 32] [--result-ms MS] [--playbook 50]
//
// --result-ms sets how long each stand-in device takes to program the setup
// before it reports the result (kvtsim's default is 150 ms). Every push holds
// its connection at least that long, so with P connections the fleet cannot
// be more than about P x (one single run) / (the device's time) faster.
//
//   bench_fleet --memory [--cli PATH]
//
// What an open connection costs: kvtsim --count 256 --result-ms 1000 (so that
// a level's connections are open together), then fleet setup push at
// --parallel 1 over the first 16 devices (the base: the process with one
// connection) and at 16, 64 and 256 over all of them. Prints each run's peak
// RSS, the most sockets it had open at once, and (peak - base) / (P - 1) as
// MB per connection. --cli measures another build of quorva-cli.
//
//   bench_fleet --chaos [--count 50] [--every 5] [--seeds 3] [--first-seed 1]
//               [--parallel 50] [--cli PATH]
//
// Healthy devices beside hostile ones: for each seed one kvtsim --count 50
// with --device-fault I:chaos:SEED on every fifth device (I = 4, 9, 14, ...);
// then fleet setup push over the 40 healthy devices alone and over all 50.
// Every healthy device must succeed in the second run too, and its wall time
// may exceed the first by at most one deadline: the link's whole deadline of
// the push's upload, its reply time-out plus the upload's frames and
// acknowledgements at the slowest link's rate (core/Timings.h). Prints the
// commands, both wall times, the deadline, the healthy devices' results and
// each chaos device's line; exits 1 when a healthy device failed or the bound
// was broken.

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "core/RequestHeader.h"
#include "core/Timings.h"
#include "support/DeviceFleet.h"
#include "support/Processes.h"

using namespace Qt::StringLiterals;
using quorva::bench::intArg;
using quorva::bench::Outcome;
using quorva::bench::runTimed;
using quorva::bench::runWatched;
using quorva::bench::SimFleet;
using namespace quorva::bench;

namespace {

quorva::bench::RunOptions intoFile(const QString& path) {
    quorva::bench::RunOptions o;
    o.outputFile = path.toStdString();
    return o;
}

int memoryRun(const QStringList& args, const QString& cli, QTemporaryDir& dir) {
    constexpr int kDevices = 256;
    SimFleet sim;
    if (!sim.start(QStringLiteral(KVTSIM_BINARY), kDevices, {u"--result-ms"_s, u"1000"_s},
                   dir.filePath(u"sim.log"_s))) {
        std::fprintf(stderr, "bench_fleet: kvtsim did not start\n");
        return 1;
    }
    const QString setup = dir.filePath(u"X.qrs"_s);
    if (runTimed({cli, u"setup"_s, u"defaults"_s, setup}).exitCode != 0) return 1;
    const QString all =
        writeDeviceList(dir.filePath(u"all.txt"_s), sim.ports, firstDevices(kDevices));
    const QString first =
        writeDeviceList(dir.filePath(u"first.txt"_s), sim.ports, firstDevices(16));
    std::printf(
        "%s\nkvtsim --count %d --result-ms 1000; quorva-cli fleet --devices LIST "
        "--parallel P -- setup push %s\n",
        qPrintable(cli), kDevices, qPrintable(QFileInfo(setup).fileName()));
    quorva::bench::RunOptions watchSockets;
    watchSockets.watchSockets = true;
    auto run = [&](const QString& list, int parallel) {
        return runWatched({cli, u"fleet"_s, u"--devices"_s, list, u"--parallel"_s,
                           QString::number(parallel), u"--"_s, u"setup"_s, u"push"_s, setup},
                          watchSockets);
    };
    const Outcome base = run(first, 1);
    std::printf(
        "base: --parallel 1 over 16 devices: %.2f s, exit %d, peak RSS %.1f MB, at most "
        "%d sockets open\n",
        base.seconds, base.exitCode, double(base.peakRssKb) / 1024.0, base.peakSockets);
    std::fflush(stdout);
    bool ok = base.exitCode == 0;
    for (int parallel : {16, 64, 256}) {
        const Outcome o = run(all, parallel);
        const double perConnection =
            double(o.peakRssKb - base.peakRssKb) / 1024.0 / double(parallel - 1);
        std::printf(
            "--parallel %3d over %d devices: %.2f s, exit %d, peak RSS %.1f MB, at most "
            "%d sockets open; (peak - base) / %d = %.3f MB per connection\n",
            parallel, kDevices, o.seconds, o.exitCode, double(o.peakRssKb) / 1024.0, o.peakSockets,
            parallel - 1, perConnection);
        std::fflush(stdout);
        ok = ok && o.exitCode == 0;
    }
    (void)args;
    return ok ? 0 : 1;
}

int chaosRun(const QStringList& args, const QString& cli, QTemporaryDir& dir) {
    const int count = intArg(args, u"--count"_s, 50);
    const int every = std::max(2, intArg(args, u"--every"_s, 5));
    const int seeds = intArg(args, u"--seeds"_s, 3);
    const int firstSeed = intArg(args, u"--first-seed"_s, 1);
    const int parallel = intArg(args, u"--parallel"_s, count);
    const QString setup = dir.filePath(u"X.qrs"_s);
    if (runTimed({cli, u"setup"_s, u"defaults"_s, setup}).exitCode != 0) return 1;
    const quorva::Timings timings;
    auto isChaos = [every](int i) { return chaosDevice(i, every); };
    std::vector<int> healthy, chaos;
    for (int i = 0; i < count; ++i) (isChaos(i) ? chaos : healthy).push_back(i);
    int broken = 0;
    QStringList summary;
    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        const QStringList faults = chaosFaults(count, every, seed);
        SimFleet sim;
        if (!sim.start(QStringLiteral(KVTSIM_BINARY), count, QStringList{u"--verbose"_s} + faults,
                       dir.filePath(u"sim-%1.log"_s.arg(seed)))) {
            std::fprintf(stderr, "bench_fleet: kvtsim did not start\n");
            return 1;
        }
        const QString healthyList =
            writeDeviceList(dir.filePath(u"healthy.txt"_s), sim.ports, healthy);
        const QString allList =
            writeDeviceList(dir.filePath(u"all.txt"_s), sim.ports, firstDevices(count));
        auto fleet = [&](const QString& list, const QString& out) {
            return runWatched({cli, u"fleet"_s, u"--devices"_s, list, u"--parallel"_s,
                               QString::number(parallel), u"--"_s, u"setup"_s, u"push"_s, setup},
                              intoFile(out));
        };
        std::printf("seed %d: kvtsim --count %d --verbose %s\n", seed, count,
                    qPrintable(faults.join(u' ')));
        const QString baseOut = dir.filePath(u"base.out"_s);
        const QString chaosOut = dir.filePath(u"chaos.out"_s);
        const Outcome base = fleet(healthyList, baseOut);
        // The push's blocks, as the devices counted them: the deadline's bytes.
        int blocks = 0;
        for (const QString& line : readLines(sim.log)) {
            const auto m =
                QRegularExpression(u"setup upload \\(83\\): block \\d+/(\\d+)"_s).match(line);
            if (m.hasMatch()) blocks = std::max(blocks, m.captured(1).toInt());
        }
        const double deadline = (timings.replyTimeoutMs +
                                 double(blocks) * double(quorva::kFrameSize + quorva::kHeaderSize) *
                                     1000.0 / timings.slowestLinkBytesPerSecond) /
                                1000.0;
        const Outcome withChaos = fleet(allList, chaosOut);
        const QStringList baseLines = readLines(baseOut);
        const QStringList lines = readLines(chaosOut);
        const QStringList simLog = readLines(sim.log);
        int healthyOk = 0, chaosOk = 0;
        QStringList chaosLines, healthyFailed;
        for (int i = 0; i < count; ++i) {
            const QString name = u"kvt%1 "_s.arg(i + 1);
            QString line;
            for (const QString& l : lines)
                if (l.startsWith(name)) line = l;
            const bool ok = line.endsWith(u" ok"_s);
            if (isChaos(i)) {
                chaosOk += ok ? 1 : 0;
                const QStringList done = mischiefsOf(simLog, i);
                chaosLines << line + u"   [kvtsim: %1]"_s.arg(done.isEmpty() ? u"no reply spoilt"_s
                                                                             : done.join(u", "_s));
            } else if (ok) {
                ++healthyOk;
            } else {
                healthyFailed << (line.isEmpty() ? name + u"(no line)"_s : line);
            }
        }
        const bool inTime = withChaos.seconds <= base.seconds + deadline;
        const bool held = inTime && healthyFailed.isEmpty() && base.exitCode == 0;
        broken += held ? 0 : 1;
        std::printf(
            "  quorva-cli fleet --devices healthy.txt (%d devices) --parallel %d -- setup push "
            "X.qrs: %.2f s, exit %d, %s\n",
            int(healthy.size()), parallel, base.seconds, base.exitCode,
            qPrintable(baseLines.value(baseLines.size() - 1)));
        std::printf(
            "  quorva-cli fleet --devices all.txt (%d devices) --parallel %d -- setup push "
            "X.qrs: %.2f s, exit %d, %s\n",
            count, parallel, withChaos.seconds, withChaos.exitCode,
            qPrintable(lines.value(lines.size() - 1)));
        std::printf("  healthy devices: %d of %d ok%s\n", healthyOk, int(healthy.size()),
                    healthyFailed.isEmpty() ? "" : "; FAILED:");
        for (const QString& l : healthyFailed) std::printf("    %s\n", qPrintable(l));
        std::printf("  chaos devices (%d ok):\n", chaosOk);
        for (const QString& l : chaosLines) std::printf("    %s\n", qPrintable(l));
        std::printf(
            "  deadline: %d ms reply time-out + %d blocks x %d bytes at %d bytes/s = %.3f s; "
            "with chaos %.2f s <= %.2f + %.3f = %.2f s: %s\n",
            timings.replyTimeoutMs, blocks, int(quorva::kFrameSize + quorva::kHeaderSize),
            timings.slowestLinkBytesPerSecond, deadline, withChaos.seconds, base.seconds, deadline,
            base.seconds + deadline, inTime ? "held" : "BROKEN");
        std::fflush(stdout);
        summary << u"seed %1: without %2 s, with %3 s, deadline %4 s, healthy %5/%6 ok, chaos "
                   u"%7/%8 ok: %9"_s.arg(seed)
                       .arg(base.seconds, 0, 'f', 2)
                       .arg(withChaos.seconds, 0, 'f', 2)
                       .arg(deadline, 0, 'f', 3)
                       .arg(healthyOk)
                       .arg(healthy.size())
                       .arg(chaosOk)
                       .arg(chaos.size())
                       .arg(held ? u"held"_s : u"BROKEN"_s);
    }
    std::printf("summary (%s):\n", qPrintable(cli));
    for (const QString& l : summary) std::printf("  %s\n", qPrintable(l));
    return broken == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    raiseDescriptorLimit();
    if (args.contains(u"--memory"_s) || args.contains(u"--chaos"_s)) {
        qputenv("QUORVA_PASSWORD", "1234");
        QTemporaryDir dir;
        const QString cli = textArg(args, u"--cli"_s, QStringLiteral(QUORVA_CLI));
        return args.contains(u"--memory"_s) ? memoryRun(args, cli, dir) : chaosRun(args, cli, dir);
    }
    const int count = intArg(args, u"--count"_s, 200);
    const int parallel = intArg(args, u"--parallel"_s, 32);
    const int playbookDevices = intArg(args, u"--playbook"_s, 0);
    const int resultMs = intArg(args, u"--result-ms"_s, -1);
    const QString cli = QStringLiteral(QUORVA_CLI);
    qputenv("QUORVA_PASSWORD", "1234");

    QTemporaryDir dir;
    QProcess sim;
    QStringList simArgs{u"--count"_s, QString::number(count), u"--port"_s, u"0"_s, u"--udp-port"_s,
                        u"0"_s,       u"--no-events"_s};
    if (resultMs >= 0) simArgs << u"--result-ms"_s << QString::number(resultMs);
    sim.start(QStringLiteral(KVTSIM_BINARY), simArgs);
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(20000)) {
        std::fprintf(stderr, "bench_fleet: kvtsim did not start\n");
        return 1;
    }
    const QString banner = QString::fromLocal8Bit(sim.readLine());
    const auto m = QRegularExpression(u"ports ([0-9,]+) "_s).match(banner);
    const QStringList ports = m.captured(1).split(u',', Qt::SkipEmptyParts);
    if (ports.size() != count) {
        std::fprintf(stderr, "bench_fleet: unexpected banner: %s", qPrintable(banner));
        return 1;
    }
    QString list;
    for (int i = 0; i < count; ++i) list += u"127.0.0.1:%1 kvt%2\n"_s.arg(ports[i]).arg(i + 1);
    QFile devices(dir.filePath(u"devices.txt"_s));
    if (!devices.open(QIODevice::WriteOnly)) return 1;
    devices.write(list.toUtf8());
    devices.close();
    const QString setup = dir.filePath(u"X.qrs"_s);
    if (runTimed({cli, u"setup"_s, u"defaults"_s, setup}).exitCode != 0) return 1;

    std::printf("kvtsim --count %d --result-ms %s; every run pushes %s to every device\n", count,
                resultMs >= 0 ? qPrintable(QString::number(resultMs)) : "150 (default)",
                qPrintable(QFileInfo(setup).fileName()));
    const Outcome fleet =
        runTimed({cli, u"fleet"_s, u"--devices"_s, devices.fileName(), u"--parallel"_s,
                  QString::number(parallel), u"--"_s, u"setup"_s, u"push"_s, setup});
    std::printf("(a) quorva-cli fleet --parallel %d: %.2f s, exit %d, peak RSS %.1f MB\n", parallel,
                fleet.seconds, fleet.exitCode, double(fleet.peakRssKb) / 1024.0);
    std::fflush(stdout);

    double sequential = 0;
    int failed = 0;
    long singleRss = 0;
    for (int i = 0; i < count; ++i) {
        const Outcome one = runTimed({cli, u"--host"_s, u"127.0.0.1"_s, u"--port"_s, ports[i],
                                      u"setup"_s, u"push"_s, setup});
        sequential += one.seconds;
        failed += one.exitCode != 0 ? 1 : 0;
        singleRss = std::max(singleRss, one.peakRssKb);
    }
    std::printf(
        "(b) %d single quorva-cli setup push runs: %.2f s (%.0f ms each), %d failed, "
        "peak RSS of one %.1f MB\n",
        count, sequential, sequential * 1000.0 / count, failed, double(singleRss) / 1024.0);
    std::printf("ratio (b)/(a): %.1fx\n", sequential / fleet.seconds);
    std::fflush(stdout);

    if (playbookDevices > 0) {
        const QString playbook = QStandardPaths::findExecutable(u"ansible-playbook"_s);
        if (playbook.isEmpty()) {
            std::printf("playbook: ansible-playbook is not installed\n");
        } else {
            qputenv("ANSIBLE_HOME", dir.filePath(u"ansible"_s).toLocal8Bit());
            qputenv("ANSIBLE_COLLECTIONS_PATH", dir.filePath(u"collections"_s).toLocal8Bit());
            qputenv("PATH", (QFileInfo(cli).absolutePath() + u':' + qEnvironmentVariable("PATH"))
                                .toLocal8Bit());
            runTimed({u"ansible-galaxy"_s, u"collection"_s, u"install"_s,
                      QStringLiteral(QUORVA_SOURCE_DIR "/ansible/quorva/kvt"), u"-p"_s,
                      dir.filePath(u"collections"_s)});
            QString inventory = u"[kvt]\n"_s;
            for (int i = 0; i < std::min(playbookDevices, count); ++i)
                inventory +=
                    u"kvt%1 ansible_host=127.0.0.1 kvt_port=%2\n"_s.arg(i + 1).arg(ports[i]);
            inventory +=
                u"[kvt:vars]\nkvt_password=1234\nansible_python_interpreter=/usr/bin/python3\n"_s;
            QFile inv(dir.filePath(u"inventory.ini"_s));
            if (!inv.open(QIODevice::WriteOnly)) return 1;
            inv.write(inventory.toUtf8());
            inv.close();
            const QStringList common{
                playbook,       u"-i"_s,
                inv.fileName(), QStringLiteral(QUORVA_SOURCE_DIR "/ansible/examples/site.yml"),
                u"-e"_s,        u"kvt_setup_file="_s + setup};
            const Outcome apply = runTimed(common);
            const Outcome again = runTimed(common);
            std::printf(
                "playbook over %d devices, default forks: %.1f s (exit %d), again %.1f s "
                "(exit %d)\n",
                std::min(playbookDevices, count), apply.seconds, apply.exitCode, again.seconds,
                again.exitCode);
        }
    }
    sim.terminate();
    sim.waitForFinished(10000);
    return fleet.exitCode == 0 && failed == 0 ? 0 : 1;
}
