#include "core/SafeSave.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

// Makes the rename of a just-saved file durable, so a power loss right after
// saving cannot bring the old directory entry back. Best effort: both names
// lead to a complete file, so a failure here cannot leave a damaged one.
void syncFolder(const QString& path) {
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

QString saveFileSafely(const QString& path, QByteArrayView bytes) {
    const QString shown = QDir::toNativeSeparators(path);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return u"cannot write %1: %2"_s.arg(shown, f.errorString());
    // Leaving without commit() discards the temporary; the old file stays.
    auto failed = [&](const QString& reason) {
        f.cancelWriting();
        return u"cannot write %1: %2"_s.arg(shown, reason);
    };
    if (f.write(bytes.data(), bytes.size()) != bytes.size()) return failed(f.errorString());
    // A small file sits in the device's buffer until this flush; commit()
    // would flush it too, but drops that flush's error and renames anyway.
    if (!f.flush()) return failed(f.errorString());
    // commit() syncs as well and ignores the result; a file the disk did not
    // take must not replace the old one.
    if (::fsync(f.handle()) != 0) return failed(QString::fromLocal8Bit(std::strerror(errno)));
    if (!f.commit()) return u"cannot write %1: %2"_s.arg(shown, f.errorString());
    syncFolder(path);
    return {};
}

QString saveImageSafely(const QString& path, const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return u"cannot write %1: the picture does not encode as %2"_s.arg(
            QDir::toNativeSeparators(path), QLatin1StringView(format));
    return saveFileSafely(path, bytes);
}

}  // namespace quorva
