#pragma once
// Cgi.ini: an optional text file in the program folder whose lines are
// ready-made CGI command texts for the "Commands:" list of the alarm dialog.
// The file is the user's; the program never writes it. Whatever it holds, a
// bounded number of lines of bounded length is read, so a huge or binary file
// cannot stall or swamp the dialog.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace quorva::alarm {

inline constexpr int kMaxCgiCommands = 256;
// A command goes into a CGI string of 127 bytes; longer lines are cut there.
inline constexpr int kMaxCgiCommandLength = 127;
// Reading stops after this many bytes, wherever the lines end.
inline constexpr qint64 kMaxCgiIniBytes = 64 * 1024;

QString cgiIniPath(const QString& programFolder);

// The command texts, Windows-1252, one per line (line ends CR LF or LF).
// A missing or unreadable file gives an empty list.
QStringList readCgiCommands(const QString& path);
// The same from the file's first bytes; `cut` says the file went on beyond
// them, so a last line without its end is not a command.
QStringList parseCgiCommands(QByteArrayView bytes, bool cut);

}  // namespace quorva::alarm
