// The print module: found and loaded on first use, its dialog shown by the
// program's own QApplication, and Qt's printing library linked by the module
// only, not by the program.

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "core/ProgramModule.h"
#include "core/SvgRequest.h"
#include "ui/report/PrintRequest.h"

using namespace quorva;
using namespace Qt::StringLiterals;

namespace {

// The NEEDED entries of an ELF file, as readelf prints them.
QStringList neededLibraries(const QString& file) {
    QProcess readelf;
    readelf.start(u"readelf"_s, {u"-d"_s, file});
    if (!readelf.waitForFinished(30000)) return {};
    QStringList needed;
    for (const QByteArray& line : readelf.readAllStandardOutput().split('\n')) {
        const qsizetype open = line.indexOf("Shared library: [");
        if (open < 0) continue;
        const qsizetype start = open + qsizetype(sizeof("Shared library: [") - 1);
        needed << QString::fromUtf8(line.mid(start, line.indexOf(']', start) - start));
    }
    return needed;
}

}  // namespace

class TestPrintModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qputenv("QUORVA_MODULE_DIR", QUORVA_MODULE_BUILD_DIR); }
    void missingModuleOrFunctionSaysWhat();
    void moduleOfAnotherBuildIsRefused();
    void dialogRunsInTheProgramsApplication();
    void printingLibraryOnlyInTheModule();
};

void TestPrintModule::missingModuleOrFunctionSaysWhat() {
    QString error;
    QVERIFY(!programModuleFunction(u"nothing-such"_s, "f", &error));
    QVERIFY2(error.contains(u"libquorva-nothing-such.so not found"_s), qPrintable(error));
    QVERIFY2(error.contains(QString::fromUtf8(QUORVA_MODULE_BUILD_DIR)), qPrintable(error));
    error.clear();
    QVERIFY(!programModuleFunction(QString::fromLatin1(kPrintModule), "no_such_function", &error));
    QVERIFY2(error.contains(u"no_such_function"_s), qPrintable(error));
    // The module itself was found and stays usable.
    QVERIFY(programModuleFunction(QString::fromLatin1(kPrintModule), kPrintWithDialogSymbol));
}

void TestPrintModule::moduleOfAnotherBuildIsRefused() {
    // Found first, in the folder QUORVA_MODULE_DIR names, but left alone.
    qputenv("QUORVA_MODULE_DIR", QUORVA_STALE_MODULE_DIR);
    QString error;
    QVERIFY(!programModuleFunction(u"stale"_s, "quorva_stale_function", &error));
    qputenv("QUORVA_MODULE_DIR", QUORVA_MODULE_BUILD_DIR);
    QVERIFY2(error.contains(u"from another build (0000000000-another"_s), qPrintable(error));
    // The program's own modules answer with its revision and are taken.
    QVERIFY(programModuleFunction(QString::fromLatin1(kSvgModule), kPaintSvgSymbol));
}

// The dialog comes up modal in this application; cancelled, nothing is drawn.
void TestPrintModule::dialogRunsInTheProgramsApplication() {
    const auto printWithDialog = reinterpret_cast<PrintWithDialogFunction>(
        programModuleFunction(QString::fromLatin1(kPrintModule), kPrintWithDialogSymbol));
    QVERIFY(printWithDialog);
    bool drawn = false;
    QString shownTitle;
    PrintRequest request;
    request.documentName = u"Bericht"_s;
    request.draw = [&drawn](QPagedPaintDevice&) { drawn = true; };
    QTimer cancel;
    cancel.setInterval(20);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shownTitle = dialog->windowTitle();
            dialog->reject();
        }
    });
    cancel.start();
    QVERIFY(!printWithDialog(request));
    QVERIFY(!shownTitle.isNull());
    QVERIFY(!drawn);
}

void TestPrintModule::printingLibraryOnlyInTheModule() {
    const QStringList program = neededLibraries(QString::fromUtf8(QUORVA_PROGRAM));
    QVERIFY2(program.contains(u"libQt6Widgets.so.6"_s), qPrintable(program.join(u' ')));
    for (const QString& lib : program)
        QVERIFY2(!lib.contains(u"PrintSupport"_s) && !lib.contains(u"Charts"_s), qPrintable(lib));
    const QStringList module =
        neededLibraries(QString::fromUtf8(QUORVA_MODULE_BUILD_DIR) + u"/libquorva-print.so"_s);
    QVERIFY2(module.contains(u"libQt6PrintSupport.so.6"_s), qPrintable(module.join(u' ')));
}

QTEST_MAIN(TestPrintModule)
#include "tst_print_module.moc"
