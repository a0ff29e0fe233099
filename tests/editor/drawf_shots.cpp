// Renders the area editor's pages to PNG files (argument: output folder), with
// a synthetic picture and German texts as the language file would give them.

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>

#include "editor/CounterZones.h"
#include "i18n/MessageTable.h"
#include "setup/SetupData.h"
#include "support/ScriptedPrompts.h"
#include "ui/editor/AreaEditor.h"

using namespace Qt::StringLiterals;
using namespace quorva;

// Renders AreaEditor pages to PNG files for inspection, using default setup data, German texts put
// into a 30-entry message table and a painted 800 x 600 picture. The window is shown once and
// grabbed after each step. Each step changes SetupData directly, then calls selectSlot or
// refreshPanels so the panels show the new values: alarm area 2 in object, area and sabotage mode,
// then counter mode with two stored zones, a dead time, month numbers and 32 totals.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The first argument is the output folder; without it files go to /tmp. mkpath creates the
    // folder if needed.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"/tmp"_s;
    QDir().mkpath(dir);

    SetupData data;
    loadDefaults(data);
    // 30 entries are reserved and only the first 25 set, so the rest keep whatever MessageTable
    // holds by default.
    i18n::MessageTable messages(30);
    const QStringList texts = {u"Diese Fläche ist nicht aktiv."_s,
                               u"Vollbild nur für M1."_s,
                               u"M1 kann nicht gelöscht werden."_s,
                               u"VORDERGRUND"_s,
                               u"HINTERGRUND"_s,
                               u"Hauptfläche M1"_s,
                               u"Hauptfläche M2"_s,
                               u"Alarmfläche 1"_s,
                               u"Alarmfläche 2"_s,
                               u"Alarmfläche 3"_s,
                               u"Alarmfläche 4"_s,
                               u"Alarmfläche 5"_s,
                               u"Alarmfläche 6"_s,
                               QString(),
                               u"Perspektive"_s,
                               u"Objektmodus"_s,
                               u"Objektdetektion"_s,
                               u"Netzwerkalarm aktiv"_s,
                               u"kein Netzwerkalarm"_s,
                               u"Flächenalarm"_s,
                               u"Sabotage"_s,
                               u"Richtungen gesetzt"_s,
                               u"keine Richtung"_s,
                               u"keine Verknüpfung"_s,
                               u"Verknüpfung aktiv"_s};
    // Index i of the list becomes message i; entry 13 is set to an empty string.
    for (int i = 0; i < texts.size(); ++i) messages.set(i, texts[i]);
    test::ScriptedPrompts prompts;

    // A gradient sky, a dark ground band from y = 380 down and a brown block, so overlays can be
    // told apart from the background.
    QImage picture(800, 600, QImage::Format_RGB32);
    {
        QPainter p(&picture);
        QLinearGradient g(0, 0, 0, 600);
        g.setColorAt(0, QColor(0x70, 0x88, 0xA0));
        g.setColorAt(0.55, QColor(0x9A, 0xA0, 0x98));
        g.setColorAt(1, QColor(0x55, 0x5A, 0x50));
        p.fillRect(picture.rect(), g);
        p.fillRect(QRect(0, 380, 800, 220), QColor(0x60, 0x62, 0x5C));
        p.fillRect(QRect(520, 160, 200, 230), QColor(0x8A, 0x70, 0x60));
    }

    AreaEditor w(data, messages, prompts);
    w.setPicture(picture);
    w.show();
    w.refreshPanels();
    // processEvents lets pending layout and repaint happen before the grab, so each PNG shows the
    // latest state.
    auto save = [&](const QString& name) {
        QApplication::processEvents();
        w.grab().save(dir + u"/drawf_"_s + name + u".png"_s);
    };
    save(u"main"_s);
    data.setups[0].banks[0].alarmArea[2].link1 = 2;
    data.setups[0].banks[0].alarmArea[2].link2 = 128 + 4;
    data.setups[0].banks[0].alarmArea[2].directions[1] = 1;
    // Selecting slot 2 shows the alarm area just configured.
    w.selectSlot(2);
    save(u"object"_s);
    // Data changed behind the window's back, so refreshPanels is needed to redraw the panels.
    data.setups[0].banks[0].alarmArea[2].mode = 4;
    w.refreshPanels();
    save(u"area"_s);
    data.setups[0].banks[0].alarmArea[2].mode = 5;
    data.setups[0].banks[0].alarmArea[2].networkAlarm = 1;
    w.refreshPanels();
    save(u"sabotage"_s);

    // Counter mode: three zones of setup 1, one turned, with totals shown.
    data.global.counterFlags = 0x0B;
    // Dead time 35 is shown as "3,5sec".
    data.global.counterDeadTime = 35;
    editor::storeZone(data, 0, 0,
                      {QPoint(120, 300), QPoint(260, 300), QPoint(260, 380), QPoint(120, 380)});
    // Zone 1's corners are not axis-aligned, giving the turned zone. Zone 3 stays all zero and so
    // loads as the default square.
    editor::storeZone(data, 0, 1,
                      {QPoint(420, 220), QPoint(560, 250), QPoint(540, 340), QPoint(400, 310)});
    std::array<std::uint32_t, 32> totals{};
    // Values stay below 2400; for example i = 1 gives 7919 % 2400 = 719.
    for (std::size_t i = 0; i < 32; ++i) totals[i] = std::uint32_t((i * 7919) % 2400);
    w.enterCounterMode();
    // Month A shows 12 as "Dezember".
    w.setCounterMonths(12, 11);
    w.setCounterTotals(totals);
    w.showMonth(0);
    save(u"counter"_s);
    // Returns without entering the event loop; the PNG files are the only output.
    return 0;
}
