#pragma once
// What the files of DeviceLink share and no other code sees: the link's
// buffers, its logging category and the helpers that name texts and read
// reply bytes. Included only by src/core/DeviceLink.cpp and src/core/Link*.cpp.
//
// The files: DeviceLink.cpp (construction, connection and socket events,
// sending, the reply time-out, the handlers of windows), LinkFraming.cpp
// (gathering bytes into whole replies, and the dispatcher), LinkTransfers.cpp
// (block uploads and downloads), LinkRequests.cpp (the transfer dialog's
// requests: their start and their replies), LinkLogin.cpp (the login),
// LinkKeepAlive.cpp (the keep-alive exchange) and LinkStreams.cpp (the event
// log read and the unframed streams). The public types are in LinkTypes.h.

#include <array>
#include <cstdint>
#include <span>

#include <QLoggingCategory>
#include <QString>

#include "core/ByteIO.h"
#include "core/DeviceLink.h"

Q_DECLARE_LOGGING_CATEGORY(lcLink)

namespace quorva {

// All buffers of the link, allocated once when the link is built and reused
// for every request: nothing is allocated per block.
struct DeviceLink::Buffers {
    std::array<std::uint8_t, kHeaderSize> headerTemplate{};
    std::array<std::uint8_t, kSendAreaSize> send{};
    std::array<std::uint8_t, kReceiveBufferSize> receive{};
    std::array<std::uint8_t, kUploadAreaSize> upload{};
    std::array<std::uint8_t, kIncomingImageSize> incoming{};
    std::array<std::uint8_t, kBlockSize> replyArea{};
};

namespace linkshared {

inline LinkText mainEntry(int n) {
    return {MessageTableId::Main, n, {}};
}
inline LinkText transferEntry(int n) {
    return {MessageTableId::Transfer, n, {}};
}
inline LinkText connectionEntry(int n) {
    return {MessageTableId::Connection, n, {}};
}
inline LinkText literal(const QString& text) {
    return {MessageTableId::Main, 0, text};
}

inline std::uint8_t byteAt(std::span<const std::uint8_t> reply, std::size_t i) {
    return ByteReader(reply).u8At(i);
}

// A reply to a request for data that brings no data and no acknowledgement:
// the device saying no. Its missing bytes must not pass for data of zeros.
inline bool declined(std::span<const std::uint8_t> reply) {
    return reply.size() <= kHeaderSize && byteAt(reply, header::kAck) != kAcknowledge;
}

}  // namespace linkshared

}  // namespace quorva
