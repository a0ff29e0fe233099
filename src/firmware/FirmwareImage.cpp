#include "firmware/FirmwareImage.h"

#include <cstring>

#include "core/ByteIO.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace quorva::firmware {

namespace {
QString two(int v) {
    return u"%1"_s.arg(v, 2, 10, QChar(u'0'));
}
}  // namespace

std::optional<FirmwareHeader> decodeFirmwareHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 3 || std::memcmp(bytes.data(), "KVT", 3) != 0) return std::nullopt;
    const ByteReader r(bytes);
    FirmwareHeader h;
    for (std::size_t i = 15; i < 20; ++i) h.release.append(char(r.u8At(i)));
    h.century = r.u8At(20);
    h.year = r.u8At(21);
    h.month = r.u8At(22);
    h.day = r.u8At(23);
    h.programmed = r.u8At(39) == 1;
    h.progDay = r.u8At(40);
    h.progMonth = r.u8At(41);
    h.progYear = r.u8At(42);
    h.progHour = r.u8At(43);
    h.progMinute = r.u8At(44);
    h.progSecond = r.u8At(45);
    return h;
}

QString releaseText(const FirmwareHeader& h) {
    return fromWin1252(h.release);
}

QString createdText(const FirmwareHeader& h) {
    return two(h.day) + u'.' + two(h.month) + u'.' + two(h.century) + two(h.year);
}

std::optional<QString> programmedText(const FirmwareHeader& h) {
    if (!h.programmed) return std::nullopt;
    return two(h.progDay) + u'.' + two(h.progMonth) + u'.' + two(h.progYear) + u"      "_s +
           two(h.progHour) + u':' + two(h.progMinute) + u':' + two(h.progSecond);
}

ImageCheck checkImage(std::span<const std::uint8_t> image) {
    if (image.size() < 3 || std::memcmp(image.data(), "KVT", 3) != 0) return ImageCheck::NoMagic;
    if (image.size() < kFirmwareHeaderSize) return ImageCheck::TooShort;
    if (image.size() > kMaxImageSize) return ImageCheck::TooLong;
    return ImageCheck::Ok;
}

QString programmingQuestion(const QuestionTexts& t, const QString& fileName,
                            const FirmwareHeader& h) {
    return t.first + u"\n\n\n"_s + t.fileLabel + u"   "_s + fileName + u"\n\n"_s + t.versionLabel +
           u"   "_s + releaseText(h) + u"\n\n"_s + t.createdLabel + u"    "_s + createdText(h);
}

void stampProgrammingTime(std::span<std::uint8_t> image, const QDateTime& now) {
    if (image.size() < kFirmwareHeaderSize) return;
    const QDate d = now.date();
    const QTime t = now.time();
    image[39] = 1;
    image[40] = std::uint8_t(d.day());
    image[41] = std::uint8_t(d.month());
    image[42] = std::uint8_t(d.year() % 100);
    image[43] = std::uint8_t(t.hour());
    image[44] = std::uint8_t(t.minute());
    image[45] = std::uint8_t(t.second());
}

Frame buildVersionFrame() {
    Frame f{};
    f[header::kMagicB] = 'B';
    f[header::kMagicF] = 'F';
    f[header::kCommand] = command::kFirmwareVersion;
    return f;
}

}  // namespace quorva::firmware
