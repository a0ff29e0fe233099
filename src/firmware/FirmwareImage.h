#pragma once
// Firmware images and the device's version answer: both begin with a 64-byte
// header holding the magic "KVT", the release, the creation date and, once an
// image has been programmed, the time of programming that QUORVA stamps into
// the copy it uploads.

#include <cstdint>
#include <optional>
#include <span>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/RequestHeader.h"

namespace quorva::firmware {

inline constexpr std::size_t kFirmwareHeaderSize = 64;
// The device link's upload data area.
inline constexpr std::size_t kMaxImageSize = kUploadAreaSize;

struct FirmwareHeader {
    QByteArray release;  // bytes 15-19 as they stand
    std::uint8_t century = 0, year = 0, month = 0, day = 0;
    bool programmed = false;  // byte 39 is 1
    std::uint8_t progDay = 0, progMonth = 0, progYear = 0;
    std::uint8_t progHour = 0, progMinute = 0, progSecond = 0;
};

// Nothing unless `bytes` begins with "KVT"; fields past the end read as 0.
std::optional<FirmwareHeader> decodeFirmwareHeader(std::span<const std::uint8_t> bytes);

// The release as the window shows it (Windows-1252 text).
QString releaseText(const FirmwareHeader& h);
// "DD.MM.CCYY", e.g. 13.07.2016.
QString createdText(const FirmwareHeader& h);
// "DD.MM.YY      HH:MM:SS" (six blanks), or nothing when not programmed.
std::optional<QString> programmedText(const FirmwareHeader& h);

enum class ImageCheck { Ok, NoMagic, TooShort, TooLong };
// An image must begin with "KVT", hold its whole header and fit the upload area.
ImageCheck checkImage(std::span<const std::uint8_t> image);

// The texts the programming question is built from (the window's entries 2-5).
struct QuestionTexts {
    QString first, fileLabel, versionLabel, createdLabel;
};
QString programmingQuestion(const QuestionTexts& t, const QString& fileName,
                            const FirmwareHeader& h);

// Byte 39 = 1 and the local date and time of `now` into bytes 40-45. The
// image must hold its header.
void stampProgrammingTime(std::span<std::uint8_t> image, const QDateTime& now);

// How many 1024-byte blocks the upload of `length` bytes sends.
inline int uploadBlockCount(std::size_t length) {
    return blockCountFor(static_cast<std::uint32_t>(length));
}

// The version request: a 1040-byte frame with command 121 and nothing else.
Frame buildVersionFrame();

}  // namespace quorva::firmware
