// Renders the alarm parameters dialog to PNG files (argument: output folder):
// the alarm code page with a code, the CGI page, the VDS page, the alarm
// picture tab, a management system chosen, and the dialog in English.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "alarm/AlarmCodes.h"
#include "alarm/CgiIni.h"
#include "app/AppFixture.h"
#include "setup/AlarmRules.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

// Saves one PNG of the whole dialog. A file that cannot be written only gives a warning, and the
// run goes on.
void save(AlarmDialog& dlg, const QString& dir, const QString& name) {
    QApplication::processEvents();  // the layout follows what was shown or hidden
    const QString path = QDir(dir).filePath(name + u".png"_s);
    if (!dlg.grab().save(path)) qWarning("cannot write %s", qPrintable(path));
}

// Finds the button by its object name and clicks it, which runs the same handlers as a click by
// the user.
void click(AlarmDialog& dlg, const QString& name) {
    dlg.findChild<QAbstractButton*>(name)->click();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without an argument the PNGs go to /tmp. mkpath creates the folder if needed.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"/tmp"_s;
    QDir().mkpath(dir);

    // Each language gets a fixture of its own, so the setup changes made in one pass do not carry
    // over into the next.
    for (const QString& language : {u"Deutsch.txt"_s, u"English.txt"_s}) {
        test::AppFixture fixture({language});
        {
            // Cgi.ini must exist before the windows are rebuilt below, or the dialog would find no
            // commands.
            QFile ini(alarm::cgiIniPath(fixture.dir.path()));
            if (ini.open(QIODevice::WriteOnly))
                ini.write("/cgi-bin/alarm.cgi?event=on\r\n&camera=1\r\n");
        }
        // The dialog reads Cgi.ini when it is created: build the windows again.
        fixture.windows.reset();
        fixture.windows =
            std::make_unique<ProgramWindows>(fixture.session, fixture.prompts, fixture.relabeler);
        // The language is applied to the new windows, because the rebuilt windows start without
        // it.
        fixture.windows->applyLanguage(fixture.path(language));
        SetupData& s = fixture.session.setup;
        // The explicit length of 11 makes the whole byte sequence, control bytes included, become
        // the code.
        alarm::setCode(s.setups[0].banks[0].alarmArea[2], QByteArray("ALARM 1\r\n\x01\xC8", 11));
        s.setups[0].banks[0].alarmArea[2].networkAlarm = 1;
        alarm::storeCountedText(s.global.cgiString[0][0], 127, u"/cgi-bin/alarm.cgi?event=on"_s);
        s.global.cgiLoginOn = 1;
        alarm::storeCountedText(s.global.cgiUser, 20, u"admin"_s);
        alarm::storeCountedText(s.global.cgiPassword, 20, u"geheim"_s);
        s.global.vdsBaseAddress[0] = 0x1A;

        AlarmDialog& dlg = fixture.windows->alarm();
        // Only the English pass gets a suffix, so the German shots keep the plain names.
        const QString suffix = language.startsWith(u"English"_s) ? u"_en"_s : QString();
        dlg.resize(1270, 617);
        dlg.show();
        QApplication::processEvents();
        // In English only the alarm code page is saved. The loop moves on without the other pages.
        if (!suffix.isEmpty()) {
            save(dlg, dir, u"alarmf_codes"_s + suffix);
            continue;
        }
        save(dlg, dir, u"alarmf_codes"_s);
        click(dlg, u"LMDSpeedButton2"_s);
        save(dlg, dir, u"alarmf_copy"_s);
        click(dlg, u"LMDSpeedButton2"_s);
        // Each radio button switches the reporting page before its shot is taken.
        click(dlg, u"LMDRadioButton3"_s);
        save(dlg, dir, u"alarmf_cgi"_s);
        click(dlg, u"LMDRadioButton2"_s);
        save(dlg, dir, u"alarmf_vds"_s);
        click(dlg, u"LMDRadioButton1"_s);
        auto* system = dlg.findChild<QComboBox*>(u"ComboBox1"_s);
        system->setCurrentIndex(5);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices. It is
        // emitted by hand so the dialog reacts to the chosen system.
        Q_EMIT system->activated(5);
        save(dlg, dir, u"alarmf_management"_s);
        dlg.findChild<QTabWidget*>(u"LMDPageControl1"_s)->setCurrentIndex(1);
        save(dlg, dir, u"alarmf_picture"_s);
        // The same pages are shot again at a smaller window size.
        dlg.resize(985, 582);
        dlg.findChild<QTabWidget*>(u"LMDPageControl1"_s)->setCurrentIndex(0);
        save(dlg, dir, u"alarmf_small_management"_s);
        system->setCurrentIndex(0);
        Q_EMIT system->activated(0);
        save(dlg, dir, u"alarmf_small"_s);
        // reject closes the dialog without applying anything.
        dlg.reject();
    }
    // The exit code is 0 even when a PNG could not be written.
    return 0;
}
