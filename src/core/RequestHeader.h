#pragma once
// The frame of the device protocol: a 16-byte request header, optionally
// followed by exactly 1024 data bytes. Numbers are big-endian on the wire.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorva {

inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kBlockSize = 1024;
inline constexpr std::size_t kFrameSize = kHeaderSize + kBlockSize;  // 1040

// Fixed buffers of the link, sized once for the whole run.
inline constexpr std::size_t kSendAreaSize = 65535;
inline constexpr std::size_t kReceiveBufferSize = 200000;
inline constexpr std::size_t kUploadAreaSize = 500000;
// A 16-bit length allows no more than 64 blocks.
inline constexpr std::size_t kIncomingImageBlocks = 64;
inline constexpr std::size_t kIncomingImageSize = kIncomingImageBlocks * kBlockSize;

using Frame = std::array<std::uint8_t, kFrameSize>;

// Offsets into a request or reply header.
namespace header {
inline constexpr std::size_t kMagicB = 0;
inline constexpr std::size_t kMagicF = 1;
inline constexpr std::size_t kAck = 2;
inline constexpr std::size_t kCommand = 3;
inline constexpr std::size_t kLength = 4;        // bytes 4-6
inline constexpr std::size_t kBlockNumber = 12;  // bytes 12-13
}  // namespace header

// The acknowledgement byte of a reply that accepts its request.
inline constexpr std::uint8_t kAcknowledge = 6;
// Byte 6 of a final programming result that reports success ("0").
inline constexpr std::uint8_t kResultSuccess = '0';

// Command codes, as they stand in header byte 3.
namespace command {
inline constexpr std::uint8_t kSetupUpload = 83;
inline constexpr std::uint8_t kFirmwareUpload = 96;
inline constexpr std::uint8_t kSetupDownload = 107;
inline constexpr std::uint8_t kNtpSend = 112;
inline constexpr std::uint8_t kNtpRead = 113;
inline constexpr std::uint8_t kNetworkSend = 114;
inline constexpr std::uint8_t kNetworkRead = 115;
inline constexpr std::uint8_t kMonitoringSend = 116;
inline constexpr std::uint8_t kMonitoringRead = 117;
inline constexpr std::uint8_t kTimeRead = 118;
inline constexpr std::uint8_t kLogin = 119;
inline constexpr std::uint8_t kPasswordChange = 120;
inline constexpr std::uint8_t kFirmwareVersion = 121;
inline constexpr std::uint8_t kClockSet = 122;
inline constexpr std::uint8_t kKeepAlive = 128;
inline constexpr std::uint8_t kCameraScan = 129;
inline constexpr std::uint8_t kStreamingSend = 160;
inline constexpr std::uint8_t kStreamingRead = 161;
inline constexpr std::uint8_t kTemperature = 165;
inline constexpr std::uint8_t kCounterRead = 171;
inline constexpr std::uint8_t kCounterClear = 172;
inline constexpr std::uint8_t kPresetTest = 174;
inline constexpr std::uint8_t kManualEvent = 175;
inline constexpr std::uint8_t kReset = 191;
}  // namespace command

// Number of 1024-byte blocks a transfer of `total` bytes takes. A total that
// is an exact multiple of 1024 still gets one more (empty) block: the device
// counts blocks this way, so the client must too.
constexpr int blockCountFor(std::uint32_t total) {
    return static_cast<int>(total / kBlockSize) + 1;
}

}  // namespace quorva
