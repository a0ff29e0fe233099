#pragma once
// The device list of a fleet, as `quorva-cli fleet` and `quorva-exporter`
// read it: one device per line, "HOST[:PORT] [NAME] [password-file=PATH]",
// # comments, or the connection dialog's Network.ini list; and the password
// files the list and the command line may name.

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>

namespace quorva::fleet {

inline constexpr quint16 kDefaultPort = 81;

struct FleetDevice {
    QString name;
    QString host;
    quint16 port = kDefaultPort;
    QString passwordFile;  // empty: the fleet's password
};

// The name a device without one goes by: its host, and the port when it is
// not the default.
QString defaultName(const QString& host, quint16 port);

// "HOST", "HOST:PORT", "[V6]" or "[V6]:PORT" as a list line begins; false
// and *error (without the file and line) when the port is no 1..65535 or a
// bracket is left open.
bool parseAddress(const QString& word, QString& host, quint16& port, QString* error);

// The lines of a device list; *error names PATH:LINE and the fault.
bool parseDeviceLines(const QString& path, const QByteArray& bytes, std::vector<FleetDevice>& out,
                      QString* error);
// The connection dialog's list: label, address or host name, port.
bool parseNetworkIni(const QString& path, const QByteArray& bytes, std::vector<FleetDevice>& out,
                     QString* error);
// The file at `path`: a Network.ini by its name, else device lines. An empty
// list, and a name that stands twice, are errors too.
bool readDevices(const QString& path, std::vector<FleetDevice>& out, QString* error);

// A password file's first line, as it travels (Windows-1252).
std::optional<QByteArray> readPasswordFile(const QString& path, QString* error);

}  // namespace quorva::fleet
