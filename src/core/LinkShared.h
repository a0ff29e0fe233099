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
#include <memory>
#include <span>
#include <vector>

#include <QLoggingCategory>
#include <QString>

#include "core/ByteIO.h"
#include "core/DeviceLink.h"

Q_DECLARE_LOGGING_CATEGORY(lcLink)

namespace quorva {

// The buffers of the link. The frame being sent and a data reply's block are
// small and always there. The large areas are taken when a request first
// needs them and then kept for the link's life: a link that only pushes a
// setup (one of hundreds in a fleet) costs what that push needs, and a
// request that comes again, block after block or picture after picture,
// allocates nothing.
struct DeviceLink::Buffers {
    std::array<std::uint8_t, kHeaderSize> headerTemplate{};
    std::array<std::uint8_t, kFrameSize> send{};
    std::array<std::uint8_t, kBlockSize> replyArea{};

    // The bytes of a reply until it is whole. Taken at the first data event
    // and never cleared (no byte past those gathered is read), so its pages
    // become memory only as far as replies have filled it.
    std::uint8_t* receiveArea() {
        if (!receive) receive = std::make_unique_for_overwrite<std::uint8_t[]>(kReceiveBufferSize);
        return receive.get();
    }
    // The data of uploads and the target of the counter download, at least
    // `size` bytes long: grown with zeros, never shrunk.
    std::span<std::uint8_t> uploadArea(std::size_t size) {
        if (upload.size() < size) upload.resize(size);
        return upload;
    }
    // The target of the setup download, all of it.
    std::span<std::uint8_t> incomingImage() {
        if (incoming.size() < kIncomingImageSize) incoming.resize(kIncomingImageSize);
        return incoming;
    }

private:
    std::unique_ptr<std::uint8_t[]> receive;
    std::vector<std::uint8_t> upload;
    std::vector<std::uint8_t> incoming;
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
