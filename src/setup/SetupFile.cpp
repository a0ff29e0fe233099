/*
 * Turns SetupData and a background picture into the setup file's bytes and reads them back. The
 * write path encodes the image, or a blank one when it is null, as a bitmap, lays out four
 * length-prefixed sections (header, both setups, global block, picture) and hands the bytes to
 * saveFileSafely. The read path bounds the file size, reads everything, and has parseSetupFile
 * check every length and decode the picture before any of `data` is touched. Only then are the
 * blocks decoded, the alarm and dome settings repaired and the selection reset.
 */
#include "setup/SetupFile.h"

#include <QDir>
#include <QFile>

#include "core/ByteIO.h"
#include "core/SafeSave.h"
#include "setup/AlarmRules.h"
#include "setup/Bitmap.h"
#include "setup/TrackingRules.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

// Any error other than None makes the result's ok() false; the default-constructed result stands
// for success.
SetupFileResult failure(SetupFileError e, const QString& message) {
    return {e, message};
}

}  // namespace

QByteArray buildSetupFile(const SetupData& data, const QImage& picture, const QDateTime& now) {
    // A null image becomes blankPicture(), so every written file has a picture section.
    return buildSetupFileWithBitmap(data, encodeBitmap(picture.isNull() ? blankPicture() : picture),
                                    now);
}

QByteArray buildSetupFileWithBitmap(const SetupData& data, const QByteArray& bmp,
                                    const QDateTime& now) {
    // There are four 4-byte length fields. The single setup length covers both setups, so a
    // 1000-byte bitmap gives 16 + 39 + 2·kSetupBytes + kGlobalBytes + 1000.
    const qsizetype total = 4 + kFileHeaderLength + 4 + 2 * qsizetype(kSetupBytes) + 4 +
                            qsizetype(kGlobalBytes) + 4 + bmp.size();
    QByteArray out(total, '\0');
    ByteWriter w(bytesOf(out));
    w.le32(kFileHeaderLength);
    // The header starts zeroed and the version bytes go first; bytes 3 to 8 then hold the
    // two-digit year, month, day, hour, minute and second of `now`.
    std::uint8_t header[kFileHeaderLength] = {};
    std::copy(kImageVersion.begin(), kImageVersion.end(), header);
    header[3] = static_cast<std::uint8_t>(now.date().year() % 100);
    header[4] = static_cast<std::uint8_t>(now.date().month());
    header[5] = static_cast<std::uint8_t>(now.date().day());
    header[6] = static_cast<std::uint8_t>(now.time().hour());
    header[7] = static_cast<std::uint8_t>(now.time().minute());
    header[8] = static_cast<std::uint8_t>(now.time().second());
    w.bytes(header, sizeof header);
    // The setup length is written once, and the reader takes two blocks of that length.
    w.le32(static_cast<std::uint32_t>(kSetupBytes));
    std::array<std::uint8_t, kSetupBytes> setupBytes;
    // The total above counts two setup blocks; the assertion at the end catches a writer position
    // that disagrees with it.
    for (const Setup& s : data.setups) {
        setupToBytes(s, setupBytes);
        w.bytes(setupBytes.data(), setupBytes.size());
    }
    w.le32(static_cast<std::uint32_t>(kGlobalBytes));
    std::array<std::uint8_t, kGlobalBytes> globalBytes;
    globalToBytes(data.global, globalBytes);
    w.bytes(globalBytes.data(), globalBytes.size());
    w.le32(static_cast<std::uint32_t>(bmp.size()));
    w.bytes(bmp);
    Q_ASSERT(w.ok() && w.pos() == static_cast<std::size_t>(total));
    return out;
}

SetupFileResult parseSetupFile(const QByteArray& bytes, SetupData& data, QImage& picture,
                               QByteArray* bitmap) {
    ByteReader r(bytes);
    // Every early end gets the same error kind, with the section it ended in and the file's size.
    auto truncated = [&](const char* what) {
        return failure(SetupFileError::Truncated,
                       u"setup file: file ends inside the %1 (%2 bytes)"_s.arg(
                           QLatin1StringView(what), QString::number(bytes.size())));
    };

    const std::uint32_t h = r.le32();
    if (!r.ok()) return truncated("header length");
    // Header lengths 0 to 39 are accepted; the header bytes are skipped and never interpreted.
    if (h >= 40)
        return failure(SetupFileError::LengthBeyondLimit,
                       u"setup file: header length %1 exceeds 39"_s.arg(h));
    auto header = r.take(h);
    if (!r.ok()) return truncated("header");

    const std::uint32_t s = r.le32();
    if (!r.ok()) return truncated("setup length");
    // A shorter block than kSetupBytes is accepted and passed on as it is.
    if (s > kSetupBytes)
        return failure(SetupFileError::LengthBeyondLimit,
                       u"setup file: setup length %1 exceeds %2"_s.arg(s).arg(kSetupBytes));
    auto setup1 = r.take(s);
    // Both takes use `s`, and one ok() check after them covers a file that ends inside either
    // setup.
    auto setup2 = r.take(s);
    if (!r.ok()) return truncated("setups");

    const std::uint32_t g = r.le32();
    if (!r.ok()) return truncated("global block length");
    if (g > kGlobalBytes)
        return failure(SetupFileError::LengthBeyondLimit,
                       u"setup file: global block length %1 exceeds %2"_s.arg(g).arg(kGlobalBytes));
    auto global = r.take(g);
    if (!r.ok()) return truncated("global block");

    const std::uint32_t n = r.le32();
    if (!r.ok()) return truncated("picture length");
    // An oversized picture length is reported as BadPicture, not Truncated, before the reader
    // tries to take it.
    if (n > kMaxPictureBytes)
        return failure(SetupFileError::BadPicture,
                       u"setup file: picture length %1 exceeds %2"_s.arg(n).arg(kMaxPictureBytes));
    auto pic = r.take(n);
    if (!r.ok())
        return failure(
            SetupFileError::Truncated,
            u"setup file: picture length %1 but only %2 bytes follow"_s.arg(n).arg(r.remaining()));
    QString why;
    // fromRawData wraps the span without copying it; `why` receives the reason when decoding
    // fails.
    QImage image = decodeBitmap(
        QByteArray::fromRawData(reinterpret_cast<const char*>(pic.data()), qsizetype(pic.size())),
        &why);
    if (image.isNull()) return failure(SetupFileError::BadPicture, u"setup file: "_s + why);
    image.detach();  // the bytes it was read from belong to the caller

    // Everything is good: only now does the setup in memory change.
    Q_UNUSED(header);
    // Each check has passed by this point, so a failure above never leaves `data` half replaced.
    setupFromBytes(data.setups[0], setup1);
    setupFromBytes(data.setups[1], setup2);
    globalFromBytes(data.global, global);
    // The repairs run on the freshly decoded blocks, after all three are in place.
    alarm::repairAlarmSettings(data);
    tracking::repairDomeAccess(data.global);
    data.currentSetup = 0;
    data.currentBank = 0;
    data.currentSlot = 0;
    picture = image;
    // The bitmap is copied out of `bytes`, so the caller can keep it for writeSetupFileWithBitmap
    // after `bytes` is gone.
    if (bitmap)
        *bitmap = QByteArray(reinterpret_cast<const char*>(pic.data()), qsizetype(pic.size()));
    return {};
}

SetupFileResult readSetupFile(const QString& path, SetupData& data, QImage& picture,
                              QByteArray* bitmap) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return failure(SetupFileError::Io, u"setup file: cannot open %1: %2"_s.arg(
                                               QDir::toNativeSeparators(path), f.errorString()));
    // The largest sound file is the fixed part plus the largest picture.
    const qint64 limit =
        4 + 39 + 4 + 2 * qint64(kSetupBytes) + 4 + qint64(kGlobalBytes) + 4 + kMaxPictureBytes;
    // Only the picture's length can grow beyond the fixed part, so an oversized file counts as a
    // bad picture.
    if (f.size() > limit)
        return failure(SetupFileError::BadPicture,
                       u"setup file: %1 is %2 bytes, larger than any setup file"_s
                           .arg(QDir::toNativeSeparators(path))
                           .arg(f.size()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return failure(SetupFileError::Io, u"setup file: cannot read %1: %2"_s.arg(
                                               QDir::toNativeSeparators(path), f.errorString()));
    return parseSetupFile(bytes, data, picture, bitmap);
}

namespace {

// saveFileSafely signals success with an empty error string.
SetupFileResult saveFile(const QString& path, const QByteArray& bytes) {
    const QString error = saveFileSafely(path, bytes);
    if (!error.isEmpty()) return failure(SetupFileError::Io, u"setup file: "_s + error);
    return {};
}

}  // namespace

SetupFileResult writeSetupFile(const QString& path, const SetupData& data, const QImage& picture,
                               const QDateTime& now) {
    // This path encodes the picture again; writeSetupFileWithBitmap writes stored bytes unchanged.
    return saveFile(path, buildSetupFile(data, picture, now));
}

SetupFileResult writeSetupFileWithBitmap(const QString& path, const SetupData& data,
                                         const QByteArray& bitmap, const QDateTime& now) {
    return saveFile(path, buildSetupFileWithBitmap(data, bitmap, now));
}

}  // namespace quorva
