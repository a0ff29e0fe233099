// Renders the discovery window to PNG files in both shipped languages, for
// looking at them: udpf_shots <folder>. Per language: the window as a search
// starts, a strip of its search box every 400 ms of a search that one device
// answers (the product's 5 s of listening), and the window with the device listed.

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "DiscoverySupport.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageSet.h"
#include "linkui/LinkUiSupport.h"
#include "ui/i18n/Relabeler.h"
#include "ui/network/DeviceSearchDialog.h"

using namespace Qt::StringLiterals;
using namespace quorva;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    QDir().mkpath(out);

    for (const QString& language : {u"Deutsch"_s, u"English"_s}) {
        const auto file =
            i18n::loadLanguageFile(QStringLiteral(QUORVA_LANG_DIR "/") + language + u".txt"_s);
        if (!file) return 1;
        i18n::LanguageSet set;
        set.take(*file);

        discovery_test::UdpPeer peer;
        linkui::Rig rig;
        Timings t = rig.timings;
        t.discoveryAnswersMs = Timings{}.discoveryAnswersMs;
        t.addressChangeMs = Timings{}.addressChangeMs;
        peer.answerSearch(
            {discovery_test::record(1, {127, 0, 0, 1}, 81, {0, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E})});
        DeviceSearchDialog udp(
            rig.link, set.messages(i18n::Section::UDPF), rig.prompts,
            network::DiscoverySettings{QHostAddress(QHostAddress::LocalHost), peer.port()}, t);
        i18n::Relabeler relabeler;
        relabeler.attach(i18n::Section::UDPF, &udp);
        relabeler.relabel(set, {i18n::Section::UDPF});

        const QString prefix = QDir(out).filePath(u"tudpf_"_s + language.toLower());
        auto* refresh = udp.findChild<QPushButton*>(u"LMDSpeedButton8"_s);
        auto* box = udp.findChild<QWidget*>(u"LMDGroupBox3"_s);
        udp.show();
        QApplication::processEvents();
        udp.grab().save(prefix + u"_searching.png"_s);
        QList<QPixmap> strip;
        while (refresh && !refresh->isEnabled()) {
            strip << box->grab();
            QTest::qWait(400);
        }
        if (!strip.isEmpty()) {
            QPixmap all(strip[0].width(), strip[0].height() * int(strip.size()));
            all.fill(Qt::white);
            QPainter p(&all);
            for (int i = 0; i < strip.size(); ++i) p.drawPixmap(0, i * strip[0].height(), strip[i]);
            p.end();
            all.save(prefix + u"_ticker_strip.png"_s);
        }
        udp.grab().save(prefix + u"_found.png"_s);
        udp.close();
    }
    return 0;
}
