// quorva-cli setup alarm-codes and the alarm part of setup show, run as the
// program: the codes per management system, the picture kept, and nothing
// written when the system or the index is out of range.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "alarm/AlarmCodes.h"
#include "setup/SetupFile.h"
#include "support/CliRun.h"

using namespace quorva;
using namespace Qt::StringLiterals;

namespace {

using test::CliRun;

CliRun cli(const QStringList& args, const QString& cwd) {
    return test::runProgram(QStringLiteral(QUORVA_CLI), args, {}, cwd);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestCliAlarm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void generatesCodes_data();
    void generatesCodes();
    void refusesAndWritesNothing_data();
    void refusesAndWritesNothing();
    void showsAlarmSettings();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void TestCliAlarm::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    SetupData d;
    loadDefaults(d);
    alarm::setCode(d.setups[1].banks[0].alarmArea[7], QByteArray(40, 'x'));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(qRgb(10, 120, 200));
    QVERIFY(writeSetupFile(path(u"in.qrs"_s), d, picture, QDateTime::currentDateTime()).ok());
    QFile existing(path(u"existing.qrs"_s));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
}

void TestCliAlarm::generatesCodes_data() {
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("area");
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("idip 12 area 5") << 5 << 12 << 5 << QByteArray("TRIGGER,12,4,1");
    QTest::newRow("Seetec 2 area 3") << 2 << 2 << 3 << QByteArray("QRS009");
    QTest::newRow("Nuuo 64 area 6") << 9 << 64 << 6 << QByteArray("QRS384");
    QTest::newRow("none keeps codes") << 0 << 7 << 6 << QByteArray(40, 'x');
}

void TestCliAlarm::generatesCodes() {
    QFETCH(int, system);
    QFETCH(int, index);
    QFETCH(int, area);
    QFETCH(QByteArray, code);
    const CliRun r = cli({u"setup"_s, u"alarm-codes"_s, u"in.qrs"_s, u"out.qrs"_s, u"--system"_s,
                          QString::number(system), u"--index"_s, QString::number(index)},
                         m_dir->path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    SetupData d;
    loadDefaults(d);
    QImage picture;
    QVERIFY(readSetupFile(path(u"out.qrs"_s), d, picture).ok());
    QCOMPARE(d.global.managementSystem, system);
    QCOMPARE(d.global.managementIndex, index - 1);
    // Setup 2's area 6 held 40 x: a generated code replaces it in both setups.
    QCOMPARE(alarm::codeBytes(d.setups[1].banks[0].alarmArea[area + 1]), code);
    if (system != 0) QCOMPARE(alarm::codeBytes(d.setups[0].banks[0].alarmArea[area + 1]), code);
    QCOMPARE(picture.size(), QSize(320, 240));
    QCOMPARE(picture.pixel(5, 5), qRgb(10, 120, 200));
}

void TestCliAlarm::refusesAndWritesNothing_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QStringList base = {u"setup"_s, u"alarm-codes"_s, u"in.qrs"_s, u"existing.qrs"_s};
    // clang-format off
    QTest::newRow("system 10")   << base + QStringList{u"--system"_s, u"10"_s, u"--index"_s, u"1"_s}  << 1 << u"management system 10 is not 0..9"_s;
    QTest::newRow("system -1")   << base + QStringList{u"--system=-1"_s, u"--index"_s, u"1"_s}        << 1 << u"management system -1 is not 0..9"_s;
    QTest::newRow("index 0")     << base + QStringList{u"--system"_s, u"2"_s, u"--index"_s, u"0"_s}   << 1 << u"index 0 is not 1..64"_s;
    QTest::newRow("index 65")    << base + QStringList{u"--system"_s, u"2"_s, u"--index"_s, u"65"_s}  << 1 << u"index 65 is not 1..64"_s;
    QTest::newRow("no such IN")  << QStringList{u"setup"_s, u"alarm-codes"_s, u"missing.qrs"_s, u"existing.qrs"_s,
                                                u"--system"_s, u"2"_s, u"--index"_s, u"1"_s}         << 1 << u"cannot open"_s;
    QTest::newRow("no index")    << base + QStringList{u"--system"_s, u"2"_s}                         << 2 << u"--index"_s;
    QTest::newRow("system word") << base + QStringList{u"--system"_s, u"two"_s, u"--index"_s, u"1"_s} << 2 << u"--system"_s;
    // clang-format on
}

void TestCliAlarm::refusesAndWritesNothing() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    const CliRun r = cli(args, m_dir->path());
    QCOMPARE(r.exitCode, code);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.err.trimmed().count(u'\n'), 0);
    QCOMPARE(readAll(path(u"existing.qrs"_s)), QByteArray("keep me"));
}

void TestCliAlarm::showsAlarmSettings() {
    QCOMPARE(cli({u"setup"_s, u"alarm-codes"_s, u"in.qrs"_s, u"out.qrs"_s, u"--system"_s, u"5"_s,
                  u"--index"_s, u"12"_s},
                 m_dir->path())
                 .exitCode,
             0);
    const CliRun show = cli({u"setup"_s, u"show"_s, u"out.qrs"_s}, m_dir->path());
    QCOMPARE(show.exitCode, 0);
    for (const QString& line :
         {u"management system: 5 (idip), index 12"_s,
          u"alarm code (hex) 54 52 49 47 47 45 52 2C 31 32 2C 34 2C 31"_s,
          u"VDS: receiver BZ, client address 1, base addresses 00 00 00, sabotage alarm off"_s,
          u"alarm picture: object frame on, command \"GET_APIC\""_s})
        QVERIFY2(show.out.contains(line), qPrintable(line + u"\n"_s + show.out));
    // Area 1 of setup 1 and area 5 of setup 2 carry their codes.
    QVERIFY(show.out.contains(u"alarm code (hex) 54 52 49 47 47 45 52 2C 31 32 2C 31 2C 31"_s));
    QCOMPARE(show.out.count(u"alarm code (hex) 54 52 49 47 47 45 52 2C 31 32 2C 34 2C 31"_s), 6);
}

QTEST_GUILESS_MAIN(TestCliAlarm)
#include "tst_cli_alarm.moc"
