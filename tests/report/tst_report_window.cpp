// The report from the main window's file menu: connected to the stand-in
// device, "Bericht als PDF…" reads the device's facts and settings over the
// program's link and puts them on paper; without a connection the report
// names the setup file; a read or a write that fails leaves no file and says
// why. The PDF is read back with pdftotext.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "app/DeviceFixture.h"
#include "report/ReportTexts.h"
#include "setup/SetupFile.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::test;

namespace {

QString pdfText(const QString& path) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The facts as the stand-in device holds them, taken from its own records.
QString deviceMac(const kvtsim::Device& device) {
    const QByteArray record = device.networkRecord();
    QStringList parts;
    for (int i = 24; i < 30; ++i)
        parts << u"%1"_s.arg(int(quint8(record.at(i))), 2, 16, QChar(u'0')).toUpper();
    return parts.join(u':');
}

QString deviceRelease(const kvtsim::Device& device) {
    return QString::fromLatin1(device.firmwareHeader().mid(15, 5));
}

void triggerMenuItem(AppFixture& app, const QString& name) {
    auto* action = app.form().findChild<QAction*>(name);
    QVERIFY2(action, qPrintable(name));
    action->trigger();
}

}  // namespace

class TestReportWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void connectedReportHasTheDeviceFacts();
    void withoutAConnectionTheFileIsNamed();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
    void menuItemsTakeTheLanguageFile();
};

void TestReportWindow::connectedReportHasTheDeviceFacts() {
    AppFixture app;
    auto device = startDevice();
    QVERIFY(connectAndLogin(app, *device));
    const QString out = app.path(u"site.pdf"_s);
    app.prompts.fileNames << out << QString();  // the PDF, then no plan
    triggerMenuItem(app, u"ReportPdf"_s);
    QVERIFY2(app.prompts.unexpected.isEmpty(), qPrintable(app.prompts.unexpected.join(u'\n')));
    QVERIFY2(QFile::exists(out), qPrintable(app.prompts.messages().join(u'\n')));

    const QString text = pdfText(out);
    const QString mac = deviceMac(*device);
    QVERIFY2(text.contains(mac), qPrintable(mac));
    QVERIFY2(text.contains(deviceRelease(*device)), qPrintable(deviceRelease(*device)));
    QVERIFY(text.contains(u"\u00B0C"_s));  // the temperature
    const report::ReportTexts words(app.session.language);
    for (report::Word w : {report::Word::DeviceSettings, report::Word::Streaming,
                           report::Word::Monitoring, report::Word::TimeServer})
        QVERIFY2(text.contains(words[w]), qPrintable(words[w]));
    // A report of a device names no file.
    QVERIFY(!text.contains(words[report::Word::FileReport]));

    // The reads came through the settings window's decoders and gave them
    // back: its own read still lands in the window.
    QVERIFY(!app.windows->netconf().networkSettings().mac);
    app.windows->netconf().readNetwork();
    QTRY_VERIFY(app.windows->netconf().networkSettings().mac.has_value());
    QTRY_VERIFY(!app.windows->send().isVisible());
}

void TestReportWindow::withoutAConnectionTheFileIsNamed() {
    AppFixture app;
    SetupData data;
    loadDefaults(data);
    const QString file = app.path(u"Lobby-East.qrs"_s);
    QVERIFY(writeSetupFile(file, data, QImage(), QDateTime::currentDateTime()).ok());
    app.prompts.fileNames << file;
    app.form().openSetupFile();
    const QString out = app.path(u"file.pdf"_s);
    app.prompts.fileNames << out << QString();
    triggerMenuItem(app, u"ReportPdf"_s);
    QVERIFY2(app.prompts.unexpected.isEmpty(), qPrintable(app.prompts.unexpected.join(u'\n')));

    const QString text = pdfText(out);
    QVERIFY2(text.contains(u"Lobby-East.qrs"_s), qPrintable(text.left(400)));
    const report::ReportTexts words(app.session.language);
    QVERIFY(text.contains(words[report::Word::FileReport]));
    QVERIFY(!text.contains(words[report::Word::DeviceSettings]));
    QVERIFY(!text.contains(words[report::Word::Mac]));
}

void TestReportWindow::failureLeavesNoFile_data() {
    QTest::addColumn<QString>("fault");     // on the device; empty: not connected
    QTest::addColumn<QString>("folder");    // below the program folder, made unless "missing/"
    QTest::addColumn<QString>("expected");  // in the message shown
    const report::ReportTexts english;
    auto notRead = [&](report::Word w) { return english[report::Word::NotRead].arg(english[w]); };
    QTest::newRow("folder missing") << QString() << u"missing/"_s << u"missing"_s;
    QTest::newRow("firmware refused")
        << u"refuse:121"_s << QString() << notRead(report::Word::Firmware);
    QTest::newRow("temperature unanswered")
        << u"no-reply:165"_s << QString() << notRead(report::Word::Temperature);
    QTest::newRow("time server refused")
        << u"refuse:113"_s << QString() << notRead(report::Word::TimeServer);
}

void TestReportWindow::failureLeavesNoFile() {
    QFETCH(QString, fault);
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    AppFixture app;
    std::unique_ptr<kvtsim::Device> device;
    if (!fault.isEmpty()) {
        device = startDevice();
        QVERIFY(connectAndLogin(app, *device));
        QVERIFY(device->addFault(fault));
    }
    const QString out = app.path(folder + u"report.pdf"_s);
    app.prompts.fileNames << out << QString();
    triggerMenuItem(app, u"ReportPdf"_s);

    QVERIFY(!QFile::exists(out));
    // Nothing half-written beside it either.
    QCOMPARE(QDir(app.path(folder)).entryList({u"*.pdf*"_s}, QDir::Files), QStringList());
    const QStringList messages = app.prompts.messages();
    QVERIFY2(!messages.isEmpty() && messages.last().contains(expected),
             qPrintable(messages.join(u'\n')));
    if (device) {
        // The link is free again: the settings window's own read still works.
        device->clearFaults();
        app.windows->netconf().readNetwork();
        QTRY_VERIFY(app.windows->netconf().networkSettings().mac.has_value());
    }
}

void TestReportWindow::menuItemsTakeTheLanguageFile() {
    AppFixture app({u"English.txt"_s});
    auto* pdf = app.form().findChild<QAction*>(u"ReportPdf"_s);
    auto* print = app.form().findChild<QAction*>(u"ReportPrint"_s);
    QVERIFY(pdf && print);
    QCOMPARE(pdf->text(), u"Bericht als PDF…"_s);
    QVERIFY(app.windows->applyLanguage(app.path(u"English.txt"_s)));
    QCOMPARE(pdf->text(), u"Report as PDF…"_s);
    QCOMPARE(print->text(), u"Print…"_s);
}

QTEST_MAIN(TestReportWindow)
#include "tst_report_window.moc"
