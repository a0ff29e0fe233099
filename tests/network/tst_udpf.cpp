// The discovery window against a scripted UDP peer on loopback: what the
// list shows for the records that come, what it refuses to send, and what an
// address change does to the device link.

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "DiscoverySupport.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageSet.h"
#include "linkui/LinkUiSupport.h"
#include "ui/i18n/Relabeler.h"
#include "ui/network/DeviceSearchDialog.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace linkui;
using discovery_test::record;
using discovery_test::UdpPeer;

namespace {

const QByteArray kA = record(1, {127, 0, 0, 1}, 81, {0, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
const QByteArray kB = record(2, {127, 0, 0, 2}, 8181, {1, 2, 3, 4, 5, 6});

struct Window {
    explicit Window(int noAnswerMs = 5000) {
        Timings t = rig.timings;
        t.discoveryAnswersMs = 800;
        t.addressChangeMs = noAnswerMs;
        udp = std::make_unique<DeviceSearchDialog>(
            rig.link, table, rig.prompts,
            network::DiscoverySettings{QHostAddress(QHostAddress::LocalHost), peer.port()}, t);
        grid = child<QTableWidget>(udp.get(), u"StringGrid1"_s);
    }
    // Shows the window (which searches) and waits for the search to end.
    bool showAndSearch() {
        udp->show();
        return searchEnded();
    }
    bool searchEnded() {
        auto* refresh = child<QPushButton>(udp.get(), u"LMDSpeedButton8"_s);
        return QTest::qWaitFor([&] { return refresh->isEnabled(); }, 10000);
    }
    // A click on a cell, as the operator selects a row.
    void pressCell(int r, int c) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(r, c)).center());
    }
    QStringList row(int r) const {
        QStringList out;
        for (int c = 0; c < 4; ++c) out << grid->item(r, c)->text();
        return out.join(u' ').trimmed() == QString() ? QStringList{} : out;
    }
    // Types `text` into the address cell of row `r` the way the operator does:
    // edit button down, type, edit button up.
    void typeAddress(int r, const QString& text) {
        click(udp.get(), u"LMDSpeedButton5"_s);
        pressCell(r, 1);
        grid->editItem(grid->item(r, 1));
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
        click(udp.get(), u"LMDSpeedButton5"_s);
    }

    UdpPeer peer;
    Rig rig;
    i18n::MessageTable table = namedTable(15, u'U');
    std::unique_ptr<DeviceSearchDialog> udp;
    QTableWidget* grid = nullptr;
};

}  // namespace

class TestUdpf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void records_data();
    void records();
    void silenceEndsSearch();
    void refusedInput_data();
    void refusedInput();
    void noRowSelected();
    void addressChange_data();
    void addressChange();
    void takeOver();
    void textsFitTheirFields_data();
    void textsFitTheirFields();
};

void TestUdpf::records_data() {
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<int>("devices");
    QTest::addColumn<int>("rows");
    const QByteArray gap(1, '\x7F');
    const QByteArray badEnd = record(9, {127, 0, 0, 9}, 81, {}, 4);
    // clang-format off
    QTest::newRow("22 bytes apart")   << QList<QByteArray>{kA + gap + kB}         << 2 << 4;
    QTest::newRow("back to back")     << QList<QByteArray>{kA + kB}               << 2 << 4;
    QTest::newRow("two datagrams")    << QList<QByteArray>{kA, kB}                << 2 << 4;
    QTest::newRow("five fill a row")  << QList<QByteArray>{kA, kB, kA, kB, kA}    << 5 << 5;
    QTest::newRow("sixth adds a row") << QList<QByteArray>{kA, kB, kA, kB, kA, kB} << 6 << 6;
    QTest::newRow("byte 20 not 3")    << QList<QByteArray>{badEnd}                << 0 << 4;
    // clang-format on
}

void TestUdpf::records() {
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(int, devices);
    QFETCH(int, rows);
    Window w;
    w.peer.answerSearch(datagrams);
    QVERIFY(w.showAndSearch());
    QCOMPARE(w.peer.received, QList<QByteArray>{"Call_KVT"});
    QCOMPARE(w.grid->rowCount(), rows);
    for (int r = 0; r < rows; ++r) {
        const QStringList expected =
            r >= devices ? QStringList{}
            : r % 2 == 0 ? QStringList{u"1"_s, u"127.0.0.1"_s, u"81"_s, u"00:1A:2B:3C:4D:5E"_s}
                         : QStringList{u"2"_s, u"127.0.0.2"_s, u"8181"_s, u"01:02:03:04:05:06"_s};
        QCOMPARE(w.row(r), expected);
    }
    QCOMPARE(w.udp->statusText(), devices ? u"U6"_s : QString());
    QVERIFY(!child<QWidget>(w.udp.get(), u"LMDScrollText1"_s)->isVisible());
    // A new search starts from an empty list of the base size.
    w.peer.answerSearch({kA});
    click(w.udp.get(), u"LMDSpeedButton8"_s);
    QVERIFY(w.searchEnded());
    QCOMPARE(w.grid->rowCount(), 4);
    QCOMPARE(w.row(0).value(0), u"1"_s);
    QCOMPARE(w.row(1), QStringList{});
}

void TestUdpf::silenceEndsSearch() {
    Window w(50);
    QVERIFY(w.showAndSearch());
    QCOMPARE(w.udp->statusText(), u"U12"_s);
    QCOMPARE(w.row(0), QStringList{});
    QCOMPARE(w.udp->client().mode(), network::DiscoveryClient::Mode::Idle);
}

void TestUdpf::refusedInput_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("300") << u"192.168.1.300"_s << u"U9"_s;
    QTest::newRow("three numbers") << u"192.168.1"_s << u"U9"_s;
    QTest::newRow("5x") << u"192.168.1.5x"_s << u"U9"_s;
    QTest::newRow("empty") << QString() << u"U8"_s;
}

void TestUdpf::refusedInput() {
    QFETCH(QString, address);
    QFETCH(QString, message);
    Window w;
    w.peer.answerSearch({kA});
    QVERIFY(w.showAndSearch());
    w.typeAddress(0, address);
    QCOMPARE(w.grid->item(0, 1)->text(), address);
    click(w.udp.get(), u"LMDSpeedButton6"_s);  // IP-Adresse senden
    click(w.udp.get(), u"LMDSpeedButton2"_s);  // IP-Adresse übernehmen
    QCOMPARE(w.rig.prompts.messages(), (QStringList{message, message}));
    QVERIFY(w.udp->isVisible());
    // Only the searches went out: a datagram sent in between would have
    // reached the peer before the second search.
    click(w.udp.get(), u"LMDSpeedButton8"_s);
    QVERIFY(w.searchEnded());
    QCOMPARE(w.peer.received, (QList<QByteArray>{"Call_KVT", "Call_KVT"}));
}

void TestUdpf::noRowSelected() {
    Window w;
    w.peer.answerSearch({kA});
    QVERIFY(w.showAndSearch());
    click(w.udp.get(), u"LMDSpeedButton6"_s);
    click(w.udp.get(), u"LMDSpeedButton2"_s);
    QCOMPARE(w.rig.prompts.messages(), (QStringList{u"U7"_s, u"U13"_s}));
    // A row without a device number gets its address but cannot be sent.
    w.typeAddress(2, u"127.0.0.7"_s);
    click(w.udp.get(), u"LMDSpeedButton6"_s);
    QCOMPARE(w.rig.prompts.messages().value(2), u"U10"_s);
    click(w.udp.get(), u"LMDSpeedButton8"_s);
    QVERIFY(w.searchEnded());
    QCOMPARE(w.peer.received, (QList<QByteArray>{"Call_KVT", "Call_KVT"}));
}

void TestUdpf::addressChange_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("searches");
    QTest::newRow("accepted") << QByteArray("KVT\x00\x02\r", 6) << u"U4"_s << 2;
    QTest::newRow("refused") << QByteArray("KVT\x00\x02\n", 6) << u"U5"_s << 1;
}

void TestUdpf::addressChange() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, status);
    QFETCH(int, searches);
    Window w;
    Peer device;
    w.rig.link.connectToDevice(u"127.0.0.1"_s, device.port());
    QTRY_VERIFY(w.rig.link.isConnected());
    // Only the first search is answered, so the status of the address change
    // stays through the search that follows it.
    w.peer.setResponder([&](const QByteArray& request) {
        if (request == "Call_KVT")
            return w.peer.count("Call_KVT") == 1 ? QList<QByteArray>{kB} : QList<QByteArray>{};
        if (request.startsWith("Set_IP")) return QList<QByteArray>{answer};
        return QList<QByteArray>{};
    });
    QVERIFY(w.showAndSearch());
    w.typeAddress(0, u"127.0.0.9"_s);
    // Asked first, No the default: No sends nothing, Yes sends once (a
    // datagram of the first press would reach the peer before the second).
    w.rig.prompts.answers << false << true;
    click(w.udp.get(), u"LMDSpeedButton6"_s);
    QCOMPARE(w.udp->statusText(), QString());
    click(w.udp.get(), u"LMDSpeedButton6"_s);
    QCOMPARE(w.rig.prompts.shown.size(), 2);
    QVERIFY(w.rig.prompts.shown[0].defaultNo && w.rig.prompts.shown[1].defaultNo);
    QCOMPARE(w.udp->statusText(), u"U11"_s);
    QTRY_VERIFY_WITH_TIMEOUT(w.peer.count("Set_IP") == 1, 10000);
    QCOMPARE(w.peer.received.value(1), QByteArray("Set_IP\x00\x02\x7F\x00\x00\x09", 12));
    // Either way the device link's connection is gone.
    QTRY_VERIFY_WITH_TIMEOUT(device.closed, 10000);
    QVERIFY(!w.rig.link.isConnected());
    QVERIFY(w.searchEnded());
    QTRY_COMPARE(w.peer.count("Call_KVT"), searches);
    QVERIFY(w.searchEnded());
    QCOMPARE(w.udp->statusText(), status);
    QCOMPARE(w.peer.count("Set_IP"), 1);
    QCOMPARE(w.rig.prompts.messages(), QStringList{});
}

void TestUdpf::takeOver() {
    Window w;
    w.peer.answerSearch({kA + kB});
    QString ip, port;
    w.udp->setTakeOver([&](const QString& i, const QString& p) {
        ip = i;
        port = p;
    });
    QVERIFY(w.showAndSearch());
    w.pressCell(1, 0);
    click(w.udp.get(), u"LMDSpeedButton2"_s);
    QCOMPARE(ip, u"127.0.0.2"_s);
    QCOMPARE(port, u"8181"_s);
    QVERIFY(!w.udp->isVisible());
}

void TestUdpf::textsFitTheirFields_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("Deutsch") << u"Deutsch"_s;
    QTest::newRow("English") << u"English"_s;
}

// The ticker of a running search shows its whole text at every step of a run
// from one edge to the other and back; the buttons, box titles, column titles
// and status lines have room for their texts in the shipped language files.
void TestUdpf::textsFitTheirFields() {
    QFETCH(QString, language);
    const auto file =
        i18n::loadLanguageFile(QStringLiteral(QUORVA_LANG_DIR "/") + language + u".txt"_s);
    QVERIFY(file);
    i18n::LanguageSet set;
    set.take(*file);
    Window w;
    w.table = set.messages(i18n::Section::UDPF);
    i18n::Relabeler relabeler;
    relabeler.attach(i18n::Section::UDPF, w.udp.get());
    QCOMPARE(relabeler.relabel(set, {i18n::Section::UDPF}), 0);
    w.peer.answerSearch({kA});
    w.udp->show();  // searches; answered, the search runs its whole time

    auto* ticker = child<network::ScrollText>(w.udp.get(), u"LMDScrollText1"_s);
    QVERIFY(ticker->running());
    QCOMPARE(ticker->text(), set.lines(i18n::Section::UDPF).value(22));
    const int inkWidth = ticker->fontMetrics().boundingRect(ticker->text()).width();
    QVERIFY(ticker->width() > inkWidth);
    int leftmost = ticker->width();
    int rightmost = -1;
    // Two pixels a step: a width's worth of steps goes there and back.
    for (int n = 0; n < ticker->width() + 10; ++n) {
        const QImage image = ticker->grab().toImage();
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        const QByteArray where = "step " + QByteArray::number(n) + ": ink from " +
                                 QByteArray::number(first) + " to " + QByteArray::number(last) +
                                 " of " + QByteArray::number(image.width());
        QVERIFY2(first >= 0 && last - first + 1 >= inkWidth - 4, where.constData());
        leftmost = std::min(leftmost, first);
        rightmost = std::max(rightmost, last);
        ticker->step();
    }
    // It runs: the text comes to both edges.
    QVERIFY2(leftmost <= 3, QByteArray::number(leftmost).constData());
    QVERIFY2(rightmost >= ticker->width() - 4, QByteArray::number(rightmost).constData());

    for (auto* b : w.udp->findChildren<QPushButton*>())
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    for (auto* g : w.udp->findChildren<QGroupBox*>())
        QVERIFY2(g->width() >= g->minimumSizeHint().width(), qPrintable(g->title()));
    QHeaderView* header = w.grid->horizontalHeader();
    for (int c = 0; c < w.grid->columnCount(); ++c)
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c),
                 qPrintable(w.grid->horizontalHeaderItem(c)->text()));
    // The entries the status line shows: found, no answer, sending, accepted, refused.
    auto* status = child<QLabel>(w.udp.get(), u"StatusPanel0"_s);
    const QMargins m = status->contentsMargins();
    for (int entry : {6, 12, 11, 4, 5})
        QVERIFY2(status->width() - m.left() - m.right() >=
                     status->fontMetrics().horizontalAdvance(w.table.at(entry)),
                 qPrintable(w.table.at(entry)));
}

QTEST_MAIN(TestUdpf)
#include "tst_udpf.moc"
