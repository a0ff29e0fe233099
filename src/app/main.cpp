// QUORVA: creates the main window, applies the language file and runs until
// the main window closes; every other window is built when first opened.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHostAddress>
#include <QMenu>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

#include "app/ProgramFolder.h"
#include "app/ProgramWindows.h"
#include "core/FirstPaintStamp.h"
#include "core/ProgramModule.h"
#include "core/Version.h"
#include "i18n/LanguageFile.h"
#include "ui/common/DeferredIconStyle.h"
#include "ui/common/QtPrompts.h"
#include "ui/common/Session.h"
#include "ui/i18n/Relabeler.h"
#include "ui/report/PrintRequest.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

// Ends the program once `window` has painted for the first time: the paint of
// the whole window ends before the queued quit runs, which first prints when
// that was on the monotonic clock ("first-paint-monotonic-ns=N"), so that a
// measurement can leave out the program's end.
class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] {
                printFirstPaintStamp();
                QCoreApplication::quit();
            });
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Answering --version or --help, or a start check, shows no window and so
    // needs no display.
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView a(argv[i]);
        if ((a == "--version" || a == "-v" || a == "--help" || a == "-h" || a == "--check-start") &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setStyle(new DeferredIconStyle);
    QApplication::setApplicationName(u"QUORVA"_s);
    QApplication::setApplicationVersion(versionText());

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Configures and watches KVT video analysis devices."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption langOption(
        u"lang"_s, u"Applies this language file instead of the one Language.ini names."_s,
        u"FILE"_s);
    const QCommandLineOption folderOption(
        u"folder"_s,
        u"Program folder (language files, Language.ini, Network.ini, file dialogs); default: "
        u"the per-user data folder, filled on first start from the installed files."_s,
        u"DIR"_s);
    const QCommandLineOption checkOption(
        u"check-start"_s,
        u"Starts as usual with every window built, prints the program folder, the language file in "
        u"force, the window title, the first menu's caption and whether the print module loads, "
        u"and ends (exit 1 when no language could be applied or the module is missing)."_s);
    const QCommandLineOption broadcastOption(
        u"broadcast"_s, u"Address device discovery sends to; default: 255.255.255.255."_s,
        u"ADDR"_s);
    const QCommandLineOption udpPortOption(
        u"udp-port"_s, u"UDP port of device discovery; default: 4576."_s, u"N"_s);
    parser.addOption(langOption);
    parser.addOption(folderOption);
    parser.addOption(broadcastOption);
    parser.addOption(udpPortOption);
    const QCommandLineOption firstPaintOption(
        u"check-first-paint"_s,
        u"Starts as a user starts it (on the display in use) and ends right after the main "
        u"window's first paint, printing when that was (first-paint-monotonic-ns=N, the "
        u"monotonic clock); for measuring the start."_s);
    parser.addOption(checkOption);
    parser.addOption(firstPaintOption);
    parser.process(app);
    const bool checkOnly = parser.isSet(checkOption);

    // A build made in a source tree knows its lang/ folder, so that the
    // program run from the build tree finds the language files too.
#ifdef QUORVA_SOURCE_LANG_DIR
    const QString sourceLanguageDir = QStringLiteral(QUORVA_SOURCE_LANG_DIR);
#else
    const QString sourceLanguageDir;
#endif
    const QString appDir = QCoreApplication::applicationDirPath();
    QString folder;
    QStringList searched;
    if (parser.isSet(folderOption)) {
        folder = QFileInfo(parser.value(folderOption)).absoluteFilePath();
        searched << folder;
    } else {
        folder = userProgramFolder();
        const PreparedFolder prepared =
            prepareProgramFolder(folder, shippedDataFolder(appDir, sourceLanguageDir));
        if (!prepared.ok) {
            QTextStream(stderr) << "quorva: " << prepared.error << '\n';
            if (!QFileInfo(folder).isDir()) folder = QDir::currentPath();
        }
        searched << folder << shippedDataCandidates(appDir, sourceLanguageDir);
    }
    // Without any language file every caption and the title would be empty.
    if (!parser.isSet(langOption) && !hasLanguageFile(folder)) {
        const QString message = noLanguageFileMessage(searched);
        QTextStream(stderr) << "quorva: " << message << '\n';
        if (!checkOnly) QtPrompts().message(Prompts::Icon::Error, u"QUORVA"_s, message);
        return 1;
    }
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

    // The defaults are loaded before any window reads the setup. The start
    // check builds every window, as the tests of every section rely on; a
    // user's start builds the others when they are first opened.
    loadDefaults(session.setup);
    ProgramWindows windows(session, prompts, relabeler);
    if (checkOnly) windows.buildAll();
    prompts.setParent(&windows.form1);
    const bool languageOk = windows.applyLanguage(parser.value(langOption));
    if (checkOnly) {
        const i18n::LanguageIniResult ini = i18n::readLanguageIni(folder);
        QTextStream out(stdout);
        out << "program folder: " << QDir::toNativeSeparators(folder) << '\n'
            << "language: "
            << (parser.isSet(langOption) ? parser.value(langOption) : ini.languageFile) << '\n'
            << "title: " << windows.form1.windowTitle() << '\n';
        if (const QMenu* file = windows.form1.findChild<QMenu*>(u"D1"_s))
            out << "first menu: " << file->title() << '\n';
        // The module printing is loaded from when something is first printed.
        QString moduleError;
        const bool printModuleOk =
            programModuleFunction(QString::fromLatin1(kPrintModule), kPrintWithDialogSymbol,
                                  &moduleError) != nullptr;
        out << "print module: " << (printModuleOk ? u"ok"_s : moduleError) << '\n';
        return languageOk && printModuleOk ? 0 : 1;
    }
    const bool firstPaintOnly = parser.isSet(firstPaintOption);
    // A measured start has nobody to close the warning; its exit code says it.
    if (!languageOk && !firstPaintOnly)
        prompts.message(Prompts::Icon::Warning, u"QUORVA"_s,
                        i18n::kLanguageIniMissingText.toString());
    if (firstPaintOnly) windows.form1.installEventFilter(new QuitAfterFirstPaint(&app));
    windows.form1.showMaximized();
    const int result = QApplication::exec();
    return firstPaintOnly && !languageOk ? 1 : result;
}
