#include "setup/AlarmRules.h"

#include <algorithm>
#include <cstring>

#include "core/Text.h"
#include "setup/AlarmCodeRules.h"

using namespace Qt::StringLiterals;

namespace quorva::alarm {

QString receiverIpDigits(const std::int32_t (&octets)[4]) {
    QString s;
    for (std::int32_t o : octets) s += u"%1"_s.arg(std::clamp(o, 0, 999), 3, 10, QChar(u'0'));
    return s;
}

ReceiverIpEdit correctReceiverIp(const QString& typed, const QString& lastValid) {
    ReceiverIpEdit r;
    QString digits;
    for (int i = 0; i < 12; ++i) {
        const QChar c = i < typed.size() ? typed.at(i) : QChar(u'0');
        digits += c.isDigit() && c.unicode() < 128 ? c : QChar(u'0');
    }
    for (int o = 0; o < 4; ++o) {
        int v = digits.mid(3 * o, 3).toInt();
        if (v > 255) {
            const QString back = lastValid.mid(3 * o, 3);
            const int b = back.size() == 3 && back.toInt() <= 255 ? back.toInt() : 0;
            digits.replace(3 * o, 3, u"%1"_s.arg(b, 3, 10, QChar(u'0')));
            if (r.restoredOctet < 0) r.restoredOctet = o;
            v = b;
        }
        r.octets[static_cast<std::size_t>(o)] = v;
    }
    r.digits = digits;
    r.valid = r.restoredOctet < 0;
    return r;
}

int correctReceiverPort(const QString& text) {
    if (text.isEmpty()) return 0;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok) {
        // A run of digits too long for any integer is still a number above 65535.
        const bool digitsOnly =
            std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        return digitsOnly ? 65535 : kDefaultReceiverPort;
    }
    return static_cast<int>(std::clamp<qlonglong>(v, 0, 65535));
}

int parseBaseAddress(const QString& text, int previous) {
    if (text.trimmed().isEmpty()) return 0;
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 16);
    return ok && v >= 0 && v <= 255 ? v : previous;
}

QString baseAddressText(std::int32_t value) {
    return QString::number(value, 16).toUpper();
}

QString pictureCommandText(const GlobalBlock& g) {
    const int n = std::clamp(g.pictureCommandLength, 0, kPictureCommandBytes);
    return fromWin1252(QByteArrayView(reinterpret_cast<const char*>(g.pictureCommand), n));
}

void storePictureCommand(GlobalBlock& g, const QString& text) {
    const QByteArray bytes = toWin1252(text).left(kPictureCommandBytes);
    std::memset(g.pictureCommand, 0, sizeof g.pictureCommand);
    std::memcpy(g.pictureCommand, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    g.pictureCommandLength = static_cast<std::int32_t>(bytes.size());
}

QString countedText(const std::uint8_t* field, int capacity) {
    const int n = std::min<int>(field[0], capacity);
    return fromWin1252(QByteArrayView(reinterpret_cast<const char*>(field + 1), n));
}

void storeCountedText(std::uint8_t* field, int capacity, const QString& text) {
    const QByteArray bytes = toWin1252(text).left(capacity);
    field[0] = static_cast<std::uint8_t>(bytes.size());
    std::memcpy(field + 1, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool clampCountedLength(std::uint8_t* field, int capacity) {
    if (field[0] <= capacity) return false;
    field[0] = static_cast<std::uint8_t>(capacity);
    return true;
}

void clampAlarmTexts(GlobalBlock& g) {
    g.pictureCommandLength = std::clamp(g.pictureCommandLength, 0, kPictureCommandBytes);
    clampCountedLength(g.cgiUser, kCgiNameBytes);
    clampCountedLength(g.cgiPassword, kCgiNameBytes);
    for (auto& setup : g.cgiString)
        for (auto& area : setup) clampCountedLength(area, kCgiStringBytes);
}

void repairAlarmSettings(SetupData& data) {
    normaliseCodes(data);
    clampAlarmTexts(data.global);
}

ReportingPage reportingPage(const GlobalBlock& g) {
    if (g.vdsActive == 1) return ReportingPage::Vds;
    if (g.alarmOverTcp == 1 && g.cgiCommandOn == 1) return ReportingPage::Cgi;
    return ReportingPage::AlarmCodes;
}

void setReporting(GlobalBlock& g, Reporting r) {
    g.alarmOverTcp = r == Reporting::Vds ? 0 : 1;
    g.vdsActive = r == Reporting::Vds ? 1 : 0;
    g.cgiCommandOn = r == Reporting::TcpWithCgi ? 1 : 0;
    if (r == Reporting::Vds) g.managementSystem = 0;
}

}  // namespace quorva::alarm
