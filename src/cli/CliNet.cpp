// The device's own settings from quorva-cli: network, streaming camera,
// monitoring and time server records, the device time and the camera scan.
// Every "set" reads the record, applies the keys given, checks them all and
// sends the record only when every one is good.
// The commands of each group are in CliNetSettings.cpp, CliStream.cpp,
// CliMonitor.cpp, CliNtp.cpp and CliCamera.cpp, what they share in
// CliSettings.h; here is their command tree.

#include <memory>

#include <CLI/CLI.hpp>

#include "cli/Cli.h"
#include "cli/CliNet.h"
#include "cli/CliValidators.h"

namespace quorva::cli {

// ---- the command tree -------------------------------------------------------------

namespace {

// One validator for --seconds: CLI11 refuses values outside 1..3600 while parsing, before any
// command runs.
const CLI::Validator kScanSeconds = detail::numberIn(1, 3600, "the scan time");

// "show" and "set KEY=VALUE..." of one settings group.
void addShowSet(CLI::App& root, Context& ctx, const std::string& name,
                const std::string& description, const std::string& showHelp,
                const std::string& setHelp, int (*show)(const DeviceOptions&),
                int (*set)(const DeviceOptions&, const QStringList&)) {
    // Adds the group NAME with two subcommands; show and set are plain function pointers captured
    // by value, while ctx is captured by reference and must outlive the parse and the run.
    CLI::App* g = group(root, name, description);
    CLI::App* showCmd = g->add_subcommand("show", showHelp);
    addJsonFlag(showCmd, ctx);
    showCmd->callback([&ctx, show] { ctx.run([&ctx, show] { return show(ctx.device); }); });
    // CLI11 fills the words while parsing, after this function has returned, so they live in a
    // shared_ptr that the callback keeps alive.
    auto words = std::make_shared<std::vector<std::string>>();
    CLI::App* s = g->add_subcommand("set", setHelp);
    // At least one word is required and each must pass kKeyValue; whether the key and value are
    // known and valid is decided later by set.
    s->add_option("KEY=VALUE", *words, "the values to change")->required()->check(kKeyValue);
    s->callback([&ctx, set, words] {
        ctx.run([&ctx, set, words] {
            QStringList list;
            // The words become QStrings in the order given, which is the order set receives them.
            for (const std::string& w : *words) list << qs(w);
            return set(ctx.device, list);
        });
    });
}

}  // namespace

// Builds the groups net, stream, monitor and ntp from addShowSet, then device time and camera scan
// by hand.
void addNetCommands(CLI::App& root, Context& ctx) {
    // clang-format off
    addShowSet(root, ctx, "net", "The device's own network settings (device options needed).",
        "Prints ip, mask, gateway, remote-ip, remote-port, port1, port2, port3, mac "
        "(00:1A:2B:3C:4D:5E), dhcp, dark-mode, alarm-stream-s, lan-link and lan-use, one "
        "key=value line each.",
        "Reads the network settings, changes the keys given (any of show's but mac and lan-link; "
        "alarm-stream-s one of 10, 30, 60, 120, 240; lan-use 1..3, a LAN port given up only while "
        "the other has a link) and sends them; a bad key or value sends nothing. Prints nothing.",
        runNetShow, runNetSet);
    addShowSet(root, ctx, "stream", "The streaming camera settings (device options needed).",
        "Prints on, url, maker-code, type-index, mac (E7-BF-66-00-00-00), mac-locked, "
        "video-loss-s, jpeg, dns-search and host-name, one key=value line each.",
        "Reads the streaming settings, changes the keys given (as show prints them; url is split "
        "into user, password, host, port and path, which must fit 20, 20, 15 and 128 characters) "
        "and sends them; a bad key or value sends nothing. Prints nothing.",
        runStreamShow, runStreamSet);
    addShowSet(root, ctx, "monitor", "The monitoring addresses (device options needed).",
        "Prints camera-ip, recorder-ip and extra (the record's ninth byte), one key=value line "
        "each.",
        "Reads the monitoring record, changes camera-ip and/or recorder-ip and sends it with the "
        "ninth byte as read. Prints nothing.",
        runMonitorShow, runMonitorSet);
    addShowSet(root, ctx, "ntp", "The time server settings (device options needed).",
        "Prints own-server (0.0.0.0 when none), interval-h, gmt-offset (-12 ... 12 in steps of "
        "0.5), dst, server1, server2 and server3, one key=value line each.",
        "Reads the time server settings, changes the keys given (interval-h one of 1, 2, 4, 8, "
        "12, 24; server names up to 32 characters) and sends them; a bad key or value sends "
        "nothing. Prints nothing.",
        runNtpShow, runNtpSet);
    // clang-format on

    CLI::App* device =
        group(root, "device", "Operations on the device itself (device options needed).");
    CLI::App* time = device->add_subcommand(
        "time",
        "Reads the device's clock. Prints 'device time: DD.MM.YY HH:MM:SS', or "
        "'device time: none' when the device has no time from a time server.");
    addJsonFlag(time, ctx);
    // time takes no options of its own besides --json.
    time->callback([&ctx] { ctx.run([&ctx] { return runDeviceTime(ctx.device); }); });

    CLI::App* camera = group(root, "camera", "The cameras in the device's network.");
    // Default 15 s; the shared_ptr outlives this function for the same reason as the words in
    // addShowSet.
    auto seconds = std::make_shared<int>(15);
    CLI::App* scan = camera->add_subcommand(
        "scan",
        "Lets the device search its network for cameras. Prints one line per camera found: "
        "number, IP, MAC (00:40:8C:12:34:56), second IP and protocol, separated by blanks; "
        "nothing when none was found.");
    scan->add_option("--seconds", *seconds, "how long the device searches, 1..3600 (default 15)")
        ->type_name("N")
        ->check(kScanSeconds);
    addJsonFlag(scan, ctx);
    scan->callback([&ctx, seconds] {
        // The number is read when the command runs, after parsing has stored any given value.
        ctx.run([&ctx, seconds] { return runCameraScan(ctx.device, *seconds); });
    });
}

}  // namespace quorva::cli
