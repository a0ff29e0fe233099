// The command line of quorva-cli without a device: every command's help, the
// usage errors with their exit code 2 and their one line, and the device
// options wherever they stand. Nothing here reaches a network: a command that
// would connect is stopped by a usage error first.

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "support/CliRun.h"

using namespace Qt::StringLiterals;

namespace {

using quorva::test::CliRun;

// QUORVA_PASSWORD holds `password`, or is unset when it is null.
CliRun cli(const QStringList& args, const QString& password = {}) {
    // QUORVA_CLI is used inside QStringLiteral, so it must be a string literal naming the program
    // under test. Every run in this class goes through here without a working folder, and only
    // exitCode, out and err of the result are read.
    return quorva::test::runProgram(QStringLiteral(QUORVA_CLI), args, password);
}

}  // namespace

// help and usageErrors are driven by rows, and passwordFromEnvironment pins two whole messages. A
// file name such as x.qrs or d.txt in an argument list is never opened, because each of these runs
// is expected to stop at a usage error first.
class TestCliParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void help_data();
    void help();
    void usageErrors_data();
    void usageErrors();
    void passwordFromEnvironment();
};

// Every command answers --help on stdout with exit 0, names itself in its
// usage line and says what it prints.
void TestCliParser::help_data() {
    // The command words that go before --help. They also build the usage line the help must
    // contain.
    QTest::addColumn<QStringList>("words");
    // A piece of text the help on stdout must contain somewhere, not necessarily at a line start.
    QTest::addColumn<QString>("says");
    // clang-format off
    QTest::newRow("root")            << QStringList{}                              << u"Exit status: 0 success"_s;
    QTest::newRow("setup")           << QStringList{u"setup"_s}                    << u"Subcommands:"_s;
    QTest::newRow("setup defaults")  << QStringList{u"setup"_s, u"defaults"_s}     << u"Prints nothing"_s;
    QTest::newRow("setup encode")    << QStringList{u"setup"_s, u"encode"_s}       << u"Prints nothing"_s;
    QTest::newRow("setup decode")    << QStringList{u"setup"_s, u"decode"_s}       << u"--base BASE.qrs"_s;
    QTest::newRow("setup show")      << QStringList{u"setup"_s, u"show"_s}         << u"Prints a readable summary"_s;
    QTest::newRow("setup week")      << QStringList{u"setup"_s, u"week"_s}         << u"OUT.png|OUT.svg"_s;
    QTest::newRow("counters chart")  << QStringList{u"counters"_s, u"chart"_s}     << u"as 'counters pull' does"_s;
    QTest::newRow("setup pull")      << QStringList{u"setup"_s, u"pull"_s}         << u"device options needed"_s;
    QTest::newRow("setup push")      << QStringList{u"setup"_s, u"push"_s}         << u"exit 0 when the device"_s;
    // A group's help lists its commands, so "ping" must show up in the help for device.
    QTest::newRow("device")          << QStringList{u"device"_s}                   << u"ping"_s;
    QTest::newRow("device ping")     << QStringList{u"device"_s, u"ping"_s}        << u"Prints 'video stream:"_s;
    QTest::newRow("device clock")    << QStringList{u"device"_s, u"clock"_s}       << u"Prints 'device clock set from"_s;
    QTest::newRow("device reset")    << QStringList{u"device"_s, u"reset"_s}       << u"Prints nothing"_s;
    QTest::newRow("password change") << QStringList{u"password"_s, u"change"_s}    << u"OLD"_s;
    QTest::newRow("live")            << QStringList{u"live"_s}                     << u"--frames N"_s;
    // QTest needs a unique name for each row, so a second piece of the same help text gets its own
    // row with the same words.
    QTest::newRow("live reconnect")  << QStringList{u"live"_s}                     << u"--reconnect-timeout S"_s;
    QTest::newRow("net show")        << QStringList{u"net"_s, u"show"_s}           << u"lan-link and lan-use"_s;
    QTest::newRow("net set")         << QStringList{u"net"_s, u"set"_s}            << u"KEY=VALUE"_s;
    QTest::newRow("stream show")     << QStringList{u"stream"_s, u"show"_s}        << u"E7-BF-66-00-00-00"_s;
    QTest::newRow("monitor set")     << QStringList{u"monitor"_s, u"set"_s}        << u"ninth byte"_s;
    QTest::newRow("ntp show")        << QStringList{u"ntp"_s, u"show"_s}           << u"gmt-offset"_s;
    QTest::newRow("device time")     << QStringList{u"device"_s, u"time"_s}        << u"device time: none"_s;
    QTest::newRow("camera scan")     << QStringList{u"camera"_s, u"scan"_s}        << u"--seconds N"_s;
    QTest::newRow("firmware info")   << QStringList{u"firmware"_s, u"info"_s}      << u"no device needed"_s;
    // The "json:" rows require commands that print facts to name --json in their help. The usage
    // error rows check that commands which print no facts refuse it.
    QTest::newRow("json: net show")  << QStringList{u"net"_s, u"show"_s}           << u"--json"_s;
    QTest::newRow("json: discover")  << QStringList{u"discover"_s}                 << u"--json"_s;
    QTest::newRow("json: sd list")   << QStringList{u"sd"_s, u"list"_s}            << u"--json"_s;
    QTest::newRow("json: log pull")  << QStringList{u"log"_s, u"pull"_s}           << u"--json"_s;
    QTest::newRow("fleet")           << QStringList{u"fleet"_s}                    << u"--parallel N"_s;
    // This matches the usage error "fleet takes no --password" further down.
    QTest::newRow("fleet password")  << QStringList{u"fleet"_s}                    << u"never from --password"_s;
    // clang-format on
}

void TestCliParser::help() {
    QFETCH(QStringList, words);
    QFETCH(QString, says);
    // --help goes after the words. The "root" row therefore passes --help alone.
    const CliRun r = cli(words + QStringList{u"--help"_s});
    QCOMPARE(r.exitCode, 0);
    // Help is not an error, so stderr must stay empty.
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // The empty words of "root" give just "Usage: quorva-cli". The words setup and decode give
    // "Usage: quorva-cli setup decode".
    const QString usageLine = (QStringList{u"Usage: quorva-cli"_s} + words).join(u' ');
    QVERIFY2(r.out.contains(usageLine), qPrintable(r.out));
    QVERIFY2(r.out.contains(says), qPrintable(r.out));
}

// Usage errors: exit 2, one line naming the fault (or, for a group without
// its command, that line and the group's help), nothing on stdout.
void TestCliParser::usageErrors_data() {
    // The whole argument list. It is run with QUORVA_PASSWORD unset, because cli gets no password
    // here.
    QTest::addColumn<QStringList>("args");
    // A prefix the first line of stderr must start with. Any lines after it, such as the help a
    // group adds, are not checked.
    QTest::addColumn<QString>("firstLine");
    // clang-format off
    QTest::newRow("nothing")             << QStringList{}                                                          << u"quorva-cli: KVT setup files"_s;
    QTest::newRow("unknown group")       << QStringList{u"frob"_s}                                                  << u"quorva-cli: unknown command or argument: frob"_s;
    QTest::newRow("group alone")         << QStringList{u"device"_s}                                                << u"quorva-cli: device needs one of its commands"_s;
    QTest::newRow("unknown command")     << QStringList{u"device"_s, u"explode"_s}                                  << u"quorva-cli: unknown command or argument: explode"_s;
    QTest::newRow("missing file")        << QStringList{u"setup"_s, u"show"_s}                                      << u"quorva-cli: IN.qrs is required"_s;
    QTest::newRow("unknown option")      << QStringList{u"setup"_s, u"show"_s, u"x.qrs"_s, u"--all"_s}             << u"quorva-cli: unknown command or argument: --all"_s;
    // The port must be from 1 to 65535. 70000 is too large, 0 too small and 8x not a whole number.
    // Device options are checked both before and after the command.
    QTest::newRow("port too large")      << QStringList{u"--port"_s, u"70000"_s, u"device"_s, u"ping"_s}           << u"quorva-cli: --port: a port must be a whole number from 1 to 65535, not '70000'"_s;
    QTest::newRow("port zero")           << QStringList{u"device"_s, u"ping"_s, u"--port"_s, u"0"_s}               << u"quorva-cli: --port: a port must be a whole number from 1 to 65535, not '0'"_s;
    QTest::newRow("port not a number")   << QStringList{u"device"_s, u"ping"_s, u"--port"_s, u"8x"_s}              << u"quorva-cli: --port: a port must be a whole number from 1 to 65535, not '8x'"_s;
    // For a negative value only the "--port" prefix is pinned.
    QTest::newRow("port negative")       << QStringList{u"device"_s, u"ping"_s, u"--port"_s, u"-1"_s}              << u"quorva-cli: --port"_s;
    // --host as the last word has no value, and that is reported before any command is looked for.
    QTest::newRow("host without value")  << QStringList{u"--host"_s}                                                << u"quorva-cli: --host: 1 required H missing"_s;
    QTest::newRow("no host")             << QStringList{u"--password"_s, u"1234"_s, u"device"_s, u"ping"_s}         << u"quorva-cli: device commands need --host H"_s;
    // The same message with the options after the command shows that device options are read
    // wherever they stand.
    QTest::newRow("no host, opts after") << QStringList{u"device"_s, u"reset"_s, u"--password"_s, u"1234"_s}        << u"quorva-cli: device commands need --host H"_s;
    // A host is given and the password is the only thing missing, from both --password and the
    // environment.
    QTest::newRow("no password")         << QStringList{u"device"_s, u"ping"_s, u"--host"_s, u"127.0.0.1"_s}        << u"quorva-cli: no password: give --password PW or set QUORVA_PASSWORD"_s;
    QTest::newRow("frames zero")         << QStringList{u"live"_s, u"--frames"_s, u"0"_s}                           << u"quorva-cli: --frames: the number of frames must be a whole number from 1 to 1000000, not '0'"_s;
    QTest::newRow("frames missing")      << QStringList{u"live"_s}                                                  << u"quorva-cli: --frames is required"_s;
    // --reconnect-timeout is refused without --reconnect even when its value is valid. With
    // --reconnect it must be from 1 to 86400.
    QTest::newRow("reconnect time-out alone") << QStringList{u"live"_s, u"--frames"_s, u"1"_s, u"--reconnect-timeout"_s, u"5"_s} << u"quorva-cli: --reconnect-timeout requires --reconnect"_s;
    QTest::newRow("reconnect time-out zero")  << QStringList{u"live"_s, u"--frames"_s, u"1"_s, u"--reconnect"_s, u"--reconnect-timeout"_s, u"0"_s} << u"quorva-cli: --reconnect-timeout: the reconnect time-out must be a whole number from 1 to 86400, not '0'"_s;
    // Words after "set" must each hold an '='. Having none at all is its own error.
    QTest::newRow("set without =")       << QStringList{u"monitor"_s, u"set"_s, u"camera-ip"_s}                    << u"quorva-cli: KEY=VALUE: 'camera-ip' is not of the form KEY=VALUE"_s;
    QTest::newRow("set nothing")         << QStringList{u"ntp"_s, u"set"_s}                                         << u"quorva-cli: KEY=VALUE is required"_s;
    QTest::newRow("scan seconds")        << QStringList{u"camera"_s, u"scan"_s, u"--seconds"_s, u"0"_s}             << u"quorva-cli: --seconds: the scan time must be a whole number from 1 to 3600, not '0'"_s;
    QTest::newRow("password one word")   << QStringList{u"password"_s, u"change"_s, u"1234"_s}                      << u"quorva-cli: NEW is required"_s;
    // --json is accepted only by commands that print facts. device reset and setup defaults treat
    // it as an unknown argument.
    QTest::newRow("json without facts")  << QStringList{u"device"_s, u"reset"_s, u"--json"_s}                       << u"quorva-cli: unknown command or argument: --json"_s;
    QTest::newRow("json on a write")     << QStringList{u"setup"_s, u"defaults"_s, u"x.qrs"_s, u"--json"_s}         << u"quorva-cli: unknown command or argument: --json"_s;
    // Pictures are written only as .png or .svg, for setup week and counters chart alike.
    QTest::newRow("week suffix")         << QStringList{u"setup"_s, u"week"_s, u"in.qrs"_s, u"out.jpg"_s}          << u"quorva-cli: OUT: the picture must end in .png or .svg, not 'out.jpg'"_s;
    QTest::newRow("chart month C")       << QStringList{u"counters"_s, u"chart"_s, u"--month"_s, u"C"_s, u"--by"_s, u"day"_s, u"c.png"_s} << u"quorva-cli: --month"_s;
    QTest::newRow("chart by week")       << QStringList{u"counters"_s, u"chart"_s, u"--month"_s, u"A"_s, u"--by"_s, u"week"_s, u"c.png"_s} << u"quorva-cli: --by"_s;
    // --day goes only with --by hour, so --by day with --day is refused.
    QTest::newRow("chart day by day")    << QStringList{u"counters"_s, u"chart"_s, u"--month"_s, u"A"_s, u"--by"_s, u"day"_s, u"--day"_s, u"2"_s, u"c.png"_s} << u"quorva-cli: --day: a day goes with --by hour only"_s;
    QTest::newRow("chart suffix")        << QStringList{u"counters"_s, u"chart"_s, u"--month"_s, u"A"_s, u"--by"_s, u"day"_s, u"c.gif"_s} << u"quorva-cli: OUT: the picture must end in .png or .svg, not 'c.gif'"_s;
    QTest::newRow("info without file")   << QStringList{u"firmware"_s, u"info"_s}                                   << u"quorva-cli: FILE is required"_s;
    // The words after "--" are the command run for each device. --devices and that command are
    // both required, --parallel is from 1 to 256, and --password is refused even inside the
    // command.
    QTest::newRow("fleet no list")       << QStringList{u"fleet"_s, u"--"_s, u"device"_s, u"ping"_s}               << u"quorva-cli: --devices is required"_s;
    QTest::newRow("fleet no command")    << QStringList{u"fleet"_s, u"--devices"_s, u"d.txt"_s}                     << u"quorva-cli: COMMAND is required"_s;
    QTest::newRow("fleet parallel zero") << QStringList{u"fleet"_s, u"--devices"_s, u"d.txt"_s, u"--parallel"_s, u"0"_s, u"--"_s, u"device"_s, u"ping"_s} << u"quorva-cli: --parallel: the number of devices at a time must be a whole number from 1 to 256, not '0'"_s;
    QTest::newRow("fleet with password") << QStringList{u"fleet"_s, u"--devices"_s, u"d.txt"_s, u"--"_s, u"device"_s, u"ping"_s, u"--password"_s, u"x"_s} << u"quorva-cli: fleet takes no --password"_s;
    // clang-format on
}

// One check serves every row: exit 2, nothing on stdout, and a first stderr line that starts with
// the row's prefix.
void TestCliParser::usageErrors() {
    QFETCH(QStringList, args);
    QFETCH(QString, firstLine);
    const CliRun r = cli(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    // section(u'\n', 0, 0) is the text up to the first newline, or all of it when there is none.
    QVERIFY2(r.err.section(u'\n', 0, 0).startsWith(firstLine), qPrintable(r.err));
}

// QUORVA_PASSWORD stands in for --password: with it, the missing host is the
// only fault left; without either, the password is missing.
void TestCliParser::passwordFromEnvironment() {
    // With QUORVA_PASSWORD set to 1234 only the host is missing. The exact comparison, newline
    // included, proves stderr holds just this one line.
    const QStringList noHost{u"device"_s, u"ping"_s};
    QCOMPARE(cli(noHost, u"1234"_s).err, u"quorva-cli: device commands need --host H\n"_s);
    // Host and port are given, so without the environment variable the password is the only thing
    // left missing.
    const QStringList args{u"--host"_s, u"127.0.0.1"_s, u"--port"_s,
                           u"1"_s,      u"device"_s,    u"ping"_s};
    QCOMPARE(cli(args).err,
             u"quorva-cli: no password: give --password PW or set QUORVA_PASSWORD\n"_s);
}

// The runs start child processes, so the test has a QCoreApplication but no GUI.
QTEST_GUILESS_MAIN(TestCliParser)
#include "tst_cli_parser.moc"
