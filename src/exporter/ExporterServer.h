#pragma once
// The exporter's HTTP side on Qt HttpServer, in the event loop the device
// links run in: GET /metrics (every device of the list and the exporter's
// own families), GET /probe?target=HOST:PORT[&name=NAME] (one device, for
// Prometheus servers that share a fleet), GET / (the status page). Anything
// else is 404. An answer waits for its collection without blocking the loop.

#include <QAbstractHttpServer>
#include <QString>

#include "exporter/Collector.h"

namespace quorva::exporter {

struct ServerOptions {
    // The status page refreshes itself this often, and collects again only
    // when its data is older.
    int pageRefreshSeconds = 30;
    QString version;
};

class ExporterServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    ExporterServer(Collector& collector, ServerOptions options, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void serveMetrics(const QHttpServerRequest& request, QTcpSocket* socket);
    void serveProbe(const QHttpServerRequest& request, QTcpSocket* socket);
    void servePage(const QHttpServerRequest& request, QTcpSocket* socket);
    // A plain text answer at once.
    void answerNow(const QHttpServerRequest& request, QTcpSocket* socket, const QByteArray& body,
                   int status);

    Collector& m_collector;
    ServerOptions m_options;
};

// The device time-out a scrape allows: the exporter's, or less when
// Prometheus says its scrape ends sooner (half a second kept for the answer).
int scrapeTimeoutMs(const QByteArray& headerValue, int exporterTimeoutMs);

// "HOST[:PORT]" of a /probe target, in the device list's form; false and
// *error when it is not.
bool parseProbeTarget(const QString& text, QString& host, quint16& port, QString* error);

}  // namespace quorva::exporter
