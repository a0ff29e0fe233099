#pragma once
// The device form of the setup: a 1024-byte header (magic, version, build
// time, section and segment tables) followed by one tagged segment per area
// slot of both setups and the global segment. Numbers are big-endian.

#include <array>
#include <cstdint>
#include <span>

#include <QByteArray>
#include <QDateTime>

#include "core/SetupImageReader.h"
#include "setup/SetupData.h"

namespace quorva {

inline constexpr std::size_t kImageHeaderSize = 1024;
inline constexpr std::size_t kMainSegmentSize = 253;
inline constexpr std::size_t kGlobalSegmentSize = 3892;
// Largest image the encoder can build (every alarm area in mode 3): the
// defaults' size.
inline constexpr std::size_t kMaxImageSize = 9144;
// Space the device link clears for an image.
inline constexpr std::size_t kImageBufferSize = 65535;

std::size_t alarmSegmentSize(int mode);  // 268, 257 or 251; 0 for another mode

struct SegmentTable {
    std::uint16_t sectionLength[2] = {};  // s1, s2
    std::uint16_t globalLength = 0;       // g
    std::uint16_t segmentLength[2][kSlots] = {};
    std::uint16_t segmentOffset[2][kSlots] = {};
    std::uint16_t globalOffset = 0;
};

struct EncodedImage {
    QByteArray bytes;  // the whole image, its length is what an upload announces
    SegmentTable table;
};

// Builds the image of bank 0 of both setups and the global block. `now` is
// the PC's local time written into the header.
EncodedImage encodeSetupImage(const SetupData& data, const QDateTime& now);

// Reads a received image into `data`. A slot whose segment lacks its tag, has
// an unknown mode, or lies outside the image keeps its contents.
DecodeStatus decodeSetupImage(std::span<const std::uint8_t> image, SetupData& data);

// What the device link reads every downloaded image with: decodeSetupImage
// into `data`, which must outlive the link.
SetupImageReader setupImageReader(SetupData& data);

}  // namespace quorva
