#include "network/StreamingRecord.h"

#include <algorithm>

#include "core/ByteIO.h"
#include "core/Text.h"

using namespace Qt::StringLiterals;

namespace quorva::network {
namespace {

// Offsets in the data block.
namespace d {
constexpr std::size_t kOn = 0;
constexpr std::size_t kCamera = 1;
constexpr std::size_t kHasLogin = 5;
constexpr std::size_t kUserLength = 6;
constexpr std::size_t kUser = 7;
constexpr std::size_t kPasswordLength = 27;
constexpr std::size_t kPassword = 28;
constexpr std::size_t kHasPort = 48;
constexpr std::size_t kPort = 49;
constexpr std::size_t kRtsp = 51;
constexpr std::size_t kPathLength = 64;
constexpr std::size_t kPath = 65;
constexpr std::size_t kHostTextLength = 193;
constexpr std::size_t kHostText = 194;
constexpr std::size_t kMac = 225;
constexpr std::size_t kMacLocked = 231;
constexpr std::size_t kVideoLoss = 232;
constexpr std::size_t kJpeg = 233;
constexpr std::size_t kMakerCode = 240;
constexpr std::size_t kTypeIndex = 241;
constexpr std::size_t kDnsSearch = 247;
constexpr std::size_t kHostNameLength = 248;
constexpr std::size_t kHostName = 249;
}  // namespace d

bool isSeparator(QChar c) {
    return c == u':' || c == u'/' || c == u'@' || c == u'.';
}

bool isLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Walks the tokens of one address. Positions are 0-based; a position of
// size() + 1 means "no further token".
class Tokens {
public:
    explicit Tokens(const QString& s) : m_s(s), m_length(s.size()) {}

    qsizetype first() const {
        const qsizetype scheme = m_s.indexOf(u"://"_s);
        qsizetype p = scheme >= 0 ? scheme + 3 : 0;
        while (p < m_length && !isLetterOrDigit(m_s[p])) ++p;
        return p;
    }
    // Where the token after the one starting at `p` starts.
    qsizetype next(qsizetype p) const {
        qsizetype i = std::min(p, m_length);
        while (i < m_length && !isSeparator(m_s[i])) ++i;
        if (i >= m_length) return m_length + 1;
        while (i < m_length && !isLetterOrDigit(m_s[i])) ++i;
        return i;
    }
    // The token starting at `p`: up to one character before the next token.
    QString text(qsizetype p) const {
        if (p >= m_length) return {};
        const qsizetype length = next(p) - p - 1;
        return m_s.mid(p, std::clamp<qsizetype>(length, 0, m_length - p));
    }
    // The character in front of position `p`, or none.
    QChar before(qsizetype p) const { return p >= 1 && p - 1 < m_length ? m_s[p - 1] : QChar(); }
    QString rest(qsizetype p) const { return p < m_length ? m_s.mid(p) : QString(); }

private:
    const QString& m_s;
    const qsizetype m_length;
};

std::uint8_t octetValue(const QString& token) {
    bool ok = false;
    const uint v = token.toUInt(&ok, 10);
    return ok ? static_cast<std::uint8_t>(std::min(v, 255u)) : 0;
}

QString tooLong(const QString& what, qsizetype length, int limit) {
    return u"the %1 of the stream address has %2 characters; at most %3 fit"_s.arg(what)
        .arg(length)
        .arg(limit);
}

QByteArray textAt(const ByteReader& r, std::size_t lengthAt, std::size_t at, int limit) {
    const int n = std::min<int>(r.u8At(lengthAt), limit);
    QByteArray out;
    for (int i = 0; i < n; ++i) out += char(r.u8At(at + std::size_t(i)));
    return out;
}

void putText(ByteWriter& w, std::size_t lengthAt, std::size_t at, const QByteArray& text,
             int limit) {
    const QByteArray t = text.left(limit);
    w.seek(kHeaderSize + lengthAt);
    w.u8(static_cast<std::uint32_t>(t.size()));
    w.seek(kHeaderSize + at);
    w.bytes(t);
}

}  // namespace

SplitResult splitStreamAddress(const QString& address) {
    const Tokens tokens(address);
    StreamAddressParts parts;
    parts.rtsp = !(address.startsWith(u'h') || address.startsWith(u'H'));
    qsizetype t = tokens.first();
    QString user, password;
    if (address.contains(u'@')) {
        parts.hasLogin = true;
        user = tokens.text(t);
        t = tokens.next(t);
        if (tokens.before(t) == u':') {
            password = tokens.text(t);
            t = tokens.next(t);
        }
    }
    QString hostText;
    for (std::size_t k = 0; k < 4; ++k) {
        const QString octet = tokens.text(t);
        hostText += octet;
        if (k < 3) hostText += u'.';
        parts.camera[k] = octetValue(octet);
        t = tokens.next(t);
    }
    QString port;
    if (tokens.before(t) == u':') {
        port = tokens.text(t);
        parts.hasPort = true;
        t = tokens.next(t);
    }
    const QString path = tokens.rest(t);

    SplitResult result;
    if (user.size() > kStreamLoginLength)
        result.error = tooLong(u"user name"_s, user.size(), kStreamLoginLength);
    else if (password.size() > kStreamLoginLength)
        result.error = tooLong(u"password"_s, password.size(), kStreamLoginLength);
    else if (hostText.size() > kStreamHostTextLength)
        result.error = tooLong(u"host"_s, hostText.size(), kStreamHostTextLength);
    else if (path.size() > kStreamPathLength)
        result.error = tooLong(u"path"_s, path.size(), kStreamPathLength);
    if (!result.error.isEmpty()) return result;
    if (parts.hasPort) {
        bool ok = false;
        const uint v = port.toUInt(&ok, 10);
        if (!ok || v > 65535) {
            result.error =
                u"the port \"%1\" of the stream address is no number from 0 to 65535"_s.arg(
                    port.left(20));
            return result;
        }
        parts.port = int(v);
    }
    parts.user = toWin1252(user);
    parts.password = toWin1252(password);
    parts.hostText = toWin1252(hostText);
    parts.path = toWin1252(path);
    result.parts = parts;
    return result;
}

QString rebuildStreamAddress(const StreamAddressParts& p) {
    QString out = p.rtsp ? u"rtsp://"_s : u"http://"_s;
    if (p.hasLogin) {
        if (!p.password.isEmpty())
            out += fromWin1252(p.user) + u':' + fromWin1252(p.password) + u'@';
        else if (!p.user.isEmpty())
            out += fromWin1252(p.user) + u'@';
    }
    return out + ipv4Dotted(p.camera) + streamAddressTail(p);
}

QString streamAddressTail(const StreamAddressParts& p) {
    QString out;
    if (p.hasPort) out += u':' + QString::number(p.port);
    if (!p.path.isEmpty()) out += u'/' + fromWin1252(p.path);
    return out;
}

QString composeStreamAddress(bool rtsp, bool login, const QString& user, const QString& password,
                             const std::array<QString, 4>& hostFields, const QString& typeText) {
    QString out = rtsp ? u"rtsp://"_s : u"http://"_s;
    if (login && !user.isEmpty()) {
        out += user;
        if (!password.isEmpty()) out += u':' + password;
        out += u'@';
    }
    out += hostFields[0] + u'.' + hostFields[1] + u'.' + hostFields[2] + u'.' + hostFields[3];
    if (!typeText.isEmpty()) out += typeText.startsWith(u':') ? typeText : u'/' + typeText;
    return out;
}

Mac macFromText(const QString& text) {
    Mac mac{};
    for (qsizetype i = 0; i < qsizetype(mac.size()); ++i) {
        bool ok = false;
        const uint v = text.mid(i * 3, 2).toUInt(&ok, 16);
        mac[std::size_t(i)] = ok && text.mid(i * 3, 2).size() == 2 ? std::uint8_t(v) : 0;
    }
    return mac;
}

Frame streamingReadFrame() {
    return settingsFrame(command::kStreamingRead, 0);
}

Frame streamingSendFrame(const StreamingSettings& s) {
    Frame f = settingsFrame(command::kStreamingSend, 242);
    ByteWriter w(f.data(), f.size());
    auto at = [&w](std::size_t off) { w.seek(kHeaderSize + off); };
    at(d::kOn);
    w.u8(s.on ? 1 : 0);
    if (s.on) {
        const StreamAddressParts& a = s.address;
        at(d::kCamera);
        w.bytes(a.camera.data(), a.camera.size());
        at(d::kHasLogin);
        w.u8(a.hasLogin ? 1 : 0);
        putText(w, d::kUserLength, d::kUser, a.user, kStreamLoginLength);
        putText(w, d::kPasswordLength, d::kPassword, a.password, kStreamLoginLength);
        at(d::kHasPort);
        w.u8(a.hasPort ? 1 : 0);
        w.be16(static_cast<std::uint32_t>(std::clamp(a.port, 0, 65535)));
        w.u8(a.rtsp ? 1 : 0);
        putText(w, d::kPathLength, d::kPath, a.path, kStreamPathLength);
        putText(w, d::kHostTextLength, d::kHostText, a.hostText, kStreamHostTextLength);
        at(d::kMakerCode);
        w.u8(static_cast<std::uint32_t>(std::clamp(s.makerCode, 0, 255)));
        w.u8(static_cast<std::uint32_t>(std::clamp(s.typeIndex, 0, 255)));
    }
    at(d::kMac);
    w.bytes(s.mac.data(), s.mac.size());
    w.u8(s.macLocked ? 1 : 0);
    w.u8(static_cast<std::uint32_t>(std::clamp(s.videoLossSeconds, 0, 255)));
    w.u8(s.jpeg ? 1 : 0);
    at(d::kDnsSearch);
    w.u8(s.dnsSearch ? 1 : 0);
    putText(w, d::kHostNameLength, d::kHostName, s.hostName, kStreamHostNameLength);
    return f;
}

void decodeStreamingRead(DataBlock data, StreamingSettings& s) {
    const ByteReader r(data);
    if (r.u8At(d::kOn) == 0) {
        s.on = false;
        return;
    }
    s.on = true;
    StreamAddressParts& a = s.address;
    for (std::size_t k = 0; k < 4; ++k) a.camera[k] = r.u8At(d::kCamera + k);
    a.hasLogin = r.u8At(d::kHasLogin) != 0;
    if (a.hasLogin) {
        a.user = textAt(r, d::kUserLength, d::kUser, kStreamLoginLength);
        a.password = textAt(r, d::kPasswordLength, d::kPassword, kStreamLoginLength);
    }
    a.rtsp = r.u8At(d::kRtsp) != 0;
    a.hasPort = r.u8At(d::kHasPort) == 1;
    a.port = a.hasPort ? r.be16At(d::kPort) : 0;
    a.path = textAt(r, d::kPathLength, d::kPath, kStreamPathLength);
    s.makerCode = r.u8At(d::kMakerCode);
    s.typeIndex = r.u8At(d::kTypeIndex);
    for (std::size_t i = 0; i < s.mac.size(); ++i) s.mac[i] = r.u8At(d::kMac + i);
    s.macLocked = r.u8At(d::kMacLocked) == 1;
    if (isStreamSeconds(r.u8At(d::kVideoLoss))) s.videoLossSeconds = r.u8At(d::kVideoLoss);
    s.dnsSearch = r.u8At(d::kDnsSearch) == 1;
    if (r.u8At(d::kHostNameLength) > 0)
        s.hostName = textAt(r, d::kHostNameLength, d::kHostName, kStreamHostNameLength);
    s.jpeg = r.u8At(d::kJpeg) == 1;
}

}  // namespace quorva::network
