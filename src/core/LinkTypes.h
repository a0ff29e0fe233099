#pragma once
// The small public types of the device link: message table entries and fixed
// texts, status colours, message box kinds, the requests and their outcomes,
// what a login reports, and the kinds of replies handed to windows. Code that
// needs only these includes this header rather than core/DeviceLink.h.

#include <cstdint>

#include <QColor>
#include <QString>

namespace quorva {

// Which window's message table an entry belongs to.
enum class MessageTableId {
    Main,        // MainWindow
    Transfer,    // TransferDialog
    Connection,  // ConnectionDialog
};

// A text by table and entry, or a fixed text that no table holds.
struct LinkText {
    MessageTableId table = MessageTableId::Main;
    int entry = 0;
    QString literal;  // when not empty, shown as it stands instead of the entry
    bool operator==(const LinkText&) const = default;
};

enum class StatusColour { Black, Green, Red };
// 0x00BBGGRR as the windows store it: black, green 0x008000, red 0x0000FF.
constexpr unsigned statusColourValue(StatusColour c) {
    return c == StatusColour::Green ? 0x008000u : c == StatusColour::Red ? 0x0000FFu : 0u;
}
// The same as the colour a status text is painted in.
inline QColor statusQColor(StatusColour c) {
    const unsigned v = statusColourValue(c);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

enum class BoxKind { Information, Warning };

// The kind of request whose end requestFinished() reports.
enum class LinkRequest {
    None,
    Login,
    SetupSend,
    SetupLoad,
    FirmwareUpload,
    CounterRead,
    CounterClear,
    Reset,
    ClockSet,
    NtpSend,
    NetworkRead,
    NtpRead,
    SettingsRead,
    NetworkSend,
    SettingsSend,
    PasswordChange,
    TimeRead,
    FirmwareVersion,
    Temperature,
};

enum class LinkOutcome {
    Done,          // the reply (or the programming result "0") arrived
    Refused,       // no acknowledgement, or another command echoed
    NoReply,       // the reply time-out ran out
    ResultFailed,  // the programming result was not "0"
    NoResult,      // the programming result did not come
};

// The video stream a device reports at login (reply byte 5).
enum class VideoKind { Unknown, Mjpeg, Mpeg4, H264 };
// " - MJPEG", " - MPEG4", " - H264", or nothing: the suffix the main window's
// connection line gets after a login.
QString videoSuffix(VideoKind kind);

struct LoginReply {
    VideoKind video = VideoKind::Unknown;
    std::uint8_t videoByte = 0;  // reply byte 5
    std::uint8_t sdByte = 0;     // reply byte 4 (128: the device has an SD card)
    // Set only for MJPEG devices; for the others the DVR functions keep their state.
    bool dvrDecided = false;
};

// Replies that bypass the framing: the bytes of each data event are handed on
// as they arrive, and the window adds them up (and clears its flag) itself.
enum class StreamKind { EventLog, LiveImage, DvrPicture, DvrDatabase };

// 1024-byte data replies, handed to the window that decodes them.
enum class DataReplyKind {
    NetworkSettings,
    NtpSettings,
    MonitoringSettings,
    StreamingSettings,
    FirmwareVersion,
    DeviceTime
};

}  // namespace quorva
