/*
 * Reads IPv4 addresses and ports from typed text for the connection dialog. decimal is the number
 * reader shared by both port rules: portFieldValue corrects any text to a usable port, while
 * listPort refuses anything outside 0..65535.
 */
#include "network/AddressRules.h"

#include <QStringList>

namespace quorva::network {
namespace {

// ok stays false for empty text, a lone sign or any character other than a digit.
struct Number {
    bool ok = false;
    bool negative = false;
    qint64 value = 0;  // saturates far above any port
};

// A decimal integer with optional surrounding blanks and sign, as the field
// conversion of the old program accepted it.
Number decimal(QStringView text) {
    const QStringView t = text.trimmed();
    Number n;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        n.negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size()) return n;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9') return n;
        // The cap of 2^40 keeps a long string of digits from overflowing while staying far above
        // 65535, so the range checks still see it as too large.
        n.value = std::min<qint64>(n.value * 10 + (c - u'0'), qint64(1) << 40);
    }
    n.ok = true;
    return n;
}

}  // namespace

std::optional<Ipv4> parseIpv4(QStringView text) {
    Ipv4 out{};
    int part = 0;
    int digits = 0;
    int value = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'.') {
            // An empty part ("1..2") or a fourth dot ends the parse.
            if (digits == 0 || part == 3) return std::nullopt;
            out[std::size_t(part++)] = std::uint8_t(value);
            digits = 0;
            value = 0;
        } else if (c >= u'0' && c <= u'9') {
            if (++digits > 3) return std::nullopt;
            value = value * 10 + (c - u'0');
            if (value > 255) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // Example: "10.1.1" ends with part 2 and fails; "10.1.1." fails because the last part has no
    // digits.
    if (part != 3 || digits == 0) return std::nullopt;
    out[3] = std::uint8_t(value);
    return out;
}

QString ipv4Text(const Ipv4& a) {
    return QStringList{QString::number(a[0]), QString::number(a[1]), QString::number(a[2]),
                       QString::number(a[3])}
        .join(u'.');
}

QString canonicalIpv4(QStringView text) {
    const auto a = parseIpv4(text);
    return a ? ipv4Text(*a) : QString();
}

int portFieldValue(QStringView text) {
    const Number n = decimal(text);
    if (!n.ok) return kDefaultDevicePort;
    // Examples: "abc" gives 81, "-5" gives 0, "70000" gives 65535.
    if (n.negative) return 0;
    return int(std::min<qint64>(n.value, kMaxPort));
}

std::optional<int> listPort(QStringView text) {
    const Number n = decimal(text);
    // "-0" passes as 0 because its value is 0; "-1" is refused.
    if (!n.ok || (n.negative && n.value != 0) || n.value > kMaxPort) return std::nullopt;
    return int(n.value);
}

}  // namespace quorva::network
