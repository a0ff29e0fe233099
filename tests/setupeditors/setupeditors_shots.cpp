// Not a test: renders the time zone, copy, thermal camera and tracking
// windows, labelled by the German language file, to PNG files for a look by
// eye. Usage: setupeditors_shots OUTDIR

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "app/AppFixture.h"
#include "editor/EditorPicture.h"
#include "setup/TrackingRules.h"

using namespace quorva;
using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    // Without an argument, the shots go to the current directory.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    test::AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();
    ProgramWindows& w = *app.windows;
    SetupData& data = app.session.setup;

    // A street-like picture for the tracking map.
    QImage picture(800, 600, QImage::Format_RGB32);
    QPainter p(&picture);
    p.fillRect(picture.rect(), QColor(70, 90, 70));
    p.fillRect(0, 300, 800, 150, QColor(90, 90, 90));
    p.end();
    // Loaded through the area editor, whose picture the tracking window's map draws on.
    w.draw().setPicture(picture);

    // Shows the window and processes events so it is laid out and painted, grabs it, then hides it
    // so the next shot starts from a closed window.
    auto save = [&](QWidget& window, const QString& name) {
        window.show();
        QApplication::processEvents();
        window.grab().save(out.filePath(name));
        window.hide();
    };

    // Taken before any edit, so the window shows the defaults.
    save(w.time(), u"timef-defaults.png"_s);
    data.global.syncMode = 0;
    // Cell index is q * 7 + d. This sets Monday to Friday (d 0 to 4), quarters 32 to 71 (08:00 up
    // to 18:00), in table 1.
    for (int d = 0; d < 5; ++d)
        for (int q = 32; q < 72; ++q) data.global.timeTable[1][q * 7 + d] = 1;
    // Clears day 6 in table 0 for all 96 quarters.
    for (int q = 0; q < 96; ++q) data.global.timeTable[0][q * 7 + 6] = 0;
    w.time().resize(placeWindows(QSize(1592, 804)).timeZones);
    save(w.time(), u"timef-timeserver.png"_s);
    save(w.copy(), u"copyf.png"_s);
    save(w.thermal(), u"thermalf-off.png"_s);
    data.global.thermalActive = 1;
    data.global.thermalMaker = 1;
    data.global.thermalAlarmSuppression = 2;
    data.global.ffcControlOn = 1;
    data.global.ffcInterval = 3;
    save(w.thermal(), u"thermalf-on.png"_s);

    data.global.trackingActive = 1;
    data.global.trackingMode = tracking::ZoomOut;
    data.global.zoomDistance = 12;
    // Each zone z gets z + 3. The last argument is true only for 100, 101 and 230.
    for (int z : {17, 18, 40, 100, 101, 230}) tracking::assignZone(data.global, z, z + 3, z > 99);
    MainArea& m = data.setups[0].banks[0].mainArea[0];
    m.active = 1;
    m.model = 2;
    save(w.track(), u"trackf-zoom.png"_s);
    // Not done through save(): the button must be clicked while the window is shown, before the
    // grab, and the window stays open.
    w.track().show();
    w.track().findChild<QPushButton*>(u"LMDSpeedButton6"_s)->click();
    QApplication::processEvents();
    w.track().grab().save(out.filePath(u"trackf-access.png"_s));
    // Returns 0 whether or not the saves succeeded.
    return 0;
}
