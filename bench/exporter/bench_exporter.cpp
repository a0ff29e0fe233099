// bench_exporter: one scrape of a large fleet against the naive way. One
// kvtsim serves 500 devices on loopback; then, in the same run,
//   (a) quorva-exporter --devices LIST: GET /metrics, timed, until every
//       device's counter table is in memory (a collection downloads at most
//       a tenth of them) and once more without any; for each the wall time
//       and the exporter's CPU time, and its peak RSS at the end
//   (b) for every device, one after another: quorva-cli device ping, device
//       time, device temperature and firmware version
// and prints the ratio (b)/(a).
//
//   bench_exporter [--count 500] [--parallel 16] [--naive N]
//
// --naive N runs (b) over the first N devices only and scales its time to
// all of them (said so in the output).
//
//   bench_exporter --chaos [--count 50] [--every 5] [--seeds 3] [--first-seed 1]
//                  [--scrapes 3] [--parallel 16] [--timeout 10]
//
// Healthy devices beside hostile ones: for each seed one kvtsim --count 50
// with --device-fault I:chaos:SEED on every fifth device (I = 4, 9, 14, ...);
// then one quorva-exporter over the 40 healthy devices alone and one over
// all 50, each scraped --scrapes times. In every scrape all 40 healthy
// devices must be up, and its wall time may exceed the same scrape without
// the chaos devices by at most one deadline: the exporter's --timeout, the
// whole time it gives one device. Prints the commands, the wall times, the
// deadline and each chaos device's kvt_up and probe time; exits 1 when a
// healthy device was down or the bound was broken.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/DeviceFleet.h"
#include "support/Processes.h"

using namespace Qt::StringLiterals;
using quorva::bench::intArg;
using quorva::bench::runTimed;

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// User plus system CPU seconds of a process so far.
double cpuSeconds(qint64 pid) {
    QFile f(u"/proc/%1/stat"_s.arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    // Fields after the command name in parentheses: utime is the 14th, stime the 15th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double tick = double(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / tick;
}

// "VmHWM" of a process, in MB.
double peakRssMb(qint64 pid) {
    QFile f(u"/proc/%1/status"_s.arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
    return -1;
}

QByteArray get(QNetworkAccessManager& manager, const QString& url) {
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// quorva-exporter on 127.0.0.1 with a free port; its /metrics address.
struct Exporter {
    QProcess process;
    QString url;
    bool start(const QStringList& args) {
        process.start(QStringLiteral(QUORVA_EXPORTER),
                      QStringList{u"--listen"_s, u"127.0.0.1:0"_s} + args);
        process.setReadChannel(QProcess::StandardError);
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(10000)) return false;
        const auto served = QRegularExpression(u"http://(127\\.0\\.0\\.1:\\d+)/"_s)
                                .match(QString::fromLocal8Bit(process.readAllStandardError()));
        url = u"http://"_s + served.captured(1) + u"/metrics"_s;
        return served.hasMatch();
    }
    ~Exporter() {
        process.terminate();
        process.waitForFinished(5000);
    }
};

// The value of NAME{name="DEVICE",...} in an exposition; -1 when absent.
double sample(const QByteArray& body, const QByteArray& metric, const QString& device) {
    const QByteArray head = metric + "{name=\"" + device.toUtf8() + "\",";
    for (const QByteArray& line : body.split('\n'))
        if (line.startsWith(head)) return line.mid(line.lastIndexOf(' ') + 1).toDouble();
    return -1;
}

int chaosRun(const QStringList& args) {
    using namespace quorva::bench;
    const int count = intArg(args, u"--count"_s, 50);
    const int every = std::max(2, intArg(args, u"--every"_s, 5));
    const int seeds = intArg(args, u"--seeds"_s, 3);
    const int firstSeed = intArg(args, u"--first-seed"_s, 1);
    const int scrapes = intArg(args, u"--scrapes"_s, 3);
    const int parallel = intArg(args, u"--parallel"_s, 16);
    const int timeoutS = intArg(args, u"--timeout"_s, 10);
    QTemporaryDir dir;
    std::vector<int> healthy, chaos;
    for (int i = 0; i < count; ++i) (chaosDevice(i, every) ? chaos : healthy).push_back(i);
    QNetworkAccessManager manager;
    int broken = 0;
    QStringList summary;
    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        const QStringList faults = chaosFaults(count, every, seed);
        SimFleet sim;
        if (!sim.start(QStringLiteral(KVTSIM_BINARY), count, QStringList{u"--verbose"_s} + faults,
                       dir.filePath(u"sim-%1.log"_s.arg(seed)))) {
            std::fprintf(stderr, "bench_exporter: kvtsim did not start\n");
            return 1;
        }
        const QStringList common{u"--parallel"_s, QString::number(parallel), u"--timeout"_s,
                                 QString::number(timeoutS)};
        std::printf("seed %d: kvtsim --count %d --verbose %s\n", seed, count,
                    qPrintable(faults.join(u' ')));
        std::vector<double> without;
        bool held = true;
        for (const bool withChaos : {false, true}) {
            const QString list =
                writeDeviceList(dir.filePath(withChaos ? u"all.txt"_s : u"healthy.txt"_s),
                                sim.ports, withChaos ? firstDevices(count) : healthy);
            Exporter exporter;
            if (!exporter.start(QStringList{u"--devices"_s, list} + common)) {
                std::fprintf(stderr, "bench_exporter: quorva-exporter did not start\n");
                return 1;
            }
            std::printf("  quorva-exporter --devices %s (%d devices) %s\n",
                        withChaos ? "all.txt" : "healthy.txt",
                        int(withChaos ? count : int(healthy.size())),
                        qPrintable(common.join(u' ')));
            for (int k = 0; k < scrapes; ++k) {
                const double t0 = now();
                const QByteArray body = get(manager, exporter.url);
                const double wall = now() - t0;
                int healthyUp = 0;
                for (int i : healthy)
                    healthyUp += sample(body, "kvt_up", u"kvt%1"_s.arg(i + 1)) == 1.0 ? 1 : 0;
                QString line = u"    scrape %1: %2 s, healthy devices up %3 of %4"_s.arg(k + 1)
                                   .arg(wall, 0, 'f', 3)
                                   .arg(healthyUp)
                                   .arg(healthy.size());
                bool ok = healthyUp == int(healthy.size());
                if (!withChaos) {
                    without.push_back(wall);
                } else {
                    const bool inTime = wall <= without[std::size_t(k)] + timeoutS;
                    ok = ok && inTime;
                    line += u"; <= %1 + %2 = %3 s: %4"_s.arg(without[std::size_t(k)], 0, 'f', 3)
                                .arg(timeoutS)
                                .arg(without[std::size_t(k)] + timeoutS, 0, 'f', 3)
                                .arg(inTime ? u"held"_s : u"BROKEN"_s);
                    QStringList outcomes;
                    int chaosUp = 0;
                    for (int i : chaos) {
                        const QString name = u"kvt%1"_s.arg(i + 1);
                        const double up = sample(body, "kvt_up", name);
                        chaosUp += up == 1.0 ? 1 : 0;
                        outcomes << u"%1 up %2 in %3 s"_s.arg(name).arg(up).arg(
                            sample(body, "kvt_probe_duration_seconds", name), 0, 'f', 2);
                    }
                    line += u"\n      chaos devices (%1 up): %2"_s.arg(chaosUp).arg(
                        outcomes.join(u", "_s));
                    summary << u"seed %1 scrape %2: without %3 s, with %4 s, deadline %5 s, "
                               u"healthy %6/%7 up: %8"_s.arg(seed)
                                   .arg(k + 1)
                                   .arg(without[std::size_t(k)], 0, 'f', 3)
                                   .arg(wall, 0, 'f', 3)
                                   .arg(timeoutS)
                                   .arg(healthyUp)
                                   .arg(healthy.size())
                                   .arg(ok ? u"held"_s : u"BROKEN"_s);
                }
                held = held && ok;
                std::printf("%s\n", qPrintable(line));
                std::fflush(stdout);
            }
        }
        const QStringList simLog = readLines(sim.log);
        for (int i : chaos)
            std::printf("  kvt%d, kvtsim over all its connections: %s\n", i + 1,
                        qPrintable(mischiefsOf(simLog, i).join(u", "_s)));
        broken += held ? 0 : 1;
    }
    std::printf("summary:\n");
    for (const QString& l : summary) std::printf("  %s\n", qPrintable(l));
    return broken == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(u"--chaos"_s)) {
        qputenv("QUORVA_PASSWORD", "1234");
        return chaosRun(args);
    }
    const int count = intArg(args, u"--count"_s, 500);
    const int parallel = intArg(args, u"--parallel"_s, 16);
    const int naive = std::min(count, intArg(args, u"--naive"_s, count));
    qputenv("QUORVA_PASSWORD", "1234");

    QTemporaryDir dir;
    QProcess sim;
    sim.start(QStringLiteral(KVTSIM_BINARY), {u"--count"_s, QString::number(count), u"--port"_s,
                                              u"0"_s, u"--udp-port"_s, u"0"_s, u"--no-events"_s});
    if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(30000)) {
        std::fprintf(stderr, "bench_exporter: kvtsim did not start\n");
        return 1;
    }
    const QString banner = QString::fromLocal8Bit(sim.readLine());
    const QStringList ports = QRegularExpression(u"ports ([0-9,]+) "_s)
                                  .match(banner)
                                  .captured(1)
                                  .split(u',', Qt::SkipEmptyParts);
    if (ports.size() != count) {
        std::fprintf(stderr, "bench_exporter: unexpected banner: %s", qPrintable(banner));
        return 1;
    }
    QFile devices(dir.filePath(u"devices.txt"_s));
    if (!devices.open(QIODevice::WriteOnly)) return 1;
    for (int i = 0; i < count; ++i)
        devices.write(u"127.0.0.1:%1 kvt%2\n"_s.arg(ports[i]).arg(i + 1).toUtf8());
    devices.close();

    QProcess exporter;
    exporter.start(QStringLiteral(QUORVA_EXPORTER),
                   {u"--devices"_s, devices.fileName(), u"--listen"_s, u"127.0.0.1:0"_s,
                    u"--parallel"_s, QString::number(parallel)});
    exporter.setReadChannel(QProcess::StandardError);
    if (!exporter.waitForStarted(5000) || !exporter.waitForReadyRead(10000)) {
        std::fprintf(stderr, "bench_exporter: quorva-exporter did not start\n");
        return 1;
    }
    const auto served = QRegularExpression(u"http://(127\\.0\\.0\\.1:\\d+)/"_s)
                            .match(QString::fromLocal8Bit(exporter.readAllStandardError()));
    if (!served.hasMatch()) {
        std::fprintf(stderr, "bench_exporter: quorva-exporter said no address\n");
        return 1;
    }
    const QString url = u"http://"_s + served.captured(1) + u"/metrics"_s;
    const qint64 pid = exporter.processId();

    std::printf("kvtsim --count %d; quorva-exporter --parallel %d\n", count, parallel);
    QNetworkAccessManager manager;
    // Scrapes until every counter table is in memory (one collection
    // downloads at most a tenth of them), then one more that downloads none.
    double worstWall = 0, steadyWall = 0, steadyCpu = 0;
    int tablesBefore = 0;
    for (int scrape = 1; scrape <= 13; ++scrape) {
        const double cpu0 = cpuSeconds(pid);
        const double t0 = now();
        const QByteArray body = get(manager, url);
        const double wall = now() - t0;
        const double cpu = cpuSeconds(pid) - cpu0;
        int listed = 0, up = 0, tables = 0;
        for (const QByteArray& line : body.split('\n')) {
            if (line.startsWith("kvt_up{")) {
                ++listed;
                up += line.endsWith(" 1") ? 1 : 0;
            }
            tables += line.startsWith("kvt_count_age_seconds{") ? 1 : 0;
        }
        std::printf(
            "(a) scrape %2d: %.3f s wall, exporter CPU %.3f s, %d of %d devices up, %d counter "
            "tables downloaded in it (%d in memory)\n",
            scrape, wall, cpu, up, listed, tables - tablesBefore, tables);
        std::fflush(stdout);
        worstWall = std::max(worstWall, wall);
        if (tables == tablesBefore) {
            steadyWall = wall;
            steadyCpu = cpu;
            break;
        }
        tablesBefore = tables;
    }
    std::printf("(a) exporter peak RSS: %.1f MB\n", peakRssMb(pid));
    exporter.terminate();
    exporter.waitForFinished(5000);

    const double t0 = now();
    int failed = 0;
    const QString cli = QStringLiteral(QUORVA_CLI);
    for (int i = 0; i < naive; ++i)
        for (const QStringList& words :
             {QStringList{u"device"_s, u"ping"_s}, QStringList{u"device"_s, u"time"_s},
              QStringList{u"device"_s, u"temperature"_s}, QStringList{u"firmware"_s, u"version"_s}})
            failed +=
                runTimed(QStringList{cli, u"--host"_s, u"127.0.0.1"_s, u"--port"_s, ports[i]} +
                         words)
                            .exitCode != 0
                    ? 1
                    : 0;
    const double naiveWall = now() - t0;
    const double naiveAll = naiveWall * count / naive;
    if (naive == count)
        std::printf("(b) %d x 4 sequential quorva-cli runs: %.2f s, %d failed\n", count, naiveWall,
                    failed);
    else
        std::printf(
            "(b) %d x 4 sequential quorva-cli runs: %.2f s, %d failed; scaled to %d devices: "
            "%.1f s\n",
            naive, naiveWall, failed, count, naiveAll);
    std::printf(
        "(a) scrape without counter downloads: %.3f s wall, %.3f s CPU; slowest scrape "
        "%.3f s\n",
        steadyWall, steadyCpu, worstWall);
    std::printf("ratio (b)/(a without counter downloads): %.0fx; (b)/(a slowest): %.0fx\n",
                naiveAll / steadyWall, naiveAll / worstWall);
    sim.terminate();
    sim.waitForFinished(10000);
    return failed == 0 ? 0 : 1;
}
