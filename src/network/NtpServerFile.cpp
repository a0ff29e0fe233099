#include "network/NtpServerFile.h"

#include <QBuffer>
#include <QFile>

#include "core/SafeSave.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace quorva::network {
namespace {

// The next line without its end, cut to kNtpFileMaxLine bytes; the rest of a
// longer line is read past, not kept. Nothing at the end of the file.
std::optional<QByteArray> nextLine(QIODevice& in) {
    if (in.atEnd()) return std::nullopt;
    QByteArray line;
    char c = 0;
    while (in.getChar(&c)) {
        if (c == '\n') break;
        if (line.size() < kNtpFileMaxLine) line += c;
    }
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

std::optional<qint64> count(const std::optional<QByteArray>& line) {
    if (!line) return std::nullopt;
    bool ok = false;
    const qint64 v = line->trimmed().toLongLong(&ok, 10);
    if (!ok || v < 0) return std::nullopt;
    return v;
}

NtpServerFileResult parse(QIODevice& in) {
    NtpServerFileResult r;
    const auto columns = count(nextLine(in));
    const auto rows = count(nextLine(in));
    if (!columns || !rows) {
        r.status = NtpServerFileResult::Status::Bad;
        r.error = u"the first two lines of NTPServer.ini are not the column and row counts"_s;
        return r;
    }
    // Cells come column by column: the list's three cells are the first rows
    // of column 0; further rows and columns do not fit the list.
    const qint64 wanted = *columns == 0 ? 0 : std::min<qint64>(*rows, kServerRows);
    for (qint64 row = 0; row < wanted; ++row) {
        const auto cell = nextLine(in);
        if (!cell) {
            r.status = NtpServerFileResult::Status::Bad;
            r.error = u"NTPServer.ini ends after %1 of its cells"_s.arg(row);
            return r;
        }
        r.names[std::size_t(row)] = fittedServerName(fromWin1252(*cell));
        r.rows = int(row) + 1;
    }
    r.status = NtpServerFileResult::Status::Loaded;
    return r;
}

}  // namespace

NtpServerFileResult parseNtpServerFile(QByteArrayView bytes) {
    QByteArray copy = bytes.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return parse(buffer);
}

NtpServerFileResult readNtpServerFile(const QString& path) {
    QFile f(path);
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly)) {
        NtpServerFileResult r;
        r.status = NtpServerFileResult::Status::Bad;
        r.error = u"%1: %2"_s.arg(path, f.errorString());
        return r;
    }
    return parse(f);
}

bool writeNtpServerFile(const QString& path, const std::array<QString, kServerRows>& names,
                        QString* error) {
    QByteArray text = "1\r\n" + QByteArray::number(kServerRows) + "\r\n";
    // A line end inside a name would shift every cell after it.
    for (const QString& n : names)
        text += toWin1252(fittedServerName(n)).replace('\r', ' ').replace('\n', ' ') + "\r\n";
    const QString failure = saveFileSafely(path, text);
    if (error) *error = failure;
    return failure.isEmpty();
}

}  // namespace quorva::network
