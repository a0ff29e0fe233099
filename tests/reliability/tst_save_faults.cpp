// Every file quorva-cli and the program write, tried with the disk refusing
// each write, sync, link and rename on the way (a fault injector preloaded
// into the writing process): the old file stays byte for byte, no temporary
// is left behind, the error names the file and the CLI exits 1. Where the
// data is already on the disk when the fault comes (the program's own sync
// succeeded), the save completes instead; either way no file is ever part
// old, part new, or empty. And a CLI killed in the middle of writing leaves
// the old file.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <string_view>

#include "sim/DeviceCore.h"
#include "sim/KvtDevice.h"

using namespace Qt::StringLiterals;
using namespace std::string_view_literals;

namespace {

// Where a writer's output may be: the file the error names must still hold
// what it held, and anything else either what it held or the whole new file.
enum class Expect { Refused, Saved, Either };

struct Writer {
    const char* name;
    bool device;           // talks to the stand-in device
    bool tool;             // a window's writer through save_writer, not quorva-cli
    QStringList args;      // @work: the folder written into, @in: the inputs
    QStringList old;       // files in @work before the run, with old content
    bool picture = false;  // output differs per run (a live picture): compared as a picture
};

// clang-format off
const Writer kWriters[] = {
    {"setup defaults",        false, false, {u"setup"_s, u"defaults"_s, u"@work/s.qrs"_s},                                    {u"s.qrs"_s}},
    {"setup encode",          false, false, {u"setup"_s, u"encode"_s, u"@in/in.qrs"_s, u"@work/s.img"_s},                     {u"s.img"_s}},
    {"setup decode",          false, false, {u"setup"_s, u"decode"_s, u"@in/in.img"_s, u"@work/s.qrs"_s},                     {u"s.qrs"_s}},
    {"setup copy-zone",       false, false, {u"setup"_s, u"copy-zone"_s, u"@in/in.qrs"_s, u"@work/s.qrs"_s, u"--from"_s, u"1"_s},{u"s.qrs"_s}},
    {"setup week png",        false, false, {u"setup"_s, u"week"_s, u"@in/in.qrs"_s, u"@work/w.png"_s},                      {u"w.png"_s}},
    {"setup week svg",        false, false, {u"setup"_s, u"week"_s, u"@in/in.qrs"_s, u"@work/w.svg"_s},                      {u"w.svg"_s}},
    {"setup alarm-codes",     false, false, {u"setup"_s, u"alarm-codes"_s, u"@in/in.qrs"_s, u"@work/s.qrs"_s, u"--system"_s, u"2"_s, u"--index"_s, u"3"_s}, {u"s.qrs"_s}},
    {"setup pull",            true,  false, {u"setup"_s, u"pull"_s, u"@work/s.qrs"_s},                                        {u"s.qrs"_s}},
    {"counters pull --csv",   true,  false, {u"counters"_s, u"pull"_s, u"--csv"_s, u"@work"_s},                               {}},
    {"counters chart",        true,  false, {u"counters"_s, u"chart"_s, u"--month"_s, u"A"_s, u"--by"_s, u"day"_s, u"@work/c.png"_s}, {u"c.png"_s}, true},
    {"log pull",              true,  false, {u"log"_s, u"pull"_s, u"@month"_s, u"@work/m.log"_s},                             {u"m.log"_s}},
    {"sd database",           true,  false, {u"sd"_s, u"database"_s, u"@work/t.bin"_s},                                       {u"t.bin"_s}},
    {"sd pull",               true,  false, {u"sd"_s, u"pull"_s, u"7499"_s, u"@work"_s},                                      {}},
    {"live --snapshot",       true,  false, {u"live"_s, u"--frames"_s, u"1"_s, u"--snapshot"_s, u"@work/l.png"_s},            {u"l.png"_s}, true},
    {"Network.ini",           false, true,  {u"network-ini"_s, u"@work"_s},                                                   {u"Network.ini"_s}},
    {"NTPServer.ini",         false, true,  {u"ntp-ini"_s, u"@work/NTPServer.ini"_s},                                         {u"NTPServer.ini"_s}},
    {"Language.ini",          false, true,  {u"language-ini"_s, u"@work"_s},                                                  {u"Language.ini"_s}},
    {"editor picture bmp",    false, true,  {u"editor-bmp"_s, u"@work/p.bmp"_s},                                              {u"p.bmp"_s}},
    {"editor picture jpg",    false, true,  {u"editor-jpg"_s, u"@work/p.jpg"_s},                                              {u"p.jpg"_s}},
    {"SD viewer jpg",         false, true,  {u"viewer-jpg"_s, u"@work/v.jpg"_s},                                              {u"v.jpg"_s}},
    {"Cgi.ini seeded",        false, true,  {u"seed"_s, u"@work"_s, u"@in/shipped"_s},                                        {}},
};
// clang-format on

const char* const kKinds[] = {"write", "fsync", "dirsync", "fdatasync", "link", "rename"};

// What a fault at each kind of call must lead to. The program syncs the file
// itself before it is renamed into place, so a later sync (Qt's own, the
// folder's) fails only after the data is safe; a failed link to Qt's own
// temporary name is retried under another name.
Expect expectationFor(const QString& kind) {
    if (kind == u"dirsync" || kind == u"fdatasync") return Expect::Saved;
    if (kind == u"link") return Expect::Either;
    return Expect::Refused;
}

using Files = std::map<QString, QByteArray>;

Files filesIn(const QString& dir) {
    Files out;
    for (const QFileInfo& fi :
         QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile f(fi.absoluteFilePath());
        out[fi.fileName()] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<dir>");
    }
    return out;
}

// File names with the time stamp of counter files taken out, so two runs
// name the same file alike.
QString key(const QString& name) {
    static const QRegularExpression stamp(u"\\d\\d_\\d\\d_\\d{4} - \\d\\d_\\d\\d_\\d\\d"_s);
    return QString(name).replace(stamp, u"T"_s);
}

struct Run {
    int exitCode = -1;
    QString err;
};

QString injectorPath() {
    return QStringLiteral(QUORVA_FAULTINJECT);
}

QProcessEnvironment injectedEnvironment(const QString& runtimeDir,
                                        const QMap<QString, QString>& fault) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without one, Qt warns on standard error when a picture is drawn with text.
    if (!env.contains(u"XDG_RUNTIME_DIR"_s)) env.insert(u"XDG_RUNTIME_DIR"_s, runtimeDir);
    env.insert(u"QUORVA_PASSWORD"_s, u"1234"_s);
    env.insert(u"LD_PRELOAD"_s, injectorPath());
    // Under AddressSanitizer the injector loads ahead of its runtime; the
    // runtime still intercepts what the injector passes on.
    const QString asan = env.value(u"ASAN_OPTIONS"_s);
    env.insert(u"ASAN_OPTIONS"_s,
               (asan.isEmpty() ? QString() : asan + u':') + u"verify_asan_link_order=0"_s);
    for (auto it = fault.begin(); it != fault.end(); ++it) env.insert(it.key(), it.value());
    return env;
}

QString programOf(const Writer& w) {
    return w.tool ? QStringLiteral(QUORVA_SAVE_WRITER) : QStringLiteral(QUORVA_CLI);
}

}  // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void injectedFaults_data();
    void injectedFaults();
    void killedWhileWriting_data();
    void killedWhileWriting();

private:
    QStringList argsFor(const Writer& w, const QString& work) const;
    Run run(const Writer& w, const QString& work, const QMap<QString, QString>& fault);
    void prepare(const Writer& w, const QString& work);

    std::unique_ptr<kvtsim::Device> m_device;
    QTemporaryDir m_in;
    // Per writer: the matching calls of a clean run, and what it wrote.
    std::map<QString, std::map<QString, int>> m_counts;
    std::map<QString, Files> m_clean;  // by key()
    std::map<QString, int> m_tally;    // outcomes, for the summary
};

QStringList TestSaveFaults::argsFor(const Writer& w, const QString& work) const {
    QStringList args = w.args;
    args.replaceInStrings(u"@work"_s, work);
    args.replaceInStrings(u"@in"_s, m_in.path());
    const int month = m_device->core().localNow().date().addMonths(-1).month();
    args.replaceInStrings(u"@month"_s, QString::number(month));
    if (w.device && !w.tool)
        args = QStringList{u"--host"_s, u"127.0.0.1"_s, u"--port"_s,
                           QString::number(m_device->tcpPort())} +
               args;
    return args;
}

Run TestSaveFaults::run(const Writer& w, const QString& work, const QMap<QString, QString>& fault) {
    QProcess p;
    p.setProcessEnvironment(injectedEnvironment(m_in.path(), fault));
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(programOf(w), argsFor(w, work));
    p.closeWriteChannel();
    Run r;
    // The wait serves the in-process device from this thread's event loop.
    if (!finished.wait(30000)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = u"did not finish"_s;
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestSaveFaults::prepare(const Writer& w, const QString& work) {
    for (const QString& name : w.old) {
        QFile f(QDir(work).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("the old " + name.toUtf8() + " that must survive\n");
    }
}

void TestSaveFaults::initTestCase() {
    QVERIFY(QFileInfo::exists(injectorPath()));
    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.fps = 25;
    o.sceneEvents = false;  // the device's data stay as they are between runs
    m_device = std::make_unique<kvtsim::Device>(o);
    QVERIFY(m_device->start());

    // Inputs, made by the CLI itself, outside every folder a fault is aimed at.
    const QString cli = QStringLiteral(QUORVA_CLI);
    QCOMPARE(QProcess::execute(cli, {u"setup"_s, u"defaults"_s, m_in.filePath(u"in.qrs"_s)}), 0);
    QCOMPARE(QProcess::execute(cli, {u"setup"_s, u"encode"_s, m_in.filePath(u"in.qrs"_s),
                                     m_in.filePath(u"in.img"_s)}),
             0);
    QVERIFY(QDir(m_in.path()).mkdir(u"shipped"_s));
    QFile cgi(m_in.filePath(u"shipped/Cgi.ini"_s));
    QVERIFY(cgi.open(QIODevice::WriteOnly));
    cgi.write("http://127.0.0.1/cgi-bin/alarm?in=1\r\nhttp://127.0.0.1/cgi-bin/alarm?in=2\r\n");
    cgi.close();

    // A clean run of each writer: it succeeds, and the injector counts the
    // calls a fault can be aimed at.
    for (const Writer& w : kWriters) {
        QTemporaryDir work;
        prepare(w, work.path());
        const QString countFile = m_in.filePath(u"count"_s);
        const Run r =
            run(w, work.path(),
                {{u"QUORVA_FAULT_PATH"_s, work.path()}, {u"QUORVA_FAULT_COUNT"_s, countFile}});
        QVERIFY2(r.exitCode == 0, qPrintable(QString::fromLatin1(w.name) + u": "_s + r.err));
        QFile counts(countFile);
        QVERIFY(counts.open(QIODevice::ReadOnly));
        for (const QByteArray& line : counts.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                m_counts[QString::fromLatin1(w.name)][QString::fromLatin1(parts[0])] =
                    parts[1].toInt();
        }
        Files clean;
        for (const auto& [name, bytes] : filesIn(work.path())) clean[key(name)] = bytes;
        QVERIFY2(!clean.empty(), w.name);
        for (const QString& name : w.old)
            QVERIFY2(clean.count(name), qPrintable(name + u" was not written"_s));
        m_clean[QString::fromLatin1(w.name)] = clean;
    }
}

void TestSaveFaults::cleanupTestCase() {
    QStringList lines;
    for (const auto& [what, n] : m_tally) lines << u"%1: %2"_s.arg(what).arg(n);
    qInfo("save faults: %s", qPrintable(lines.join(u", "_s)));
    m_device.reset();
}

void TestSaveFaults::injectedFaults_data() {
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("nth");
    QTest::addColumn<QString>("error");
    for (int i = 0; i < int(std::size(kWriters)); ++i) {
        const Writer& w = kWriters[i];
        for (const char* kind : kKinds) {
            int calls = m_counts[QString::fromLatin1(w.name)][QString::fromLatin1(kind)];
            // Every writer writes and syncs its file: a writer that does
            // neither still gets these rows, and fails them.
            if (kind == "write"sv || kind == "fsync"sv) calls = std::max(calls, 1);
            for (int n = 1; n <= calls; ++n) {
                // Runs against the device take longest: one errno each, the
                // one a disk gives for that call (full for writes, failing
                // for syncs); the others are tried with both.
                const bool sync = QByteArrayView(kind).endsWith("sync");
                QStringList errors{u"ENOSPC"_s, u"EIO"_s};
                if (w.device) errors = {sync ? u"EIO"_s : u"ENOSPC"_s};
                for (const QString& e : errors)
                    QTest::addRow("%s, %s #%d, %s", w.name, kind, n, qPrintable(e))
                        << i << QString::fromLatin1(kind) << n << e;
            }
        }
    }
}

void TestSaveFaults::injectedFaults() {
    QFETCH(int, writer);
    QFETCH(QString, kind);
    QFETCH(int, nth);
    QFETCH(QString, error);
    const Writer& w = kWriters[writer];
    const Files& clean = m_clean[QString::fromLatin1(w.name)];
    QTemporaryDir work;
    prepare(w, work.path());
    const Files before = filesIn(work.path());

    const Run r = run(w, work.path(),
                      {{u"QUORVA_FAULT_PATH"_s, work.path()},
                       {u"QUORVA_FAULT_CALL"_s, kind},
                       {u"QUORVA_FAULT_NTH"_s, QString::number(nth)},
                       {u"QUORVA_FAULT_ERRNO"_s, error}});
    QVERIFY2(r.exitCode == 0 || r.exitCode == 1, qPrintable(r.err));
    const Files after = filesIn(work.path());

    // Nothing but the writer's own files: no temporary left behind.
    for (const auto& [name, bytes] : after)
        QVERIFY2(before.count(name) || clean.count(key(name)),
                 qPrintable(u"left behind: "_s + name));
    // Every file is either as it was or the whole new one, never cut short.
    auto whole = [&](const QString& name, const QByteArray& bytes) {
        const QByteArray& fresh = clean.at(key(name));
        if (w.picture) {
            const QImage got = QImage::fromData(bytes), want = QImage::fromData(fresh);
            return !got.isNull() && got.size() == want.size();
        }
        return bytes.size() == fresh.size();
    };
    for (const auto& [name, bytes] : after) {
        const bool unchanged = before.count(name) && before.at(name) == bytes;
        QVERIFY2(unchanged || whole(name, bytes), qPrintable(u"damaged: "_s + name));
    }

    const Expect expect = expectationFor(kind);
    const bool refused = r.exitCode == 1;
    if (expect != Expect::Either) QCOMPARE(refused, expect == Expect::Refused);
    if (refused) {
        // One line that names the file it could not write, which is as it was.
        QCOMPARE(r.err.count(u'\n'), 1);
        static const QRegularExpression named(u"cannot write (.+): "_s);
        const QRegularExpressionMatch m = named.match(r.err);
        QVERIFY2(m.hasMatch(), qPrintable(r.err));
        const QFileInfo file(QDir::fromNativeSeparators(m.captured(1)));
        QCOMPARE(file.absolutePath(), QFileInfo(work.path()).absoluteFilePath());
        if (before.count(file.fileName()))
            QCOMPARE(after.at(file.fileName()), before.at(file.fileName()));
        else
            QVERIFY2(!after.count(file.fileName()), qPrintable(file.fileName()));
    } else {
        // Saved: every file the clean run wrote is there and whole.
        QCOMPARE(after.size(), clean.size());
        for (const auto& [name, bytes] : after) QVERIFY(whole(name, bytes));
    }
    ++m_tally[refused ? u"refused"_s : u"saved"_s];
    ++m_tally[u"runs"_s];
}

void TestSaveFaults::killedWhileWriting_data() {
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("kind");
    // clang-format off
    QTest::newRow("setup defaults (1.5 MB), after the data went out") << u"setup defaults"_s << u"write"_s;
    QTest::newRow("setup defaults (1.5 MB), after its sync")          << u"setup defaults"_s << u"fsync"_s;
    QTest::newRow("sd database (240 KB), after the data went out")    << u"sd database"_s    << u"write"_s;
    QTest::newRow("log pull, after its sync")                         << u"log pull"_s       << u"fsync"_s;
    // clang-format on
}

void TestSaveFaults::killedWhileWriting() {
    QFETCH(QString, writer);
    QFETCH(QString, kind);
    const auto found = std::find_if(std::begin(kWriters), std::end(kWriters), [&](const Writer& x) {
        return writer == QLatin1StringView(x.name);
    });
    QVERIFY(found != std::end(kWriters));
    const Writer& w = *found;
    QTemporaryDir work;
    prepare(w, work.path());
    const Files before = filesIn(work.path());
    const QString stalled = m_in.filePath(u"stalled"_s);
    QFile::remove(stalled);

    QProcess p;
    p.setProcessEnvironment(injectedEnvironment(m_in.path(), {{u"QUORVA_FAULT_PATH"_s, work.path()},
                                                              {u"QUORVA_FAULT_CALL"_s, kind},
                                                              {u"QUORVA_FAULT_NTH"_s, u"1"_s},
                                                              {u"QUORVA_FAULT_STALL"_s, stalled}}));
    p.start(programOf(w), argsFor(w, work.path()));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(stalled), 20000);
    p.kill();  // SIGKILL: no handler, no clean-up of any kind
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    QCOMPARE(filesIn(work.path()), before);
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_save_faults.moc"
