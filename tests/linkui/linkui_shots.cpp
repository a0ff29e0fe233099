// Renders the link's windows in their states to PNG files, with the German
// language file applied, for looking at them: linkui_shots <folder>.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "LinkUiSupport.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageSet.h"
#include "network/AddressList.h"
#include "ui/i18n/Relabeler.h"
#include "ui/link/ChangePasswordDialog.h"
#include "ui/link/PasswordDialog.h"
#include "ui/link/TransferDialog.h"
#include "ui/network/ConnectionDialog.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace linkui;

namespace {

void shoot(QWidget& w, const QString& folder, const QString& name) {
    w.show();
    QApplication::processEvents();
    w.grab().save(QDir(folder).filePath(name + u".png"_s));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"."_s;
    QDir().mkpath(out);

    const auto file = i18n::loadLanguageFile(QStringLiteral(QUORVA_LANG_DIR "/Deutsch.txt"));
    if (!file) return 1;
    i18n::LanguageSet set;
    set.take(*file);
    using i18n::Section;

    QTemporaryDir dir;
    network::AddressList list(3);
    const QList<network::AddressList::Row> rows = {
        {u"Lager Nord"_s, u"127.0.0.1"_s, u"81"_s, u""_s},
        {u"Tor 2"_s, u""_s, u"8181"_s, u"kvt-tor2"_s},
        {u"Büro"_s, u"127.0.0.1"_s, u"8080"_s, u""_s}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) list.setCell(r, c, rows[r][std::size_t(c)]);
    network::saveAddressList(dir.path(), list);

    Timings timings = testTimings();
    // The transfer dialog is shown unconnected here: it must not close itself.
    timings.notConnectedCloseMs = 3600 * 1000;
    Rig rig(timings);
    const i18n::MessageTable& mainTable = set.messages(Section::Unit1);
    TransferDialog send(rig.link, set.messages(Section::SendF), mainTable);
    PasswordDialog pass(rig.link);
    ChangePasswordDialog cpass(rig.link, send);
    ConnectionDialog net(rig.link, set.messages(Section::NetF), rig.prompts, dir.path());
    net.setLoginDialog(&pass);
    i18n::Relabeler relabeler;
    relabeler.attach(Section::SendF, &send);
    relabeler.attach(Section::PassF, &pass);
    relabeler.attach(Section::CPassF, &cpass);
    relabeler.attach(Section::NetF, &net);
    relabeler.relabel(set, {Section::SendF, Section::PassF, Section::CPassF, Section::NetF});

    // Transfer dialog: the link's signals as a setup upload, its success and
    // a failed programming result would send them. Not connected, so the
    // request it would start on show goes nowhere; the states are set after.
    auto state = [&](int caption, int max, int value, int status, StatusColour colour) {
        Q_EMIT rig.link.transferCaption({MessageTableId::Transfer, caption, {}});
        Q_EMIT rig.link.progressRange(max);
        Q_EMIT rig.link.progressValue(value);
        Q_EMIT rig.link.transferStatusColour(colour);
        if (status >= 0) Q_EMIT rig.link.transferStatusText({MessageTableId::Main, status, {}});
    };
    send.show();
    QApplication::processEvents();
    state(2, 10, 4, -1, StatusColour::Green);
    shoot(send, out, u"tsendf_progress"_s);
    state(2, 10, 10, 4, StatusColour::Green);
    shoot(send, out, u"tsendf_programming"_s);
    state(2, 10, 10, 20, StatusColour::Green);
    shoot(send, out, u"tsendf_success"_s);
    state(5, 1, 1, 21, StatusColour::Red);
    shoot(send, out, u"tsendf_failure"_s);
    state(5, 1, 1, -1, StatusColour::Red);
    Q_EMIT rig.link.transferStatusText({MessageTableId::Transfer, 13, {}});
    shoot(send, out, u"tsendf_noresult"_s);
    send.hide();

    shoot(net, out, u"tnetf_not_connected"_s);
    // An entry chosen, the window closed and opened again.
    {
        auto* grid = net.findChild<QTableWidget*>(u"StringGrid1"_s);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(2, 0)).center());
        net.close();
        shoot(net, out, u"tnetf_reopened"_s);
    }
    QTest::mouseClick(net.findChild<QPushButton*>(u"LMDSpeedButton1"_s), Qt::LeftButton);
    shoot(net, out, u"tnetf_pcinfo"_s);

    Peer peer;
    auto* ip = net.findChild<QLineEdit*>(u"IpField"_s);
    auto* port = net.findChild<QLineEdit*>(u"PortField"_s);
    ip->setText(u"127.0.0.1"_s);
    port->setText(QString::number(peer.port()));
    net.connectDevice();
    if (!QTest::qWaitFor([&] { return rig.link.isConnected() && pass.isVisible(); })) return 2;
    shoot(net, out, u"tnetf_connected"_s);
    pass.findChild<QLineEdit*>(u"LMDEdit1"_s)->setText(u"1234"_s);
    shoot(pass, out, u"tpassf"_s);
    pass.findChild<QLineEdit*>(u"LMDEdit1"_s)->clear();
    shoot(pass, out, u"tpassf_empty"_s);
    pass.hide();

    net.disconnectDevice();
    if (!QTest::qWaitFor([&] { return !rig.link.isConnected(); })) return 3;
    QApplication::processEvents();
    shoot(net, out, u"tnetf_closed"_s);
    {
        quint16 closedPort = 0;
        {
            QTcpServer s;
            s.listen(QHostAddress::LocalHost, 0);
            closedPort = s.serverPort();
        }
        port->setText(QString::number(closedPort));
        net.connectDevice();
        QTest::qWait(300);
        shoot(net, out, u"tnetf_refused"_s);
    }
    net.hide();

    cpass.show();
    QApplication::processEvents();
    cpass.findChild<QLineEdit*>(u"LMDEdit1"_s)->setText(u"1234"_s);
    cpass.findChild<QLineEdit*>(u"LMDEdit2"_s)->setText(u"neu"_s);
    cpass.findChild<QLineEdit*>(u"LMDEdit3"_s)->setText(u"neu"_s);
    shoot(cpass, out, u"tcpassf"_s);
    return 0;
}
