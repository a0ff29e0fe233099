// The transfer dialog's requests: the start of the request of the first set
// pending flag, and the handling of their replies (acknowledgements,
// programming results, 1024-byte data replies).

#include <algorithm>
#include <cstring>

#include "core/DeviceFrames.h"
#include "core/DeviceLink.h"
#include "core/LinkShared.h"

using namespace Qt::StringLiterals;

namespace quorva {

using namespace linkshared;

bool DeviceLink::preparePasswordChange(QByteArrayView oldPassword, QByteArrayView newPassword) {
    const auto frame = buildPasswordChangeFrame(oldPassword, newPassword);
    if (!frame) return false;
    prepareFrame(*frame);
    m_currentCommand = command::kPasswordChange;
    m_pending.pendingPasswordChange = true;
    return true;
}

void DeviceLink::startPendingRequest() {
    if (!isConnected()) {
        Q_EMIT messageBox(BoxKind::Information, transferEntry(1));
        resetPendingRequests();
        // The requests the reset leaves standing are not started either:
        // nothing can go out, and a reset or clock request left pending would
        // take the reply of the next login.
        m_pending.pendingReset = false;
        m_pending.pendingClockSet = false;
        m_pending.pendingCounterClear = false;
        m_pending.pendingCounterRead = false;
        m_notConnectedTimer.start();
        return;
    }
    m_blockIndex = 0;
    auto begin = [this](LinkRequest request, const LinkText& caption, int progressMax, bool green) {
        m_active = request;
        setRequestDeadline(0);
        Q_EMIT transferCaption(caption);
        if (progressMax >= 0) Q_EMIT progressRange(progressMax);
        Q_EMIT progressValue(0);
        if (green) Q_EMIT transferStatusColour(StatusColour::Green);
    };
    auto prepared = [this, &begin](LinkRequest request, int entry) {
        begin(request, transferEntry(entry), 1, false);
        sendFrame(int(kFrameSize));
    };
    PendingRequests& p = m_pending;
    if (p.pendingSetupSend) {
        begin(LinkRequest::SetupSend, transferEntry(2), -1, true);
        startUpload(command::kSetupUpload, m_uploadLength);
    } else if (p.pendingSetupLoad) {
        begin(LinkRequest::SetupLoad, transferEntry(4), -1, true);
        startDownload(command::kSetupDownload);
    } else if (p.pendingNtpSend) {
        prepared(LinkRequest::NtpSend, 14);
    } else if (p.pendingNetworkRead) {
        prepared(LinkRequest::NetworkRead, 6);
    } else if (p.pendingNtpRead) {
        prepared(LinkRequest::NtpRead, 8);
    } else if (p.pendingSettingsRead) {
        prepared(LinkRequest::SettingsRead, 9);
    } else if (p.pendingNetworkSend) {
        prepared(LinkRequest::NetworkSend, 10);
    } else if (p.pendingSettingsSend) {
        prepared(LinkRequest::SettingsSend, 11);
    } else if (p.pendingPasswordChange) {
        prepared(LinkRequest::PasswordChange, 5);
    } else if (p.pendingTimeRead) {
        prepared(LinkRequest::TimeRead, 12);
    } else if (p.pendingFirmwareUpload) {
        begin(LinkRequest::FirmwareUpload, transferEntry(3), -1, true);
        startUpload(command::kFirmwareUpload, m_uploadLength);
    } else if (p.pendingFirmwareVersion) {
        prepared(LinkRequest::FirmwareVersion, 7);
    } else if (p.pendingCounterRead) {
        begin(LinkRequest::CounterRead, literal(u"Zählerstände werden empfangen"_s), -1, true);
        startDownload(command::kCounterRead);
    } else if (p.pendingCounterClear) {
        prepared(LinkRequest::CounterClear, 15);
    } else if (p.pendingReset) {
        prepared(LinkRequest::Reset, 16);
    } else if (p.pendingClockSet) {
        prepared(LinkRequest::ClockSet, 17);
    }
}

void DeviceLink::anyReplyDone(bool& flag, int entry, LinkRequest request) {
    m_pending.pendingKeepAlive = false;
    flag = false;
    Q_EMIT transferStatusColour(StatusColour::Green);
    Q_EMIT transferStatusText(mainEntry(entry));
    m_closeTimer.start();
    finish(request, LinkOutcome::Done);
}

void DeviceLink::programmingReply(bool accepted, bool& flag, int okEntry, int warnEntry,
                                  LinkRequest request) {
    m_pending.pendingKeepAlive = false;
    flag = false;
    if (!accepted) {
        failWithWarning(warnEntry, request);
        return;
    }
    Q_EMIT progressValue(1);
    Q_EMIT transferStatusColour(StatusColour::Green);
    Q_EMIT transferStatusText(mainEntry(okEntry));
    m_pending.awaitingResult = true;
    m_resultFor = request;
    m_resultTimer.start();
}

void DeviceLink::dataReply(std::span<const std::uint8_t> reply, bool echoed, int entry,
                           DataReplyKind kind, LinkRequest request) {
    if (!echoed || declined(reply)) {
        finish(request, LinkOutcome::Refused);
        return;
    }
    Q_EMIT progressValue(1);
    Q_EMIT transferStatusColour(StatusColour::Green);
    Q_EMIT transferStatusText(mainEntry(entry));
    m_closeTimer.start();
    auto& area = m_buf->replyArea;
    area.fill(0);
    if (reply.size() > kHeaderSize)
        std::memcpy(area.data(), reply.data() + kHeaderSize,
                    std::min(kBlockSize, reply.size() - kHeaderSize));
    if (const auto& h = m_dataHandlers[int(kind)])
        h(std::span<const std::uint8_t, kBlockSize>(area));
    finish(request, LinkOutcome::Done);
}

void DeviceLink::programmingResult(std::span<const std::uint8_t> reply) {
    m_pending.awaitingResult = false;
    m_resultTimer.stop();
    if (byteAt(reply, 6) == kResultSuccess) {
        Q_EMIT transferStatusColour(StatusColour::Green);
        Q_EMIT transferStatusText(mainEntry(20));
        m_closeTimer.start();
        finish(m_resultFor, LinkOutcome::Done);
    } else {
        Q_EMIT transferStatusColour(StatusColour::Red);
        Q_EMIT transferStatusText(mainEntry(21));
        finish(m_resultFor, LinkOutcome::ResultFailed);
    }
}

void DeviceLink::onResultTimeout() {
    // A time-out or a failure may have ended the request meanwhile.
    if (!m_pending.awaitingResult) return;
    m_pending.awaitingResult = false;
    m_resultTimer.stop();
    Q_EMIT transferStatusColour(StatusColour::Red);
    Q_EMIT transferStatusText(transferEntry(13));
    finish(m_resultFor, LinkOutcome::NoResult);
}

}  // namespace quorva
