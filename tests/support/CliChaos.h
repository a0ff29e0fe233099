#pragma once
// Every device command of quorva-cli against a stand-in device in chaos mode
// (kvtsim --fault chaos:SEED), one fresh device per run so that a run's
// conversation depends only on its seed: `kvtsim --fault chaos:SEED` and the
// same command give it again. Each run is judged against the rules for a
// hostile device: it ends within its deadline + 1 s, exits 0 or 1 with one
// error line, writes nothing on exit 1, and what it prints and writes on
// exit 0 is what a correct device gave (the same command against a fresh
// device without the fault). Used by tst_cli_chaos and bench_cli_chaos.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "firmware/FirmwareFixture.h"
#include "sim/DeviceCore.h"
#include "sim/KvtDevice.h"

namespace quorva::test {

// How the output of a successful run is checked against the correct device's.
enum class Same {
    Everything,  // standard output and every file, byte for byte
    Keys,        // the same lines up to their first '=' or ':' (values vary: port, clock)
    Nothing,     // a write: exit 0 is all there is
};

struct ChaosCommand {
    const char* name;
    QStringList args;  // @in: inputs, @work: the run's own folder, @month, @date
    // The longest single wait of the client this command can meet, from
    // core/Timings.h: 6 s for a reply or a programming result, 5 s of
    // silence for the log and SD streams (the login before them waits 6 s),
    // 20 s for a firmware result, and the camera scan's 3 s start answer
    // plus the scan and its 3 s result. A block transfer has more: the whole
    // deadline of its request, the reply time-out plus its blocks at the
    // slowest link's 8000 bytes a second (kSetupMs, kCountersMs below), and
    // so have the SD table and picture (kSdTableMs, kSdPictureMs).
    int timeoutMs;
    Same same;
    // Its exit codes: 0 or 1, except the setup comparison, whose 1 means
    // "differ" and 2 a failed exchange.
    bool diffCodes = false;
    // Files that arrived whole stay after a failure (the SD pictures).
    bool keepsWhole = false;
};

// The whole deadline of a transfer of `blocks` blocks: 6 s for a reply, and
// each block's request and reply (1040 + 16 bytes) at 8000 bytes a second.
constexpr int transferDeadlineMs(int blocks) {
    return 6000 + blocks * (1040 + 16) * 1000 / 8000;
}
inline constexpr int kSetupMs = transferDeadlineMs(64);      // a setup image: at most 64 blocks
inline constexpr int kCountersMs = transferDeadlineMs(373);  // the counter data: 380944 bytes
// The SD table and a picture: 5 s of silence plus the largest reply (240004
// bytes; 200000 bytes of a picture) at 8000 bytes a second.
inline constexpr int kSdTableMs = 5000 + 240004 * 1000 / 8000;
inline constexpr int kSdPictureMs = 5000 + 200000 * 1000 / 8000;

// clang-format off
inline const std::vector<ChaosCommand>& chaosCommands() {
    using namespace Qt::StringLiterals;
    static const std::vector<ChaosCommand> commands = {
        {"setup pull",        {u"setup"_s, u"pull"_s, u"@work/s.qrs"_s},                      kSetupMs,  Same::Everything},
        {"setup push",        {u"setup"_s, u"push"_s, u"@in/in.qrs"_s},                       kSetupMs + 6000,  Same::Nothing},
        {"setup diff",        {u"setup"_s, u"diff"_s, u"--device"_s, u"@in/in.qrs"_s},        kSetupMs,  Same::Everything, true},
        {"counters pull",     {u"counters"_s, u"pull"_s, u"--csv"_s, u"@work"_s},             kCountersMs,  Same::Everything},
        {"counters chart",    {u"counters"_s, u"chart"_s, u"--month"_s, u"A"_s, u"--by"_s, u"day"_s, u"@work/c.png"_s}, kCountersMs, Same::Everything},
        {"counters clear",    {u"counters"_s, u"clear"_s},                                     6000,  Same::Nothing},
        {"log pull",          {u"log"_s, u"pull"_s, u"@month"_s, u"@work/m.log"_s},            6000,  Same::Everything},
        {"sd index",          {u"sd"_s, u"index"_s},                                           kSdTableMs,  Same::Everything},
        {"sd list",           {u"sd"_s, u"list"_s, u"@date"_s},                                kSdTableMs,  Same::Everything},
        {"sd pull",           {u"sd"_s, u"pull"_s, u"7499"_s, u"@work"_s},                     kSdPictureMs,  Same::Everything, false, true},
        {"sd database",       {u"sd"_s, u"database"_s, u"@work/t.bin"_s},                      kSdTableMs,  Same::Everything},
        {"net show",          {u"net"_s, u"show"_s},                                           6000,  Same::Keys},
        {"net set",           {u"net"_s, u"set"_s, u"dark-mode=0"_s},                          6000,  Same::Nothing},
        {"ntp show",          {u"ntp"_s, u"show"_s},                                           6000,  Same::Everything},
        {"ntp set",           {u"ntp"_s, u"set"_s, u"interval-h=12"_s},                        6000,  Same::Nothing},
        {"monitor show",      {u"monitor"_s, u"show"_s},                                       6000,  Same::Everything},
        {"monitor set",       {u"monitor"_s, u"set"_s, u"camera-ip=127.0.0.1"_s},              6000,  Same::Nothing},
        {"stream show",       {u"stream"_s, u"show"_s},                                        6000,  Same::Everything},
        {"stream set",        {u"stream"_s, u"set"_s, u"video-loss-s=10"_s},                   6000,  Same::Nothing},
        {"firmware version",  {u"firmware"_s, u"version"_s},                                   6000,  Same::Everything},
        {"firmware push",     {u"firmware"_s, u"push"_s, u"--yes"_s, u"@in/fw.bin"_s},         20000, Same::Keys},
        {"device ping",       {u"device"_s, u"ping"_s},                                        6000,  Same::Everything},
        {"device time",       {u"device"_s, u"time"_s},                                        6000,  Same::Keys},
        {"device temperature",{u"device"_s, u"temperature"_s},                                 6000,  Same::Keys},
        {"device clock",      {u"device"_s, u"clock"_s},                                       6000,  Same::Keys},
        {"device reset",      {u"device"_s, u"reset"_s},                                       6000,  Same::Nothing},
        {"camera scan",       {u"camera"_s, u"scan"_s, u"--seconds"_s, u"1"_s},                7000,  Same::Nothing},
        {"password change",   {u"password"_s, u"change"_s, u"1234"_s, u"1234"_s},              6000,  Same::Nothing},
        {"live",              {u"live"_s, u"--frames"_s, u"3"_s},                              10000, Same::Keys},
    };
    return commands;
}
// clang-format on

struct ChaosRun {
    int command = 0;
    quint64 seed = 0;
    int exitCode = -1;  // -2: crashed, -1: killed when it did not end
    qint64 elapsedMs = 0;
    qint64 budgetMs = 0;  // deadline + 1 s
    QString out, err;
    std::map<QString, QByteArray> files;  // left in the run's folder
    QStringList mischiefs;                // what the device did, from its served lines
    QString problem;                      // empty: the run kept the rules
    bool overtime() const { return exitCode == -1 || elapsedMs > budgetMs; }
};

// The files of a run's folder, as what they hold: a setup file as what
// `setup show` prints of it (the file carries the time it was written), the
// time in a CSV file's name as DATE.
inline std::map<QString, QByteArray> filesIn(const QString& dir, const QString& cli) {
    using namespace Qt::StringLiterals;
    static const QRegularExpression stamp(u"\\d\\d_\\d\\d_\\d{4} - \\d\\d_\\d\\d_\\d\\d"_s);
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        const QString path = QDir(dir).filePath(name);
        QString key = name;
        key.replace(stamp, u"DATE"_s);
        if (name.endsWith(u".qrs"_s)) {
            QProcess show;
            show.start(cli, {u"setup"_s, u"show"_s, path});
            show.waitForFinished(30000);
            files[key] = show.exitCode() == 0 ? show.readAllStandardOutput() : "does not decode";
            continue;
        }
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) files[key] = f.readAll();
    }
    return files;
}

class ChaosTable : public QObject {
public:
    // The device options every run uses.
    static kvtsim::Options deviceOptions() {
        kvtsim::Options o;
        o.port = 0;
        o.udpPort = 0;
        o.fps = 25;
        o.cameraScanMs = 300;
        o.resultDelayMs = 20;
        o.sceneEvents = false;
        o.discovery = false;
        return o;
    }

    explicit ChaosTable(QString cli) : m_cli(std::move(cli)) {}

    // Writes the inputs and runs every command once against a correct
    // device: the reference output and the clean durations. False and
    // *error when a clean run fails.
    bool prepare(QString* error) {
        using namespace Qt::StringLiterals;
        if (QProcess::execute(m_cli, {u"setup"_s, u"defaults"_s, m_in.filePath(u"in.qrs"_s)}) != 0)
            return fail(error, u"setup defaults failed"_s);
        QFile fw(m_in.filePath(u"fw.bin"_s));
        if (!fw.open(QIODevice::WriteOnly) || fw.write(quorva::test::firmwareImage(3000)) < 0)
            return fail(error, u"cannot write the firmware file"_s);
        fw.close();
        {
            kvtsim::Device d(deviceOptions());
            m_month = d.core().localNow().date().addMonths(-1).month();
        }
        m_date = u"2000-01-01"_s;
        for (int pass = 0; pass < 2; ++pass) {
            // The first pass finds the SD table's first day for "sd list".
            for (int c = 0; c < int(chaosCommands().size()); ++c) {
                if (pass == 0 && QByteArrayView(chaosCommands()[std::size_t(c)].name) != "sd index")
                    continue;
                ChaosRun r = runNow(c, std::nullopt);
                if (r.exitCode != 0 &&
                    !(chaosCommands()[std::size_t(c)].diffCodes && r.exitCode == 1))
                    return fail(error,
                                u"%1 against a correct device: exit %2: %3"_s
                                    .arg(QString::fromLatin1(chaosCommands()[std::size_t(c)].name))
                                    .arg(r.exitCode)
                                    .arg(r.err.trimmed()));
                if (pass == 0) {
                    m_date = r.out.section(u' ', 0, 0).trimmed();
                    break;
                }
                m_reference[c] = r;
            }
        }
        return true;
    }

    // Runs every command with every seed, `parallel` at a time.
    void run(const std::vector<quint64>& seeds, int parallel) {
        for (quint64 s : seeds)
            for (int c = 0; c < int(chaosCommands().size()); ++c) m_queue.push_back({c, s});
        m_running = 0;
        for (int i = 0; i < parallel && !m_queue.empty(); ++i) startNext();
        while (m_running > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    const std::vector<ChaosRun>& runs() const { return m_runs; }
    const ChaosRun& reference(int command) const { return m_reference.at(command); }

    QString commandLine(const ChaosRun& r) const {
        using namespace Qt::StringLiterals;
        return u"kvtsim --fault chaos:%1; quorva-cli %2"_s.arg(r.seed).arg(
            argsFor(chaosCommands()[std::size_t(r.command)], u"OUT"_s).join(u' '));
    }

private:
    struct Live {
        std::unique_ptr<kvtsim::Device> device;
        std::unique_ptr<QProcess> process;
        std::unique_ptr<QTemporaryDir> work;
        QElapsedTimer clock;
        QTimer killer;
        ChaosRun run;
        bool killed = false;
    };

    static bool fail(QString* error, const QString& text) {
        if (error) *error = text;
        return false;
    }

    QStringList argsFor(const ChaosCommand& c, const QString& work) const {
        using namespace Qt::StringLiterals;
        QStringList args = c.args;
        args.replaceInStrings(u"@work"_s, work);
        args.replaceInStrings(u"@in"_s, m_in.path());
        args.replaceInStrings(u"@month"_s, QString::number(m_month));
        args.replaceInStrings(u"@date"_s, m_date);
        return args;
    }

    // Starts one run; `done` is called when it has ended and been judged.
    std::shared_ptr<Live> start(int command, std::optional<quint64> seed,
                                std::function<void(ChaosRun)> done) {
        using namespace Qt::StringLiterals;
        auto live = std::make_shared<Live>();
        const ChaosCommand& c = chaosCommands()[std::size_t(command)];
        live->run.command = command;
        live->run.seed = seed.value_or(0);
        live->device = std::make_unique<kvtsim::Device>(deviceOptions());
        if (seed) live->device->addFault(u"chaos:%1"_s.arg(*seed));
        live->device->start();
        QObject::connect(live->device.get(), &kvtsim::Device::requestServed, this,
                         [raw = live.get()](const QString& line) {
                             if (qEnvironmentVariableIsSet("QUORVA_CHAOS_VERBOSE"))
                                 qInfo("%s", qPrintable(line));
                             const qsizetype at = line.indexOf(u"] chaos "_s);
                             if (at >= 0) raw->run.mischiefs << line.mid(at + 8);
                         });
        live->work = std::make_unique<QTemporaryDir>();
        live->process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QUORVA_PASSWORD"_s, u"1234"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        if (!env.contains(u"XDG_RUNTIME_DIR"_s)) env.insert(u"XDG_RUNTIME_DIR"_s, m_in.path());
        live->process->setProcessEnvironment(env);
        // A run that does not end is stopped well after its deadline, so
        // the table always ends; the run counts as not ended.
        const qint64 reference = m_reference.count(command) ? m_reference.at(command).elapsedMs : 0;
        live->run.budgetMs = 2 * reference + c.timeoutMs + 1000;
        live->killer.setSingleShot(true);
        QObject::connect(&live->killer, &QTimer::timeout, this,
                         [raw = live.get()] { raw->process->kill(); });
        QObject::connect(
            live->process.get(), &QProcess::finished, this,
            [this, raw = live.get(), done = std::move(done)](int code, QProcess::ExitStatus st) {
                using namespace Qt::StringLiterals;
                raw->killer.stop();
                ChaosRun& r = raw->run;
                r.elapsedMs = raw->clock.elapsed();
                r.exitCode = raw->killed ? -1 : st == QProcess::NormalExit ? code : -2;
                r.out = QString::fromUtf8(raw->process->readAllStandardOutput());
                r.err = QString::fromUtf8(raw->process->readAllStandardError());
                r.out.replace(raw->work->path(), u"@work"_s);
                r.files = filesIn(raw->work->path(), m_cli);
                raw->device->stop();
                done(r);
            });
        QObject::connect(&live->killer, &QTimer::timeout, this,
                         [raw = live.get()] { raw->killed = true; });
        live->clock.start();
        live->process->start(m_cli, QStringList{u"--host"_s, u"127.0.0.1"_s, u"--port"_s,
                                                QString::number(live->device->tcpPort())} +
                                        argsFor(c, live->work->path()));
        live->process->closeWriteChannel();
        live->killer.start(int(live->run.budgetMs) + 30000);
        return live;
    }

    ChaosRun runNow(int command, std::optional<quint64> seed) {
        ChaosRun result;
        bool finished = false;
        auto live = start(command, seed, [&](ChaosRun r) {
            result = std::move(r);
            finished = true;
        });
        while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return result;
    }

    void startNext() {
        if (m_queue.empty()) return;
        const auto [command, seed] = m_queue.front();
        m_queue.pop_front();
        ++m_running;
        auto holder = std::make_shared<std::shared_ptr<Live>>();
        *holder = start(command, seed, [this, holder](ChaosRun r) {
            judge(r);
            m_runs.push_back(std::move(r));
            // The finished process and its device go after this signal.
            auto keep = *holder;
            holder->reset();
            QMetaObject::invokeMethod(
                this, [keep] {}, Qt::QueuedConnection);
            --m_running;
            startNext();
        });
    }

    void judge(ChaosRun& r) const {
        using namespace Qt::StringLiterals;
        const ChaosCommand& c = chaosCommands()[std::size_t(r.command)];
        const ChaosRun& ref = m_reference.at(r.command);
        QStringList problems;
        const int failed = c.diffCodes ? 2 : 1;
        if (r.exitCode == -2) problems << u"crashed"_s;
        if (r.overtime())
            problems
                << u"ended after %1 ms, deadline + 1 s is %2 ms"_s.arg(r.elapsedMs).arg(r.budgetMs);
        const bool success = r.exitCode == 0 || (c.diffCodes && r.exitCode == 1);
        if (r.exitCode == failed) {
            if (r.err.count(u'\n') != 1 || !r.err.startsWith(u"quorva-cli: "_s))
                problems << u"not one error line: %1"_s.arg(r.err.trimmed());
            for (const auto& [name, bytes] : r.files) {
                const auto same = ref.files.find(name);
                if (!c.keepsWhole || same == ref.files.end() || same->second != bytes)
                    problems << u"wrote %1 on a failure"_s.arg(name);
            }
        } else if (success) {
            if (c.same == Same::Everything) {
                if (r.out != ref.out) problems << u"printed otherwise: %1"_s.arg(r.out.left(200));
                if (r.files != ref.files) problems << u"wrote other files"_s;
            } else if (c.same == Same::Keys) {
                if (keys(r.out) != keys(ref.out))
                    problems << u"printed otherwise: %1"_s.arg(r.out.left(200));
            }
        } else if (r.exitCode >= 0) {
            problems << u"exit %1: %2"_s.arg(r.exitCode).arg(r.err.trimmed());
        }
        r.problem = problems.join(u"; "_s);
    }

    static QStringList keys(const QString& out) {
        QStringList k;
        for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts))
            k << line.section(QRegularExpression(QStringLiteral("[=:]")), 0, 0);
        return k;
    }

    QString m_cli;
    QTemporaryDir m_in;
    int m_month = 1;
    QString m_date;
    std::map<int, ChaosRun> m_reference;
    std::deque<std::pair<int, quint64>> m_queue;
    std::vector<ChaosRun> m_runs;
    int m_running = 0;
};

}  // namespace quorva::test
