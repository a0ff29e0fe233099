#include "alarm/CgiIni.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include "core/BoundedRead.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace quorva::alarm {
namespace {
Q_LOGGING_CATEGORY(lcAlarm, "quorva.alarm", QtInfoMsg)
}

QString cgiIniPath(const QString& programFolder) {
    return QDir(programFolder).filePath(u"Cgi.ini"_s);
}

QStringList readCgiCommands(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // One bounded read; the lines are split from what arrived.
    const QByteArray bytes = readAtMost(f, kMaxCgiIniBytes);
    return parseCgiCommands(bytes, !f.atEnd());
}

QStringList parseCgiCommands(QByteArrayView bytes, bool cut) {
    QStringList out;
    bytes = bytes.first(std::min<qsizetype>(bytes.size(), kMaxCgiIniBytes));
    qsizetype start = 0;
    while (start < bytes.size() && out.size() < kMaxCgiCommands) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool lastLine = end < 0;
        if (lastLine) {
            // A line the byte limit cut through is not a command.
            if (cut) break;
            end = bytes.size();
        }
        QByteArray line = bytes.sliced(start, end - start).toByteArray();
        if (line.endsWith('\r')) line.chop(1);
        // Control characters (a binary file) are no part of a URL text.
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        out << fromWin1252(line.left(kMaxCgiCommandLength));
        start = end + 1;
    }
    if (cut || start < bytes.size())
        qCInfo(lcAlarm) << "Cgi.ini: only the first" << out.size() << "commands were read";
    return out;
}

}  // namespace quorva::alarm
