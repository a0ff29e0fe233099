#pragma once
// The one TCP connection to a KVT device and the rules by which requests go
// out and replies come back: one request in flight at a time, a 16-byte
// header (plus 1024 data bytes when the request carries data), bulk payloads
// in 1024-byte blocks acknowledged or requested one by one, a reply time-out
// after every frame and a keep-alive exchange on an idle connection.
//
// The windows are views over this object: the transfer dialog shows the
// caption, progress and status line it is told; the main window and the
// connection dialog show message boxes and status panels by message table
// entry. Requests whose decoders live in windows (event log, live picture,
// DVR, device settings, camera scan) are handed to handlers those windows
// register; until one is registered the reply is still consumed.

#include <functional>
#include <memory>
#include <span>

#include <QAbstractSocket>
#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include "core/LinkTypes.h"
#include "core/PendingRequests.h"
#include "core/RequestHeader.h"
#include "core/SetupImageReader.h"
#include "core/Timings.h"

class QTcpSocket;

namespace quorva {

class DeviceLink : public QObject {
    Q_OBJECT
public:
    using StreamHandler = std::function<void(std::span<const std::uint8_t>)>;
    using DataReplyHandler = std::function<void(std::span<const std::uint8_t, kBlockSize>)>;
    struct CameraScanHandler {
        // How many bytes the reply of the current stage needs before it is whole.
        std::function<int()> replyLength;
        std::function<void(std::span<const std::uint8_t>)> onReply;
    };

    // `readSetup` takes every downloaded setup image (setupImageReader() of
    // the setup layer reads it into a SetupData that must outlive the link).
    DeviceLink(SetupImageReader readSetup, const Timings& timings, QObject* parent = nullptr);
    ~DeviceLink() override;

    // Replaces what downloaded setup images are read with, e.g. to read one
    // into a setup other than the program's.
    void setSetupImageReader(SetupImageReader reader) { m_readSetup = std::move(reader); }

    // --- connection -----------------------------------------------------
    void connectToDevice(const QString& host, quint16 port);
    // Closes the socket unless it is already closed; the closed path follows.
    void closeConnection();
    // The operator ends the connection (or gives up an attempt): the same,
    // and the close is marked as wanted, so nothing reconnects.
    void closeByOperator();
    // The last close was the operator's; the next connect clears it.
    bool closedByOperator() const { return m_closedByOperator; }
    bool isConnected() const;
    QTcpSocket* socket() const { return m_socket; }

    // --- without a socket (tests, the fuzzer) ---------------------------
    // Takes the bytes the link sends: true when all of them were taken.
    using Writer = std::function<bool(std::span<const std::uint8_t>)>;
    // Connects the link to `writer` instead of a socket, as the socket's
    // connected event would (the peer is 127.0.0.1). The link counts as
    // connected until closeConnection(), which ends it as a closed socket
    // would; a connect to a device drops the writer.
    void attachWriter(Writer writer);
    // Bytes received, handed to the link as one data event of the socket
    // hands them: gathered into replies and dispatched by the same code.
    void receiveBytes(std::span<const std::uint8_t> bytes);

    // --- requests -------------------------------------------------------
    PendingRequests& pending() { return m_pending; }
    const PendingRequests& pending() const { return m_pending; }
    void resetPendingRequests();

    // Puts a whole 1040-byte frame into the send buffer for the transfer
    // dialog to send; the command it carries becomes `currentCommand`.
    void prepareFrame(const Frame& frame);
    // Copies an encoded setup image into the upload data area (the rest of
    // its last block cleared). False if it does not fit.
    bool prepareSetupUpload(std::span<const std::uint8_t> image);
    bool prepareFirmwareUpload(std::span<const std::uint8_t> image);
    // Frame of a password change: sets `currentCommand` and the pending flag.
    bool preparePasswordChange(QByteArrayView oldPassword, QByteArrayView newPassword);

    // What the transfer dialog does when it is shown: starts the request of
    // the first set flag, in the dialog's order.
    void startPendingRequest();

    // Sends the login frame at once (the password window does not go through
    // the transfer dialog). False if the password is empty or too long.
    bool login(QByteArrayView password);
    // The password window's "Abbruch": ends the login and closes the socket.
    void cancelLogin();
    // The password of the last login sent, to log in again after a reconnect.
    const QByteArray& loginPassword() const { return m_loginPassword; }
    // Sends the first `length` (16 or 1040) bytes of the send buffer and
    // starts the reply time-out.
    void sendFrame(int length);
    // Unframed requests ("Pic1", "GETLO", "SDDAT", ...): sent as they stand.
    void sendUnframed(QByteArrayView bytes);
    // Sends the event log request of a month and takes every data event as
    // log data until the log's handler clears pendingLogRead. A device that
    // stops sending for logSilenceMs ends the read (logReadAbandoned).
    void startLogRead(QByteArrayView request);
    // One keep-alive tick, as the keep-alive timer runs it.
    void keepAliveTick();

    // --- handlers of windows that decode replies ------------------------
    void setStreamHandler(StreamKind kind, StreamHandler handler);
    void setDataReplyHandler(DataReplyKind kind, DataReplyHandler handler);
    const DataReplyHandler& dataReplyHandler(DataReplyKind kind) const {
        return m_dataHandlers[int(kind)];
    }
    void setCameraScanHandler(CameraScanHandler handler);

    // --- transfer state -------------------------------------------------
    int currentCommand() const { return m_currentCommand; }
    void setCurrentCommand(int code) { m_currentCommand = code; }
    int blockCount() const { return m_blockCount; }
    int blockIndex() const { return m_blockIndex; }
    int downloadLength() const { return m_downloadLength; }
    int receivedLength() const { return m_receivedLength; }
    bool dvrAvailable() const { return m_dvrAvailable; }
    // Loading the defaults forgets what the last login reported.
    void setDvrAvailable(bool available) {
        if (available == m_dvrAvailable) return;
        m_dvrAvailable = available;
        Q_EMIT dvrAvailableChanged(available);
    }
    int missedKeepAlives() const { return m_missedKeepAlives; }
    // Bytes of a reply that has begun to arrive but is not whole yet.
    int gatheredBytes() const { return int(m_gathered); }
    // The counter data of the last counter download (and the upload area).
    std::span<const std::uint8_t> uploadArea() const;
    std::span<const std::uint8_t> incomingSetupImage() const;
    const Timings& timings() const { return m_timings; }

    // The reply dispatcher. The socket's data event calls it once a reply is
    // whole; it is public so a test can hand it bytes directly.
    void dispatchReply(std::span<const std::uint8_t> reply);

Q_SIGNALS:
    // Socket events.
    void connected(const QHostAddress& peer);
    void connectFailed(int errorCode, const QString& errorText);
    void disconnected();
    void socketError(const QString& errorText);
    // closeByOperator() ran (also when there was nothing left to close).
    void operatorClosed();

    // Transfer dialog.
    void transferCaption(const quorva::LinkText& caption);
    void transferStatusText(const quorva::LinkText& text);
    void transferStatusColour(quorva::StatusColour colour);
    void progressRange(int maximum);
    void progressValue(int value);
    void transferDialogClose();

    // Message boxes with an OK button.
    void messageBox(quorva::BoxKind kind, const quorva::LinkText& text);
    // Main window status bar (panel 1 errors, panel 2 keep-alive).
    void mainStatusText(int panel, const quorva::LinkText& text, quorva::StatusColour colour);
    void mainStatusColour(int panel, quorva::StatusColour colour);
    void mainStatusClear(int panel);

    // Outcomes, for the windows and for scripts.
    void requestFinished(quorva::LinkRequest request, quorva::LinkOutcome outcome);
    void loginAccepted(const quorva::LoginReply& reply);
    void dvrAvailableChanged(bool available);
    // One keep-alive exchange: a good reply, or a wrong or missing one.
    void keepAliveResult(bool ok);
    void setupLoaded(quorva::DecodeStatus status);
    void counterDataReceived();
    void temperatureReceived(int degrees);
    // The event log read ended without its announced length: the device
    // stopped sending, or the connection closed.
    void logReadAbandoned();

private:
    struct Buffers;

    void onReadyRead();
    // Reads with `read(into, room)` (bytes read; 0 or less: no more now)
    // into the receive buffer and dispatches each whole reply; false when a
    // reply was dispatched and the rest of the data event is to be dropped.
    template <typename Read>
    bool gatherReads(Read read);
    void onConnected();
    void linkUp(const QHostAddress& peer);
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onReplyTimeout();
    void onKeepAliveReplyTimeout();
    void onResultTimeout();
    void onLogSilence();

    int replyLengthNeeded() const;
    bool headerOnlyReply(const std::uint8_t* rx) const;
    // Dispatches the gathered bytes once they make a whole reply; false when
    // a reply was dispatched and the bytes behind it are to be dropped.
    bool dispatchGathered();
    bool writeBytes(const std::uint8_t* data, qint64 length);
    void failSocket(const QString& text);
    void stopLinkTimers();
    // Ends the requests that resetPendingRequests() leaves to their replies
    // once no reply can come any more.
    void endUnansweredRequests();
    void finish(LinkRequest request, LinkOutcome outcome);
    void failWithWarning(int mainEntry, LinkRequest request);

    void startUpload(std::uint8_t commandCode, std::uint32_t total);
    void sendUploadBlock();
    void uploadReply(std::span<const std::uint8_t> reply, bool& flag, LinkRequest request);
    void startDownload(std::uint8_t commandCode);
    void downloadReply(std::span<const std::uint8_t> reply, bool setup);
    void anyReplyDone(bool& flag, int mainEntry, LinkRequest request);
    void programmingReply(bool accepted, bool& flag, int okEntry, int warnEntry,
                          LinkRequest request);
    void dataReply(std::span<const std::uint8_t> reply, bool echoed, int mainEntry,
                   DataReplyKind kind, LinkRequest request);
    void programmingResult(std::span<const std::uint8_t> reply);
    void loginReply(std::span<const std::uint8_t> reply, bool accepted);
    void keepAliveReply(std::span<const std::uint8_t> reply);
    void handStream(StreamKind kind, std::span<const std::uint8_t> reply);

    SetupImageReader m_readSetup;
    Timings m_timings;
    QTcpSocket* m_socket = nullptr;
    Writer m_writer;  // set: the link runs without its socket
    std::unique_ptr<Buffers> m_buf;

    PendingRequests m_pending;
    int m_currentCommand = 0;
    int m_blockCount = 0;
    int m_blockIndex = 0;
    int m_downloadLength = 0;
    int m_receivedLength = 0;
    std::uint32_t m_uploadLength = 0;
    bool m_dvrAvailable = false;
    int m_missedKeepAlives = 0;
    bool m_wasConnected = false;
    bool m_closedByOperator = false;
    QByteArray m_loginPassword;
    // What was left of the reply time-out when the last reply came in.
    int m_replyRemainingMs = -1;
    // Bytes of a reply gathered so far while it arrives in pieces.
    std::size_t m_gathered = 0;
    // Bytes received since the link last sent something.
    std::size_t m_sinceSent = 0;
    LinkRequest m_resultFor = LinkRequest::None;
    LinkRequest m_active = LinkRequest::None;

    StreamHandler m_streamHandlers[4];
    DataReplyHandler m_dataHandlers[6];
    CameraScanHandler m_cameraScan;

    // The reply time-out runs from the last frame sent until its reply. A
    // transfer sends hundreds of frames, and restarting a QTimer for each
    // (unregister, register, read the clock) cost more than the block's own
    // work; so only the deadline moves with every frame, and the timer is
    // started again only when it is not running or would run out too late.
    // When it runs out before the deadline it waits for the rest. Start and
    // stop the reply time-out only through these.
    void armReplyTimeout(int ms);
    void disarmReplyTimeout();
    // The whole deadline of the request in flight, set when it starts (and
    // again when a download learns its length): the reply time-out plus what
    // `transferBytes` take at the slowest link. No reply time-out runs past
    // it. Requests sent by others through sendFrame() have none.
    void setRequestDeadline(std::size_t transferBytes);
    QDeadlineTimer m_requestDeadline{QDeadlineTimer::Forever};
    int replyTimeRemaining() const;  // -1 when none runs
    QDeadlineTimer m_replyDeadline{QDeadlineTimer::Forever};
    QDeadlineTimer m_replyTimerDue{QDeadlineTimer::Forever};  // when m_replyTimer runs out

    // Connection dialog's timers: reply time-out, keep-alive period, keep-alive reply.
    QTimer m_replyTimer;
    QTimer m_keepAliveTimer;
    QTimer m_keepAliveReplyTimer;
    // Transfer dialog's timers: close after success, result wait, close when not connected.
    QTimer m_closeTimer;
    QTimer m_resultTimer;
    QTimer m_notConnectedTimer;
    // Silence during an event log read.
    QTimer m_logTimer;
};

}  // namespace quorva
