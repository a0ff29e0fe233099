// The collection quorva.kvt as an operator uses it: installed from the source
// tree, the example playbook run against three stand-in devices on loopback.
// Check mode reports the changes and leaves the devices as they were; the
// real run changes them; a second run changes nothing; --diff shows the
// differing values. ansible-lint, the ecosystem's own checker, finds nothing in
// the collection and the playbook with the rules for production use, and does
// find the faults it is there to find.

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "setup/SetupData.h"
#include "setup/SetupFile.h"
#include "sim/DeviceSet.h"
#include "support/CliRun.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
};

// Per host of the recap: "changed=N" and "failed=N".
struct Recap {
    int ok = -1, changed = -1, failed = -1, unreachable = -1;
};

QMap<QString, Recap> recap(const QString& out) {
    QMap<QString, Recap> r;
    static const QRegularExpression line(
        uR"(^(\S+)\s*:\s*ok=(\d+)\s+changed=(\d+)\s+unreachable=(\d+)\s+failed=(\d+))"_s,
        QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        r[m.captured(1)] = {m.captured(2).toInt(), m.captured(3).toInt(), m.captured(5).toInt(),
                            m.captured(4).toInt()};
    }
    return r;
}

// On a developer's machine a missing tool skips; in CI it is a failure, so a
// machine without it cannot pass by skipping.
bool inCi() {
    return qEnvironmentVariable("CI") == u"true"_s;
}

// A copy of the folder `from` (hidden files too) at `to`.
bool copyTree(const QString& from, const QString& to) {
    const QDir source(from);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + u'/' + source.relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

}  // namespace

class TestAnsiblePlaybook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void checkApplyAgain();
    void failsWithTheCliLine_data();
    void failsWithTheCliLine();
    void ansibleLint_data();
    void ansibleLint();

private:
    Run run(const QString& program, const QStringList& args) { return run(program, args, m_env); }
    Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
            const QString& workingDir = {});
    QString m_playbook;
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    std::unique_ptr<kvtsim::DeviceSet> m_set;
};

Run TestAnsiblePlaybook::run(const QString& program, const QStringList& args,
                             const QProcessEnvironment& env, const QString& workingDir) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(program, args);
    p.closeWriteChannel();
    Run r;
    // The devices are served from this thread while the playbook runs.
    if (!finished.wait(300000)) {
        p.kill();
        p.waitForFinished(5000);
        r.out = u"did not finish: "_s + QString::fromUtf8(p.readAll());
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

void TestAnsiblePlaybook::initTestCase() {
    const QString playbookProgram = QStandardPaths::findExecutable(u"ansible-playbook"_s);
    const QString galaxy = QStandardPaths::findExecutable(u"ansible-galaxy"_s);
    if (playbookProgram.isEmpty() || galaxy.isEmpty()) {
        QVERIFY2(!inCi(),
                 "ansible-playbook is not installed in CI: scripts/install-deps.sh "
                 "installs ansible-core");
        QSKIP("ansible-playbook is not installed: scripts/install-deps.sh installs ansible-core");
    }
    QVERIFY(m_dir.isValid());
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.remove(u"QUORVA_PASSWORD"_s);
    // The quorva-cli of this build comes first on PATH, as the modules find it there.
    m_env.insert(u"PATH"_s, QFileInfo(QStringLiteral(QUORVA_CLI)).absolutePath() + u':' +
                                m_env.value(u"PATH"_s));
    m_env.insert(u"ANSIBLE_COLLECTIONS_PATH"_s, m_dir.filePath(u"collections"_s));
    m_env.insert(u"ANSIBLE_LOCAL_TEMP"_s, m_dir.filePath(u"tmp"_s));
    m_env.insert(u"ANSIBLE_REMOTE_TEMP"_s, m_dir.filePath(u"tmp"_s));
    m_env.insert(u"ANSIBLE_HOME"_s, m_dir.filePath(u"home"_s));
    m_env.insert(u"ANSIBLE_NOCOLOR"_s, u"1"_s);
    m_env.insert(u"ANSIBLE_RETRY_FILES_ENABLED"_s, u"0"_s);
    m_env.insert(u"ANSIBLE_CONFIG"_s, m_dir.filePath(u"none.cfg"_s));

    const Run install = run(galaxy, {u"collection"_s, u"install"_s,
                                     QStringLiteral(QUORVA_SOURCE_DIR "/ansible/quorva/kvt"),
                                     u"-p"_s, m_dir.filePath(u"collections"_s), u"--force"_s});
    QVERIFY2(install.exitCode == 0, qPrintable(install.out));
    m_playbook = playbookProgram;

    kvtsim::Options o;
    o.port = 0;
    o.udpPort = 0;
    o.resultDelayMs = 20;
    o.sceneEvents = false;
    m_set = std::make_unique<kvtsim::DeviceSet>(o, 3);
    QVERIFY(m_set->start());
}

void TestAnsiblePlaybook::checkApplyAgain() {
    // The site's setup: the defaults with one value a fresh device does not hold.
    SetupData d;
    loadDefaults(d);
    d.setups[0].banks[0].alarmArea[2].matchPercent = 33;
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const QString site = m_dir.filePath(u"site.qrs"_s);
    QVERIFY(writeSetupFile(site, d, picture, QDateTime::currentDateTime()).ok());

    QString inventory = u"[kvt]\n"_s;
    for (int i = 0; i < 3; ++i)
        inventory += u"sim%1 ansible_host=127.0.0.1 kvt_port=%2\n"_s.arg(i + 1).arg(
            m_set->device(i).tcpPort());
    inventory += u"[kvt:vars]\nkvt_password=1234\nansible_python_interpreter=/usr/bin/python3\n"_s;
    QFile inv(m_dir.filePath(u"inventory.ini"_s));
    QVERIFY(inv.open(QIODevice::WriteOnly));
    inv.write(inventory.toUtf8());
    inv.close();
    const QStringList args{u"-i"_s,
                           inv.fileName(),
                           QStringLiteral(QUORVA_SOURCE_DIR "/ansible/examples/site.yml"),
                           u"-e"_s,
                           u"kvt_setup_file="_s + site,
                           u"-e"_s,
                           u"kvt_time_server=ntp.site.test"_s};

    QList<QByteArray> setups, ntps;
    for (int i = 0; i < 3; ++i) {
        setups << m_set->device(i).setupImage();
        ntps << m_set->device(i).ntpRecord();
    }

    // Check mode with diff: two changes per device reported, none made.
    const Run check = run(m_playbook, args + QStringList{u"--check"_s, u"--diff"_s});
    QVERIFY2(check.exitCode == 0, qPrintable(check.out));
    qInfo().noquote() << "check:" << check.out.mid(check.out.indexOf(u"PLAY RECAP"_s)).trimmed();
    auto checked = recap(check.out);
    QCOMPARE(checked.size(), 3);
    for (const Recap& r : checked) {
        QCOMPARE(r.changed, 2);
        QCOMPARE(r.failed, 0);
    }
    QVERIFY2(check.out.contains(u"-setup 1 / alarm area 1 / match %: 40"_s), qPrintable(check.out));
    QVERIFY2(check.out.contains(u"+setup 1 / alarm area 1 / match %: 33"_s), qPrintable(check.out));
    QVERIFY2(check.out.contains(u"+server1=ntp.site.test"_s), qPrintable(check.out));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m_set->device(i).setupImage(), setups[i]);
        QCOMPARE(m_set->device(i).ntpRecord(), ntps[i]);
    }

    // The real run changes every device.
    const Run apply = run(m_playbook, args);
    QVERIFY2(apply.exitCode == 0, qPrintable(apply.out));
    qInfo().noquote() << "apply:" << apply.out.mid(apply.out.indexOf(u"PLAY RECAP"_s)).trimmed();
    for (const Recap& r : recap(apply.out)) {
        QCOMPARE(r.changed, 2);
        QCOMPARE(r.failed, 0);
    }
    for (int i = 0; i < 3; ++i) {
        QVERIFY(m_set->device(i).ntpRecord() != ntps[i]);
        QVERIFY(m_set->device(i).ntpRecord().contains("ntp.site.test"));
        // Read back: the device now holds the file's setup.
        const test::CliRun diff =
            test::runCli(QStringLiteral(QUORVA_CLI), {u"setup"_s, u"diff"_s, site, u"--device"_s},
                         m_set->device(i).tcpPort());
        QCOMPARE(diff.exitCode, 0);
    }

    // Again: nothing left to change anywhere.
    const Run again = run(m_playbook, args);
    QVERIFY2(again.exitCode == 0, qPrintable(again.out));
    qInfo().noquote() << "again:" << again.out.mid(again.out.indexOf(u"PLAY RECAP"_s)).trimmed();
    const auto last = recap(again.out);
    QCOMPARE(last.size(), 3);
    for (const Recap& r : last) {
        QCOMPARE(r.changed, 0);
        QCOMPARE(r.failed, 0);
        QCOMPARE(r.unreachable, 0);
    }
}

// A module fails with quorva-cli's own line, and sends nothing.
void TestAnsiblePlaybook::failsWithTheCliLine_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("moduleArgs");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("says");
    // clang-format off
    QTest::newRow("login refused") << u"kvt_settings"_s << u"section=ntp values={\"dst\":true}"_s << u"refuse:119"_s << u"\"msg\": \"login refused by the device\""_s;
    QTest::newRow("unknown key")   << u"kvt_settings"_s << u"section=ntp values={\"frob\":1}"_s   << QString()      << u"\"msg\": \"unknown key for ntp: frob\""_s;
    QTest::newRow("no setup file") << u"kvt_setup"_s    << u"src=/nonexistent/site.qrs"_s           << QString()      << u"\"msg\": \"/nonexistent/site.qrs: "_s;
    // clang-format on
}

void TestAnsiblePlaybook::failsWithTheCliLine() {
    QFETCH(QString, module);
    QFETCH(QString, moduleArgs);
    QFETCH(QString, fault);
    QFETCH(QString, says);
    kvtsim::Device& device = m_set->device(0);
    if (!fault.isEmpty()) QVERIFY(device.addFault(fault));
    const QByteArray ntp = device.ntpRecord();
    const Run r =
        run(QStandardPaths::findExecutable(u"ansible"_s),
            {u"localhost"_s, u"-c"_s, u"local"_s, u"-m"_s, u"quorva.kvt."_s + module, u"-a"_s,
             u"host=127.0.0.1 port=%1 password=1234 "_s.arg(device.tcpPort()) + moduleArgs, u"-e"_s,
             u"ansible_python_interpreter=/usr/bin/python3"_s});
    device.clearFaults();
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.out.contains(u"FAILED!"_s) && r.out.contains(says), qPrintable(r.out));
    QCOMPARE(device.ntpRecord(), ntp);
}

// ansible-lint with the production profile over the collection and the example
// playbook, as ansible/.ansible-lint sets it up: offline, warnings count. The
// tree as it is must be clean; a copy with one fault must not, which shows that
// the linter reads the collection's metadata and the playbook and resolves the
// collection's modules, so a clean verdict means something.
void TestAnsiblePlaybook::ansibleLint_data() {
    QTest::addColumn<QString>("file");    // under ansible/; empty: the tree as it is
    QTest::addColumn<QString>("before");  // text replaced; empty: the file removed
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("finding");  // what the linter reports; empty: nothing
    // clang-format off
    QTest::newRow("as committed")          << QString()                                 << QString()                                                    << QString()                     << QString();
    QTest::newRow("no changelog")          << u"quorva/kvt/changelogs/changelog.yaml"_s << QString()                                                    << QString()                     << u"galaxy[no-changelog]"_s;
    QTest::newRow("builtin by short name") << u"examples/site.yml"_s                    << u"ansible.builtin.debug:"_s                                  << u"debug:"_s                   << u"fqcn[action-core]"_s;
    QTest::newRow("task without a name")   << u"examples/site.yml"_s                    << u"- name: Note the firmware\n      ansible.builtin.debug:"_s << u"- ansible.builtin.debug:"_s << u"name[missing]"_s;
    QTest::newRow("misspelt module")       << u"examples/site.yml"_s                    << u"quorva.kvt.kvt_setup:"_s                                   << u"quorva.kvt.kvt_setups:"_s   << u"syntax-check"_s;
    // clang-format on
}

void TestAnsiblePlaybook::ansibleLint() {
    QFETCH(QString, file);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, finding);
    const QString lint = QStandardPaths::findExecutable(u"ansible-lint"_s);
    if (lint.isEmpty()) {
        QVERIFY2(!inCi(),
                 "ansible-lint is not installed in CI: scripts/install-deps.sh installs it");
        QSKIP("ansible-lint is not installed: scripts/install-deps.sh installs it");
    }

    QString folder = QStringLiteral(QUORVA_SOURCE_DIR "/ansible");
    if (!file.isEmpty()) {
        const QString copy =
            m_dir.filePath(u"lint/"_s + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(copyTree(folder, copy));
        folder = copy;
        QFile f(folder + u'/' + file);
        if (before.isEmpty()) {
            QVERIFY(f.remove());
        } else {
            QVERIFY(f.open(QIODevice::ReadWrite));
            QString text = QString::fromUtf8(f.readAll());
            QVERIFY2(text.contains(before), qPrintable(text));
            text.replace(before, after);
            QVERIFY(f.resize(0) && f.seek(0) && f.write(text.toUtf8()) > 0);
            f.close();
        }
    }

    QProcessEnvironment env = m_env;
    // The linter of Ansible 2.14 gives its own module finder the parent folder of
    // this path, so the path names the ansible_collections folder itself (Ansible
    // takes either); otherwise it cannot tell whether quorva.kvt.* are full names.
    env.insert(u"ANSIBLE_COLLECTIONS_PATH"_s, m_dir.filePath(u"collections/ansible_collections"_s));
    env.insert(u"XDG_CACHE_HOME"_s, m_dir.filePath(u"cache"_s));
    const Run r =
        run(lint, {u"--profile"_s, u"production"_s, u"--offline"_s, u"--strict"_s, u"--nocolor"_s},
            env, folder);
    if (finding.isEmpty()) {
        QVERIFY2(
            r.exitCode == 0 && !r.out.contains(u"WARNING"_s) &&
                r.out.contains(u"Passed with production profile: 0 failure(s), 0 warning(s)"_s),
            qPrintable(r.out));
    } else {
        QVERIFY2(r.exitCode > 0 && r.out.contains(finding), qPrintable(r.out));
    }
}

QTEST_GUILESS_MAIN(TestAnsiblePlaybook)
#include "tst_ansible_playbook.moc"
