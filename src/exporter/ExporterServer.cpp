#include "exporter/ExporterServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>

#include "exporter/Exposition.h"
#include "exporter/StatusPage.h"
#include "fleet/DeviceList.h"

using namespace Qt::StringLiterals;

namespace quorva::exporter {

namespace {

using Status = QHttpServerResponder::StatusCode;

// A responder kept until the collection ends, and the socket it writes to,
// which the server deletes when the client goes away first.
struct Pending {
    Pending(QHttpServerResponder r, QTcpSocket* s) : responder(std::move(r)), socket(s) {}
    QHttpServerResponder responder;
    QPointer<QTcpSocket> socket;
    void answer(const QByteArray& body, const QByteArray& type, Status status = Status::Ok) {
        if (!socket || !socket->isOpen()) return;
        responder.write(body, type, status);
    }
};

}  // namespace

void ExporterServer::answerNow(const QHttpServerRequest& request, QTcpSocket* socket,
                               const QByteArray& body, int status) {
    QHttpServerResponder r = makeResponder(request, socket);
    r.write(body, "text/plain; charset=utf-8", Status(status));
}

int scrapeTimeoutMs(const QByteArray& headerValue, int exporterTimeoutMs) {
    bool ok = false;
    const double seconds = headerValue.trimmed().toDouble(&ok);
    if (!ok || seconds <= 0) return exporterTimeoutMs;
    const int allowed = std::max(500, int(seconds * 1000) - 500);
    return std::min(exporterTimeoutMs, allowed);
}

bool parseProbeTarget(const QString& text, QString& host, quint16& port, QString* error) {
    if (text.isEmpty()) {
        *error = u"target is missing: /probe?target=HOST:PORT"_s;
        return false;
    }
    port = fleet::kDefaultPort;
    QString what;
    if (!fleet::parseAddress(text, host, port, &what)) {
        *error = u"target %1: %2"_s.arg(text, what);
        return false;
    }
    // A host name or an address, as the list takes them: letters, digits,
    // dots, hyphens, and the colons of an IPv6 address.
    static const QRegularExpression hostForm(u"^[A-Za-z0-9._-]+$|^[0-9A-Fa-f:.]+$"_s);
    if (host.isEmpty() || host.size() > 253 || !hostForm.match(host).hasMatch()) {
        *error = u"target '%1' is not HOST[:PORT]"_s.arg(text);
        return false;
    }
    return true;
}

ExporterServer::ExporterServer(Collector& collector, ServerOptions options, QObject* parent)
    : QAbstractHttpServer(parent), m_collector(collector), m_options(std::move(options)) {}

bool ExporterServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    if (request.method() != QHttpServerRequest::Method::Get) return false;
    const QString path = request.url().path();
    if (path == u"/metrics"_s)
        serveMetrics(request, socket);
    else if (path == u"/probe"_s)
        serveProbe(request, socket);
    else if (path == u"/"_s)
        servePage(request, socket);
    else
        return false;
    return true;
}

void ExporterServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    answerNow(request, socket,
              "Not found. quorva-exporter serves /metrics, /probe?target=HOST:PORT and /.\n",
              int(Status::NotFound));
}

void ExporterServer::serveMetrics(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto pending = std::make_shared<Pending>(makeResponder(request, socket), socket);
    const int timeout = scrapeTimeoutMs(request.value("X-Prometheus-Scrape-Timeout-Seconds"),
                                        m_collector.options().timeoutMs);
    m_collector.collectAll(timeout, [this, pending] {
        const auto devices = m_collector.listed();
        ExporterFacts facts;
        facts.scrapeSeconds = m_collector.lastCollectionSeconds();
        facts.devices = int(devices.size());
        for (const DeviceState* d : devices) facts.devicesUp += d->last && d->last->up ? 1 : 0;
        facts.version = m_options.version;
        pending->answer(
            deviceExposition(devices, QDateTime::currentDateTimeUtc()) + exporterExposition(facts),
            kExpositionContentType);
    });
}

void ExporterServer::serveProbe(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QUrlQuery query = request.query();
    QString host, error;
    quint16 port = 0;
    if (!parseProbeTarget(query.queryItemValue(u"target"_s, QUrl::FullyDecoded), host, port,
                          &error)) {
        answerNow(request, socket, error.toUtf8() + '\n', int(Status::BadRequest));
        return;
    }
    const QString name = query.queryItemValue(u"name"_s, QUrl::FullyDecoded);
    auto pending = std::make_shared<Pending>(makeResponder(request, socket), socket);
    const int timeout = scrapeTimeoutMs(request.value("X-Prometheus-Scrape-Timeout-Seconds"),
                                        m_collector.options().timeoutMs);
    const bool started =
        m_collector.collectOne(host, port, name, timeout, [pending](const DeviceState& d) {
            pending->answer(deviceExposition({&d}, QDateTime::currentDateTimeUtc()),
                            kExpositionContentType);
        });
    if (!started)
        pending->answer(
            u"target %1 is not in the device list, and no shared password is set "
            u"(QUORVA_PASSWORD or --password-file)\n"_s.arg(host)
                .toUtf8(),
            "text/plain; charset=utf-8", Status::BadRequest);
}

void ExporterServer::servePage(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto pending = std::make_shared<Pending>(makeResponder(request, socket), socket);
    auto render = [this, pending] {
        PageFacts facts;
        facts.collectedAt = m_collector.lastCollectionEnd();
        facts.collectionSeconds = m_collector.lastCollectionSeconds();
        facts.refreshSeconds = m_options.pageRefreshSeconds;
        facts.version = m_options.version;
        pending->answer(statusPage(m_collector.listed(), facts), "text/html; charset=utf-8");
    };
    const QDateTime last = m_collector.lastCollectionEnd();
    const bool fresh = last.isValid() && last.msecsTo(QDateTime::currentDateTimeUtc()) <
                                             qint64(m_options.pageRefreshSeconds) * 1000;
    if (fresh)
        render();
    else
        m_collector.collectAll(0, render);
}

}  // namespace quorva::exporter
