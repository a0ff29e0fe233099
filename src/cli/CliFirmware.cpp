// quorva-cli firmware version|push and device temperature: the firmware
// window's two operations and the information dialog's temperature request.

#include <CLI/CLI.hpp>

#include <memory>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <unistd.h>
#include <cstdio>

#include "cli/Cli.h"
#include "cli/CliDeviceReads.h"
#include "cli/CliFacts.h"
#include "cli/CliSession.h"
#include "core/BoundedRead.h"
#include "core/ByteIO.h"
#include "firmware/FirmwareImage.h"
#include "i18n/InfoTexts.h"
#include "setup/SetupData.h"

using namespace Qt::StringLiterals;

namespace quorva::cli {

std::optional<firmware::FirmwareHeader> readFirmwareHeader(Session& session) {
    QByteArray answer;
    DeviceLink& link = session.link();
    link.setDataReplyHandler(
        DataReplyKind::FirmwareVersion, [&](std::span<const std::uint8_t, kBlockSize> data) {
            answer = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
        });
    link.pending().pendingFirmwareVersion = true;
    link.prepareFrame(firmware::buildVersionFrame());
    const bool ok = session.request(u"firmware version"_s);
    link.setDataReplyHandler(DataReplyKind::FirmwareVersion, {});
    if (!ok) return std::nullopt;
    auto header = firmware::decodeFirmwareHeader(bytesOf(answer));
    if (!header) session.fail(u"the device's answer is no firmware header (no \"KVT\")"_s);
    return header;
}

std::optional<int> readTemperature(Session& session) {
    DeviceLink& link = session.link();
    std::optional<int> degrees;
    std::optional<LinkOutcome> outcome;
    QObject context;
    QObject::connect(&link, &DeviceLink::temperatureReceived, &context,
                     [&](int value) { degrees = value; });
    QObject::connect(&link, &DeviceLink::requestFinished, &context,
                     [&](LinkRequest, LinkOutcome o) {
                         outcome = o;
                         session.wake();
                     });
    link.prepareFrame(i18n::buildTemperatureFrame());
    link.pending().pendingTemperature = true;
    link.sendFrame(int(kFrameSize));
    if (!session.waitFor([&] { return outcome.has_value(); })) return std::nullopt;
    if (!degrees)
        session.fail(*outcome == LinkOutcome::NoReply
                         ? u"temperature: no reply from the device in time"_s
                         : u"temperature: refused by the device (wrong echo)"_s);
    return degrees;
}

namespace {

QString two(int v) {
    return u"%1"_s.arg(v, 2, 10, QChar(u'0'));
}

bool askOnTerminal(const QString& question) {
    std::fputs(qPrintable(question + u" [y/N] "_s), stderr);
    std::fflush(stderr);
    char line[64] = {};
    if (!std::fgets(line, sizeof line, stdin)) return false;
    return line[0] == 'y' || line[0] == 'Y' || line[0] == 'j' || line[0] == 'J';
}

int runFirmwareVersion(const DeviceOptions& options) {
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    SetupData setup;
    Session session(options, setup);
    if (!session.open(*options.password)) return kExitFailed;
    const auto header = readFirmwareHeader(session);
    if (!header) return kExitFailed;
    Facts f;
    f.text(u"release"_s, firmware::releaseText(*header));
    f.text(u"created"_s, firmware::createdText(*header));
    if (header->programmed)
        f.text(u"programmed"_s,
               u"%1.%2.%3 %4:%5:%6"_s.arg(two(header->progDay), two(header->progMonth),
                                          two(header->progYear), two(header->progHour),
                                          two(header->progMinute), two(header->progSecond)));
    else
        f.add(u"programmed"_s, u"-"_s, QJsonValue::Null);
    f.print();
    return kExitOk;
}

// The image of `path` when it is one the device can take; else one line on
// stderr and nothing.
std::optional<QByteArray> readImage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(u"quorva-cli: %1: %2"_s.arg(path, file.errorString()));
        return std::nullopt;
    }
    QByteArray image = readAtMost(file, qint64(firmware::kMaxImageSize) + 1);
    file.close();
    switch (firmware::checkImage(bytesOf(image))) {
        case firmware::ImageCheck::Ok:
            break;
        case firmware::ImageCheck::NoMagic:
            printError(
                u"quorva-cli: %1: not a firmware image (it does not begin with \"KVT\")"_s.arg(
                    path));
            return std::nullopt;
        case firmware::ImageCheck::TooShort:
            printError(
                u"quorva-cli: %1: %2 bytes, shorter than the 64-byte firmware header"_s.arg(path)
                    .arg(image.size()));
            return std::nullopt;
        case firmware::ImageCheck::TooLong:
            printError(
                u"quorva-cli: %1: longer than the device's 500000-byte upload area"_s.arg(path));
            return std::nullopt;
    }
    return image;
}

// What the image says of itself: file, release and created.
void printImageFacts(const QString& path, const QByteArray& image) {
    const auto header = firmware::decodeFirmwareHeader(bytesOf(image));
    Facts f;
    f.text(u"file"_s, QFileInfo(path).fileName());
    f.text(u"release"_s, firmware::releaseText(*header));
    f.text(u"created"_s, firmware::createdText(*header));
    f.print();
}

int runFirmwareInfo(const QString& path) {
    const auto image = readImage(path);
    if (!image) return kExitFailed;
    printImageFacts(path, *image);
    return kExitOk;
}

int runFirmwarePush(const DeviceOptions& options, const QString& path, bool yes) {
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    auto loaded = readImage(path);
    if (!loaded) return kExitFailed;
    QByteArray& image = *loaded;
    const bool terminal = isatty(fileno(stdin)) && isatty(fileno(stderr));
    if (!yes && !terminal)
        return usage(
            u"firmware push asks before programming; give --yes when no terminal is "
            u"there to answer"_s);
    printImageFacts(path, image);
    if (!yes && !askOnTerminal(u"Program this firmware into %1?"_s.arg(options.host))) {
        printError(u"quorva-cli: not programmed"_s);
        return kExitFailed;
    }

    // Only the copy in memory carries the time of programming.
    firmware::stampProgrammingTime(bytesOf(image), QDateTime::currentDateTime());
    SetupData setup;
    Session session(options, setup);
    if (!session.open(*options.password)) return kExitFailed;
    session.link().prepareFirmwareUpload(bytesOf(image));
    session.link().pending().pendingFirmwareUpload = true;
    return session.request(u"firmware upload"_s) ? kExitOk : kExitFailed;
}

int runDeviceTemperature(const DeviceOptions& options) {
    if (auto bad = checkConnectionOptions(options, true)) return *bad;
    SetupData setup;
    Session session(options, setup);
    if (!session.open(*options.password)) return kExitFailed;
    const std::optional<int> degrees = readTemperature(session);
    if (!degrees) return kExitFailed;
    if (jsonOutput())
        printJson({{u"temperature-c"_s, *degrees}});
    else
        printOut(u"temperature: %1 °C"_s.arg(*degrees));
    return kExitOk;
}

}  // namespace

void addFirmwareCommands(CLI::App& root, Context& ctx) {
    CLI::App* firmware = group(root, "firmware", "The device's firmware (device options needed).");
    CLI::App* version = firmware->add_subcommand(
        "version",
        "Reads the firmware the device runs. Prints 'release=R', 'created=DD.MM.YYYY' and "
        "'programmed=DD.MM.YY HH:MM:SS' (or 'programmed=-'), one per line.");
    addJsonFlag(version, ctx);
    version->callback([&ctx] { ctx.run([&ctx] { return runFirmwareVersion(ctx.device); }); });

    struct Push {
        std::string file;
        bool yes = false;
    };
    auto p = std::make_shared<Push>();
    CLI::App* push = firmware->add_subcommand(
        "push",
        "Programs FILE.bin (\"KVT\" at its start, 64 to 500000 bytes) into the device. Prints "
        "'file=NAME', 'release=R' and 'created=DD.MM.YYYY', asks on the terminal, stamps the "
        "time of programming into the copy it uploads (the file stays as it is) and exits 0 "
        "only when the device reports success.");
    push->add_option("FILE", p->file, "the firmware image")->required();
    addJsonFlag(push, ctx);
    push->add_flag("--yes", p->yes,
                   "programs without asking (for scripts; needed without a terminal)");
    push->callback([&ctx, p] {
        ctx.run([&ctx, p] { return runFirmwarePush(ctx.device, qs(p->file), p->yes); });
    });

    CLI::App* info = firmware->add_subcommand(
        "info",
        "Reads a firmware image file (no device needed). Prints 'file=NAME', 'release=R' and "
        "'created=DD.MM.YYYY', one per line, as push shows them; not an image: exit 1.");
    info->add_option("FILE", p->file, "the firmware image")->required();
    addJsonFlag(info, ctx);
    info->callback([&ctx, p] { ctx.run([p] { return runFirmwareInfo(qs(p->file)); }); });

    CLI::App* device =
        group(root, "device", "Operations on the device itself (device options needed).");
    CLI::App* temperature = device->add_subcommand(
        "temperature", "Reads the device's internal temperature. Prints 'temperature: N °C'.");
    addJsonFlag(temperature, ctx);
    temperature->callback([&ctx] { ctx.run([&ctx] { return runDeviceTemperature(ctx.device); }); });
}

}  // namespace quorva::cli
