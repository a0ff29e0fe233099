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

#include "support/Processes.h"

using namespace Qt::StringLiterals;
using quorva::bench::intArg;
using quorva::bench::Outcome;
using quorva::bench::runTimed;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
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
