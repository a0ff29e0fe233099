/*
 * Reads camera.txt into a list of makers with their codes, schemes and types. linesOf cuts the
 * bounded bytes into lines of limited length, makerName recognises a maker's "#N-Name" line, and
 * parseCameraList walks the lines from the third one on, reading each maker's following lines
 * according to whether it is the first maker or a later one.
 */
#include "network/CameraList.h"

#include <QFile>

#include "core/BoundedRead.h"
#include "core/Text.h"

namespace quorva::network {
namespace {

// Splits into lines at LF (a CR before it is dropped), each cut to its limit.
QStringList linesOf(QByteArrayView bytes) {
    QStringList lines;
    // Only the first kMaxFileBytes are looked at, even when more bytes are passed in.
    const QByteArrayView all = bytes.first(std::min(bytes.size(), CameraList::kMaxFileBytes));
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        // A last line without LF is still taken; a final LF adds no empty line because the loop
        // ends when start reaches the size.
        const bool last = end < 0;
        if (last) end = all.size();
        QByteArrayView line = all.sliced(start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        lines << fromWin1252(
            line.first(std::min<qsizetype>(line.size(), CameraList::kMaxLineLength)));
        start = end + 1;
    }
    return lines;
}

// "#" + one to three digits + "-" + name.
std::optional<QString> makerName(const QString& line) {
    if (!line.startsWith(u'#')) return std::nullopt;
    qsizetype i = 1;
    while (i < line.size() && i <= 3 && line[i].isDigit()) ++i;
    // Example: "#12-Axis" stops at i = 3 and gives "Axis"; "#-X" fails because no digit was found
    // (i == 1).
    if (i == 1 || i >= line.size() || line[i] != u'-') return std::nullopt;
    return line.mid(i + 1);
}

}  // namespace

std::optional<int> CameraList::makerWithCode(int code) const {
    for (int i = 0; i < makers.size(); ++i)
        if (makers[i].code == code) return i;
    return std::nullopt;
}

CameraList parseCameraList(QByteArrayView bytes) {
    const QStringList lines = linesOf(bytes);
    CameraList list;
    qsizetype i = 2;  // lines 1 and 2 are not makers
    while (i < lines.size() && list.makers.size() < CameraList::kMaxMakers) {
        const auto name = makerName(lines[i]);
        ++i;
        if (!name) continue;  // before the first maker, or between makers
        CameraMaker maker;
        maker.name = *name;
        // The first maker has no code or scheme line; its code stays empty and rtsp false.
        if (list.makers.isEmpty()) {
            for (int k = 0; k < 2 && i < lines.size(); ++k) maker.types << lines[i++];
        } else {
            if (i < lines.size()) {
                bool ok = false;
                // mid(1, 3) takes characters 2-4; text that is no number gives code 0, which still
                // counts as a code.
                const int code = lines[i++].mid(1, 3).trimmed().toInt(&ok, 10);
                maker.code = ok ? code : 0;
            }
            if (i < lines.size()) maker.rtsp = !lines[i++].startsWith(u'h');
            // Type lines beyond kMaxTypes are read past but not kept, so the next maker's "#" line
            // is still found.
            while (i < lines.size() && lines[i].size() >= 2) {
                if (maker.types.size() < CameraList::kMaxTypes) maker.types << lines[i];
                ++i;
            }
        }
        list.makers << maker;
    }
    return list;
}

CameraList readCameraList(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return parseCameraList(readAtMost(f, CameraList::kMaxFileBytes));
}

}  // namespace quorva::network
