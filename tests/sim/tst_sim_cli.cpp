// kvtsim as a program: --help documents every option and failure mode, and
// a started device answers on the port its banner names.

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSimCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void helpListsEverything() {
        QProcess p;
        p.start(QStringLiteral(KVTSIM_BINARY), {u"--help"_s});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
        const QStringList options = {
            u"--listen"_s,          u"--port"_s,  u"--udp-port"_s, u"--password"_s,
            u"--master-password"_s, u"--video"_s, u"--no-sd"_s,    u"--state-dir"_s,
            u"--fault"_s,           u"--fps"_s,   u"--verbose"_s,  u"--count"_s,
            u"--device-fault"_s};
        for (const QString& o : options) QVERIFY2(help.contains(o), qPrintable(o));
        const QStringList faults = {u"no-reply:CMD"_s,   u"refuse:CMD"_s,       u"wrong-echo:CMD"_s,
                                    u"result:C"_s,       u"delay:MS"_s,         u"split:N"_s,
                                    u"drop-after:N"_s,   u"garbage:CMD"_s,      u"no-keepalive"_s,
                                    u"bad-pic-length"_s, u"short-log"_s,        u"no-time-sync"_s,
                                    u"short-sd-table"_s, u"short-sd-picture"_s, u"video-lost"_s,
                                    u"sd-failed"_s,      u"chaos:SEED"_s};
        for (const QString& f : faults) QVERIFY2(help.contains(f), qPrintable(f));
        QVERIFY(help.contains(u"\"1234\""_s));
    }

    void badFaultIsAUsageError() {
        QProcess p;
        p.start(QStringLiteral(KVTSIM_BINARY), {u"--fault"_s, u"nonsense"_s, u"--port"_s, u"0"_s});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
    }

    void badCountIsAUsageError_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("count zero") << QStringList{u"--count"_s, u"0"_s};
        QTest::newRow("ports past 65535")
            << QStringList{u"--count"_s, u"10"_s, u"--port"_s, u"65530"_s};
        QTest::newRow("device-fault past count")
            << QStringList{u"--count"_s, u"2"_s, u"--device-fault"_s, u"3:refuse:119"_s};
        QTest::newRow("device-fault without index")
            << QStringList{u"--count"_s, u"2"_s, u"--device-fault"_s, u"refuse:119"_s};
    }
    void badCountIsAUsageError() {
        QFETCH(QStringList, args);
        QProcess p;
        p.start(QStringLiteral(KVTSIM_BINARY), args + QStringList{u"--udp-port"_s, u"0"_s});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().startsWith("kvtsim: "));
    }

    void startedByHandItServes() {
        QProcess p;
        p.start(QStringLiteral(KVTSIM_BINARY), {u"--port"_s, u"0"_s, u"--udp-port"_s, u"0"_s,
                                                u"--password"_s, u"pw"_s, u"--verbose"_s});
        QVERIFY(p.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine(), 10000);
        const QString banner = QString::fromLocal8Bit(p.readLine());
        const auto m =
            QRegularExpression(u"on 127\\.0\\.0\\.1 port (\\d+) .*password \"pw\""_s).match(banner);
        QVERIFY2(m.hasMatch(), qPrintable(banner));
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m.captured(1).toUShort());
        QVERIFY(s.waitForConnected(5000));
        QByteArray login(1040, '\0');
        login.replace(0, 2, "BF");
        login[3] = 119;
        login[6] = 2;
        login.replace(16, 2, "pw");
        s.write(login);
        QTRY_VERIFY_WITH_TIMEOUT(s.bytesAvailable() >= 16 || s.waitForReadyRead(100), 5000);
        const QByteArray r = s.read(16);
        QCOMPARE(r.at(2), char(6));
        QCOMPARE(static_cast<unsigned char>(r.at(3)), 119);
        QByteArray lines;
        QTRY_VERIFY_WITH_TIMEOUT((lines += p.readAll()).contains("login (119): accepted"), 5000);
        s.close();
        p.terminate();
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    }
};

QTEST_GUILESS_MAIN(TestSimCli)
#include "tst_sim_cli.moc"
