#pragma once
// quorva-cli run against a device on loopback while the calling thread keeps
// serving it (the in-process device answers from this thread's event loop).

#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QStringList>

namespace quorva::test {

struct CliRun {
    int exitCode = -1;  // -1: did not finish, -2: crashed
    QString out;
    QString err;
};

// Runs `program` with the device options for 127.0.0.1:`port` and the
// password 1234 in QUORVA_PASSWORD, followed by `args`.
inline CliRun runCli(const QString& program, const QStringList& args, quint16 port) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVA_PASSWORD"), QStringLiteral("1234"));
    p.setProcessEnvironment(env);
    const QStringList all = QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                        QStringLiteral("--port"), QString::number(port)} +
                            args;
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(program, all);
    CliRun r;
    if (!finished.wait(60000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

}  // namespace quorva::test
