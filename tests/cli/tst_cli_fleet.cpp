// quorva-cli fleet against five stand-in devices in this process (one that
// refuses the login) and a port with nothing listening: the lines in the
// list's order, the exit code, the good devices changed (read back), no file
// for a failed device, and the password never among the words. Beside ten
// devices of which every fifth is hostile, the healthy ones all succeed and
// the run takes at most one deadline longer than without the hostile ones.

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "core/RequestHeader.h"
#include "core/Timings.h"
#include "setup/SetupData.h"
#include "setup/SetupFile.h"
#include "setup/SetupImage.h"
#include "sim/DeviceSet.h"
#include "support/CliRun.h"
#include "support/ClosedPort.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

test::CliRun cli(const QStringList& args, const QString& password = u"1234"_s) {
    return test::runProgram(QStringLiteral(QUORVA_CLI), args, password);
}

}  // namespace

class TestCliFleet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pushChangesTheGoodDevices();
    void filesPerDevice_data();
    void filesPerDevice();
    void jsonArray();
    void passwordNeverAmongTheWords();
    void usage_data();
    void usage();
    void hostileDevicesCostOneDeadline_data();
    void hostileDevicesCostOneDeadline();

private:
    QString devicesFile(const QString& extra = {});
    QString setupFile(const QString& name, int matchPercent);
    std::unique_ptr<kvtsim::DeviceSet> m_set;
    std::unique_ptr<QTemporaryDir> m_dir;
    quint16 m_deadPort = 0;
};

void TestCliFleet::init() {
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.resultDelayMs = 20;
    o.sceneEvents = false;
    m_set = std::make_unique<kvtsim::DeviceSet>(o, 5);
    QVERIFY(m_set->start());
    QVERIFY(m_set->device(1).addFault(u"refuse:119"_s));
    m_deadPort = test::closedLoopbackPort();
    QVERIFY(m_deadPort != 0);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestCliFleet::cleanup() {
    m_set.reset();
    m_dir.reset();
}

// cam1..cam5 on the devices, "ghost" on the dead port, with comments and a
// blank line; device 4 goes by its default name.
QString TestCliFleet::devicesFile(const QString& extra) {
    QString text = u"# the site\n"_s;
    for (int i = 0; i < 5; ++i) {
        text += u"127.0.0.1:%1"_s.arg(m_set->device(i).tcpPort());
        if (i != 3) text += u" cam%1"_s.arg(i + 1);
        text += extra + u"   # device %1\n"_s.arg(i + 1);
        if (i == 2) text += u"\n"_s;
    }
    text += u"127.0.0.1:%1 ghost\n"_s.arg(m_deadPort);
    const QString path = m_dir->filePath(u"devices.txt"_s);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(text.toUtf8());
    return path;
}

QString TestCliFleet::setupFile(const QString& name, int matchPercent) {
    SetupData d;
    loadDefaults(d);
    d.setups[0].banks[0].alarmArea[2].matchPercent = matchPercent;
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const QString path = m_dir->filePath(name);
    return writeSetupFile(path, d, picture, QDateTime::currentDateTime()).ok() ? path : QString();
}

void TestCliFleet::pushChangesTheGoodDevices() {
    const QString list = devicesFile();
    const QString changed = setupFile(u"changed.qrs"_s, 33);
    const test::CliRun r = cli({u"fleet"_s, u"--devices"_s, list, u"--parallel"_s, u"3"_s, u"--"_s,
                                u"setup"_s, u"push"_s, changed});
    QCOMPARE(r.exitCode, 1);
    QStringList lines = r.out.split(u'\n');
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), 7);
    auto where = [this](int i) { return u"127.0.0.1:%1"_s.arg(m_set->device(i).tcpPort()); };
    QCOMPARE(lines[0], u"cam1 "_s + where(0) + u" ok"_s);
    QCOMPARE(lines[1], u"cam2 "_s + where(1) + u" error: login refused by the device"_s);
    QCOMPARE(lines[2], u"cam3 "_s + where(2) + u" ok"_s);
    QCOMPARE(lines[3], u"127.0.0.1-%1 "_s.arg(m_set->device(3).tcpPort()) + where(3) + u" ok"_s);
    QCOMPARE(lines[4], u"cam5 "_s + where(4) + u" ok"_s);
    QVERIFY2(lines[5].startsWith(u"ghost 127.0.0.1:%1 error: cannot connect"_s.arg(m_deadPort)),
             qPrintable(lines[5]));
    QCOMPARE(lines[6], u"fleet: 4 ok, 2 failed"_s);

    // Read back, one device at a time: the good ones hold the file's setup,
    // the refusing one still its own.
    m_set->device(1).clearFaults();
    for (int i = 0; i < 5; ++i) {
        const test::CliRun diff = test::runCli(QStringLiteral(QUORVA_CLI),
                                               {u"setup"_s, u"diff"_s, changed, u"--device"_s},
                                               m_set->device(i).tcpPort());
        QCOMPARE(diff.exitCode, i == 1 ? 1 : 0);
    }
}

// Each device writes its own files; a failed device writes none.
void TestCliFleet::filesPerDevice_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("goodFile");  // {name}: cam1, cam3, ...
    QTest::addColumn<QString>("glob");      // what a failed device would have written
    // clang-format off
    QTest::newRow("setup pull {name}") << QStringList{u"setup"_s, u"pull"_s, u"@dir/{name}.qrs"_s}  << u"{name}.qrs"_s << u"cam2*"_s;
    QTest::newRow("counters --csv")    << QStringList{u"counters"_s, u"pull"_s, u"--csv"_s, u"@dir/csv"_s} << u"csv/{name}"_s << u"csv/cam2"_s;
    QTest::newRow("log pull {host}-{name}") << QStringList{u"log"_s, u"pull"_s, u"@month"_s, u"@dir/{host}-{name}.log"_s} << u"127.0.0.1-{name}.log"_s << u"127.0.0.1-cam2*"_s;
    // clang-format on
}

void TestCliFleet::filesPerDevice() {
    QFETCH(QStringList, words);
    QFETCH(QString, goodFile);
    QFETCH(QString, glob);
    QVERIFY(QDir(m_dir->path()).mkpath(u"csv"_s));
    for (QString& w : words) {
        w.replace(u"@dir/"_s, m_dir->path() + u'/');
        w.replace(u"@month"_s, QString::number(QDate::currentDate().addMonths(-1).month()));
    }
    const test::CliRun r =
        cli(QStringList{u"fleet"_s, u"--devices"_s, devicesFile(), u"--"_s} + words);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.endsWith(u"fleet: 4 ok, 2 failed\n"_s), qPrintable(r.out + r.err));
    for (const QString& name : {u"cam1"_s, u"cam3"_s, u"cam5"_s}) {
        const QString path = m_dir->filePath(QString(goodFile).replace(u"{name}"_s, name));
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }
    QDir dir(m_dir->path());
    QVERIFY(dir.entryList({glob}, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(dir.entryList({u"*ghost*"_s}, QDir::AllEntries).isEmpty());
    QVERIFY(QDir(m_dir->filePath(u"csv"_s)).entryList({u"ghost"_s}, QDir::AllEntries).isEmpty());
}

void TestCliFleet::jsonArray() {
    const test::CliRun r =
        cli({u"fleet"_s, u"--devices"_s, devicesFile(), u"--json"_s, u"--"_s, u"net"_s, u"show"_s});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out.count(u'\n'), 1);
    const QJsonArray a = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QCOMPARE(a.size(), 6);
    const QStringList names{u"cam1"_s, u"cam2"_s,
                            u"cam3"_s, u"127.0.0.1-%1"_s.arg(m_set->device(3).tcpPort()),
                            u"cam5"_s, u"ghost"_s};
    for (int i = 0; i < 6; ++i) {
        const QJsonObject o = a[i].toObject();
        QCOMPARE(o.value(u"name"_s).toString(), names[i]);
        const bool good = i != 1 && i != 5;
        QCOMPARE(o.value(u"ok"_s).toBool(), good);
        QCOMPARE(o.value(u"error"_s).isNull(), good);
        if (good)  // the device's own document, its MAC numbered as the device
            QCOMPARE(o.value(u"result"_s).toObject().value(u"mac"_s).toString(),
                     u"02:4B:56:54:00:0%1"_s.arg(i + 1));
    }
    QCOMPARE(a[1].toObject().value(u"error"_s).toString(), u"login refused by the device"_s);
}

// The password comes from the environment or a file, never from the words.
void TestCliFleet::passwordNeverAmongTheWords() {
    const QString list = devicesFile();
    const test::CliRun refused = cli({u"--password"_s, u"1234"_s, u"fleet"_s, u"--devices"_s, list,
                                      u"--"_s, u"device"_s, u"ping"_s});
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.err.startsWith(u"quorva-cli: fleet takes no --password: a password among "
                                    u"the words shows in the process list"_s),
             qPrintable(refused.err));
    QVERIFY(refused.out.isEmpty());

    // No QUORVA_PASSWORD: the shared file gives it, and a device's own file
    // wins for that device (a wrong one is refused there).
    QFile shared(m_dir->filePath(u"pw"_s));
    QVERIFY(shared.open(QIODevice::WriteOnly));
    shared.write("1234\n");
    shared.close();
    QFile wrong(m_dir->filePath(u"wrong"_s));
    QVERIFY(wrong.open(QIODevice::WriteOnly));
    wrong.write("9999\n");
    wrong.close();
    m_set->device(1).clearFaults();
    QString text;
    for (int i = 0; i < 5; ++i)
        text += u"127.0.0.1:%1 d%2%3\n"_s.arg(m_set->device(i).tcpPort())
                    .arg(i + 1)
                    .arg(i == 4 ? u" password-file="_s + wrong.fileName() : QString());
    QFile own(m_dir->filePath(u"own.txt"_s));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write(text.toUtf8());
    own.close();
    const QStringList args{u"fleet"_s,        u"--devices"_s, own.fileName(), u"--password-file"_s,
                           shared.fileName(), u"--"_s,        u"device"_s,    u"ping"_s};
    QVERIFY(!args.contains(u"1234"_s));
    const test::CliRun r = cli(args, QString());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.endsWith(u"error: login refused by the device\nfleet: 4 ok, 1 failed\n"_s),
             qPrintable(r.out + r.err));

    // Neither the environment nor a file: a usage error before any connection.
    const test::CliRun none =
        cli({u"fleet"_s, u"--devices"_s, list, u"--"_s, u"device"_s, u"ping"_s}, QString());
    QCOMPARE(none.exitCode, 2);
    QVERIFY2(none.err.startsWith(u"quorva-cli: fleet: no password for cam1"_s),
             qPrintable(none.err));
}

void TestCliFleet::usage_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("firstLine");
    // clang-format off
    QTest::newRow("one file for all")  << QStringList{u"setup"_s, u"pull"_s, u"@dir/x.qrs"_s}   << u"quorva-cli: fleet: two devices would write the same file"_s;
    QTest::newRow("diff without --device") << QStringList{u"setup"_s, u"diff"_s, u"@dir/x.qrs"_s} << u"quorva-cli: fleet: setup diff compares"_s;
    QTest::newRow("push without --yes") << QStringList{u"firmware"_s, u"push"_s, u"@dir/x.bin"_s} << u"quorva-cli: fleet: firmware push asks nothing"_s;
    QTest::newRow("not a device command") << QStringList{u"setup"_s, u"show"_s, u"@dir/x.qrs"_s} << u"quorva-cli: fleet runs one device command"_s;
    QTest::newRow("host in the command") << QStringList{u"device"_s, u"ping"_s, u"--host"_s, u"127.0.0.1"_s} << u"quorva-cli: fleet: the device list gives hosts"_s;
    QTest::newRow("bad command words") << QStringList{u"net"_s, u"set"_s} << u"quorva-cli: fleet: KEY=VALUE is required"_s;
    // clang-format on
}

void TestCliFleet::usage() {
    QFETCH(QStringList, words);
    QFETCH(QString, firstLine);
    for (QString& w : words) w.replace(u"@dir/"_s, m_dir->path() + u'/');
    const test::CliRun r =
        cli(QStringList{u"fleet"_s, u"--devices"_s, devicesFile(), u"--"_s} + words);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.startsWith(firstLine), qPrintable(r.err));
    // Nothing was written.
    QVERIFY(QDir(m_dir->path()).entryList({u"*.qrs"_s}).isEmpty());
}

void TestCliFleet::hostileDevicesCostOneDeadline_data() {
    QTest::addColumn<int>("seed");
    for (int seed : {1, 2, 3}) QTest::newRow(qPrintable(u"seed %1"_s.arg(seed))) << seed;
}

// Ten devices, 4 and 9 (counted from 1) hostile: each spoils replies its own
// way (cut, doubled, held back past the time-out, noise, the connection
// closed). The push over all ten may take one deadline longer than over the
// eight healthy ones: the link's whole deadline of the upload, its reply
// time-out plus the upload's frames and acknowledgements at the slowest
// link's rate.
void TestCliFleet::hostileDevicesCostOneDeadline() {
    QFETCH(int, seed);
    constexpr int kDevices = 10;
    auto hostile = [](int i) { return (i + 1) % 5 == 4; };
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.resultDelayMs = 20;
    o.sceneEvents = false;
    kvtsim::DeviceSet set(o, kDevices);
    QVERIFY(set.start());
    QStringList mischief;
    QString healthyList, allList;
    for (int i = 0; i < kDevices; ++i) {
        const QString line = u"127.0.0.1:%1 kvt%2\n"_s.arg(set.device(i).tcpPort()).arg(i + 1);
        allList += line;
        if (!hostile(i)) {
            healthyList += line;
            continue;
        }
        QVERIFY(set.device(i).addFault(u"chaos:%1"_s.arg(seed * 1000 + i + 1)));
        QObject::connect(&set.device(i), &kvtsim::Device::requestServed, this,
                         [&mischief, i](const QString& l) {
                             if (l.contains(u"] chaos "_s)) mischief << u"kvt%1 "_s.arg(i + 1) + l;
                         });
    }
    const QString setup = setupFile(u"changed.qrs"_s, 33);
    SetupData d;
    QImage picture;
    QVERIFY(readSetupFile(setup, d, picture).ok());
    const int blocks = blockCountFor(
        std::uint32_t(encodeSetupImage(d, QDateTime::currentDateTime()).bytes.size()));
    const Timings t;
    const double deadline = (t.replyTimeoutMs + double(blocks) * double(kFrameSize + kHeaderSize) *
                                                    1000.0 / t.slowestLinkBytesPerSecond) /
                            1000.0;

    auto push = [&](const QString& list, double& seconds) {
        const QString path = m_dir->filePath(u"list.txt"_s);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return test::CliRun{};
        f.write(list.toUtf8());
        f.close();
        QElapsedTimer clock;
        clock.start();
        const test::CliRun r =
            cli({u"fleet"_s, u"--devices"_s, path, u"--parallel"_s, QString::number(kDevices),
                 u"--"_s, u"setup"_s, u"push"_s, setup});
        seconds = double(clock.nsecsElapsed()) / 1e9;
        return r;
    };
    double without = 0, with = 0;
    const test::CliRun healthy = push(healthyList, without);
    QCOMPARE(healthy.exitCode, 0);
    const test::CliRun all = push(allList, with);
    // A seed that spoilt nothing would prove nothing.
    QVERIFY(!mischief.isEmpty());
    qInfo().noquote() << mischief.join(u"; "_s);

    QStringList lines = all.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), kDevices + 1);
    for (int i = 0; i < kDevices; ++i) {
        const QString where = u"kvt%1 127.0.0.1:%2 "_s.arg(i + 1).arg(set.device(i).tcpPort());
        QVERIFY2(lines[i].startsWith(where), qPrintable(lines[i]));
        if (hostile(i))  // its one line says how it ended
            QVERIFY2(lines[i] == where + u"ok"_s || lines[i].startsWith(where + u"error: "_s),
                     qPrintable(lines[i]));
        else
            QCOMPARE(lines[i], where + u"ok"_s);
    }
    // A loaded machine may add half a second to starting and ending the run.
    QVERIFY2(with <= without + deadline + 0.5,
             qPrintable(u"%1 s with the hostile devices, %2 s without, deadline %3 s"_s.arg(with)
                            .arg(without)
                            .arg(deadline)));
}

QTEST_GUILESS_MAIN(TestCliFleet)
#include "tst_cli_fleet.moc"
