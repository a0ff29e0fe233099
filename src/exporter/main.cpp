// quorva-exporter: the state of a fleet of KVT devices for Prometheus, and a
// status page for a site without one.

#include <CLI/CLI.hpp>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>

#include <cstdio>
#include <iostream>
#include <optional>

#include "core/Text.h"
#include "core/Version.h"
#include "exporter/Collector.h"
#include "exporter/ExporterServer.h"
#include "fleet/DeviceList.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Outside the range 9100-9999 that the exporters of the Prometheus
// ecosystem have long filled.
constexpr quint16 kDefaultPort = 10481;

int fail(int code, const QString& line) {
    std::fputs(("quorva-exporter: " + line.toStdString() + "\n").c_str(), stderr);
    return code;
}

// "ADDR:PORT" or "[V6]:PORT".
bool parseListen(const QString& text, QHostAddress& address, quint16& port) {
    QString host, portText;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u"]:"_s);
        if (close < 0) return false;
        host = text.mid(1, close - 1);
        portText = text.mid(close + 2);
    } else {
        const qsizetype colon = text.lastIndexOf(u':');
        if (colon <= 0 || text.count(u':') != 1) return false;
        host = text.left(colon);
        portText = text.mid(colon + 1);
    }
    bool ok = false;
    const int n = portText.toInt(&ok);
    if (!ok || n < 0 || n > 65535 || portText.startsWith(u'+')) return false;
    if (!address.setAddress(host)) return false;
    port = quint16(n);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "quorva-exporter: the state of the KVT devices of a list for Prometheus, and a status "
        "page. Serves GET /metrics (every device, collected during the scrape), GET "
        "/probe?target=HOST:PORT[&name=NAME] (one device) and GET / (the status page). The "
        "password comes from QUORVA_PASSWORD, --password-file or a password-file=PATH column "
        "of the list, never from the command line.",
        "quorva-exporter"};
    std::string devicesPath, listen = "127.0.0.1:" + std::to_string(kDefaultPort), passwordFile;
    int parallel = 16, timeoutS = 10, counterIntervalS = 300, pageRefreshS = 30;
    app.add_option("--devices", devicesPath,
                   "the devices: one per line 'HOST[:PORT] [NAME] [password-file=PATH]', # "
                   "comments; or a Network.ini connection list")
        ->type_name("FILE")
        ->required();
    app.add_option("--listen", listen,
                   "where to serve: ADDR:PORT or [V6]:PORT (default 127.0.0.1:10481; 0 as the "
                   "port takes a free one)")
        ->type_name("ADDR:PORT");
    app.add_option("--parallel", parallel, "devices collected at a time, 1..256 (default 16)")
        ->type_name("N")
        ->check(CLI::Range(1, 256));
    app.add_option("--timeout", timeoutS,
                   "seconds a device may take before it is reported down, 1..300 (default 10; "
                   "less when Prometheus' scrape time-out is shorter)")
        ->type_name("S")
        ->check(CLI::Range(1, 300));
    app.add_option("--counter-interval", counterIntervalS,
                   "seconds between downloads of a device's counter table, 0..86400 (default "
                   "300; 0: every collection)")
        ->type_name("S")
        ->check(CLI::Range(0, 86400));
    app.add_option("--page-refresh", pageRefreshS,
                   "seconds between the status page's refreshes; older data is collected again, "
                   "1..3600 (default 30)")
        ->type_name("S")
        ->check(CLI::Range(1, 3600));
    app.add_option("--password-file", passwordFile,
                   "the password of every device without its own: the file's first line")
        ->type_name("FILE");
    app.set_version_flag("--version", "quorva-exporter " + versionText().toStdString());
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--password" || word.starts_with("--password="))
            return fail(kExitUsage,
                        u"no --password: a password among the words shows in the process list; "
                        u"set QUORVA_PASSWORD, give --password-file FILE or password-file=PATH "
                        u"per device"_s);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return fail(kExitUsage, QString::fromStdString(e.what()));
    }

    QCoreApplication application(argc, argv);
    QHostAddress address;
    quint16 port = 0;
    if (!parseListen(QString::fromStdString(listen), address, port))
        return fail(kExitUsage, u"--listen: '%1' is not ADDR:PORT or [V6]:PORT"_s.arg(
                                    QString::fromStdString(listen)));

    std::vector<fleet::FleetDevice> devices;
    QString error;
    if (!fleet::readDevices(QString::fromStdString(devicesPath), devices, &error))
        return fail(kExitFailed, error);

    std::optional<QByteArray> shared;
    if (!passwordFile.empty()) {
        shared = fleet::readPasswordFile(QString::fromStdString(passwordFile), &error);
        if (!shared) return fail(kExitFailed, error);
    } else if (qEnvironmentVariableIsSet("QUORVA_PASSWORD")) {
        shared = toWin1252(qEnvironmentVariable("QUORVA_PASSWORD"));
    }
    std::vector<QByteArray> passwords;
    for (const fleet::FleetDevice& d : devices) {
        if (!d.passwordFile.isEmpty()) {
            const auto own = fleet::readPasswordFile(d.passwordFile, &error);
            if (!own) return fail(kExitFailed, error);
            passwords.push_back(*own);
        } else if (shared) {
            passwords.push_back(*shared);
        } else {
            return fail(kExitUsage,
                        u"no password for %1: set QUORVA_PASSWORD, give --password-file FILE or "
                        u"password-file=PATH in the list"_s.arg(d.name));
        }
    }

    exporter::CollectorOptions options;
    options.parallel = parallel;
    options.timeoutMs = timeoutS * 1000;
    options.counterIntervalMs = qint64(counterIntervalS) * 1000;
    const int count = int(devices.size());
    exporter::Collector collector(std::move(devices), std::move(passwords), shared, options);
    exporter::ExporterServer server(collector, {pageRefreshS, versionText()});

    auto* tcp = new QTcpServer(&server);
    if (!tcp->listen(address, port)) {
        const QString where = address.protocol() == QAbstractSocket::IPv6Protocol
                                  ? u"[%1]:%2"_s.arg(address.toString()).arg(port)
                                  : u"%1:%2"_s.arg(address.toString()).arg(port);
        return fail(kExitFailed, u"cannot listen on %1: %2"_s.arg(where, tcp->errorString()));
    }
    server.bind(tcp);
    const QString where = address.protocol() == QAbstractSocket::IPv6Protocol
                              ? u"[%1]:%2"_s.arg(address.toString()).arg(tcp->serverPort())
                              : u"%1:%2"_s.arg(address.toString()).arg(tcp->serverPort());
    // Tests and service logs read the address that was really bound.
    std::fprintf(stderr, "quorva-exporter: serving %d devices on http://%s/\n", count,
                 where.toUtf8().constData());
    std::fflush(stderr);
    return QCoreApplication::exec();
}
