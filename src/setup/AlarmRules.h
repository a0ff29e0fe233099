#pragma once
// The rules by which the alarm parameters dialog turns what is typed into
// setup values: the receiver address and port, the VDS base addresses, the
// picture command and the CGI texts, and which reporting page is shown. Edits
// are corrected in place, never refused.

#include <array>
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "setup/SetupData.h"

namespace quorva::alarm {

// ---- receiver address ------------------------------------------------------------

// The address edit shows twelve digits, three per octet; the mask adds the dots.
QString receiverIpDigits(const std::int32_t (&octets)[4]);

struct ReceiverIpEdit {
    QString digits;  // the twelve digits after the correction
    bool valid = false;
    std::array<int, 4> octets{};  // the octets to store when valid
    int restoredOctet = -1;       // the first octet that was put back, -1 none
};

// After a key release: `typed` holds the edit's twelve digit positions in
// order (separators left out); a position that holds anything but a digit
// (the mask's blank) becomes 0. Every octet of 256 or more is replaced by the
// same octet of `lastValid`, and the first one replaced is where the caret goes.
ReceiverIpEdit correctReceiverIp(const QString& typed, const QString& lastValid);

// ---- numbers ---------------------------------------------------------------------

inline constexpr int kDefaultReceiverPort = 81;
// Empty counts as 0, above 65535 becomes 65535, anything that is no number 81.
int correctReceiverPort(const QString& text);

// A VDS base address typed in hexadecimal (two digits): empty counts as 0;
// text that is no hexadecimal number keeps `previous`.
int parseBaseAddress(const QString& text, int previous);
QString baseAddressText(std::int32_t value);

// ---- texts with a length --------------------------------------------------------

inline constexpr int kPictureCommandBytes = 40;
inline constexpr int kCgiNameBytes = 20;     // cgiUser, cgiPassword
inline constexpr int kCgiStringBytes = 127;  // each cgiString record

// The picture command as the edit shows it: the first pictureCommandLength
// bytes, never more than the field holds.
QString pictureCommandText(const GlobalBlock& g);
// On each key release: the field is cleared and the edit's text (cut to 40
// bytes) copied in; the length is the number of bytes.
void storePictureCommand(GlobalBlock& g, const QString& text);

// A length byte followed by `capacity` characters. A length byte beyond the
// field (a file may bring one) reads as the whole field.
QString countedText(const std::uint8_t* field, int capacity);
// Writes the length byte and the text, cut to `capacity` bytes; the bytes
// behind the text are left as they are.
void storeCountedText(std::uint8_t* field, int capacity, const QString& text);
// Clamps a length byte to its field; true when it was too large.
bool clampCountedLength(std::uint8_t* field, int capacity);

// A setup file or image may bring length fields larger than the texts they
// count: each one is clamped to its field, the bytes of the field stay.
void clampAlarmTexts(GlobalBlock& g);

// What a setup read from a file or the device may bring broken in the alarm
// settings, repaired: the codes of the alarm areas (see normaliseCodes) and
// the length fields of the texts. Called after every decode of a whole setup.
void repairAlarmSettings(SetupData& data);

// ---- pages -------------------------------------------------------------------------

// The page of the alarm code tab that follows the reporting method.
enum class ReportingPage { AlarmCodes, Cgi, Vds };
ReportingPage reportingPage(const GlobalBlock& g);

// The three reporting choices as the radio buttons set them.
enum class Reporting { Tcp, TcpWithCgi, Vds };
void setReporting(GlobalBlock& g, Reporting r);

}  // namespace quorva::alarm
