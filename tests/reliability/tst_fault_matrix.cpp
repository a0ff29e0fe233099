// Every failure mode of the stand-in device against every request it applies
// to, through quorva-cli (the program's link, transfers and stream readers):
// no crash, one error line within the exchange's time-out + 1 s, nothing on
// standard output, no file written, and afterwards a keep-alive and a setup
// pull succeed on a fresh connection, as the program's next attempt would
// make. A reply cut into pieces is no failure: those cells must succeed.
//
// The cells run side by side, each on a device of its own, since most of
// them wait for a time-out of several seconds; the rows below then check
// what each cell saw.

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>

#include "firmware/FirmwareFixture.h"
#include "sim/DeviceCore.h"
#include "sim/KvtDevice.h"

using namespace Qt::StringLiterals;

namespace {

// How a request meets a failure mode: an error, a success, or not at all
// (the failure mode cannot happen to that request).
enum class Expect { NotApplicable, Error, Success };

struct Request {
    const char* name;
    QStringList args;  // @in: inputs, @work: the cell's own folder, @month
    int command;       // the framed command the CMD faults aim at; 0: unframed
    int timeoutMs;     // the exchange's time-out
    bool programming;  // acknowledged, then a programming result
    bool blocks;       // a block transfer (83, 96, 107, 171)
    int splitBytes;    // pieces small enough to cut headers, large enough to end in time
    const char* stream = nullptr;  // the stream fault that belongs to it
    // Lines printed before the exchange begins (what is about to be sent),
    // the only output a failed exchange may leave.
    QStringList preamble = {};
};

// Reads and one-frame requests wait 6 s for their reply; the stream readers
// give up after 5 s (log, SD) or 10 s (live) without bytes; the camera scan
// waits 3 s for its start answer and at most 1 + 3 s more for its result.
// clang-format off
const Request kRequests[] = {
    {"setup push",           {u"setup"_s, u"push"_s, u"@in/in.qrs"_s},                          83,  6000,  true,  true,  1000},
    {"setup pull",           {u"setup"_s, u"pull"_s, u"@work/s.qrs"_s},                         107, 6000,  false, true,  1000},
    {"counters",             {u"counters"_s, u"pull"_s, u"--csv"_s, u"@work"_s},                171, 6000,  false, true,  1000},
    {"log",                  {u"log"_s, u"pull"_s, u"@month"_s, u"@work/m.log"_s},              0,   5000,  false, false, 1000, "short-log"},
    {"SD table",             {u"sd"_s, u"database"_s, u"@work/t.bin"_s},                        0,   5000,  false, false, 1000, "short-sd-table"},
    {"SD picture",           {u"sd"_s, u"pull"_s, u"7499"_s, u"@work"_s},                       0,   5000,  false, false, 1000, "short-sd-picture"},
    {"network read",         {u"net"_s, u"show"_s},                                             115, 6000,  false, false, 7},
    {"network write",        {u"net"_s, u"set"_s, u"dark-mode=0"_s},                            114, 6000,  true,  false, 7},
    {"time server read",     {u"ntp"_s, u"show"_s},                                             113, 6000,  false, false, 7},
    {"time server write",    {u"ntp"_s, u"set"_s, u"interval-h=12"_s},                          112, 6000,  true,  false, 7},
    {"monitoring read",      {u"monitor"_s, u"show"_s},                                         117, 6000,  false, false, 7},
    {"monitoring write",     {u"monitor"_s, u"set"_s, u"camera-ip=127.0.0.1"_s},                116, 6000,  true,  false, 7},
    {"streaming read",       {u"stream"_s, u"show"_s},                                          161, 6000,  false, false, 7},
    {"streaming write",      {u"stream"_s, u"set"_s, u"video-loss-s=10"_s},                     160, 6000,  true,  false, 7},
    {"firmware version",     {u"firmware"_s, u"version"_s},                                     121, 6000,  false, false, 7},
    {"firmware upload",      {u"firmware"_s, u"push"_s, u"--yes"_s, u"@in/fw.bin"_s},           96,  6000,  true,  true,  1000, nullptr, {u"file="_s, u"release="_s, u"created="_s}},
    {"temperature",          {u"device"_s, u"temperature"_s},                                   165, 6000,  false, false, 7},
    {"device time",          {u"device"_s, u"time"_s},                                          118, 6000,  false, false, 7},
    {"camera scan",          {u"camera"_s, u"scan"_s, u"--seconds"_s, u"1"_s},                  129, 7000,  false, false, 7},
    {"password change",      {u"password"_s, u"change"_s, u"1234"_s, u"1234"_s},                120, 6000,  true,  false, 7},
    {"keep-alive",           {u"device"_s, u"ping"_s},                                          128, 6000,  false, false, 7},
    {"live",                 {u"live"_s, u"--frames"_s, u"3"_s},                                0,   10000, false, false, 1000},
};
// clang-format on

const char* const kFaults[] = {"no-reply",       "refuse",          "wrong-echo",     "garbage",
                               "trickle",        "result",          "delay",          "split",
                               "drop-after",     "no-keepalive",    "bad-pic-length", "short-log",
                               "short-sd-table", "short-sd-picture"};

// Longer than every reply time-out: the login reply already comes too late.
constexpr int kDelayMs = 7000;

// The fault text of `fault` for `r`, and what must come of it.
std::pair<QString, Expect> cellOf(const Request& r, const QString& fault) {
    const QString cmd = QString::number(r.command);
    const bool framed = r.command != 0;
    // A reply a byte a second ends at the request's deadline, however many
    // bytes keep arriving (the keep-alive's reply time-out is its own).
    if (fault == u"trickle")
        return framed ? std::pair{fault + u':' + cmd, Expect::Error}
                      : std::pair{QString(), Expect::NotApplicable};
    if (fault == u"no-reply" || fault == u"refuse" || fault == u"wrong-echo" ||
        fault == u"garbage") {
        // The keep-alive has its own fault; a refused keep-alive is a reply.
        if (!framed || r.command == 128) return {{}, Expect::NotApplicable};
        return {fault + u':' + cmd, Expect::Error};
    }
    if (fault == u"result")
        return r.programming ? std::pair{u"result:1"_s, Expect::Error}
                             : std::pair{QString(), Expect::NotApplicable};
    if (fault == u"delay") return {u"delay:%1"_s.arg(kDelayMs), Expect::Error};
    if (fault == u"split") return {u"split:%1"_s.arg(r.splitBytes), Expect::Success};
    if (fault == u"drop-after")
        return r.blocks ? std::pair{u"drop-after:1"_s, Expect::Error}
                        : std::pair{QString(), Expect::NotApplicable};
    // A one-shot command is over long before the link's first keep-alive
    // (10 s of idleness); only the keep-alive exchange itself meets it.
    if (fault == u"no-keepalive")
        return r.command == 128 ? std::pair{fault, Expect::Error}
                                : std::pair{QString(), Expect::NotApplicable};
    if (fault == u"bad-pic-length")
        return QByteArrayView(r.name) == "live" ? std::pair{fault, Expect::Error}
                                                : std::pair{QString(), Expect::NotApplicable};
    // short-log, short-sd-table, short-sd-picture
    return r.stream && fault == QLatin1StringView(r.stream)
               ? std::pair{fault, Expect::Error}
               : std::pair{QString(), Expect::NotApplicable};
}

struct Outcome {
    int exitCode = -1;  // -2: crashed, -1: did not finish
    qint64 elapsedMs = 0;
    QString out, err;
    QStringList filesLeft;  // in the cell's folder after an error
    int pingExit = -1, pullExit = -1;
    qint64 pingMs = 0;  // a whole successful command: start-up, login, one exchange
    QString afterErr;
};

struct Cell {
    int request;
    QString faultName;
    QString fault;
    Expect expect;
};

QString cellName(const Request& r, const QString& fault) {
    return QString::fromLatin1(r.name) + u" × "_s + fault;
}

}  // namespace

class TestFaultMatrix : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void matrix_data();
    void matrix();

private:
    // One device and the cell it is running; cells go one after another.
    struct Slot {
        std::unique_ptr<kvtsim::Device> device;
        std::unique_ptr<QProcess> process;
        std::unique_ptr<QTemporaryDir> work;
        QElapsedTimer clock;
        int cell = -1;
        int stage = 0;  // 0: the cell, 1: ping, 2: setup pull
    };
    QStringList argsFor(const Request& r, const Slot& s) const;
    void startNext(Slot& s);
    void stageFinished(Slot& s);
    void launch(Slot& s, const QStringList& args);

    QTemporaryDir m_in;
    std::vector<Cell> m_cells;
    std::map<QString, Outcome> m_outcomes;
    std::deque<int> m_queue;
    int m_running = 0;
    int m_month = 1;
};

QStringList TestFaultMatrix::argsFor(const Request& r, const Slot& s) const {
    QStringList args = r.args;
    args.replaceInStrings(u"@work"_s, s.work->path());
    args.replaceInStrings(u"@in"_s, m_in.path());
    args.replaceInStrings(u"@month"_s, QString::number(m_month));
    return args;
}

void TestFaultMatrix::launch(Slot& s, const QStringList& args) {
    s.process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QUORVA_PASSWORD"_s, u"1234"_s);
    if (!env.contains(u"XDG_RUNTIME_DIR"_s)) env.insert(u"XDG_RUNTIME_DIR"_s, m_in.path());
    s.process->setProcessEnvironment(env);
    connect(s.process.get(), &QProcess::finished, this, [this, &s] { stageFinished(s); });
    s.clock.start();
    s.process->start(QStringLiteral(QUORVA_CLI),
                     QStringList{u"--host"_s, u"127.0.0.1"_s, u"--port"_s,
                                 QString::number(s.device->tcpPort())} +
                         args);
    s.process->closeWriteChannel();
}

void TestFaultMatrix::startNext(Slot& s) {
    if (m_queue.empty()) {
        s.cell = -1;
        --m_running;
        return;
    }
    s.cell = m_queue.front();
    m_queue.pop_front();
    s.stage = 0;
    const Cell& c = m_cells[std::size_t(s.cell)];
    s.device->clearFaults();
    QString error;
    if (!s.device->addFault(c.fault, &error))
        qFatal("fault %s: %s", qPrintable(c.fault), qPrintable(error));
    s.work = std::make_unique<QTemporaryDir>();
    launch(s, argsFor(kRequests[c.request], s));
}

void TestFaultMatrix::stageFinished(Slot& s) {
    const Cell& c = m_cells[std::size_t(s.cell)];
    Outcome& o = m_outcomes[cellName(kRequests[c.request], c.faultName)];
    QProcess& p = *s.process;
    const int exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    if (s.stage == 0) {
        o.exitCode = exitCode;
        o.elapsedMs = s.clock.elapsed();
        o.out = QString::fromUtf8(p.readAllStandardOutput());
        o.err = QString::fromUtf8(p.readAllStandardError());
        o.filesLeft =
            QDir(s.work->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // As the program's next attempt: the device as it is now, minus the fault.
        s.device->clearFaults();
        s.stage = 1;
        // Deleting the process from inside its own signal is not allowed.
        s.process.release()->deleteLater();
        launch(s, {u"device"_s, u"ping"_s});
        return;
    }
    if (s.stage == 1) {
        o.pingExit = exitCode;
        o.pingMs = s.clock.elapsed();
        o.afterErr += QString::fromUtf8(p.readAllStandardError());
        s.stage = 2;
        s.process.release()->deleteLater();
        launch(s, {u"setup"_s, u"pull"_s, s.work->filePath(u"after.qrs"_s)});
        return;
    }
    o.pullExit = exitCode;
    o.afterErr += QString::fromUtf8(p.readAllStandardError());
    s.process.release()->deleteLater();
    startNext(s);
}

void TestFaultMatrix::initTestCase() {
    const QString cli = QStringLiteral(QUORVA_CLI);
    QCOMPARE(QProcess::execute(cli, {u"setup"_s, u"defaults"_s, m_in.filePath(u"in.qrs"_s)}), 0);
    QFile fw(m_in.filePath(u"fw.bin"_s));
    QVERIFY(fw.open(QIODevice::WriteOnly));
    fw.write(quorva::test::firmwareImage(3000));
    fw.close();

    for (int r = 0; r < int(std::size(kRequests)); ++r)
        for (const char* f : kFaults) {
            const auto [fault, expect] = cellOf(kRequests[r], QString::fromLatin1(f));
            if (expect == Expect::NotApplicable) continue;
            m_queue.push_back(int(m_cells.size()));
            m_cells.push_back({r, QString::fromLatin1(f), fault, expect});
        }

    // Most cells wait for a time-out: enough of them side by side that the
    // whole table takes about a minute of waiting, few enough that a loaded
    // machine still starts each program promptly.
    std::vector<std::unique_ptr<Slot>> slots;
    for (int i = 0; i < 12; ++i) {
        auto s = std::make_unique<Slot>();
        kvtsim::Options o;
        o.port = 0;
        o.udpPort = 0;
        o.fps = 25;
        o.cameraScanMs = 300;
        o.resultDelayMs = 20;
        o.sceneEvents = false;
        s->device = std::make_unique<kvtsim::Device>(o);
        QVERIFY(s->device->start());
        m_month = s->device->core().localNow().date().addMonths(-1).month();
        slots.push_back(std::move(s));
    }
    m_running = int(slots.size());
    for (auto& s : slots) startNext(*s);
    QTRY_VERIFY_WITH_TIMEOUT(m_running == 0, 240000);
}

void TestFaultMatrix::cleanupTestCase() {
    int na = 0;
    for (const Request& r : kRequests)
        for (const char* f : kFaults)
            if (cellOf(r, QString::fromLatin1(f)).second == Expect::NotApplicable) ++na;
    int errors = 0, successes = 0;
    for (const Cell& c : m_cells) (c.expect == Expect::Error ? errors : successes)++;
    qInfo(
        "fault matrix: %d requests x %d failure modes = %d cells: %d must fail, %d must "
        "succeed, %d do not apply",
        int(std::size(kRequests)), int(std::size(kFaults)),
        int(std::size(kRequests) * std::size(kFaults)), errors, successes, na);
}

void TestFaultMatrix::matrix_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("fault");
    // Every cell has a row; the ones that cannot happen say so.
    for (int r = 0; r < int(std::size(kRequests)); ++r)
        for (const char* f : kFaults)
            QTest::newRow(qPrintable(cellName(kRequests[r], QString::fromLatin1(f))))
                << r << QString::fromLatin1(f);
}

void TestFaultMatrix::matrix() {
    QFETCH(int, request);
    QFETCH(QString, fault);
    const Request& r = kRequests[request];
    const auto [text, expect] = cellOf(r, fault);
    if (expect == Expect::NotApplicable) QSKIP("does not apply to this request");
    const Outcome& o = m_outcomes.at(cellName(r, fault));
    const QString seen = u"%1 (exit %2 after %3 ms): %4"_s.arg(text)
                             .arg(o.exitCode)
                             .arg(o.elapsedMs)
                             .arg(o.err.trimmed());

    QVERIFY2(o.exitCode >= 0, qPrintable(seen));  // finished, did not crash
    if (expect == Expect::Success) {
        QVERIFY2(o.exitCode == 0, qPrintable(seen));
    } else {
        QVERIFY2(o.exitCode == 1, qPrintable(seen));
        QVERIFY2(o.err.count(u'\n') == 1 && o.err.startsWith(u"quorva-cli: "_s), qPrintable(seen));
        // A refused or broken exchange prints no values as if it had worked.
        for (const QString& line : o.out.split(u'\n', Qt::SkipEmptyParts)) {
            const bool before =
                std::any_of(r.preamble.begin(), r.preamble.end(),
                            [&](const QString& key) { return line.startsWith(key); });
            QVERIFY2(before, qPrintable(seen + u" / stdout: "_s + line));
        }
        QVERIFY2(o.filesLeft.isEmpty(),
                 qPrintable(seen + u" / left: "_s + o.filesLeft.join(u", "_s)));
        // The program's start-up and login, as long as a whole ping took,
        // come before the exchange's time-out begins.
        const qint64 budget = (fault == u"delay" ? 6000 : r.timeoutMs) + 1000 + o.pingMs;
        QVERIFY2(o.elapsedMs <= budget, qPrintable(seen + u" / budget %1 ms"_s.arg(budget)));
    }
    QVERIFY2(
        o.pingExit == 0 && o.pullExit == 0,
        qPrintable(
            u"afterwards: ping %1, pull %2: %3"_s.arg(o.pingExit).arg(o.pullExit).arg(o.afterErr)));
}

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_fault_matrix.moc"
