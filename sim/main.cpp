// kvtsim: the stand-in KVT device as a program.

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include "core/Version.h"
#include "sim/Faults.h"
#include "sim/KvtDevice.h"

using namespace Qt::StringLiterals;

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

void printLine(FILE* to, const QString& line) {
    std::fputs(line.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"kvtsim"_s);
    QCoreApplication::setApplicationVersion(quorva::versionText());
    const kvtsim::Options defaults;

    QCommandLineParser p;
    p.setApplicationDescription(
        u"A KVT video-analysis device on loopback: serves every TCP exchange of the QUORVA\n"
        "client (setup, firmware, counters, log, live pictures, SD pictures, settings,\n"
        "login, password, keep-alive, camera scan) and answers UDP discovery.\n"
        "Meant for development, end-to-end tests and trying QUORVA without hardware.\n\n"
        "A fresh device holds counts for this month and the last (with a few quarter hours\n"
        "under another month's marker, which count for neither), and an event log for the\n"
        "twelve months up to today: last month's begins with every event code and state and\n"
        "the records a reader must skip, three months ago ends with the buffer-full marker,\n"
        "and six months ago holds no log at all.\n\n"_s +
        kvtsim::FaultSet::helpText());
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption listen(u"listen"_s,
                                    u"Address to bind TCP and UDP to (default 127.0.0.1)."_s,
                                    u"ADDR"_s, u"127.0.0.1"_s);
    const QCommandLineOption port(u"port"_s, u"TCP port (default 8181; 0 = any free port)."_s,
                                  u"N"_s, u"8181"_s);
    const QCommandLineOption udpPort(u"udp-port"_s,
                                     u"UDP discovery port (default 4576; 0 = any free port)."_s,
                                     u"N"_s, u"4576"_s);
    const QCommandLineOption password(
        u"password"_s,
        u"Device password of a fresh device (default \"1234\"); a password stored in the state folder wins."_s,
        u"PW"_s, QString::fromLatin1(defaults.password));
    const QCommandLineOption master(
        u"master-password"_s,
        u"Master password that allows a password change (default \"master\")."_s, u"PW"_s,
        QString::fromLatin1(defaults.masterPassword));
    const QCommandLineOption video(
        u"video"_s,
        u"Video format reported at login: mjpeg (17), mpeg4 (34) or h264 (51); default mjpeg."_s,
        u"FORMAT"_s, u"mjpeg"_s);
    const QCommandLineOption noSd(u"no-sd"_s,
                                  u"Report no SD card at login (byte 4 = 0 instead of 128)."_s);
    const QCommandLineOption stateDir(
        u"state-dir"_s,
        u"Keep setup, records, password, firmware, counters, event log and SD table in DIR across restarts."_s,
        u"DIR"_s);
    const QCommandLineOption fault(u"fault"_s,
                                   u"Switch a failure mode on (repeatable; the list is above)."_s,
                                   u"NAME[:ARG]"_s);
    const QCommandLineOption fps(
        u"fps"_s, u"Live pictures per second the scene advances and serves (default 10)."_s, u"N"_s,
        u"10"_s);
    const QCommandLineOption verbose(u"verbose"_s, u"Print one line per request served."_s);
    const QCommandLineOption scanMs(
        u"scan-ms"_s,
        u"Length of the camera scan in ms: all three cameras are found after it (default 15000)."_s,
        u"MS"_s, u"15000"_s);
    const QCommandLineOption deviceNumber(
        u"device-number"_s,
        u"Device number in the discovery record and for \"Set_IP\" (default 1)."_s, u"N"_s, u"1"_s);
    const QCommandLineOption requireLogin(
        u"require-login"_s,
        u"Refuse every command but login (119) and keep-alive (128) before a login."_s);
    const QCommandLineOption quiet(
        u"no-events"_s,
        u"The scene moves but raises no alarms, counts nothing and writes no log records."_s);
    for (const auto* o : {&listen, &port, &udpPort, &password, &master, &video, &noSd, &stateDir,
                          &fault, &fps, &verbose, &scanMs, &deviceNumber, &requireLogin, &quiet})
        p.addOption(*o);
    p.process(app);

    auto usage = [](const QString& text) {
        printLine(stderr, u"kvtsim: "_s + text);
        return 2;
    };
    kvtsim::Options o;
    o.listen = QHostAddress(p.value(listen));
    if (o.listen.isNull()) return usage(u"--listen: not an address: "_s + p.value(listen));
    bool ok = false;
    auto number = [&](const QCommandLineOption& opt, int min, int max, int* out) {
        const int v = p.value(opt).toInt(&ok);
        if (!ok || v < min || v > max) return false;
        *out = v;
        return true;
    };
    int n = 0;
    if (!number(port, 0, 65535, &n)) return usage(u"--port: 0-65535"_s);
    o.port = static_cast<quint16>(n);
    if (!number(udpPort, 0, 65535, &n)) return usage(u"--udp-port: 0-65535"_s);
    o.udpPort = static_cast<quint16>(n);
    if (!number(fps, 1, 1000, &o.fps)) return usage(u"--fps: 1-1000"_s);
    if (!number(scanMs, 0, 600000, &o.cameraScanMs)) return usage(u"--scan-ms: 0-600000"_s);
    if (!number(deviceNumber, 0, 65535, &o.deviceNumber))
        return usage(u"--device-number: 0-65535"_s);
    o.password = p.value(password).toLatin1();
    o.masterPassword = p.value(master).toLatin1();
    const QString v = p.value(video).toLower();
    if (v == u"mjpeg")
        o.video = kvtsim::Options::Video::Mjpeg;
    else if (v == u"mpeg4")
        o.video = kvtsim::Options::Video::Mpeg4;
    else if (v == u"h264")
        o.video = kvtsim::Options::Video::H264;
    else
        return usage(u"--video: mjpeg, mpeg4 or h264"_s);
    o.sd = !p.isSet(noSd);
    o.stateDir = p.value(stateDir);
    o.verbose = p.isSet(verbose);
    o.requireLogin = p.isSet(requireLogin);
    o.sceneEvents = !p.isSet(quiet);

    kvtsim::Device device(o);
    for (const QString& text : p.values(fault)) {
        QString error;
        if (!device.addFault(text, &error)) return usage(error);
    }
    if (o.verbose)
        QObject::connect(&device, &kvtsim::Device::requestServed,
                         [](const QString& line) { printLine(stdout, line); });
    QString error;
    if (!device.start(&error)) {
        printLine(stderr, u"kvtsim: "_s + error);
        return 1;
    }
    printLine(stdout,
              u"kvtsim: KVT device on %1 port %2 (UDP discovery port %3), password \"%4\"%5"_s
                  .arg(o.listen.toString())
                  .arg(device.tcpPort())
                  .arg(device.udpPort())
                  .arg(QString::fromLatin1(device.password()),
                       p.values(fault).isEmpty() ? QString()
                                                 : u", faults: "_s + p.values(fault).join(u' ')));

    // Ctrl+C and kill end the event loop, so the state folder is written.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app,
                         [] { QCoreApplication::quit(); });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    const int rc = QCoreApplication::exec();
    device.stop();
    return rc;
}
