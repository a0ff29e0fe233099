#pragma once
// quorva-cli (or any command line program) run as a separate process. The
// wait is by signal, so an in-process device keeps being served from this
// thread's event loop while the command talks to it.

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

// Runs `program` with `args` in `workingDir` (empty: this process's folder).
// QUORVA_PASSWORD holds `password`; a null string leaves it unset. Standard
// input is closed, so a command that reads it sees its end at once.
inline CliRun runProgram(const QString& program, const QStringList& args,
                         const QString& password = QStringLiteral("1234"),
                         const QString& workingDir = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QUORVA_PASSWORD"));
    if (!password.isNull()) env.insert(QStringLiteral("QUORVA_PASSWORD"), password);
    p.setProcessEnvironment(env);
    if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(program, args);
    p.closeWriteChannel();
    CliRun r;
    if (!finished.wait(60000)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = QStringLiteral("did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Runs `program` with the device options for 127.0.0.1:`port` and the
// password 1234 in QUORVA_PASSWORD, followed by `args`.
inline CliRun runCli(const QString& program, const QStringList& args, quint16 port) {
    return runProgram(program, QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                                           QStringLiteral("--port"), QString::number(port)} +
                                   args);
}

}  // namespace quorva::test
