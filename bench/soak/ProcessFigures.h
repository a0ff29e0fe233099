#pragma once
// What the soak benchmarks print of their own process: a line to standard
// output at once, resident memory and the heap in use.

#include <malloc.h>

#include <QFile>
#include <QString>

#include <cstdio>

namespace quorva::soak {

inline void say(const QString& line) {
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

inline qint64 residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline qint64 heapInUseKb() {
    return qint64(mallinfo2().uordblks / 1024);
}

}  // namespace quorva::soak
