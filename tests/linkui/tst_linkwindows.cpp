// The device link's windows over a real link and a scripted peer on
// loopback: the transfer dialog, the connection dialog with its address list,
// the login and the password change dialogs. Widgets are driven by their
// object names; what counts is the link's state, the bytes the peer got and
// what the windows show.

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QHostInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "LinkUiSupport.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageSet.h"
#include "network/AddressList.h"
#include "network/AddressRules.h"
#include "ui/i18n/Relabeler.h"
#include "ui/link/ChangePasswordDialog.h"
#include "ui/link/PasswordDialog.h"
#include "ui/link/TransferDialog.h"
#include "ui/network/ConnectionDialog.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace linkui;

namespace {

// Every window of the link, built the way the main window builds them.
struct Windows {
    Windows(Rig& r, const QString& folder)
        : rig(r),
          send(r.link, r.sendTable, r.mainTable),
          pass(r.link),
          cpass(r.link, send),
          net(r.link, r.netTable, r.prompts, folder) {
        net.setLoginDialog(&pass);
        QObject::connect(&net, &ConnectionDialog::connectionLineChanged, &net,
                         [this](const QString& text, StatusColour) { lines.append(text); });
    }

    Rig& rig;
    TransferDialog send;
    PasswordDialog pass;
    ChangePasswordDialog cpass;
    ConnectionDialog net;
    QStringList lines;  // the main window's connection line, as ConnectionDialog reported it
};

void typeInto(QWidget* window, const QString& name, const QString& text) {
    auto* edit = child<QLineEdit>(window, name);
    QVERIFY(edit);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

QString fieldText(QWidget* window, const QString& name) {
    const auto* edit = child<QLineEdit>(window, name);
    return edit ? edit->text() : u"<missing>"_s;
}

bool enabled(QWidget* window, const QString& name) {
    const QWidget* w = child<QWidget>(window, name);
    return w && w->isEnabled();
}

// Connects through the dialog's own fields and button, as the operator does.
bool connectThroughDialog(Windows& w, quint16 port, const QString& ip = u"127.0.0.1"_s) {
    w.net.show();
    typeInto(&w.net, u"IpField"_s, ip);
    typeInto(&w.net, u"PortField"_s, QString::number(port));
    click(&w.net, u"LMDSpeedButton2"_s);
    return QTest::qWaitFor([&] { return w.rig.link.isConnected() && w.pass.isVisible(); });
}

QByteArray loginReply(int ack, int echo, int sd, int video) {
    return replyFrame(ack, echo, {{4, sd}, {5, video}});
}

QTableWidget* grid(ConnectionDialog& net) {
    return child<QTableWidget>(&net, u"StringGrid1"_s);
}

void clickCell(ConnectionDialog& net, int row, int column) {
    QTableWidget* g = grid(net);
    const QRect r = g->visualRect(g->model()->index(row, column));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
}

QStringList gridRows(ConnectionDialog& net) {
    QStringList out;
    QTableWidget* g = grid(net);
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->columnCount(); ++c)
            cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
        out << cells.join(u'|');
    }
    return out;
}

// Types into a grid cell through the cell editor that F2 opens.
bool editCell(ConnectionDialog& net, int row, int column, const QString& text) {
    QTableWidget* g = grid(net);
    g->setCurrentCell(row, column);
    QTest::keyClick(g, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(row, column)));
    if (!editor) return false;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return true;
}

void writeIni(const QString& folder, const QList<network::AddressList::Row>& rows) {
    network::AddressList list(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < network::AddressList::kColumns; ++c)
            list.setCell(r, c, rows[r][std::size_t(c)]);
    QVERIFY(network::saveAddressList(folder, list));
}

Timings slowClose() {
    Timings t = testTimings();
    t.dialogCloseMs = 3600 * 1000;  // the status line stays to be read
    return t;
}

}  // namespace

class TestLinkWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // Login dialog
    void loginOkFollowsField();
    void login_data();
    void login();
    void loginCancelled();

    // Password change
    void changeButton_data();
    void changeButton();
    void passwordChange_data();
    void passwordChange();

    // Transfer dialog
    void transferShowsLink();
    void transferClosesAfterSuccess();
    void transferNotConnected();
    void transferCloseKeepsRequest();

    // Connection dialog
    void connectAndDisconnect();
    void connectTarget_data();
    void connectTarget();
    void connectRefused();
    void portField();
    void addressListPersisted();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void lastRowStays();
    void openingAgreesWithTheFields_data();
    void openingAgreesWithTheFields();
    void chooseRow();
    void pcInfo();

    // Language file
    void relabel();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLinkWindows::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestLinkWindows::cleanup() {
    m_dir.reset();
}

// --- login ------------------------------------------------------------------

void TestLinkWindows::loginOkFollowsField() {
    Rig rig;
    Windows w(rig, m_dir->path());
    Peer peer;
    QVERIFY(connectThroughDialog(w, peer.port()));
    QVERIFY(!enabled(&w.pass, u"LMDSpeedButton1"_s));

    auto* field = child<QLineEdit>(&w.pass, u"LMDEdit1"_s);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QTest::keyClicks(field, u"a"_s);
    QVERIFY(enabled(&w.pass, u"LMDSpeedButton1"_s));
    QTest::keyClick(field, Qt::Key_Backspace);
    QVERIFY(!enabled(&w.pass, u"LMDSpeedButton1"_s));

    // Enter in the empty field sends nothing.
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!rig.link.pending().pendingLogin);
    QTest::qWait(0);
    QVERIFY(peer.requests.isEmpty());

    // Enter with a password sends the login frame.
    QTest::keyClicks(field, u"12"_s);
    field->insert(u"ä"_s);  // the test keyboard types ASCII only
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(rig.link.pending().pendingLogin);
    QTRY_COMPARE(peer.requests.size(), 1);
    const QByteArray frame = peer.requests.first();
    QCOMPARE(frame.size(), 1040);
    QCOMPARE(frame.left(7), QByteArray("BF\0\x77\0\0\x03", 7));
    QCOMPARE(frame.mid(16, 4), QByteArray("12\xE4\0", 4));
    QCOMPARE(frame.mid(19).count('\0'), 1040 - 19);
    QVERIFY(rig.prompts.shown.isEmpty());
}

void TestLinkWindows::login_data() {
    QTest::addColumn<bool>("dvrBefore");  // an earlier login reported an SD card
    QTest::addColumn<int>("ack");
    QTest::addColumn<int>("echo");
    QTest::addColumn<int>("sd");
    QTest::addColumn<int>("video");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("dvr");
    QTest::addColumn<QString>("suffix");
    // clang-format off
    QTest::newRow("mjpeg, sd card")          << false << 6  << 119 << 128 << 17 << true  << true  << u" - MJPEG"_s;
    QTest::newRow("mjpeg, byte 4 = 34")      << true  << 6  << 119 << 34  << 17 << true  << false << u" - MJPEG"_s;
    QTest::newRow("mpeg4 keeps dvr on")      << true  << 6  << 119 << 34  << 34 << true  << true  << u" - MPEG4"_s;
    QTest::newRow("mpeg4 keeps dvr off")     << false << 6  << 119 << 128 << 34 << true  << false << u" - MPEG4"_s;
    QTest::newRow("h264")                    << false << 6  << 119 << 128 << 51 << true  << false << u" - H264"_s;
    QTest::newRow("unknown video, no suffix") << false << 6 << 119 << 128 << 99 << true  << false << u""_s;
    QTest::newRow("refused")                 << false << 21 << 119 << 128 << 17 << false << false << u""_s;
    QTest::newRow("other command echoed")    << false << 6  << 120 << 128 << 17 << false << false << u""_s;
    // clang-format on
}

void TestLinkWindows::login() {
    QFETCH(bool, dvrBefore);
    QFETCH(int, ack);
    QFETCH(int, echo);
    QFETCH(int, sd);
    QFETCH(int, video);
    QFETCH(bool, accepted);
    QFETCH(bool, dvr);
    QFETCH(QString, suffix);

    Rig rig;
    Windows w(rig, m_dir->path());
    Peer peer;
    QByteArray answer = loginReply(6, 119, 128, 17);
    peer.setResponder([&answer](Peer& p, const QByteArray& request) {
        if (quint8(request[3]) == 119) p.send(answer);
    });
    QVERIFY(connectThroughDialog(w, peer.port()));
    QTest::keyClicks(child<QLineEdit>(&w.pass, u"LMDEdit1"_s), u"1234"_s);

    if (dvrBefore) {
        click(&w.pass, u"LMDSpeedButton1"_s);
        QTRY_VERIFY(!w.pass.isVisible());
        QVERIFY(rig.link.dvrAvailable());
        w.pass.show();  // the field keeps its text between showings
        QCOMPARE(fieldText(&w.pass, u"LMDEdit1"_s), u"1234"_s);
    }
    answer = loginReply(ack, echo, sd, video);
    const int before = int(peer.requests.size());
    click(&w.pass, u"LMDSpeedButton1"_s);
    QTRY_COMPARE(int(peer.requests.size()), before + 1);
    QTRY_VERIFY(!rig.link.pending().pendingLogin);

    QCOMPARE(rig.link.dvrAvailable(), dvr);
    if (accepted) {
        QTRY_VERIFY(!w.pass.isVisible());
        QVERIFY(!w.net.isVisible());
        QCOMPARE(w.lines.last(), u"N9 127.0.0.1"_s + suffix);
        QVERIFY(rig.prompts.shown.isEmpty());
    } else {
        QCOMPARE(rig.prompts.messages(), QStringList{u"M22"_s});
        QCOMPARE(rig.prompts.shown.first().icon, Prompts::Icon::Warning);
        // Open for another try, still connected, nothing reset.
        QVERIFY(w.pass.isVisible());
        QVERIFY(w.net.isVisible());
        QVERIFY(rig.link.isConnected());
        QCOMPARE(w.lines, QStringList{u"N9 127.0.0.1"_s});
    }
}

void TestLinkWindows::loginCancelled() {
    Rig rig;
    Windows w(rig, m_dir->path());
    Peer peer;  // never answers
    QVERIFY(connectThroughDialog(w, peer.port()));

    // Closing the window's frame ends the login but keeps the connection.
    QTest::keyClicks(child<QLineEdit>(&w.pass, u"LMDEdit1"_s), u"1234"_s);
    click(&w.pass, u"LMDSpeedButton1"_s);
    QVERIFY(rig.link.pending().pendingLogin);
    w.pass.close();
    QVERIFY(!rig.link.pending().pendingLogin);
    QVERIFY(rig.link.isConnected());

    // "Abbruch" ends the login and the connection.
    w.pass.show();
    click(&w.pass, u"LMDSpeedButton1"_s);
    QVERIFY(rig.link.pending().pendingLogin);
    click(&w.pass, u"LMDSpeedButton2"_s);
    QVERIFY(!w.pass.isVisible());
    QVERIFY(!rig.link.pending().pendingLogin);
    QTRY_VERIFY(peer.closed);
    QTRY_COMPARE(labelText(&w.net, u"StatusPanel0"_s), u"N7"_s);
    QCOMPARE(rig.prompts.messages(), QStringList{u"N8"_s});
    QVERIFY(enabled(&w.net, u"LMDSpeedButton2"_s));
    QVERIFY(!enabled(&w.net, u"LMDSpeedButton3"_s));
}

// --- password change ------------------------------------------------------

void TestLinkWindows::changeButton_data() {
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repetition");
    QTest::addColumn<bool>("enabledAfter");
    // clang-format off
    QTest::newRow("all empty")         << u""_s     << u""_s     << u""_s     << false;
    QTest::newRow("old only")          << u"1234"_s << u""_s     << u""_s     << false;
    QTest::newRow("old missing")       << u""_s     << u"abc"_s  << u"abc"_s  << false;
    QTest::newRow("repetition missing") << u"1234"_s << u"abc"_s << u""_s     << false;
    QTest::newRow("all equal")         << u"1234"_s << u"abc"_s  << u"abc"_s  << true;
    QTest::newRow("case differs")      << u"1234"_s << u"Abc"_s  << u"abc"_s  << false;
    QTest::newRow("repetition longer") << u"1234"_s << u"abc"_s  << u"abcd"_s << false;
    QTest::newRow("old equals new")    << u"abc"_s  << u"abc"_s  << u"abc"_s  << true;
    // clang-format on
}

void TestLinkWindows::changeButton() {
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repetition);
    QFETCH(bool, enabledAfter);
    Rig rig;
    Windows w(rig, m_dir->path());
    w.cpass.show();
    QVERIFY(!enabled(&w.cpass, u"LMDSpeedButton8"_s));
    QTest::keyClicks(child<QLineEdit>(&w.cpass, u"LMDEdit1"_s), oldPassword);
    QTest::keyClicks(child<QLineEdit>(&w.cpass, u"LMDEdit2"_s), newPassword);
    QTest::keyClicks(child<QLineEdit>(&w.cpass, u"LMDEdit3"_s), repetition);
    QCOMPARE(enabled(&w.cpass, u"LMDSpeedButton8"_s), enabledAfter);

    // Every showing starts with empty fields.
    w.cpass.hide();
    w.cpass.show();
    for (const QString& name : {u"LMDEdit1"_s, u"LMDEdit2"_s, u"LMDEdit3"_s})
        QVERIFY2(fieldText(&w.cpass, name).isEmpty(), qPrintable(name));
    QVERIFY(!enabled(&w.cpass, u"LMDSpeedButton8"_s));
}

void TestLinkWindows::passwordChange_data() {
    QTest::addColumn<int>("ack");
    QTest::addColumn<int>("result");  // byte 6 of the final result; 0: none sent
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("staysOpen");
    // clang-format off
    QTest::newRow("accepted")         << 6  << int('0') << u"M20"_s << u"green"_s << QStringList{}            << true;
    QTest::newRow("old password wrong") << 6 << int('1') << u"M21"_s << u"red"_s  << QStringList{}            << true;
    QTest::newRow("not acknowledged") << 21 << 0        << u""_s    << u"-"_s     << QStringList{u"M16"_s}    << false;
    // clang-format on
}

void TestLinkWindows::passwordChange() {
    QFETCH(int, ack);
    QFETCH(int, result);
    QFETCH(QString, status);
    QFETCH(QString, colour);
    QFETCH(QStringList, boxes);
    QFETCH(bool, staysOpen);

    Rig rig(slowClose());
    Windows w(rig, m_dir->path());
    Peer peer;
    peer.setResponder([ack](Peer& p, const QByteArray& request) {
        if (quint8(request[3]) == 120) p.send(replyFrame(ack, 120));
    });
    rig.link.connectToDevice(u"127.0.0.1"_s, peer.port());
    QTRY_VERIFY(rig.link.isConnected());

    w.cpass.show();
    QTest::keyClicks(child<QLineEdit>(&w.cpass, u"LMDEdit1"_s), u"abcdefghij"_s);
    QTest::keyClicks(child<QLineEdit>(&w.cpass, u"LMDEdit2"_s), u"xyz"_s);
    QTest::keyClicks(child<QLineEdit>(&w.cpass, u"LMDEdit3"_s), u"xyz"_s);
    click(&w.cpass, u"LMDSpeedButton8"_s);
    QVERIFY(w.send.isVisible());
    QTRY_COMPARE(peer.requests.size(), 1);

    const QByteArray frame = peer.requests.first();
    QCOMPARE(frame.size(), 1040);
    QCOMPARE(quint8(frame[3]), quint8(120));
    QCOMPARE(int(frame[6]), 10);
    QCOMPARE(int(frame[8]), 3);
    QCOMPARE(frame.mid(16, 10), QByteArray("xyz\0\0\0\0\0\0\0", 10));
    QCOMPARE(frame.mid(26, 10), QByteArray("abcdefghij"));
    QCOMPARE(frame.mid(36).count('\0'), 1040 - 36);
    QCOMPARE(w.send.captionText(), u"T5"_s);

    if (ack == 6) {
        QTRY_VERIFY(rig.link.pending().awaitingResult);
        QCOMPARE(w.send.statusText(), u"M15"_s);
        peer.send(replyFrame(6, 120, {{6, result}}));
        QTRY_VERIFY(!rig.link.pending().awaitingResult);
        const auto* bar = child<QProgressBar>(&w.send, u"Fortschritt"_s);
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(bar->value(), 1);
    } else {
        QTRY_VERIFY(!w.send.isVisible());
    }
    QVERIFY(!rig.link.pending().pendingPasswordChange);
    QCOMPARE(w.send.isVisible(), staysOpen);
    QCOMPARE(rig.prompts.messages(), boxes);
    if (staysOpen) {
        QCOMPARE(labelText(&w.send, u"StatusPanel0"_s), status);
        const QColor expected = colour == u"green"_s ? QColor(0, 0x80, 0) : QColor(0xFF, 0, 0);
        QCOMPARE(labelColour(&w.send, u"StatusPanel0"_s), expected);
    }
}

// --- transfer dialog ------------------------------------------------------

// A three-block counter download: the caption, the progress and the final
// status line all come from the link.
void TestLinkWindows::transferShowsLink() {
    Rig rig(slowClose());
    TransferDialog send(rig.link, rig.sendTable, rig.mainTable);
    Peer peer;
    QList<int> blocks;
    peer.setResponder([&blocks](Peer& p, const QByteArray& request) {
        if (quint8(request[3]) != 171) return;
        blocks << (quint8(request[12]) << 8 | quint8(request[13]));
        p.send(replyFrame(6, 171, {{4, 0x00}, {5, 0x09}, {6, 0xC4}}, 1040));  // 2500 bytes
    });
    rig.link.connectToDevice(u"127.0.0.1"_s, peer.port());
    QTRY_VERIFY(rig.link.isConnected());
    QSignalSpy finished(&rig.link, &DeviceLink::requestFinished);

    rig.link.pending().pendingCounterRead = true;
    send.startTransfer();
    QVERIFY(send.isVisible());
    QCOMPARE(send.size(), QSize(321, 143));
    QVERIFY(send.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(send.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(blocks, (QList<int>{0, 1, 2}));
    QCOMPARE(labelText(&send, u"CaptionLine"_s), u"Zählerstände werden empfangen"_s);
    QCOMPARE(labelText(&send, u"StatusPanel0"_s), u"Zählerstände empfangen!"_s);
    QCOMPARE(labelColour(&send, u"StatusPanel0"_s), QColor(0, 0x80, 0));
    const auto* bar = child<QProgressBar>(&send, u"Fortschritt"_s);
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->value(), 3);
    QVERIFY(send.isVisible());
}

void TestLinkWindows::transferClosesAfterSuccess() {
    Rig rig;  // closes 10 ms after success
    TransferDialog send(rig.link, rig.sendTable, rig.mainTable);
    Peer peer;
    peer.setResponder([](Peer& p, const QByteArray& request) {
        if (quint8(request[3]) == 115) p.send(replyFrame(6, 115, {}, 1040));
    });
    rig.link.connectToDevice(u"127.0.0.1"_s, peer.port());
    QTRY_VERIFY(rig.link.isConnected());
    QSignalSpy finished(&rig.link, &DeviceLink::requestFinished);

    Frame frame{};
    frame[0] = 'B';
    frame[1] = 'F';
    frame[3] = 115;
    rig.link.prepareFrame(frame);
    rig.link.pending().pendingNetworkRead = true;
    send.startTransfer();
    QTRY_VERIFY(!send.isVisible());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(1).value<LinkOutcome>(), LinkOutcome::Done);
    QCOMPARE(peer.requests.size(), 1);
    QCOMPARE(send.captionText(), u"T6"_s);
    // Closing clears the status line (the link had set it to main entry 9).
    QCOMPARE(send.statusText(), QString());
    QVERIFY(rig.prompts.shown.isEmpty());
}

void TestLinkWindows::transferNotConnected() {
    Rig rig;
    TransferDialog send(rig.link, rig.sendTable, rig.mainTable);
    rig.link.pending().pendingSetupLoad = true;
    send.startTransfer();
    QTRY_VERIFY(!send.isVisible());
    QCOMPARE(rig.prompts.messages(), QStringList{u"T1"_s});
    QVERIFY(!rig.link.pending().pendingSetupLoad);
}

// The close button closes the window; the request runs on.
void TestLinkWindows::transferCloseKeepsRequest() {
    Rig rig;
    TransferDialog send(rig.link, rig.sendTable, rig.mainTable);
    Peer peer;  // never answers
    rig.link.connectToDevice(u"127.0.0.1"_s, peer.port());
    QTRY_VERIFY(rig.link.isConnected());
    Frame frame{};
    frame[0] = 'B';
    frame[1] = 'F';
    frame[3] = 115;
    rig.link.prepareFrame(frame);
    rig.link.pending().pendingNetworkRead = true;
    send.startTransfer();
    QTRY_COMPARE(peer.requests.size(), 1);
    click(&send, u"LMDSpeedButton1"_s);
    QVERIFY(!send.isVisible());
    QVERIFY(rig.link.pending().pendingNetworkRead);
}

// --- connection dialog ----------------------------------------------------

void TestLinkWindows::connectAndDisconnect() {
    Rig rig;
    Windows w(rig, m_dir->path());
    Peer peer;
    w.net.show();
    QCOMPARE(labelText(&w.net, u"StatusPanel0"_s), u"N0"_s);
    QVERIFY(enabled(&w.net, u"LMDSpeedButton2"_s));
    QVERIFY(!enabled(&w.net, u"LMDSpeedButton3"_s));

    // Leading zeros are dropped from the address that is connected to.
    QVERIFY(connectThroughDialog(w, peer.port(), u"127.000.000.001"_s));
    QCOMPARE(w.net.deviceAddress(), u"127.0.0.1"_s);
    QCOMPARE(fieldText(&w.net, u"IpField"_s), u"127.000.000.001"_s);
    QCOMPARE(peer.connections, 1);
    QCOMPARE(labelText(&w.net, u"StatusPanel0"_s), u"N9 127.0.0.1"_s);
    QCOMPARE(labelColour(&w.net, u"StatusPanel0"_s), QColor(0, 0x80, 0));
    QCOMPARE(w.lines, QStringList{u"N9 127.0.0.1"_s});
    QVERIFY(!enabled(&w.net, u"LMDSpeedButton2"_s));
    QVERIFY(enabled(&w.net, u"LMDSpeedButton3"_s));
    QVERIFY(w.pass.isVisible());

    click(&w.net, u"LMDSpeedButton3"_s);
    QTRY_VERIFY(peer.closed);
    QTRY_COMPARE(labelText(&w.net, u"StatusPanel0"_s), u"N7"_s);
    QCOMPARE(labelColour(&w.net, u"StatusPanel0"_s), QColor(Qt::black));
    QCOMPARE(rig.prompts.messages(), QStringList{u"N8"_s});
    QCOMPARE(w.lines.last(), u"N7"_s);
    QVERIFY(enabled(&w.net, u"LMDSpeedButton2"_s));
    QVERIFY(!enabled(&w.net, u"LMDSpeedButton3"_s));
    QVERIFY(!w.pass.isVisible());
}

void TestLinkWindows::connectTarget_data() {
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("hostAfter");
    QTest::addColumn<bool>("enter");  // Enter in the address field instead of "Verbinden"
    // The host name field may hold a numeric address: it is connected to
    // without any name lookup, so nothing leaves the machine.
    // clang-format off
    QTest::newRow("neither address nor host") << u"abc"_s       << u""_s          << false << u""_s          << false;
    QTest::newRow("letters with a host name") << u"abc"_s       << u"127.0.0.1"_s << true  << u"127.0.0.1"_s << false;
    QTest::newRow("address clears the host")  << u"127.0.0.1"_s << u"elsewhere"_s << true  << u""_s          << true;
    // clang-format on
}

void TestLinkWindows::connectTarget() {
    QFETCH(QString, ip);
    QFETCH(QString, host);
    QFETCH(bool, connects);
    QFETCH(QString, hostAfter);
    QFETCH(bool, enter);
    Rig rig;
    Windows w(rig, m_dir->path());
    Peer peer;
    w.net.show();
    typeInto(&w.net, u"IpField"_s, ip);
    typeInto(&w.net, u"HostNameField"_s, host);
    typeInto(&w.net, u"PortField"_s, QString::number(peer.port()));
    if (enter)
        QTest::keyClick(child<QLineEdit>(&w.net, u"IpField"_s), Qt::Key_Return);
    else
        click(&w.net, u"LMDSpeedButton2"_s);
    if (connects) {
        QTRY_VERIFY(rig.link.isConnected());
        QTRY_COMPARE(peer.connections, 1);
        QVERIFY(rig.prompts.shown.isEmpty());
    } else {
        QCOMPARE(rig.prompts.messages(), QStringList{u"N5"_s});
        QCOMPARE(rig.link.socket()->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(enabled(&w.net, u"LMDSpeedButton2"_s));
    }
    QCOMPARE(fieldText(&w.net, u"HostNameField"_s), hostAfter);
    QCOMPARE(fieldText(&w.net, u"IpField"_s), ip);
}

void TestLinkWindows::connectRefused() {
    quint16 port = 0;
    {
        // A port nobody listens on any more.
        QTcpServer s;
        QVERIFY(s.listen(QHostAddress::LocalHost, 0));
        port = s.serverPort();
    }
    Rig rig;
    Windows w(rig, m_dir->path());
    w.net.show();
    typeInto(&w.net, u"IpField"_s, u"127.0.0.1"_s);
    typeInto(&w.net, u"PortField"_s, QString::number(port));
    click(&w.net, u"LMDSpeedButton2"_s);
    QTRY_COMPARE(labelText(&w.net, u"StatusPanel1"_s), u"N6 10061!"_s);
    QCOMPARE(labelColour(&w.net, u"StatusPanel1"_s), QColor(0xFF, 0, 0));
    QVERIFY(enabled(&w.net, u"LMDSpeedButton2"_s));
    QVERIFY(!enabled(&w.net, u"LMDSpeedButton3"_s));
    QVERIFY(!w.pass.isVisible());
    QVERIFY(rig.prompts.shown.isEmpty());
}

void TestLinkWindows::portField() {
    Rig rig;
    Windows w(rig, m_dir->path());
    w.net.show();
    QCOMPARE(fieldText(&w.net, u"PortField"_s), u"81"_s);
    typeInto(&w.net, u"PortField"_s, u"70000"_s);
    QCOMPARE(fieldText(&w.net, u"PortField"_s), u"65535"_s);
    QCOMPARE(w.net.devicePort(), 65535);
    typeInto(&w.net, u"PortField"_s, u"8a"_s);
    QCOMPARE(fieldText(&w.net, u"PortField"_s), u"81"_s);
    QCOMPARE(w.net.devicePort(), 81);
    // The product's defaults stand until the operator changes them.
    QCOMPARE(fieldText(&w.net, u"IpField"_s), u"192.168.1.240"_s);
    QCOMPARE(w.net.deviceAddress(), u"192.168.1.240"_s);
}

void TestLinkWindows::addressListPersisted() {
    Rig rig;
    {
        Windows w(rig, m_dir->path());
        w.net.show();
        QTableWidget* g = grid(w.net);
        QCOMPARE(g->rowCount(), network::AddressList::kDesignedRows);
        QCOMPARE(g->model()->headerData(0, Qt::Horizontal).toString(), u"N1"_s);
        QCOMPARE(g->model()->headerData(3, Qt::Horizontal).toString(), u"N4"_s);

        click(&w.net, u"LMDSpeedButton7"_s);  // "Neuer Eintrag"
        QCOMPARE(g->rowCount(), 5);

        // Read-only while the edit toggle is up; the cursor on the empty new
        // row chooses it, which only tells that it holds no address.
        QVERIFY(!editCell(w.net, 4, 0, u"x"_s));
        QCOMPARE(rig.prompts.messages(), QStringList{u"N5"_s});

        click(&w.net, u"LMDSpeedButton5"_s);  // "Eintrag editieren" down
        QVERIFY(editCell(w.net, 4, 0, u"Lager"_s));
        QVERIFY(editCell(w.net, 4, 1, u"127.0.0.1"_s));
        QVERIFY(editCell(w.net, 4, 2, u"8181"_s));
        QVERIFY(editCell(w.net, 4, 3, u"kvt-lager"_s));
        QVERIFY(editCell(w.net, 2, 0, u"drei"_s));
        QVERIFY(editCell(w.net, 1, 0, u"zwei"_s));
        QCOMPARE(w.net.addressList().cell(1, 0), QString());
        click(&w.net, u"LMDSpeedButton5"_s);  // up: commits the edit in progress
        QCOMPARE(w.net.addressList().cell(1, 0), u"zwei"_s);
        QCOMPARE(w.net.addressList().cell(2, 0), u"drei"_s);
        QCOMPARE(w.net.addressList().cell(4, 3), u"kvt-lager"_s);
        QCOMPARE(rig.prompts.shown.size(), 1);  // releasing chose nothing

        // Delete the current row 1, first answering Abort, then Yes.
        QCOMPARE(g->currentRow(), 1);
        rig.prompts.answers << false << true;
        click(&w.net, u"LMDSpeedButton6"_s);
        QCOMPARE(g->rowCount(), 5);
        click(&w.net, u"LMDSpeedButton6"_s);
        QCOMPARE(g->rowCount(), 4);
        QCOMPARE(rig.prompts.shown.size(), 3);
        QCOMPARE(rig.prompts.shown.at(2).text, u"N13"_s);
        QCOMPARE(rig.prompts.shown.at(2).icon, Prompts::Icon::Warning);
        QCOMPARE(g->item(1, 0)->text(), u"drei"_s);

        click(&w.net, u"LMDSpeedButton4"_s);  // "Schließen" writes Network.ini
        QVERIFY(!w.net.isVisible());
    }
    QFile f(m_dir->filePath(u"Network.ini"_s));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().count("\r\n"), 2 + 4 * 4);

    // A new dialog reads the list back when shown.
    Windows again(rig, m_dir->path());
    again.net.show();
    QCOMPARE(gridRows(again.net),
             (QStringList{u"|||"_s, u"drei|||"_s, u"|||"_s, u"Lager|127.0.0.1|8181|kvt-lager"_s}));
    QVERIFY(rig.prompts.unexpected.isEmpty());
}

// How the window is closed after the list was changed.
enum class CloseBy { Escape, TitleBar, CloseButton };

void TestLinkWindows::cancelWritesNothing_data() {
    QTest::addColumn<CloseBy>("closeBy");
    QTest::addColumn<bool>("fileBefore");
    QTest::addColumn<bool>("editNewRow");
    QTest::addColumn<bool>("written");

    QTest::newRow("Esc after a new entry") << CloseBy::Escape << true << false << false;
    QTest::newRow("Esc after a new entry typed into") << CloseBy::Escape << true << true << false;
    QTest::newRow("title bar after a new entry") << CloseBy::TitleBar << true << false << false;
    QTest::newRow("Esc, no file yet") << CloseBy::Escape << false << false << false;
    QTest::newRow("Schliessen writes") << CloseBy::CloseButton << true << true << true;
    QTest::newRow("Schliessen writes, no file yet")
        << CloseBy::CloseButton << false << false << true;
}

void TestLinkWindows::cancelWritesNothing() {
    QFETCH(CloseBy, closeBy);
    QFETCH(bool, fileBefore);
    QFETCH(bool, editNewRow);
    QFETCH(bool, written);

    // LF line ends, which the program itself never writes: rewriting the
    // same list would show.
    const QByteArray before = "4\n2\nA\n127.0.0.1\n81\nkvt-a\n";
    const QString path = m_dir->filePath(u"Network.ini"_s);
    if (fileBefore) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(before), before.size());
    }
    const int rowsBefore = fileBefore ? 1 : network::AddressList::kDesignedRows;

    Rig rig;
    Windows w(rig, m_dir->path());
    w.net.show();
    QCOMPARE(grid(w.net)->rowCount(), rowsBefore);
    const QStringList shownBefore = gridRows(w.net);
    click(&w.net, u"LMDSpeedButton7"_s);  // "Neuer Eintrag"
    QCOMPARE(grid(w.net)->rowCount(), rowsBefore + 1);
    if (editNewRow) {
        click(&w.net, u"LMDSpeedButton5"_s);  // "Eintrag editieren" down
        QVERIFY(editCell(w.net, rowsBefore, 0, u"Lager"_s));
        click(&w.net, u"LMDSpeedButton5"_s);  // up: commits
        QCOMPARE(w.net.addressList().cell(rowsBefore, 0), u"Lager"_s);
    }

    switch (closeBy) {
        case CloseBy::Escape: {
            QWidget* focus = w.net.focusWidget();
            QTest::keyClick(focus ? focus : &w.net, Qt::Key_Escape);
            break;
        }
        case CloseBy::TitleBar: {
            QCloseEvent event;
            QApplication::sendEvent(&w.net, &event);
            break;
        }
        case CloseBy::CloseButton:
            click(&w.net, u"LMDSpeedButton4"_s);
            break;
    }
    QVERIFY(!w.net.isVisible());

    QFile f(path);
    if (written) {
        QVERIFY(f.open(QIODevice::ReadOnly));
        const auto read = network::parseAddressList(f.readAll());
        QCOMPARE(read.status, network::AddressListRead::Status::Ok);
        QCOMPARE(read.list.rowCount(), rowsBefore + 1);
        QCOMPARE(read.list.cell(rowsBefore, 0), editNewRow ? u"Lager"_s : QString());
    } else if (fileBefore) {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    } else {
        QVERIFY(!f.exists());
    }

    // Opened again, the window shows what the file holds, not the cancelled row.
    w.net.show();
    if (written) {
        QCOMPARE(grid(w.net)->rowCount(), rowsBefore + 1);
    } else {
        QCOMPARE(gridRows(w.net), shownBefore);
        QCOMPARE(w.net.addressList().rowCount(), rowsBefore);
    }
    QVERIFY(rig.prompts.unexpected.isEmpty());
}

void TestLinkWindows::lastRowStays() {
    writeIni(m_dir->path(), {{u"only"_s, u"127.0.0.1"_s, u"81"_s, u""_s}});
    Rig rig;
    Windows w(rig, m_dir->path());
    w.net.show();
    // No row is current until one is chosen: "Eintrag löschen" has nothing to delete.
    click(&w.net, u"LMDSpeedButton6"_s);
    QVERIFY(rig.prompts.shown.isEmpty());
    clickCell(w.net, 0, 0);
    rig.prompts.answers << true;
    click(&w.net, u"LMDSpeedButton6"_s);
    QCOMPARE(gridRows(w.net), QStringList{u"only|127.0.0.1|81|"_s});
    QCOMPARE(rig.prompts.shown.size(), 1);
}

using Rows = QList<network::AddressList::Row>;

void TestLinkWindows::openingAgreesWithTheFields_data() {
    QTest::addColumn<Rows>("file");      // Network.ini at the first opening; none if empty
    QTest::addColumn<int>("choose");     // the row clicked before the window is closed, or -1
    QTest::addColumn<QString>("typed");  // then typed into the address field, if not empty
    QTest::addColumn<Rows>("fileNow");   // Network.ini at the second opening; unchanged if empty
    QTest::addColumn<int>("current");    // the row current at the second opening, or -1
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("host");
    const network::AddressList::Row kvtsim{u"kvtsim"_s, u"127.0.0.1"_s, u"8181"_s, u""_s};
    const network::AddressList::Row tor{u"Tor 2"_s, u""_s, u"8182"_s, u"kvt-tor2"_s};
    const network::AddressList::Row buero{u"Büro"_s, u"127.0.0.3"_s, u"8080"_s, u""_s};
    const network::AddressList::Row kvtsimMoved{u"kvtsim"_s, u"127.0.0.1"_s, u"8282"_s, u""_s};
    const QString dip = network::kDefaultDeviceAddress.toString();
    const QString dport = QString::number(network::kDefaultDevicePort);
    // clang-format off
    QTest::newRow("list, nothing chosen yet")    << Rows{kvtsim, tor} << -1 << QString() << Rows{}
                                                 << -1 << dip << dport << QString();
    QTest::newRow("list with the last used")     << Rows{kvtsim, tor, buero} << 2 << QString() << Rows{}
                                                 << 2 << u"127.0.0.3"_s << u"8080"_s << QString();
    QTest::newRow("last used by host name")      << Rows{kvtsim, tor} << 1 << QString() << Rows{}
                                                 << 1 << QString() << u"8182"_s << u"kvt-tor2"_s;
    QTest::newRow("last used moved in the file") << Rows{kvtsim, tor, buero} << 2 << QString()
                                                 << Rows{buero, kvtsim} << 0 << u"127.0.0.3"_s << u"8080"_s << QString();
    QTest::newRow("list without the last used")  << Rows{kvtsim, tor, buero} << 0 << QString()
                                                 << Rows{tor, buero} << -1 << u"127.0.0.1"_s << u"8181"_s << QString();
    QTest::newRow("last used changed its port")  << Rows{kvtsim, tor} << 0 << QString()
                                                 << Rows{kvtsimMoved, tor} << -1 << u"127.0.0.1"_s << u"8181"_s << QString();
    QTest::newRow("fields typed after choosing") << Rows{kvtsim, tor} << 0 << u"127.0.0.9"_s << Rows{}
                                                 << -1 << u"127.0.0.9"_s << u"8181"_s << QString();
    QTest::newRow("empty list")                  << Rows{} << -1 << QString() << Rows{}
                                                 << -1 << dip << dport << QString();
    // clang-format on
}

// "Verbinden" goes where the fields say; when the window opens, the current
// row of the list is the entry they were taken from, or there is none.
void TestLinkWindows::openingAgreesWithTheFields() {
    QFETCH(Rows, file);
    QFETCH(int, choose);
    QFETCH(QString, typed);
    QFETCH(Rows, fileNow);
    QFETCH(int, current);
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(QString, host);
    if (!file.isEmpty()) writeIni(m_dir->path(), file);
    Rig rig;
    Windows w(rig, m_dir->path());
    QTableWidget* g = grid(w.net);

    // A current row that the operator did not choose is none: the first
    // opening has no current row, and the grid taking the focus chooses nothing.
    w.net.show();
    QCOMPARE(g->currentRow(), -1);
    QVERIFY(g->selectedItems().isEmpty());
    w.net.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.net));
    g->setFocus(Qt::TabFocusReason);
    QVERIFY(g->hasFocus());
    QCOMPARE(fieldText(&w.net, u"IpField"_s), network::kDefaultDeviceAddress.toString());
    QVERIFY(rig.prompts.shown.isEmpty());

    if (choose >= 0) clickCell(w.net, choose, 0);
    if (!typed.isEmpty()) typeInto(&w.net, u"IpField"_s, typed);
    click(&w.net, u"LMDSpeedButton4"_s);  // "Schließen"
    QVERIFY(!w.net.isVisible());
    if (!fileNow.isEmpty()) writeIni(m_dir->path(), fileNow);

    w.net.show();
    QCOMPARE(g->currentRow(), current);
    QList<int> selectedRows;
    for (const QTableWidgetItem* item : g->selectedItems()) selectedRows << item->row();
    QCOMPARE(selectedRows, current < 0 ? QList<int>{} : QList<int>{current});
    QCOMPARE(fieldText(&w.net, u"IpField"_s), ip);
    QCOMPARE(fieldText(&w.net, u"PortField"_s), port);
    QCOMPARE(fieldText(&w.net, u"HostNameField"_s), host);
    QCOMPARE(w.net.devicePort(), port.toInt());
    if (!ip.isEmpty()) QCOMPARE(w.net.deviceAddress(), ip);
    QVERIFY(rig.prompts.shown.isEmpty());
}

void TestLinkWindows::chooseRow() {
    writeIni(m_dir->path(), {{u"A"_s, u"127.000.000.001"_s, u"8181"_s, u"ignored"_s},
                             {u"B"_s, u"abc"_s, u"82"_s, u"kvt.local"_s},
                             {u"C"_s, u"127.0.0.1"_s, u"70000"_s, u""_s},
                             {u"D"_s, u""_s, u"81"_s, u""_s}});
    Rig rig;
    Windows w(rig, m_dir->path());
    w.net.show();

    clickCell(w.net, 0, 1);
    QCOMPARE(fieldText(&w.net, u"IpField"_s), u"127.000.000.001"_s);
    QCOMPARE(fieldText(&w.net, u"HostNameField"_s), QString());
    QCOMPARE(fieldText(&w.net, u"PortField"_s), u"8181"_s);
    QCOMPARE(w.net.deviceAddress(), u"127.0.0.1"_s);
    QCOMPARE(w.net.devicePort(), 8181);

    // The row that is already current is chosen again by a click.
    auto* ip = w.net.findChild<QLineEdit*>(u"IpField"_s);
    ip->setText(u"10.0.0.9"_s);
    clickCell(w.net, 0, 1);
    QCOMPARE(fieldText(&w.net, u"IpField"_s), u"127.000.000.001"_s);

    clickCell(w.net, 1, 1);
    QCOMPARE(fieldText(&w.net, u"IpField"_s), u"abc"_s);
    QCOMPARE(fieldText(&w.net, u"HostNameField"_s), u"kvt.local"_s);
    QCOMPARE(fieldText(&w.net, u"PortField"_s), u"82"_s);

    // Unusable rows leave the fields as they are.
    clickCell(w.net, 2, 1);
    clickCell(w.net, 3, 1);
    QCOMPARE(rig.prompts.messages(), (QStringList{u"N12"_s, u"N5"_s}));
    QCOMPARE(fieldText(&w.net, u"IpField"_s), u"abc"_s);
    QCOMPARE(fieldText(&w.net, u"PortField"_s), u"82"_s);

    // With the edit toggle down a click only moves the cursor.
    click(&w.net, u"LMDSpeedButton5"_s);
    clickCell(w.net, 0, 2);
    QCOMPARE(fieldText(&w.net, u"IpField"_s), u"abc"_s);
    QCOMPARE(rig.link.socket()->state(), QAbstractSocket::UnconnectedState);
}

void TestLinkWindows::pcInfo() {
    Rig rig;
    Windows w(rig, m_dir->path());
    w.net.show();
    QCOMPARE(labelText(&w.net, u"PcAddressLabel"_s), u"---"_s);
    QCOMPARE(labelText(&w.net, u"PcHostLabel"_s), u"---"_s);
    click(&w.net, u"LMDSpeedButton1"_s);
    QCOMPARE(labelText(&w.net, u"PcHostLabel"_s), QHostInfo::localHostName());
    const QString address = labelText(&w.net, u"PcAddressLabel"_s);
    QVERIFY2(network::parseIpv4(address).has_value(), qPrintable(address));
    QCOMPARE(rig.link.socket()->state(), QAbstractSocket::UnconnectedState);
}

// --- language file --------------------------------------------------------

// Every line of the four sections finds its control, and the connection
// dialog takes its column titles and status texts from the file's table.
void TestLinkWindows::relabel() {
    const auto file = i18n::loadLanguageFile(QStringLiteral(QUORVA_LANG_DIR "/Deutsch.txt"));
    QVERIFY(file.has_value());
    i18n::LanguageSet set;
    set.take(*file);
    using i18n::Section;

    Rig rig;
    TransferDialog send(rig.link, set.messages(Section::SendF), set.messages(Section::Unit1));
    PasswordDialog pass(rig.link);
    ChangePasswordDialog cpass(rig.link, send);
    ConnectionDialog net(rig.link, set.messages(Section::NetF), rig.prompts, m_dir->path());
    i18n::Relabeler relabeler;
    relabeler.attach(Section::SendF, &send);
    relabeler.attach(Section::PassF, &pass);
    relabeler.attach(Section::CPassF, &cpass);
    relabeler.attach(Section::NetF, &net);
    QCOMPARE(
        relabeler.relabel(set, {Section::SendF, Section::PassF, Section::CPassF, Section::NetF}),
        0);

    QCOMPARE(net.windowTitle(), file->line(Section::NetF, 1));
    QCOMPARE(child<QPushButton>(&net, u"LMDSpeedButton2"_s)->text(), file->line(Section::NetF, 15));
    QCOMPARE(child<QPushButton>(&send, u"LMDSpeedButton1"_s)->text(),
             file->line(Section::SendF, 1));
    QCOMPARE(child<QLabel>(&pass, u"LMDSimpleLabel1"_s)->text(), file->line(Section::PassF, 1));
    QCOMPARE(child<QPushButton>(&cpass, u"LMDSpeedButton8"_s)->text(),
             file->line(Section::CPassF, 5));

    net.show();
    QCOMPARE(grid(net)->model()->headerData(0, Qt::Horizontal).toString(),
             file->line(Section::NetF, 19));
    QCOMPARE(grid(net)->model()->headerData(3, Qt::Horizontal).toString(),
             file->line(Section::NetF, 22));
    QVERIFY(!file->line(Section::NetF, 18).isEmpty());
    QCOMPARE(labelText(&net, u"StatusPanel0"_s), file->line(Section::NetF, 18));
}

QTEST_MAIN(TestLinkWindows)
#include "tst_linkwindows.moc"
