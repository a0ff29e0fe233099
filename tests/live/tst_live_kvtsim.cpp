// Live pictures from the stand-in device over a real loopback socket: log in,
// then let the receiver ask for pictures and show them.

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include "live/LivePicture.h"
#include "live/LiveReceiver.h"
#include "sim/KvtDevice.h"

using namespace Qt::StringLiterals;
using quorva::live::LiveLink;
using quorva::live::LivePicture;
using quorva::live::LiveReceiver;

class TestLiveKvtsim : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void picturesFromDevice();
};

void TestLiveKvtsim::picturesFromDevice() {
    kvtsim::Options options;
    options.listen = QHostAddress::LocalHost;
    // Port 0 for both TCP and UDP lets the system pick free ports, so the test connects to
    // device.tcpPort() rather than to a fixed number.
    options.port = 0;
    options.udpPort = 0;
    options.fps = 50;
    kvtsim::Device device(options);
    QString error;
    QVERIFY2(device.start(&error), qPrintable(error));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, device.tcpPort());
    QVERIFY(socket.waitForConnected(5000));

    // The login is a 1040-byte zero-filled block with marker bytes at the start, the password's
    // length at byte 6 and the password itself from offset 16; every byte not set here stays zero.
    QByteArray login(1040, '\0');
    login[0] = 'B';
    login[1] = 'F';
    login[3] = char(119);
    login[6] = char(options.password.size());
    login.replace(16, options.password.size(), options.password);
    socket.write(login);
    QTRY_VERIFY(socket.bytesAvailable() >= 16);
    const QByteArray reply = socket.readAll();
    QCOMPARE(int(reply[2]), 6);

    // The receiver reaches the device only through these two callbacks: one reads the socket's
    // state as the connection check and the other writes requests onto the socket.
    LiveReceiver receiver(
        LiveLink{[&] { return socket.state() == QAbstractSocket::ConnectedState; },
                 [&](QByteArrayView bytes) { socket.write(bytes.data(), bytes.size()); }});
    LivePicture live;
    int shown = 0;
    // Each readyRead passes everything buffered to the receiver, and pictureComplete can fire from
    // inside that onData call.
    connect(&socket, &QTcpSocket::readyRead, this, [&] { receiver.onData(socket.readAll()); });
    connect(&receiver, &LiveReceiver::pictureComplete, this, [&](QByteArrayView picture) {
        if (live.show(picture)) {
            ++shown;
            // Only pictures that decoded are counted towards the frame rate.
            receiver.noteFrameShown();
        }
    });
    QVERIFY(receiver.start());
    // With the device at 50 fps, three shown pictures within 15 s leaves wide room for a slow
    // machine.
    QTRY_VERIFY_WITH_TIMEOUT(shown >= 3, 15000);
    receiver.stop();
    QVERIFY(!live.image().isNull());
    QVERIFY(live.image().width() >= 320);
    QVERIFY(live.analysis().present());
    QVERIFY(live.hasStatus());
    QCOMPARE(live.analysis().skippedElements(), 0);
}

QTEST_MAIN(TestLiveKvtsim)
#include "tst_live_kvtsim.moc"
