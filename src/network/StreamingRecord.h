#pragma once
// The streaming camera record (read 161, sent 160) and the stream address it
// travels as: the address is composed from the maker and type lists, split
// into the record's fields by its tokens when sent, and rebuilt from a read.

#include <array>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "network/DeviceSettings.h"

namespace quorva::network {

// Field sizes of the record (bytes).
inline constexpr int kStreamLoginLength = 20;
inline constexpr int kStreamPathLength = 128;
inline constexpr int kStreamHostTextLength = 15;
inline constexpr int kStreamHostNameLength = 39;

// The address part of the record, as the splitter fills it and a read gives it.
struct StreamAddressParts {
    Ipv4 camera{0, 0, 0, 0};
    bool hasLogin = false;
    QByteArray user;      // at most 20
    QByteArray password;  // at most 20
    bool hasPort = false;
    int port = 0;
    bool rtsp = false;
    QByteArray path;      // at most 128, without the leading separator
    QByteArray hostText;  // at most 15; sent, not read back
};

struct StreamingSettings {
    bool on = false;
    StreamAddressParts address;
    Mac mac{0xE7, 0xBF, 0x66, 0x00, 0x00, 0x00};
    bool macLocked = false;
    int videoLossSeconds = 10;
    bool jpeg = false;
    int makerCode = 0;
    int typeIndex = 0;
    bool dnsSearch = false;
    QByteArray hostName;  // at most 39
};

// Splits an address by the token rules: separators ":", "/", "@" and ".";
// a token runs from a letter or digit to the last separator before the next
// one. Never reads past the end, whatever the text. A field that does not fit
// its place in the record (user name or password above 20 bytes, host text
// above 15, path above 128) or a port that is no number up to 65535 gives an
// error text instead.
struct SplitResult {
    std::optional<StreamAddressParts> parts;
    QString error;
};
SplitResult splitStreamAddress(const QString& address);

// The address a read shows: scheme, login, the four octets, ":" and the port
// if there is one, "/" and the path if there is one.
QString rebuildStreamAddress(const StreamAddressParts& parts);

// What follows the host in a rebuilt address: ":" and the port if there is
// one, "/" and the path if there is one.
QString streamAddressTail(const StreamAddressParts& parts);

// The address the tab composes: scheme, "user[:password]@" when the login is
// on and the user name is not empty, the four host fields joined by ".", and
// the type text (directly when it begins with ":", else after "/").
QString composeStreamAddress(bool rtsp, bool login, const QString& user, const QString& password,
                             const std::array<QString, 4>& hostFields, const QString& typeText);

// Reads "E7-BF-66-00-00-00" (any separators) as six hexadecimal pairs at
// characters 1-2, 4-5, ... 16-17; a pair that is missing or no number is 0.
Mac macFromText(const QString& text);

Frame streamingReadFrame();
// The whole record; with streaming off, d0 = 0 and no address part is sent.
Frame streamingSendFrame(const StreamingSettings& s);
// Applies a 161 reply. With d0 = 0 only `on` changes. The video loss time
// changes only to one of the list's values, the host name only when its length
// is not 0.
void decodeStreamingRead(DataBlock data, StreamingSettings& s);

}  // namespace quorva::network
