// QUORVA: creates every window once, in start-up order, applies the language
// file last and runs until the main window closes.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>

#include <cstdio>

#include "app/Session.h"
#include "app/ui/MainWindows.h"
#include "app/ui/QtPrompts.h"
#include "i18n/LanguageFile.h"
#include "i18n/ui/Relabeler.h"

using namespace Qt::StringLiterals;
using namespace quorva;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"QUORVA"_s);
    QApplication::setApplicationVersion(u"2.40"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Configures and watches KVT video analysis devices."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption langOption(
        u"lang"_s, u"Applies this language file instead of the one Language.ini names."_s,
        u"FILE"_s);
    const QCommandLineOption folderOption(
        u"folder"_s,
        u"Program folder (Language.ini, Network.ini, file dialogs); default: the current "
        u"folder."_s,
        u"DIR"_s);
    const QCommandLineOption broadcastOption(
        u"broadcast"_s, u"Address device discovery sends to; default: 255.255.255.255."_s,
        u"ADDR"_s);
    const QCommandLineOption udpPortOption(
        u"udp-port"_s, u"UDP port of device discovery; default: 4576."_s, u"N"_s);
    parser.addOption(langOption);
    parser.addOption(folderOption);
    parser.addOption(broadcastOption);
    parser.addOption(udpPortOption);
    parser.process(app);

    const QString folder = parser.isSet(folderOption)
                               ? QFileInfo(parser.value(folderOption)).absoluteFilePath()
                               : QDir::currentPath();
    Session session(folder);
    if (parser.isSet(broadcastOption)) {
        const QHostAddress address(parser.value(broadcastOption));
        if (address.protocol() != QAbstractSocket::IPv4Protocol) {
            std::fprintf(stderr, "quorva: --broadcast needs an IPv4 address\n");
            return 2;
        }
        session.discovery.broadcast = address;
    }
    if (parser.isSet(udpPortOption)) {
        bool ok = false;
        const uint port = parser.value(udpPortOption).toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            std::fprintf(stderr, "quorva: --udp-port needs a number from 1 to 65535\n");
            return 2;
        }
        session.discovery.port = quint16(port);
    }
    QtPrompts prompts;
    i18n::Relabeler relabeler;

    // The main window is created first and loads the defaults; the others
    // follow in their fixed order, and the language file comes last.
    loadDefaults(session.setup);
    MainWindows windows(session, prompts, relabeler);
    prompts.setParent(&windows.form1);
    if (!windows.applyLanguage(parser.value(langOption)))
        prompts.message(Prompts::Icon::Warning, u"QUORVA"_s,
                        i18n::kLanguageIniMissingText.toString());
    windows.form1.showMaximized();
    return QApplication::exec();
}
