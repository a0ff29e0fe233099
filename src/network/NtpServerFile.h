#pragma once
// NTPServer.ini in the program folder: the time server list as the window
// keeps it between runs. One value per line: the number of columns, the
// number of rows, then every cell column by column, each column top down.
//
// The list is always one column of three names of at most 32 characters: a
// file that asks for more columns or rows fills only those three cells, and
// lines are read only up to a bound, so no file can grow the list or the
// memory taken.

#include <array>

#include <QByteArrayView>
#include <QString>

#include "network/DeviceSettings.h"

namespace quorva::network {

struct NtpServerFileResult {
    enum class Status { Loaded, Missing, Bad };
    Status status = Status::Missing;
    // The cells taken, in list order; only the first `rows` of them are set.
    std::array<QString, kServerRows> names;
    int rows = 0;
    QString error;  // for Bad
};

inline constexpr qsizetype kNtpFileMaxLine = 256;

NtpServerFileResult parseNtpServerFile(QByteArrayView bytes);
NtpServerFileResult readNtpServerFile(const QString& path);
// Writes "1", "3" and the three names, each line ended by CR LF. False with
// `error` set when the file could not be written; the old file then stays.
bool writeNtpServerFile(const QString& path, const std::array<QString, kServerRows>& names,
                        QString* error);

}  // namespace quorva::network
