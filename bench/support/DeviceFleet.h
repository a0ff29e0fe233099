#pragma once
// One kvtsim serving many devices for a benchmark, and the device lists the
// fleet and the exporter read.

#include <sys/resource.h>

#include <algorithm>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QThread>

namespace quorva::bench {

// kvtsim --count N on free loopback ports, its output in a file (a verbose
// device writes more than a pipe holds while nobody reads it).
struct SimFleet {
    QProcess process;
    QString log;
    QStringList ports;

    bool start(const QString& program, int count, const QStringList& extra,
               const QString& logFile) {
        log = logFile;
        process.setStandardOutputFile(log);
        process.start(program, QStringList{QStringLiteral("--count"), QString::number(count),
                                           QStringLiteral("--port"), QStringLiteral("0"),
                                           QStringLiteral("--udp-port"), QStringLiteral("0"),
                                           QStringLiteral("--no-events")} +
                                   extra);
        if (!process.waitForStarted(5000)) return false;
        static const QRegularExpression banner(QStringLiteral("ports ([0-9,]+) "));
        for (int i = 0; i < 600 && ports.size() != count; ++i) {
            QThread::msleep(50);
            QFile f(log);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const auto m = banner.match(QString::fromLocal8Bit(f.readLine()));
            if (m.hasMatch()) ports = m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        }
        return ports.size() == count;
    }
    ~SimFleet() {
        process.terminate();
        process.waitForFinished(10000);
    }
};

// "127.0.0.1:PORT kvtN" for the given devices (0-based), as a file.
inline QString writeDeviceList(const QString& path, const QStringList& ports,
                               const std::vector<int>& which) {
    QString list;
    for (int i : which) list += QStringLiteral("127.0.0.1:%1 kvt%2\n").arg(ports[i]).arg(i + 1);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(list.toUtf8());
    return path;
}

inline std::vector<int> firstDevices(int n) {
    std::vector<int> v(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) v[std::size_t(i)] = i;
    return v;
}

inline QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline QString textArg(const QStringList& args, const QString& name, const QString& fallback) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

// Every fifth device a chaos device, counted from 1: 4, 9, 14, ... (with
// `every` 5); 0-based `i`.
inline bool chaosDevice(int i, int every) {
    return (i + 1) % every == every - 1;
}

// The chaos faults of kvtsim for `count` devices and one run's seed. Each
// chaos device gets a seed of its own, SEED x 1000 + I: with one seed for
// all of them, all would spoil the same replies in the same way.
inline QStringList chaosFaults(int count, int every, int seed) {
    QStringList faults;
    for (int i = 0; i < count; ++i)
        if (chaosDevice(i, every))
            faults << QStringLiteral("--device-fault")
                   << QStringLiteral("%1:chaos:%2").arg(i + 1).arg(qint64(seed) * 1000 + i + 1);
    return faults;
}

// What kvtsim's verbose log names as the mischief done by device `i`
// (0-based): "late", "cut", ..., in order; "left alone" when its
// connection was spared.
inline QStringList mischiefsOf(const QStringList& log, int i) {
    const QString device = QStringLiteral("device %1 [").arg(i + 1);
    static const QRegularExpression kind(QStringLiteral("\\] chaos (\\S+): "));
    QStringList out;
    for (const QString& l : log) {
        if (!l.startsWith(device)) continue;
        if (const auto m = kind.match(l); m.hasMatch())
            out << m.captured(1);
        else if (l.contains(QStringLiteral("left alone")))
            out << QStringLiteral("left alone");
    }
    return out;
}

// A fleet of 256 devices needs more descriptors than a default soft limit.
inline void raiseDescriptorLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

}  // namespace quorva::bench
