#pragma once
// The device settings window over a link with short timings, a program
// folder with camera.txt, and named message tables ("C0".."C14" for the
// window, "M.." and "T.." for the main window and the transfer dialog).

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "linkui/LinkUiSupport.h"
#include "ui/link/TransferDialog.h"
#include "ui/network/DeviceSettingsWindow.h"

namespace netconftest {

using namespace Qt::StringLiterals;

// Makers: 1 "keine Kamera" (no code), 2 "Axis" (code 7, http), 3 "Mobotix" (code 12, rtsp).
inline const QByteArray kCameraTxt =
    "camera list\r\n"
    "3\r\n"
    "#1-keine Kamera\r\n"
    "-\r\n"
    "-\r\n"
    "#2-Axis\r\n"
    "x007\r\n"
    "http\r\n"
    "axis-cgi/mjpg/video.cgi\r\n"
    ":8080/mjpg/video.mjpg\r\n"
    "\r\n"
    "#3-Mobotix\r\n"
    "x012\r\n"
    "rtsp\r\n"
    "live.sdp\r\n"
    "\r\n";

// The program folder exists, with its files, before the window reads it.
struct Folder {
    explicit Folder(const QByteArray& ntpIni = {}) {
        QFile c(dir.filePath(u"camera.txt"_s));
        if (c.open(QIODevice::WriteOnly)) c.write(kCameraTxt);
        if (!ntpIni.isEmpty()) {
            QFile n(dir.filePath(u"NTPServer.ini"_s));
            if (n.open(QIODevice::WriteOnly)) n.write(ntpIni);
        }
    }
    QTemporaryDir dir;
};

struct Window {
    explicit Window(const QByteArray& ntpIni = {})
        : folder(ntpIni),
          table(linkui::namedTable(15, u'C')),
          send(rig.link, rig.sendTable, rig.mainTable),
          w(rig.link, send, table, rig.sendTable, rig.prompts, folder.dir.path(), rig.timings) {}

    bool connectTo(quint16 port) {
        rig.link.connectToDevice(u"127.0.0.1"_s, port);
        return QTest::qWaitFor([this] { return rig.link.isConnected(); }, 5000);
    }
    // No request is left.
    bool noRequest() const {
        const auto& p = rig.link.pending();
        return !p.awaitingResult && !p.pendingNetworkRead && !p.pendingNetworkSend &&
               !p.pendingSettingsRead && !p.pendingSettingsSend && !p.pendingNtpRead &&
               !p.pendingNtpSend && !p.pendingTimeRead;
    }
    // The transfer dialog has closed and no request is left.
    bool idle() {
        return QTest::qWaitFor([this] { return !send.isVisible() && noRequest(); }, 5000);
    }
    // A request has failed: its transfer dialog stays until it is closed.
    bool closeFailedTransfer() {
        if (!QTest::qWaitFor([this] { return noRequest(); }, 5000) || !send.isVisible())
            return false;
        linkui::click(&send, u"LMDSpeedButton1"_s);
        return idle();
    }

    // Shows `tab`; the window, opened connected, reads a tab on its first
    // showing: this waits for that read.
    bool showTab(quorva::DeviceSettingsWindow::Tab tab) {
        w.selectTab(tab);
        return idle();
    }

    template <typename T = QWidget>
    T* child(const QString& name) {
        return linkui::child<T>(&w, name);
    }
    void click(const QString& name) { linkui::click(&w, name); }
    // A check box takes a click on its box, not on the empty stretch beside it.
    static void tick(QCheckBox* box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    void tick(const QString& name) { tick(child<QCheckBox>(name)); }
    void type(const QString& field, const QString& text) {
        auto* f = child<QLineEdit>(field);
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, text);
    }
    void choose(const QString& combo, int index) {
        auto* c = child<QComboBox>(combo);
        c->setCurrentIndex(index);
        Q_EMIT c->activated(index);
    }

    Folder folder;
    linkui::Rig rig;
    quorva::i18n::MessageTable table;
    quorva::TransferDialog send;
    quorva::DeviceSettingsWindow w;
};

}  // namespace netconftest
