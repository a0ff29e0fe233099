// quorva-cli discover: the discovery window's search and address change
// without the window. Nothing here touches the device's TCP side.

#include <algorithm>

#include <CLI/CLI.hpp>

#include <memory>

#include <QEventLoop>
#include <QHostAddress>

#include <QJsonArray>
#include <QJsonObject>

#include "cli/Cli.h"
#include "cli/CliValidators.h"
#include "network/Discovery.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {

namespace {

// The window waits 2 s for a first answer and 5 s for the search as a whole.
constexpr int kNoAnswerMs = 2000;

// Where the datagrams go and how long answers are awaited.
struct DiscoverOptions {
    QString broadcast = QStringLiteral("255.255.255.255");
    quint16 udpPort = 4576;
    int waitMs = 5000;
};

std::optional<int> checkDiscoverOptions(const DiscoverOptions& options,
                                        network::DiscoverySettings& settings) {
    const QHostAddress address(options.broadcast);
    if (address.protocol() != QAbstractSocket::IPv4Protocol) {
        printError(
            u"quorva-cli: --broadcast needs an IPv4 address, not '%1'"_s.arg(options.broadcast));
        return kExitUsage;
    }
    if (options.udpPort == 0) {
        printError(u"quorva-cli: --udp-port needs a number from 1 to 65535"_s);
        return kExitUsage;
    }
    if (options.waitMs <= 0) {
        printError(u"quorva-cli: --wait-ms needs a positive number"_s);
        return kExitUsage;
    }
    settings.broadcast = address;
    settings.port = options.udpPort;
    return std::nullopt;
}

int runDiscover(const DiscoverOptions& options) {
    network::DiscoverySettings settings;
    if (auto bad = checkDiscoverOptions(options, settings)) return *bad;
    network::DiscoveryClient client(settings, options.waitMs,
                                    std::min(kNoAnswerMs, options.waitMs));
    QEventLoop loop;
    QList<network::DeviceRecord> devices;
    QObject::connect(&client, &network::DiscoveryClient::searchFinished, &loop,
                     [&](const QList<network::DeviceRecord>& found) {
                         devices = found;
                         loop.quit();
                     });
    QObject::connect(&client, &network::DiscoveryClient::noAnswer, &loop, [&] { loop.quit(); });
    if (!client.search()) {
        printError(u"quorva-cli: discovery: %1"_s.arg(client.errorText()));
        return kExitFailed;
    }
    loop.exec();
    client.close();
    if (devices.isEmpty()) {
        printError(u"quorva-cli: no device answered"_s);
        return kExitFailed;
    }
    if (jsonOutput()) {
        QJsonArray list;
        for (const network::DeviceRecord& d : devices)
            list.append(QJsonObject{{u"number"_s, d.number},
                                    {u"ip"_s, d.ipText()},
                                    {u"port"_s, d.port},
                                    {u"mac"_s, d.macText()}});
        printJson({{u"devices"_s, list}});
        return kExitOk;
    }
    for (const network::DeviceRecord& d : devices)
        printOut(u"%1 %2 %3 %4"_s.arg(d.number).arg(d.ipText()).arg(d.port).arg(d.macText()));
    return kExitOk;
}

int runDiscoverSetIp(const DiscoverOptions& options, const QString& number, const QString& ip) {
    network::DiscoverySettings settings;
    if (auto bad = checkDiscoverOptions(options, settings)) return *bad;
    // The same checks as the window, in its order: the address, then the number.
    const auto address = network::parseIpv4(ip);
    if (!address) {
        printError(
            u"quorva-cli: invalid IP address '%1' (four numbers 0-255 joined by \".\")"_s.arg(ip));
        return kExitFailed;
    }
    const auto device = network::deviceNumberOf(number);
    if (!device) {
        printError(u"quorva-cli: invalid device number '%1' (0-65535)"_s.arg(number));
        return kExitFailed;
    }
    network::DiscoveryClient client(settings, options.waitMs, kNoAnswerMs);
    QEventLoop loop;
    std::optional<bool> accepted;
    QObject::connect(&client, &network::DiscoveryClient::addressAnswered, &loop, [&](bool ok) {
        accepted = ok;
        loop.quit();
    });
    QObject::connect(&client, &network::DiscoveryClient::noAnswer, &loop, [&] { loop.quit(); });
    if (!client.sendAddress(*device, *address)) {
        printError(u"quorva-cli: discovery: %1"_s.arg(client.errorText()));
        return kExitFailed;
    }
    loop.exec();
    client.close();
    if (!accepted) {
        printError(u"quorva-cli: no answer to the address change"_s);
        return kExitFailed;
    }
    if (!*accepted) {
        printError(u"quorva-cli: device %1 refused the address %2"_s.arg(*device).arg(
            network::ipv4Text(*address)));
        return kExitFailed;
    }
    return kExitOk;
}

struct DiscoverArgs {
    std::string broadcast = "255.255.255.255";
    int udpPort = 4576;
    int waitMs = 5000;
    std::string number, ip;

    DiscoverOptions options() const { return {qs(broadcast), quint16(udpPort), waitMs}; }
};

}  // namespace

void addDiscoverCommands(CLI::App& root, Context& ctx) {
    auto a = std::make_shared<DiscoverArgs>();
    CLI::App* discover = group(
        root, "discover",
        "Finds devices by UDP broadcast; needs no device options. Prints one line per device: "
        "NUMBER IP PORT MAC (MAC as six hexadecimal pairs joined by ':'). No answer: exit 1.");
    discover
        ->add_option("--broadcast", a->broadcast,
                     "where the request goes (default 255.255.255.255)")
        ->type_name("ADDR")
        ->check(kIpv4Address);
    discover->add_option("--udp-port", a->udpPort, "the devices' UDP port (default 4576)")
        ->type_name("N")
        ->check(kDevicePort);
    discover->add_option("--wait-ms", a->waitMs, "how long answers are collected (default 5000)")
        ->type_name("MS")
        ->check(detail::numberIn(1, 600000, "a wait"));
    addJsonFlag(discover, ctx);
    CLI::App* setIp = discover->add_subcommand(
        "set-ip",
        "Gives device NUMBER the address IP and waits 2 s for its answer: exit 0 when it "
        "accepts, 1 when it refuses or stays silent. Nothing is sent for a bad IP or NUMBER. "
        "Prints nothing.");
    setIp->add_option("NUMBER", a->number, "the device number the discovery lists")->required();
    setIp->add_option("IP", a->ip, "the new address")->required();
    // --broadcast and --udp-port may stand behind the words of set-ip.
    setIp->fallthrough();
    setIp->callback([&ctx, a] {
        ctx.run([a] { return runDiscoverSetIp(a->options(), qs(a->number), qs(a->ip)); });
    });
    discover->callback([&ctx, a, setIp] {
        if (setIp->parsed()) return;
        ctx.run([a] { return runDiscover(a->options()); });
    });
}

}  // namespace quorva::cli
