#pragma once
// quorva-exporter as a separate process on 127.0.0.1 with a free port, and
// plain HTTP requests to it. Every wait is by signal, so in-process stand-in
// devices keep being served from this thread's event loop meanwhile.

#include <QByteArray>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>

namespace quorva::test {

struct HttpAnswer {
    int status = 0;  // 0: no answer
    QByteArray body;
    QByteArray contentType;
};

inline HttpAnswer httpGet(const QString& url,
                          const QList<QPair<QByteArray, QByteArray>>& headers = {},
                          int waitMs = 30000) {
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    for (const auto& [k, v] : headers) request.setRawHeader(k, v);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    HttpAnswer a;
    if (!reply->isFinished() && !finished.wait(waitMs)) return a;
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    a.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    return a;
}

// One series per line "NAME{LABELS} VALUE", as the exporter writes them.
inline QMap<QString, double> parseExposition(const QByteArray& text) {
    QMap<QString, double> out;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const qsizetype space = line.lastIndexOf(' ');
        out.insert(QString::fromUtf8(line.left(space)), line.mid(space + 1).toDouble());
    }
    return out;
}

class ExporterProcess {
public:
    ~ExporterProcess() { stop(); }

    // Starts the exporter on 127.0.0.1:0 and waits for the address it bound.
    bool start(const QString& program, const QStringList& args,
               const QString& password = QStringLiteral("1234")) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QUORVA_PASSWORD"));
        if (!password.isNull()) env.insert(QStringLiteral("QUORVA_PASSWORD"), password);
        m_process.setProcessEnvironment(env);
        m_process.start(
            program, QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} + args);
        static const QRegularExpression served(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/"));
        QSignalSpy output(&m_process, &QProcess::readyReadStandardError);
        for (int i = 0; i < 100; ++i) {
            m_err += m_process.readAllStandardError();
            const auto m = served.match(QString::fromUtf8(m_err));
            if (m.hasMatch()) {
                m_port = quint16(m.captured(1).toUInt());
                return true;
            }
            if (m_process.state() == QProcess::NotRunning) return false;
            output.wait(100);
        }
        return false;
    }
    void stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    QByteArray errorOutput() { return m_err += m_process.readAllStandardError(); }

private:
    QProcess m_process;
    QByteArray m_err;
    quint16 m_port = 0;
};

// `program` with `args` and `input` on its standard input: exit code and
// both outputs.
struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};
inline ToolRun runTool(const QString& program, const QStringList& args,
                       const QByteArray& input = {}, int waitMs = 60000) {
    QProcess p;
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(program, args);
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    ToolRun r;
    if (!finished.wait(waitMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

}  // namespace quorva::test
