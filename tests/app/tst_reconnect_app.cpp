// A device restart while the live view runs, through the whole program: the
// connection list entry's "Automatisch wiederverbinden" decides whether the
// program reconnects by itself (drop in status panel 1, no box, the live view
// goes on in its window) or shows the box as it always did.

#include <QCheckBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

#include "app/AppFixture.h"
#include "network/AddressList.h"
#include "sim/KvtDevice.h"
#include "ui/live/LiveWindow.h"
#include "ui/network/ConnectionDialog.h"

using namespace Qt::StringLiterals;

namespace quorva::test {
namespace {

std::unique_ptr<kvtsim::Device> startDeviceOn(quint16 port) {
    kvtsim::Options o;
    o.listen = QHostAddress::LocalHost;
    o.port = port;
    o.udpPort = 0;
    o.fps = 50;
    o.sceneEvents = false;
    auto d = std::make_unique<kvtsim::Device>(o);
    QString error;
    if (!d->start(&error)) qFatal("kvtsim did not start: %s", qPrintable(error));
    return d;
}

template <typename T>
T* child(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    if (!c) qFatal("no %s", qPrintable(name));
    return c;
}

}  // namespace

class TestReconnectApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deviceRestartsDuringLive_data();
    void deviceRestartsDuringLive();
};

void TestReconnectApp::deviceRestartsDuringLive_data() {
    QTest::addColumn<bool>("reconnect");
    QTest::newRow("entry reconnects") << true;
    QTest::newRow("entry without the option") << false;
}

void TestReconnectApp::deviceRestartsDuringLive() {
    QFETCH(bool, reconnect);
    auto device = startDeviceOn(0);
    const quint16 port = device->tcpPort();
    AppFixture app({u"Deutsch.txt"_s, u"Language.ini"_s});
    app.windows->applyLanguage();

    // The list's second entry is the device; only it has the option as the row asks.
    network::AddressList list(2);
    list.setCell(0, network::AddressList::Label, u"Lager"_s);
    list.setCell(0, network::AddressList::Address, u"127.0.0.1"_s);
    list.setCell(0, network::AddressList::Port, u"1"_s);
    list.setCell(1, network::AddressList::Label, u"Tor"_s);
    list.setCell(1, network::AddressList::Address, u"127.0.0.1"_s);
    list.setCell(1, network::AddressList::Port, QString::number(port));
    list.setReconnect(0, !reconnect);
    list.setReconnect(1, reconnect);
    QVERIFY(network::saveAddressList(app.dir.path(), list));

    // Connect as the operator does: choose the entry, "Verbinden", the password.
    ConnectionDialog& net = app.windows->net();
    net.show();
    auto* grid = child<QTableWidget>(&net, u"StringGrid1"_s);
    auto* option = child<QCheckBox>(&net, u"ReconnectCheckBox"_s);
    const QPoint cell = grid->visualItemRect(grid->item(1, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(option->isChecked(), reconnect);
    QSignalSpy accepted(&app.session.link, &DeviceLink::loginAccepted);
    QTest::mouseClick(child<QPushButton>(&net, u"LMDSpeedButton2"_s), Qt::LeftButton);
    QTRY_VERIFY(app.windows->pass().isVisible());
    auto* edit = child<QLineEdit>(&app.windows->pass(), u"LMDEdit1"_s);
    edit->clear();
    QTest::keyClicks(edit, u"1234"_s);
    QTest::mouseClick(child<QPushButton>(&app.windows->pass(), u"LMDSpeedButton1"_s),
                      Qt::LeftButton);
    QTRY_COMPARE(accepted.count(), 1);

    LiveWindow& vid = app.windows->vid();
    vid.show();  // starts live: "Kamerabild übernehmen" is checked
    QTRY_VERIFY(vid.feed().stats().frames >= 3);
    app.prompts.shown.clear();

    QSignalSpy closed(&app.session.link, &DeviceLink::disconnected);
    device.reset();
    QTRY_COMPARE(closed.count(), 1);
    const QString lost = app.session.language.messages(i18n::Section::NetF).at(8);
    QVERIFY(!lost.isEmpty());
    const int framesBefore = vid.feed().stats().frames;

    if (reconnect) {
        QCOMPARE(app.form().statusText(1), lost);
        QCOMPARE(app.form().statusColour(1), statusQColor(StatusColour::Red));
        // Away for longer than the live view waits for a picture before it
        // reports "no connection": the view must be waiting for the reconnect.
        QSignalSpy retries(&app.session.reconnector, &LinkReconnector::retryScheduled);
        auto waited = [&] {
            int ms = 0;
            for (const auto& r : retries) ms += r.at(1).toInt();
            return ms;
        };
        QTRY_VERIFY_WITH_TIMEOUT(waited() > app.session.timings.liveSilenceMs + 200, 15000);
        QCOMPARE(app.prompts.messages(), QStringList());
        device = startDeviceOn(port);
        QTRY_VERIFY(vid.feed().stats().frames >= framesBefore + 3);
        QVERIFY(vid.isVisible());
        QVERIFY(!app.windows->pass().isVisible());  // logged in with the stored password
        QCOMPARE(accepted.count(), 2);
        QCOMPARE(app.form().statusText(1), QString());
        QCOMPARE(app.prompts.messages(), QStringList());
    } else {
        QCOMPARE(app.prompts.messages(), QStringList{lost});
        QVERIFY(app.form().statusText(1) != lost);
        QCOMPARE(app.session.reconnector.state(), LinkReconnector::State::Idle);
        QVERIFY(!app.session.link.isConnected());
    }
    QVERIFY(app.prompts.unexpected.isEmpty());
    vid.close();
}

}  // namespace quorva::test

QTEST_MAIN(quorva::test::TestReconnectApp)
#include "tst_reconnect_app.moc"
