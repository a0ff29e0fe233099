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
#include "sim/DeviceSet.h"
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
    const QCommandLineOption resultMs(
        u"result-ms"_s,
        u"Time the device takes to program an uploaded setup or firmware before it reports the "
        "result (default 150)."_s,
        u"MS"_s, u"150"_s);
    const QCommandLineOption deviceNumber(
        u"device-number"_s,
        u"Device number in the discovery record and for \"Set_IP\" (default 1)."_s, u"N"_s, u"1"_s);
    const QCommandLineOption requireLogin(
        u"require-login"_s,
        u"Refuse every command but login (119) and keep-alive (128) before a login."_s);
    const QCommandLineOption quiet(
        u"no-events"_s,
        u"The scene moves but raises no alarms, counts nothing and writes no log records."_s);
    const QCommandLineOption count(
        u"count"_s,
        u"Serve N independent devices (default 1): ports N..N+COUNT-1 from --port, device numbers "
        "from --device-number up (each its own MAC), with --state-dir each in DIR/device-NUMBER; "
        "the UDP discovery port answers for all of them."_s,
        u"COUNT"_s, u"1"_s);
    const QCommandLineOption deviceFault(
        u"device-fault"_s,
        u"Switch a failure mode on for the I-th device only (1..COUNT; repeatable)."_s,
        u"I:NAME[:ARG]"_s);
    for (const auto* o :
         {&listen, &port, &udpPort, &password, &master, &video, &noSd, &stateDir, &fault, &fps,
          &verbose, &scanMs, &resultMs, &deviceNumber, &requireLogin, &quiet, &count, &deviceFault})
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
    if (!number(resultMs, 0, 60000, &o.resultDelayMs)) return usage(u"--result-ms: 0-60000"_s);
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
    int devices = 1;
    if (!number(count, 1, 1000, &devices)) return usage(u"--count: 1-1000"_s);
    if (o.port != 0 && o.port + devices - 1 > 65535)
        return usage(u"--count: the ports from --port would pass 65535"_s);
    if (o.deviceNumber + devices - 1 > 65535)
        return usage(u"--count: the device numbers from --device-number would pass 65535"_s);

    kvtsim::DeviceSet set(o, devices);
    for (int i = 0; i < set.size(); ++i)
        for (const QString& text : p.values(fault)) {
            QString error;
            if (!set.device(i).addFault(text, &error)) return usage(error);
        }
    for (const QString& text : p.values(deviceFault)) {
        const qsizetype colon = text.indexOf(u':');
        bool isNumber = false;
        const int i = text.left(colon).toInt(&isNumber);
        if (colon < 0 || !isNumber || i < 1 || i > set.size())
            return usage(
                u"--device-fault: I:NAME[:ARG] with I from 1 to %1, not '%2'"_s.arg(set.size())
                    .arg(text));
        QString error;
        if (!set.device(i - 1).addFault(text.mid(colon + 1), &error)) return usage(error);
    }
    if (o.verbose)
        for (int i = 0; i < set.size(); ++i) {
            // With several devices a line says which one served it.
            const QString prefix =
                set.size() > 1 ? u"device %1 "_s.arg(o.deviceNumber + i) : QString();
            QObject::connect(&set.device(i), &kvtsim::Device::requestServed,
                             [prefix](const QString& line) { printLine(stdout, prefix + line); });
        }
    QString error;
    if (!set.start(&error)) {
        printLine(stderr, u"kvtsim: "_s + error);
        return 1;
    }
    const QString faults =
        p.values(fault).isEmpty() ? QString() : u", faults: "_s + p.values(fault).join(u' ');
    kvtsim::Device& first = set.device(0);
    if (set.size() == 1) {
        printLine(stdout,
                  u"kvtsim: KVT device on %1 port %2 (UDP discovery port %3), password \"%4\"%5"_s
                      .arg(o.listen.toString())
                      .arg(first.tcpPort())
                      .arg(first.udpPort())
                      .arg(QString::fromLatin1(first.password()), faults));
    } else {
        QStringList ports;
        for (int i = 0; i < set.size(); ++i) ports << QString::number(set.device(i).tcpPort());
        printLine(
            stdout,
            u"kvtsim: %1 KVT devices on %2 ports %3 (UDP discovery port %4), password "
            "\"%5\"%6"_s.arg(set.size())
                .arg(o.listen.toString(),
                     o.port != 0
                         ? u"%1-%2"_s.arg(first.tcpPort()).arg(set.device(set.size() - 1).tcpPort())
                         : ports.join(u','))
                .arg(first.udpPort())
                .arg(QString::fromLatin1(first.password()), faults));
    }

    // Ctrl+C and kill end the event loop, so the state folder is written.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app,
                         [] { QCoreApplication::quit(); });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    const int rc = QCoreApplication::exec();
    set.stop();
    return rc;
}
