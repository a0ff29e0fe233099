// The block transfers: setup and firmware uploads (one 1040-byte frame per
// block, each acknowledged) and setup and counter downloads (one header-only
// request per 1024-byte block), and the areas they read from and write to.

#include <algorithm>
#include <cstring>

#include "core/ByteIO.h"
#include "core/DeviceLink.h"
#include "core/LinkShared.h"

using namespace Qt::StringLiterals;

namespace quorva {

using namespace linkshared;

bool DeviceLink::prepareSetupUpload(std::span<const std::uint8_t> image) {
    // A setup's length travels in 16 bits.
    if (image.size() > kSendAreaSize) return false;
    // Only the image's own blocks go out: behind the image the last one
    // carries zeros, never the bytes an earlier upload left in the area.
    const std::size_t blocksEnd =
        std::size_t(blockCountFor(std::uint32_t(image.size()))) * kBlockSize;
    const auto area = m_buf->uploadArea(blocksEnd);
    std::memcpy(area.data(), image.data(), image.size());
    std::memset(area.data() + image.size(), 0, blocksEnd - image.size());
    m_uploadLength = static_cast<std::uint32_t>(image.size());
    return true;
}

bool DeviceLink::prepareFirmwareUpload(std::span<const std::uint8_t> image) {
    if (image.size() > kUploadAreaSize) return false;
    // The last block goes whole: behind the image it carries zeros, never the
    // bytes an earlier upload left in the area.
    const std::size_t blocksEnd = std::min(
        std::size_t(blockCountFor(std::uint32_t(image.size()))) * kBlockSize, kUploadAreaSize);
    const auto area = m_buf->uploadArea(blocksEnd);
    std::memcpy(area.data(), image.data(), image.size());
    std::memset(area.data() + image.size(), 0, blocksEnd - image.size());
    m_uploadLength = static_cast<std::uint32_t>(image.size());
    return true;
}

// --- block transfers ----------------------------------------------------

void DeviceLink::startUpload(std::uint8_t commandCode, std::uint32_t total) {
    m_buf->headerTemplate.fill(0);
    // No frame is longer than this; clearing all 64 KiB of the send area
    // cost as much as a block of the transfer.
    std::memset(m_buf->send.data(), 0, kFrameSize);
    m_currentCommand = commandCode;
    m_blockCount = blockCountFor(total);
    // Every block goes out as a frame and comes back as an acknowledgement.
    setRequestDeadline(std::size_t(m_blockCount) * (kFrameSize + kHeaderSize));
    Q_EMIT progressRange(m_blockCount);
    Q_EMIT progressValue(0);
    ByteWriter h(m_buf->headerTemplate);
    h.u8('B');
    h.u8('F');
    h.u8(0);
    h.u8(commandCode);
    if (commandCode == command::kFirmwareUpload) {
        h.be24(total);
    } else {
        h.u8(0);
        h.be16(total & 0xFFFF);
    }
    m_blockIndex = 0;
    sendUploadBlock();
}

void DeviceLink::sendUploadBlock() {
    auto& b = *m_buf;
    const auto upload = b.uploadArea(0);
    b.headerTemplate[header::kBlockNumber] = static_cast<std::uint8_t>(m_blockIndex >> 8);
    b.headerTemplate[header::kBlockNumber + 1] = static_cast<std::uint8_t>(m_blockIndex);
    std::memcpy(b.send.data(), b.headerTemplate.data(), kHeaderSize);
    // The last block goes whole; what lies past the upload area (a firmware
    // image of nearly 500000 bytes, or an upload with nothing prepared) is
    // sent as zeros rather than read beyond it.
    const std::size_t offset = std::size_t(m_blockIndex) * kBlockSize;
    const std::size_t n = offset < upload.size() ? std::min(kBlockSize, upload.size() - offset) : 0;
    if (n) std::memcpy(b.send.data() + kHeaderSize, upload.data() + offset, n);
    if (n < kBlockSize) std::memset(b.send.data() + kHeaderSize + n, 0, kBlockSize - n);
    sendFrame(int(kFrameSize));
}

void DeviceLink::uploadReply(std::span<const std::uint8_t> reply, bool& flag, LinkRequest request) {
    if (byteAt(reply, header::kAck) != kAcknowledge ||
        byteAt(reply, header::kCommand) != m_currentCommand) {
        failWithWarning(5, request);
        return;
    }
    ++m_blockIndex;
    Q_EMIT progressValue(m_blockIndex);
    if (m_blockIndex < m_blockCount) {
        sendUploadBlock();
        return;
    }
    flag = false;
    m_pending.awaitingResult = true;
    m_resultFor = request;
    m_resultTimer.setInterval(request == LinkRequest::FirmwareUpload
                                  ? m_timings.firmwareResultWaitMs
                                  : m_timings.resultWaitMs);
    m_resultTimer.start();
    Q_EMIT transferStatusText(mainEntry(4));
}

void DeviceLink::startDownload(std::uint8_t commandCode) {
    m_buf->headerTemplate.fill(0);
    std::memset(m_buf->send.data(), 0, kFrameSize);
    // A short image must not be completed by the blocks of an earlier one.
    if (commandCode == command::kSetupDownload) {
        const auto image = m_buf->incomingImage();
        std::memset(image.data(), 0, image.size());
    }
    m_currentCommand = commandCode;
    m_buf->headerTemplate[header::kMagicB] = 'B';
    m_buf->headerTemplate[header::kMagicF] = 'F';
    m_buf->headerTemplate[header::kCommand] = commandCode;
    std::memcpy(m_buf->send.data(), m_buf->headerTemplate.data(), kHeaderSize);
    m_blockIndex = 0;
    m_downloadLength = 0;
    sendFrame(int(kHeaderSize));
}

void DeviceLink::downloadReply(std::span<const std::uint8_t> reply, bool setup) {
    ByteReader r(reply);
    if (r.u8At(header::kCommand) != m_currentCommand) {
        // Not ours: the reply time-out, which this reply does not count
        // against, ends the request if nothing better comes.
        if (m_replyRemainingMs >= 0) armReplyTimeout(m_replyRemainingMs);
        return;
    }
    // A block the device does not acknowledge is no part of the setup or the
    // counts, whatever bytes come with it: the download ends there, refused,
    // as an upload does: said in a box, and the transfer dialog closes.
    if (r.u8At(header::kAck) != kAcknowledge) {
        (setup ? m_pending.pendingSetupLoad : m_pending.pendingCounterRead) = false;
        failWithWarning(5, setup ? LinkRequest::SetupLoad : LinkRequest::CounterRead);
        return;
    }
    if (m_blockIndex == 0) {
        m_downloadLength =
            setup ? int(r.be16At(5)) : int((std::uint32_t(r.u8At(4)) << 16) | r.be16At(5));
        m_blockCount = blockCountFor(std::uint32_t(m_downloadLength));
        // The length is known now: the rest of the download has until the
        // remaining blocks' requests and replies could take.
        setRequestDeadline(std::size_t(m_blockCount) * (kFrameSize + kHeaderSize));
        Q_EMIT progressRange(m_blockCount);
    }
    // A block past the end of its target is not stored, and one that
    // reaches past the end is cut there: an announced length beyond the
    // target never writes past it.
    std::span<std::uint8_t> target =
        setup
            ? m_buf->incomingImage()
            : m_buf->uploadArea(std::min(std::size_t(m_blockCount) * kBlockSize, kUploadAreaSize));
    const std::size_t offset = std::size_t(m_blockIndex) * kBlockSize;
    if (offset < target.size() && reply.size() > kHeaderSize) {
        const std::size_t n =
            std::min({kBlockSize, target.size() - offset, reply.size() - kHeaderSize});
        std::memcpy(target.data() + offset, reply.data() + kHeaderSize, n);
    }
    ++m_blockIndex;
    Q_EMIT progressValue(m_blockIndex);
    if (m_blockIndex < m_blockCount) {
        m_buf->headerTemplate[header::kBlockNumber] = static_cast<std::uint8_t>(m_blockIndex >> 8);
        m_buf->headerTemplate[header::kBlockNumber + 1] = static_cast<std::uint8_t>(m_blockIndex);
        std::memcpy(m_buf->send.data(), m_buf->headerTemplate.data(), kHeaderSize);
        sendFrame(int(kHeaderSize));
        return;
    }
    if (setup) {
        m_pending.pendingSetupLoad = false;
        Q_EMIT transferStatusColour(StatusColour::Green);
        Q_EMIT transferStatusText(mainEntry(6));
        const std::size_t received =
            std::min(std::size_t(m_blockCount) * kBlockSize, kIncomingImageSize);
        const DecodeStatus status =
            m_readSetup(std::span<const std::uint8_t>(m_buf->incomingImage().data(), received));
        if (status == DecodeStatus::GlobalRestored)
            Q_EMIT messageBox(BoxKind::Warning, mainEntry(2));
        m_closeTimer.start();
        Q_EMIT setupLoaded(status);
        finish(LinkRequest::SetupLoad, LinkOutcome::Done);
    } else {
        m_pending.pendingCounterRead = false;
        Q_EMIT transferStatusText(literal(u"Zählerstände empfangen!"_s));
        m_closeTimer.start();
        Q_EMIT counterDataReceived();
        finish(LinkRequest::CounterRead, LinkOutcome::Done);
    }
}

std::span<const std::uint8_t> DeviceLink::uploadArea() const {
    // Those who read the counters read the whole area, whatever the last
    // download reached.
    return m_buf->uploadArea(kUploadAreaSize);
}
std::span<const std::uint8_t> DeviceLink::incomingSetupImage() const {
    return m_buf->incomingImage();
}

}  // namespace quorva
