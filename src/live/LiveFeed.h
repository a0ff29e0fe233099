#pragma once
// The live picture stream over the device link: the receive state machine
// fed from the link's live image stream, each complete picture decoded and
// parsed into a LivePicture, and the link's live image flag kept in step with
// the receiver. The live view window, the command line and the benchmarks all
// run pictures through this one path.

#include <QElapsedTimer>
#include <QObject>

#include "live/LivePicture.h"
#include "live/LiveReceiver.h"

namespace quorva {
class DeviceLink;
class LinkReconnector;
}

namespace quorva::live {

// Sums over the pictures shown since the last resetStats().
struct LiveFeedStats {
    int frames = 0;       // pictures decoded and shown
    int undecodable = 0;  // complete pictures that did not decode
    qint64 waitNs = 0;    // request sent until the picture was complete
    qint64 decodeNs = 0;
    qint64 parseNs = 0;
    qint64 elapsedNs = 0;  // first request until the last picture shown
};

class LiveFeed : public QObject {
    Q_OBJECT
public:
    // Registers itself as the link's live image handler for its lifetime.
    explicit LiveFeed(DeviceLink& link, LiveTimings timings = {}, QObject* parent = nullptr);
    ~LiveFeed() override;

    // "Start": false (and notConnected()) without a connection.
    bool start();
    // "Stop": a picture already asked for is no longer taken.
    void stop();
    // Closing the window: also ends the frame rate tick and the receive state.
    void close();
    bool isRunning() const { return m_receiver.isActive(); }
    // Pictures running when the connection drops go on once the reconnector
    // has logged in again; meanwhile the feed waits quietly (no
    // notConnected()). The reconnector must outlive the feed.
    void followReconnects(LinkReconnector& reconnector);
    // Live was running when the connection dropped and waits for the reconnect.
    bool waitsForReconnect() const { return m_resumeAfterReconnect; }

    const LivePicture& picture() const { return m_picture; }
    const LiveReceiver& receiver() const { return m_receiver; }
    const LiveFeedStats& stats() const { return m_stats; }
    void resetStats();

Q_SIGNALS:
    // A new picture is in picture(); its status, if it had one, is in force.
    void pictureShown();
    void progressChanged(int value, int maximum);
    void frameRateTick(int framesShown);
    void notConnected();

private:
    void send(QByteArrayView request);
    void onPictureComplete(QByteArrayView bytes);
    void setFlag(bool on);

    DeviceLink& m_link;
    LiveReceiver m_receiver;
    LivePicture m_picture;
    LiveFeedStats m_stats;
    QElapsedTimer m_sinceRequest;
    QElapsedTimer m_sinceStart;
    bool m_resumeAfterReconnect = false;
};

}  // namespace quorva::live
