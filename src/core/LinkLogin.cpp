// The login: its frame, sent at once by the password window, its
// cancellation, and its reply (the device's video stream and SD card).

#include "core/DeviceFrames.h"
#include "core/DeviceLink.h"
#include "core/LinkShared.h"

namespace quorva {

using namespace linkshared;

bool DeviceLink::login(QByteArrayView password) {
    const auto frame = buildLoginFrame(password);
    if (!frame) return false;
    m_loginPassword = password.toByteArray();
    m_pending.pendingLogin = true;
    m_currentCommand = command::kLogin;
    m_active = LinkRequest::Login;
    setRequestDeadline(0);
    prepareFrame(*frame);
    sendFrame(int(kFrameSize));
    return true;
}

void DeviceLink::cancelLogin() {
    m_pending.pendingLogin = false;
    closeByOperator();
}

void DeviceLink::loginReply(std::span<const std::uint8_t> reply, bool accepted) {
    m_pending.pendingLogin = false;
    if (!accepted) {
        // The password window stays open for another try; nothing is reset.
        Q_EMIT messageBox(BoxKind::Warning, mainEntry(22));
        finish(LinkRequest::Login, LinkOutcome::Refused);
        return;
    }
    LoginReply info;
    info.sdByte = byteAt(reply, 4);
    info.videoByte = byteAt(reply, 5);
    switch (info.videoByte) {
        case 17: {
            info.video = VideoKind::Mjpeg;
            info.dvrDecided = true;
            const bool dvr = info.sdByte == 128;
            const bool changed = dvr != m_dvrAvailable;
            m_dvrAvailable = dvr;
            if (changed) Q_EMIT dvrAvailableChanged(dvr);
            break;
        }
        case 34:
            info.video = VideoKind::Mpeg4;
            break;
        case 51:
            info.video = VideoKind::H264;
            break;
        default:
            break;
    }
    Q_EMIT loginAccepted(info);
    finish(LinkRequest::Login, LinkOutcome::Done);
}

}  // namespace quorva
