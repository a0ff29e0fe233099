// Address and port rules, the address list and Network.ini, and the texts of
// the link as the connection and transfer dialogs show them.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "network/AddressList.h"
#include "network/AddressRules.h"
#include "network/LinkTexts.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::network;

namespace {

// Selects which of the three parsers rules() calls for a row.
enum class Rule { Address, PortField, ListPort };

// Builds a list with one row per given row and copies each of its kColumns cells in with setCell.
AddressList listOf(std::initializer_list<AddressList::Row> rows) {
    AddressList list(int(rows.size()));
    int r = 0;
    for (const AddressList::Row& row : rows) {
        for (int c = 0; c < AddressList::kColumns; ++c) list.setCell(r, c, row[std::size_t(c)]);
        ++r;
    }
    return list;
}

QStringList cellsOf(const AddressList& list) {
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.row(r)[0] + u'|' + list.row(r)[1] + u'|' + list.row(r)[2] + u'|' +
                   list.row(r)[3];
    return out;
}

}  // namespace

// Needed so Rule can be a QTest data column.
Q_DECLARE_METATYPE(Rule)

class TestNetModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rules_data();
    void rules();
    void iniLayout();
    void iniRead_data();
    void iniRead();
    void iniFile();
    void iniReconnectRead_data();
    void iniReconnectRead();
    void iniReconnectWrite();
    void removeRow_data();
    void removeRow();
    void choose_data();
    void choose();
    void linkTexts();
    void connectFailed_data();
    void connectFailed();
};

// One table for everything the operator types as an address or a port. The
// expected value is the canonical address or the port; "-" means "no address"
// or "refused".
void TestNetModel::rules_data() {
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    const Rule A = Rule::Address, P = Rule::PortField, L = Rule::ListPort;
    // clang-format off
    QTest::newRow("ip leading zeros")    << A << u"192.168.001.010"_s << u"192.168.1.10"_s;
    QTest::newRow("ip all zero-padded")  << A << u"010.001.001.240"_s << u"10.1.1.240"_s;
    QTest::newRow("ip loopback")         << A << u"127.0.0.1"_s       << u"127.0.0.1"_s;
    QTest::newRow("ip lowest")           << A << u"0.0.0.0"_s         << u"0.0.0.0"_s;
    QTest::newRow("ip highest")          << A << u"255.255.255.255"_s << u"255.255.255.255"_s;
    // A part above 255 is refused.
    QTest::newRow("ip octet 256")        << A << u"192.168.1.256"_s   << u"-"_s;
    QTest::newRow("ip three parts")      << A << u"192.168.1"_s       << u"-"_s;
    QTest::newRow("ip final dot")        << A << u"192.168.1.1."_s    << u"-"_s;
    QTest::newRow("ip trailing letter")  << A << u"192.168.1.1x"_s    << u"-"_s;
    QTest::newRow("ip five parts")       << A << u"1.2.3.4.5"_s       << u"-"_s;
    QTest::newRow("ip empty part")       << A << u"1..2.3"_s          << u"-"_s;
    QTest::newRow("ip leading dot")      << A << u".1.2.3"_s          << u"-"_s;
    // A part with four digits is refused even though its value, 192, is in range.
    QTest::newRow("ip four digits")      << A << u"0192.1.1.1"_s      << u"-"_s;
    // Blanks are not trimmed.
    QTest::newRow("ip leading blank")    << A << u" 1.2.3.4"_s        << u"-"_s;
    QTest::newRow("ip sign")             << A << u"1.2.3.+4"_s        << u"-"_s;
    QTest::newRow("ip empty")            << A << u""_s                << u"-"_s;
    // A host name is not an address here.
    QTest::newRow("ip host name")        << A << u"kvt.local"_s       << u"-"_s;
    // The field rule always yields a number. Anything above 65535 clamps to 65535, even with
    // twenty digits. A non-number, including "8a" and empty, gives 81, and a negative number gives
    // 0.
    QTest::newRow("field number")        << P << u"8181"_s            << u"8181"_s;
    QTest::newRow("field zero")          << P << u"0"_s               << u"0"_s;
    QTest::newRow("field highest")       << P << u"65535"_s           << u"65535"_s;
    QTest::newRow("field 65536")         << P << u"65536"_s           << u"65535"_s;
    QTest::newRow("field 70000")         << P << u"70000"_s           << u"65535"_s;
    QTest::newRow("field huge")          << P << u"99999999999999999999"_s << u"65535"_s;
    QTest::newRow("field letter")        << P << u"a"_s               << u"81"_s;
    QTest::newRow("field digit letter")  << P << u"8a"_s              << u"81"_s;
    QTest::newRow("field empty")         << P << u""_s                << u"81"_s;
    QTest::newRow("field negative")      << P << u"-5"_s              << u"0"_s;
    // The list rule is strict. Out of range, negative, letters and empty are all refused.
    QTest::newRow("list number")         << L << u"8080"_s            << u"8080"_s;
    QTest::newRow("list zero")           << L << u"0"_s               << u"0"_s;
    QTest::newRow("list highest")        << L << u"65535"_s           << u"65535"_s;
    QTest::newRow("list 65536")          << L << u"65536"_s           << u"-"_s;
    QTest::newRow("list negative")       << L << u"-1"_s              << u"-"_s;
    QTest::newRow("list letter")         << L << u"x"_s               << u"-"_s;
    QTest::newRow("list empty")          << L << u""_s                << u"-"_s;
    // clang-format on
}

void TestNetModel::rules() {
    QFETCH(Rule, rule);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString got;
    switch (rule) {
        case Rule::Address: {
            const auto a = parseIpv4(input);
            got = a ? ipv4Text(*a) : u"-"_s;
            // The two ways of asking must agree.
            QCOMPARE(canonicalIpv4(input), a ? got : QString());
            break;
        }
        case Rule::PortField:
            got = QString::number(portFieldValue(input));
            break;
        case Rule::ListPort: {
            const auto p = listPort(input);
            got = p ? QString::number(*p) : u"-"_s;
            break;
        }
    }
    QCOMPARE(got, expected);
}

// Three data rows make 2 + 4 x 3 lines, column by column, CR LF, Windows-1252.
void TestNetModel::iniLayout() {
    // The header is a column count of 4 and a row count of 4, which is three data rows plus one.
    // The cells then run column by column with three cells each: labels, addresses, ports, host
    // names. "Büro" becomes the single byte 0xFC for ü.
    const AddressList list = listOf({{u"Büro"_s, u"127.0.0.1"_s, u"81"_s, u""_s},
                                     {u"Lager"_s, u""_s, u"8181"_s, u"kvt-lager"_s},
                                     {u""_s, u"10.1.1.240"_s, u"81"_s, u""_s}});
    const QByteArray bytes = list.toIni();
    QVERIFY(bytes.endsWith("\r\n"));
    QList<QByteArray> lines = bytes.split('\n');
    // Splitting on '\n' leaves an empty piece after the final CR LF, which is removed before
    // counting.
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.size(), 14);
    for (const QByteArray& l : lines) QVERIFY2(l.endsWith('\r'), l.constData());
    QList<QByteArray> cells;
    // chopped(1) drops the CR that each line must end with.
    for (const QByteArray& l : lines) cells << l.chopped(1);
    const QList<QByteArray> expected = {"4",         "4", "B\xFCro",    "Lager", "",
                                        "127.0.0.1", "",  "10.1.1.240", "81",    "8181",
                                        "81",        "",  "kvt-lager",  ""};
    QCOMPARE(cells, expected);

    // Reading the bytes back gives the same cells.
    const AddressListRead back = parseAddressList(bytes);
    QCOMPARE(back.status, AddressListRead::Status::Ok);
    QCOMPARE(cellsOf(back.list), cellsOf(list));
}

void TestNetModel::iniRead_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("rows");
    const int ok = int(AddressListRead::Status::Ok);
    const int cut = int(AddressListRead::Status::Truncated);
    const int bad = int(AddressListRead::Status::Bad);
    // LF-only line ends and a missing final line end still read as Ok.
    QTest::newRow("lf line ends") << QByteArray("4\n2\nA\n1.2.3.4\n81\nh\n") << ok
                                  << QStringList{u"A|1.2.3.4|81|h"_s};
    QTest::newRow("no final line end") << QByteArray("4\r\n2\r\nA\r\n1.2.3.4\r\n81\r\nh") << ok
                                       << QStringList{u"A|1.2.3.4|81|h"_s};
    QTest::newRow("cut after three cells") << QByteArray("4\r\n3\r\nA\r\nB\r\n10.0.0.1\r\n") << cut
                                           << QStringList{u"A|10.0.0.1||"_s, u"B|||"_s};
    // The "extra" cell is not "1", so the fifth column only sets reconnect off, and cellsOf shows
    // the four columns unchanged.
    QTest::newRow("fifth column dropped")
        << QByteArray("5\r\n2\r\nA\r\n1.2.3.4\r\n81\r\nh\r\nextra\r\n") << ok
        << QStringList{u"A|1.2.3.4|81|h"_s};
    // Each of these is Bad: no bytes, counts that are not numbers, a row count of 1 that leaves no
    // data rows, or an absurd row count.
    QTest::newRow("empty") << QByteArray() << bad << QStringList{};
    QTest::newRow("counts no numbers") << QByteArray("four\r\n2\r\n") << bad << QStringList{};
    QTest::newRow("title row only") << QByteArray("4\r\n1\r\n") << bad << QStringList{};
    QTest::newRow("absurd row count") << QByteArray("4\r\n99999999\r\n") << bad << QStringList{};
}

void TestNetModel::iniRead() {
    QFETCH(QByteArray, file);
    QFETCH(int, status);
    QFETCH(QStringList, rows);
    const AddressListRead read = parseAddressList(file);
    QCOMPARE(int(read.status), status);
    // A Bad read has no list worth comparing.
    if (read.status != AddressListRead::Status::Bad) QCOMPARE(cellsOf(read.list), rows);
}

void TestNetModel::iniFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // With no Network.ini yet, there is nothing to load.
    QVERIFY(!loadAddressList(dir.path()).has_value());

    AddressList list = listOf({{u"a"_s, u"127.0.0.1"_s, u"81"_s, u""_s}});
    list.appendRow();
    // The appended second row is empty except for a host name holding CR LF.
    list.setCell(1, AddressList::HostName, u"line\r\nbreak"_s);
    QString error;
    QVERIFY2(saveAddressList(dir.path(), list, &error), qPrintable(error));
    QVERIFY(QFile::exists(dir.filePath(u"Network.ini"_s)));

    const auto read = loadAddressList(dir.path());
    QVERIFY(read.has_value());
    QCOMPARE(read->status, AddressListRead::Status::Ok);
    // A line break inside a cell must not shift the cells after it.
    QCOMPARE(cellsOf(read->list), (QStringList{u"a|127.0.0.1|81|"_s, u"|||line  break"_s}));

    // Replacing keeps nothing of the longer file before it.
    QVERIFY(saveAddressList(dir.path(), listOf({{u"x"_s, u""_s, u""_s, u""_s}})));
    QCOMPARE(cellsOf(loadAddressList(dir.path())->list), QStringList{u"x|||"_s});
}

// Collects the reconnect flag of every row in order.
static QList<bool> reconnectsOf(const AddressList& list) {
    QList<bool> out;
    for (int r = 0; r < list.rowCount(); ++r) out << list.reconnect(r);
    return out;
}

// "Automatisch wiederverbinden" is a fifth column: a file without it, or a
// cell other than "1", reads as off.
void TestNetModel::iniReconnectRead_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<bool>>("reconnect");
    QTest::addColumn<QStringList>("rows");
    const QByteArray four = "A\r\nB\r\n1.2.3.4\r\n\r\n81\r\n82\r\n\r\nh\r\n";
    // With a column count of 4, every flag is off.
    QTest::newRow("four columns") << QByteArray("4\r\n3\r\n" + four) << QList<bool>{false, false}
                                  << QStringList{u"A|1.2.3.4|81|"_s, u"B||82|h"_s};
    QTest::newRow("on and off") << QByteArray("5\r\n3\r\n" + four + "0\r\n1\r\n")
                                << QList<bool>{false, true}
                                << QStringList{u"A|1.2.3.4|81|"_s, u"B||82|h"_s};
    // "ja" and an empty cell both read as off.
    QTest::newRow("other texts are off") << QByteArray("5\r\n3\r\n" + four + "ja\r\n\r\n")
                                         << QList<bool>{false, false}
                                         << QStringList{u"A|1.2.3.4|81|"_s, u"B||82|h"_s};
    // Only the first row's flag is present; the missing one reads as off.
    QTest::newRow("cut in the fifth column") << QByteArray("5\r\n3\r\n" + four + "1\r\n")
                                             << QList<bool>{true, false}
                                             << QStringList{u"A|1.2.3.4|81|"_s, u"B||82|h"_s};
    // Cells of a sixth column are skipped without disturbing the flags.
    QTest::newRow("sixth column dropped")
        << QByteArray("6\r\n3\r\n" + four + "1\r\n1\r\nx\r\ny\r\n") << QList<bool>{true, true}
        << QStringList{u"A|1.2.3.4|81|"_s, u"B||82|h"_s};
    QTest::newRow("lf line ends") << QByteArray("5\n2\nA\n1.2.3.4\n81\nh\n1\n")
                                  << QList<bool>{true} << QStringList{u"A|1.2.3.4|81|h"_s};
}

void TestNetModel::iniReconnectRead() {
    QFETCH(QByteArray, file);
    QFETCH(QList<bool>, reconnect);
    QFETCH(QStringList, rows);
    const AddressListRead read = parseAddressList(file);
    // Ok and Truncated are both accepted here.
    QVERIFY(read.status != AddressListRead::Status::Bad);
    QCOMPARE(cellsOf(read.list), rows);
    QCOMPARE(reconnectsOf(read.list), reconnect);
}

// The fifth column is written only while some entry has the option on, and
// it stays with its row when rows go.
void TestNetModel::iniReconnectWrite() {
    AddressList list = listOf({{u"a"_s, u"127.0.0.1"_s, u"81"_s, u""_s},
                               {u"b"_s, u"127.0.0.2"_s, u"82"_s, u""_s},
                               {u"c"_s, u""_s, u"83"_s, u"kvt"_s}});
    const QByteArray plain = list.toIni();
    // With no flag on, the column count is 4.
    QVERIFY(plain.startsWith("4\r\n4\r\n"));

    list.setReconnect(1, true);
    const QByteArray with = list.toIni();
    // Turning one flag on changes only the column count to 5 and appends the fifth column: 0, 1, 0
    // for rows a, b, c.
    QCOMPARE(with, "5" + plain.mid(1) + "0\r\n1\r\n0\r\n");
    const AddressListRead back = parseAddressList(with);
    QCOMPARE(back.status, AddressListRead::Status::Ok);
    // Equality covers the flags too, so the round trip keeps row b's flag.
    QVERIFY(back.list == list);

    // Removing row a moves b's flag with it to index 0.
    QVERIFY(list.removeRow(0));
    QCOMPARE(reconnectsOf(list), (QList<bool>{true, false}));
    // An appended row starts with its flag off.
    list.appendRow();
    QCOMPARE(reconnectsOf(list), (QList<bool>{true, false, false}));
    QVERIFY(list.removeRow(0));
    // Once the only flagged row is gone, the file is back to four columns.
    QCOMPARE(list.toIni().left(3), QByteArray("4\r\n"));

    // Rows that do not exist are off and take nothing.
    list.setReconnect(7, true);
    QVERIFY(!list.reconnect(7));
    QVERIFY(!list.reconnect(-1));
}

// removeRow refuses both the last remaining row and the index -1, and leaves the list as it was.
void TestNetModel::removeRow_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("remove");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("middle of three") << 3 << 1 << true << QStringList{u"0"_s, u"2"_s};
    QTest::newRow("last of three") << 3 << 2 << true << QStringList{u"0"_s, u"1"_s};
    QTest::newRow("first of two") << 2 << 0 << true << QStringList{u"1"_s};
    QTest::newRow("single row stays") << 1 << 0 << false << QStringList{u"0"_s};
    QTest::newRow("no current row") << 3 << -1 << false << QStringList{u"0"_s, u"1"_s, u"2"_s};
}

void TestNetModel::removeRow() {
    QFETCH(int, rows);
    QFETCH(int, remove);
    QFETCH(bool, removed);
    QFETCH(QStringList, left);
    AddressList list(rows);
    // Each label is its starting index, so the labels left show which rows survived.
    for (int r = 0; r < rows; ++r) list.setCell(r, AddressList::Label, QString::number(r));
    QCOMPARE(list.removeRow(remove), removed);
    QStringList labels;
    for (int r = 0; r < list.rowCount(); ++r) labels << list.cell(r, AddressList::Label);
    QCOMPARE(labels, left);
}

void TestNetModel::choose_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("ipField");
    QTest::addColumn<QString>("hostField");
    QTest::addColumn<int>("portValue");
    const int ok = int(AddressChoice::Verdict::Ok);
    const int none = int(AddressChoice::Verdict::NoAddress);
    const int badPort = int(AddressChoice::Verdict::BadPort);
    // clang-format off
    QTest::newRow("address clears host")  << u"010.0.0.5"_s << u"81"_s    << u"kvt"_s << ok      << u"010.0.0.5"_s << u""_s    << 81;
    QTest::newRow("host name")            << u"abc"_s       << u"8181"_s  << u"kvt"_s << ok      << u"abc"_s       << u"kvt"_s << 8181;
    // With neither a valid address nor a host name, the verdict is NoAddress, and that check comes
    // before the port: a bad port still gives NoAddress.
    QTest::newRow("neither")              << u"abc"_s       << u"81"_s    << u""_s    << none    << u""_s          << u""_s    << 0;
    QTest::newRow("neither, bad port too") << u""_s         << u"x"_s     << u""_s    << none    << u""_s          << u""_s    << 0;
    // The port follows the strict rule: letters, 70000 and empty give BadPort, even when a host
    // name is given.
    QTest::newRow("port no number")       << u"1.2.3.4"_s   << u"x"_s     << u""_s    << badPort << u""_s          << u""_s    << 0;
    QTest::newRow("port too large")       << u"1.2.3.4"_s   << u"70000"_s << u""_s    << badPort << u""_s          << u""_s    << 0;
    QTest::newRow("port empty")           << u""_s          << u""_s      << u"kvt"_s << badPort << u""_s          << u""_s    << 0;
    // clang-format on
}

void TestNetModel::choose() {
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, host);
    QFETCH(int, verdict);
    QFETCH(QString, ipField);
    QFETCH(QString, hostField);
    QFETCH(int, portValue);
    const AddressChoice c = chooseAddress({u"label"_s, address, port, host});
    QCOMPARE(int(c.verdict), verdict);
    // Only an Ok choice has fields to compare.
    if (c.verdict != AddressChoice::Verdict::Ok) return;
    QCOMPARE(c.ipField, ipField);
    QCOMPARE(c.hostField, hostField);
    QCOMPARE(c.port, portValue);
}

void TestNetModel::linkTexts() {
    // The tables hold 32, 25 and 20 entries.
    i18n::MessageTable main(32), transfer(25), connection(20);
    main.set(22, u"main 22"_s);
    transfer.set(22, u"transfer 22"_s);
    connection.set(11, u"connection 11"_s);
    // The pointers are given in the order main, transfer, connection.
    const LinkTables all{&main, &transfer, &connection};
    QCOMPARE(all.text({MessageTableId::Main, 22, {}}), u"main 22"_s);
    QCOMPARE(all.text({MessageTableId::Transfer, 22, {}}), u"transfer 22"_s);
    QCOMPARE(all.text({MessageTableId::Connection, 11, {}}), u"connection 11"_s);
    // A fixed text in the reference wins over the table entry.
    QCOMPARE(all.text({MessageTableId::Main, 22, u"fixed"_s}), u"fixed"_s);
    // An entry past the table, or a table the window does not have, is empty.
    QCOMPARE(all.text({MessageTableId::Main, 40, {}}), QString());
    // A null connection table makes every connection text empty.
    const LinkTables transferOnly{&main, &transfer, nullptr};
    QCOMPARE(transferOnly.text({MessageTableId::Connection, 11, {}}), QString());
}

void TestNetModel::connectFailed_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("expected");
    using E = QAbstractSocket::SocketError;
    // Each socket error becomes a number after the prefix and a space, ending with "!". An unknown
    // error gives 20000.
    QTest::newRow("refused") << int(E::ConnectionRefusedError) << u"failed 10061!"_s;
    QTest::newRow("timed out") << int(E::SocketTimeoutError) << u"failed 10060!"_s;
    QTest::newRow("no such host") << int(E::HostNotFoundError) << u"failed 11001!"_s;
    QTest::newRow("unreachable") << int(E::NetworkError) << u"failed 10065!"_s;
    // A proxy refusal uses the given proxy text in place of a number, without "!".
    QTest::newRow("proxy") << int(E::ProxyConnectionRefusedError) << u"failed proxy says no"_s;
    QTest::newRow("unknown") << int(E::UnknownSocketError) << u"failed 20000!"_s;
}

void TestNetModel::connectFailed() {
    QFETCH(int, error);
    QFETCH(QString, expected);
    // The data column holds an int, so it is cast back to the socket error type.
    QCOMPARE(connectFailedText(u"failed"_s, static_cast<QAbstractSocket::SocketError>(error),
                               u"proxy says no"_s),
             expected);
}

// No widgets are needed, so the test runs without a GUI.
QTEST_GUILESS_MAIN(TestNetModel)
#include "tst_netmodel.moc"
