#pragma once
// The stand-in device in-process on a free loopback port, and a login to it
// through the real connection and password windows, for the end-to-end tests
// that drive the whole program.

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "app/AppFixture.h"
#include "sim/KvtDevice.h"

namespace quorva::test {

// `o` with its ports left at 0: the device takes free ports on 127.0.0.1.
inline std::unique_ptr<kvtsim::Device> startDevice(kvtsim::Options o = {}) {
    o.port = 0;
    o.udpPort = 0;
    auto d = std::make_unique<kvtsim::Device>(o);
    QString error;
    if (!d->start(&error)) qFatal("kvtsim did not start: %s", qPrintable(error));
    return d;
}

// Connects as the operator would and types `password` into the password
// dialog; true once the device accepted the login.
inline bool connectAndLogin(AppFixture& app, kvtsim::Device& device,
                            const QString& password = QStringLiteral("1234")) {
    QSignalSpy accepted(&app.session.link, &DeviceLink::loginAccepted);
    // The operator connects from the connection dialog, which is built when it
    // is opened and asks for the password once the device answers.
    app.windows->net();
    app.session.link.connectToDevice(QStringLiteral("127.0.0.1"), device.tcpPort());
    if (!QTest::qWaitFor([&] { return app.windows->pass().isVisible(); }, 5000)) return false;
    auto* edit = app.windows->pass().findChild<QLineEdit*>(QStringLiteral("LMDEdit1"));
    edit->clear();
    QTest::keyClicks(edit, password);
    QTest::mouseClick(
        app.windows->pass().findChild<QPushButton*>(QStringLiteral("LMDSpeedButton1")),
        Qt::LeftButton);
    return accepted.wait(5000) || !accepted.isEmpty();
}

}  // namespace quorva::test
