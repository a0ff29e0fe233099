/*
 * Keeps the connection dialog's device grid as rows of four text cells, with one reconnect flag
 * per row, and converts it to and from the column-by-column Network.ini text. parseAddressList
 * splits the bytes into lines, checks the two counts and then fills cells column by column.
 * loadAddressList and saveAddressList add the file access. chooseAddress turns one row into the
 * connection fields using the address rules.
 */
#include "network/AddressList.h"

#include <QDir>
#include <QFile>

#include "core/SafeSave.h"
#include "core/Text.h"
#include "network/AddressRules.h"
#include "network/NetworkLog.h"

using namespace Qt::StringLiterals;

namespace quorva::network {

QString AddressList::cell(int row, int column) const {
    // An out-of-range row or column gives an empty text instead of failing, so callers may ask
    // about any cell.
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns) return {};
    return m_rows.at(row)[std::size_t(column)];
}

void AddressList::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns) return;
    m_rows[row][std::size_t(column)] = text;
}

bool AddressList::reconnect(int row) const {
    return row >= 0 && row < rowCount() && m_reconnect.at(row);
}

void AddressList::setReconnect(int row, bool on) {
    if (row >= 0 && row < rowCount()) m_reconnect[row] = on;
}

void AddressList::appendRow() {
    // Appending stops at kMaxRows, so the list never holds more rows than parseAddressList accepts
    // back.
    if (rowCount() >= kMaxRows) return;
    m_rows.append(Row{});
    m_reconnect.append(false);
}

bool AddressList::removeRow(int row) {
    // m_rows and m_reconnect are shortened together so their indexes stay aligned; the last
    // remaining row is never removed.
    if (rowCount() <= 1 || row < 0 || row >= rowCount()) return false;
    m_rows.removeAt(row);
    m_reconnect.removeAt(row);
    return true;
}

QByteArray AddressList::toIni() const {
    QByteArray out;
    auto line = [&out](QStringView text) {
        out += toWin1252(text);
        out += "\r\n";
    };
    // The fifth column is written only when some row has reconnect on, so a list without it stays
    // a four-column file.
    const bool withReconnect = m_reconnect.contains(true);
    line(QString::number(withReconnect ? kColumns + 1 : kColumns));
    // The count includes the grid's title row: 4 data rows write "5", and parseAddressList
    // subtracts one again.
    line(QString::number(rowCount() + 1));
    for (int c = 0; c < kColumns; ++c) {
        for (const Row& r : m_rows) {
            // A line break inside a cell would shift every later cell.
            QString text = r[std::size_t(c)];
            text.replace(u'\r', u' ').replace(u'\n', u' ');
            line(text);
        }
    }
    // Example: two rows with reconnect off and on give "5", "3", eight cell lines, then "0" and
    // "1".
    if (withReconnect) {
        for (const bool on : m_reconnect) {
            out.append(on ? kReconnectOn : kReconnectOff);
            out += "\r\n";
        }
    }
    return out;
}

AddressListRead parseAddressList(QByteArrayView bytes) {
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n') continue;
        qsizetype end = i;
        // A CR before the LF is dropped; a last line without an LF is still kept by the check
        // after the loop.
        if (end > start && bytes[end - 1] == '\r') --end;
        lines.append(bytes.sliced(start, end - start));
        start = i + 1;
    }
    if (start < bytes.size()) lines.append(bytes.sliced(start));

    AddressListRead result;
    if (lines.size() < 2) return result;
    bool okColumns = false;
    bool okRows = false;
    const int columns = fromWin1252(lines[0]).trimmed().toInt(&okColumns);
    const int rows = fromWin1252(lines[1]).trimmed().toInt(&okRows);
    // rows counts the title row, so fewer than 2 means no data row; status stays Bad with a
    // default list.
    if (!okColumns || !okRows || columns < 1 || columns > AddressList::kMaxColumns || rows < 2 ||
        rows > AddressList::kMaxRows)
        return result;

    const int dataRows = rows - 1;
    result.list = AddressList(dataRows);
    result.status = AddressListRead::Status::Ok;
    // The cells start at the third line, after the two counts.
    qsizetype at = 2;
    for (int c = 0; c < columns; ++c) {
        // at advances for every announced cell, including columns past the fifth, so line
        // positions stay right even for dropped columns.
        for (int r = 0; r < dataRows; ++r, ++at) {
            if (at >= lines.size()) {
                result.status = AddressListRead::Status::Truncated;
                return result;
            }
            // Columns beyond the reconnect option are read and dropped.
            if (c < AddressList::kColumns)
                result.list.setCell(r, c, fromWin1252(lines[at]));
            else if (c == AddressList::kColumns)
                result.list.setReconnect(r, lines[at].trimmed() == AddressList::kReconnectOn);
        }
    }
    return result;
}

std::optional<AddressListRead> loadAddressList(const QString& folder) {
    QFile f(QDir(folder).filePath(kNetworkIniName.toString()));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // Far more than 10000 rows of four cells could ever take.
    constexpr qint64 kLimit = 16 * 1024 * 1024;
    if (f.size() > kLimit) {
        qCWarning(lcNetwork) << f.fileName() << "is too large to be an address list";
        // An oversized file gives Bad rather than nullopt, which is kept for a file that is
        // missing or unreadable.
        return AddressListRead{AddressListRead::Status::Bad, AddressList()};
    }
    return parseAddressList(f.readAll());
}

bool saveAddressList(const QString& folder, const AddressList& list, QString* error) {
    const QString failure =
        saveFileSafely(QDir(folder).filePath(kNetworkIniName.toString()), list.toIni());
    // The error text is empty on success, which is also what decides the return value.
    if (error) *error = failure;
    return failure.isEmpty();
}

AddressChoice chooseAddress(const AddressList::Row& row) {
    AddressChoice choice;
    const QString& address = row[AddressList::Address];
    const QString& host = row[AddressList::HostName];
    const bool isAddress = parseIpv4(address).has_value();
    if (!isAddress && host.isEmpty()) {
        choice.verdict = AddressChoice::Verdict::NoAddress;
        return choice;
    }
    const std::optional<int> port = listPort(row[AddressList::Port]);
    if (!port) {
        choice.verdict = AddressChoice::Verdict::BadPort;
        return choice;
    }
    choice.verdict = AddressChoice::Verdict::Ok;
    choice.ipField = address;
    // A valid address wins over the host name, which is then left empty.
    choice.hostField = isAddress ? QString() : host;
    choice.port = *port;
    return choice;
}

}  // namespace quorva::network
