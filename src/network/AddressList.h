#pragma once
// The connection dialog's list of known devices and its file Network.ini.
//
// Network.ini lies in the program folder: Windows-1252 text, CR LF line ends.
// Line 1 is the number of columns (4), line 2 the number of rows counting the
// grid's title row, then the cells of the data rows column by column: column 0
// of every row, then column 1, and so on. The title row itself is not stored.
//
// "Automatisch wiederverbinden" of each entry is a fifth column, "1" for on
// and "0" for off, written only when some entry has it on: a list without it
// stays the four-column file it always was, and a file of four columns (or a
// fifth cell other than "1") reads as off. A reader that knows four columns
// skips the fifth.

#include <array>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace quorva::network {

inline constexpr QStringView kNetworkIniName = u"Network.ini";

class AddressList {
public:
    enum Column { Label = 0, Address = 1, Port = 2, HostName = 3 };
    // The text columns the grid shows.
    static constexpr int kColumns = 4;
    // Data rows of the list before any file was read.
    static constexpr int kDesignedRows = 4;
    // Bounds on what a file may announce, so a damaged count allocates nothing absurd.
    static constexpr int kMaxColumns = 64;
    static constexpr int kMaxRows = 10000;

    using Row = std::array<QString, kColumns>;
    static constexpr QByteArrayView kReconnectOn = "1";
    static constexpr QByteArrayView kReconnectOff = "0";

    explicit AddressList(int rows = kDesignedRows)
        : m_rows(std::max(rows, 1)), m_reconnect(std::max(rows, 1), false) {}

    int rowCount() const { return int(m_rows.size()); }
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    const Row& row(int r) const { return m_rows.at(r); }
    // "Automatisch wiederverbinden" of a row; off for a row that does not exist.
    bool reconnect(int row) const;
    void setReconnect(int row, bool on);

    // One empty row at the end.
    void appendRow();
    // The rows below `row` move up by one and the last row goes. The list
    // never becomes empty: with a single row nothing happens. False when
    // nothing was removed.
    bool removeRow(int row);

    // The whole file, ready to write.
    QByteArray toIni() const;

    bool operator==(const AddressList&) const = default;

private:
    QList<Row> m_rows;
    QList<bool> m_reconnect;  // one per row
};

struct AddressListRead {
    enum class Status {
        Ok,
        // Fewer cell lines than the counts announce: the cells read so far
        // are kept, the rest of the announced rows stay empty.
        Truncated,
        // The counts are missing or no numbers: nothing was taken.
        Bad,
    };
    Status status = Status::Bad;
    AddressList list;
};

AddressListRead parseAddressList(QByteArrayView bytes);

// File access in `folder`. Reading a file that is missing or unreadable
// yields nullopt; writing replaces the file crash-safe.
std::optional<AddressListRead> loadAddressList(const QString& folder);
bool saveAddressList(const QString& folder, const AddressList& list, QString* error = nullptr);

// What choosing a list row puts into the connection fields.
struct AddressChoice {
    enum class Verdict {
        Ok,
        NoAddress,  // neither an address nor a host name
        BadPort,    // the port is no number or lies outside 0..65535
    };
    Verdict verdict = Verdict::NoAddress;
    QString ipField;    // the address column as written
    QString hostField;  // the host name, only when the address column holds no address
    int port = 0;
};

AddressChoice chooseAddress(const AddressList::Row& row);

}  // namespace quorva::network
