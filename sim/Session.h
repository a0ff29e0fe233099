#pragma once
// The frame server of one TCP connection: splits the byte stream into the
// requests the client sends (framed 16- or 1040-byte requests, "Pic1",
// "GETLO", "SDDAT", "GETSD", the scan messages), answers each as the device
// does, and applies the failure modes to what it sends.
// Session.cpp holds the connection, the splitting and the sending; the
// handlers of each subject are in the Session*.cpp files named below.

#include <deque>
#include <optional>

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "sim/Chaos.h"

namespace kvtsim {

class DeviceCore;

class Session : public QObject {
    Q_OBJECT
public:
    // `wire` is the connection's socket; any other device (a test's or a
    // fuzzer's) takes what the session writes, and its bytes come through
    // receive(). The session owns it.
    Session(DeviceCore& core, QIODevice* wire, QObject* parent = nullptr);
    ~Session() override;
    void closeNow();
    // Bytes from the client, as they arrive.
    void receive(const QByteArray& bytes);
    // The bytes of a request not yet whole: less than the longest request.
    qsizetype pendingBytes() const { return m_in.size(); }
    // Queued replies (delay, split and chaos), in pieces.
    std::size_t queuedPieces() const { return m_queue.size(); }
    bool closed() const { return m_closed; }

private:
    struct Transfer {
        int command = 0;
        int blocks = 0;  // total / 1024 + 1
        int next = 0;    // block expected next (uploads)
        int served = 0;  // blocks answered in this transfer
        std::uint32_t total = 0;
        QByteArray data;
    };

    void onReadyRead();
    void onDisconnected();
    void process();
    void handleFrame(const QByteArray& frame);
    // The handlers, one file per subject. A handler whose command changes the
    // device is told by handleFrame whether the device does the work (`works`).
    // SessionTransfers.cpp
    void handleUpload(int cmd, const QByteArray& frame);
    void handleDownload(int cmd, const QByteArray& frame);
    bool dropNow(Transfer& t);
    // SessionRecords.cpp
    void handleWrite(int cmd, const QByteArray& frame);
    void handleRead(int cmd);
    // SessionControl.cpp
    void handleLogin(const QByteArray& frame);
    void handleKeepAlive();
    void handleClock(const QByteArray& frame, bool works);
    void handleReset(bool works);
    void handleManualEvent(const QByteArray& frame);
    void handlePresetTest(const QByteArray& frame);
    void handleScan(bool start);
    // SessionCounters.cpp
    void handleCounterClear(bool works);
    void handleLog(const QByteArray& request);
    // SessionSd.cpp
    void handleSdTable();
    void handleSdPicture(const QByteArray& request);
    // SessionLive.cpp
    void servePicture();

    static QByteArray header(int cmd, int ack = 6);
    // A framed reply with the failure modes for its command applied; false
    // when nothing was sent. `fields` says where chaos finds the reply's
    // fields; by default the acknowledgement byte of the header.
    bool reply(int cmd, QByteArray bytes, const ReplyFields& fields = {.ack = 2});
    void sendResultLater(int cmd, char result);
    // Every reply that leaves goes through here, whole (chaos, delay and
    // split faults).
    void send(const QByteArray& bytes, const ReplyFields& fields = {});
    // Queues or writes one piece; `own`: in a write of its own.
    void transmit(const QByteArray& bytes, int extraDelayMs, bool own);
    void endConnection(ChaosPlan::End end);
    void flushQueue();
    void report(const QString& what);

    DeviceCore& m_core;
    QAbstractSocket* tcp() const { return qobject_cast<QAbstractSocket*>(m_socket.data()); }

    QPointer<QIODevice> m_socket;
    QString m_peer;
    QByteArray m_in;
    int m_skipZeros = 0;  // zero bytes after a header-only request
    bool m_loggedIn = false;
    bool m_closed = false;
    int m_garbageBytes = 0;

    std::optional<Transfer> m_upload, m_download;
    bool m_pictureWanted = false;
    std::optional<std::uint32_t> m_lastFrame;
    std::optional<QElapsedTimer> m_scan;

    std::optional<Chaos> m_chaos;

    struct Piece {
        qint64 due;
        QByteArray bytes;
        ChaosPlan::End end = ChaosPlan::End::Open;  // after the bytes
    };
    std::deque<Piece> m_queue;
    QElapsedTimer m_clock;
    QTimer m_sendTimer;
};

}  // namespace kvtsim
