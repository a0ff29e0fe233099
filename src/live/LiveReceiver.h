#pragma once
// The receive side of the live picture: asks the device for one picture
// ("Pic1"), collects the chunks of the answer into a fixed buffer, finds the
// picture by its start of image and its length field, and reports it once it
// is complete; then asks for the next. A silence time-out asks again, a frame
// rate tick reports how many pictures were shown.
//
// No widgets and no socket: the owner forwards the bytes of each data event to
// onData() and sends what requestPicture asks for through the device link.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

namespace quorva::live {

struct LiveTimings {
    int silenceMs = 2000;        // no picture byte for this long: ask again
    int frameRateTickMs = 1000;  // how often the frame count is reported
    // A picture under way also has a whole deadline from its start: the
    // silence time plus the largest picture at the slowest link's rate, so a
    // device dribbling a byte within each silence time cannot hold it open.
    int slowestLinkBytesPerSecond = 8000;
};

// What the receiver needs from the device connection.
struct LiveLink {
    std::function<bool()> isConnected;
    std::function<void(QByteArrayView)> send;
};

class LiveReceiver : public QObject {
    Q_OBJECT
public:
    static constexpr QByteArrayView kRequest = "Pic1";
    // One data event never brings more than this; more collected without a
    // whole picture means the stream is out of step.
    static constexpr std::size_t kCollectLimit = 200000;
    static constexpr std::uint32_t kMaxPictureLength = 100000;
    // Start of image, the 'J' of "JPEG"/"JFIF" at 6, the length at 10..13.
    static constexpr std::size_t kHeaderLength = 14;

    LiveReceiver(LiveLink link, LiveTimings timings = {}, QObject* parent = nullptr);
    ~LiveReceiver() override;

    // "Start": asks for a picture. Without a connection emits notConnected()
    // and returns false.
    bool start();
    // "Stop": late chunks of a picture already asked for are ignored.
    void stop();
    // Closing the window: like stop, and the receive state and the frame rate
    // tick end too.
    void close();

    // The bytes of one data event that the dispatcher routes to the live view.
    void onData(QByteArrayView chunk);

    // The owner calls this when a completed picture was decoded and shown.
    void noteFrameShown() { ++m_framesCounted; }

    bool isActive() const { return m_active; }  // the live image request is pending
    bool pictureStarted() const { return m_pictureStarted; }
    std::size_t received() const { return m_received; }
    std::uint32_t pictureLength() const { return m_pictureLength; }
    int framesCounted() const { return m_framesCounted; }
    const LiveTimings& timings() const { return m_timings; }

Q_SIGNALS:
    // The view is valid only during the emission: the buffer is reused for
    // the next picture as soon as the slots return.
    void pictureComplete(QByteArrayView picture);
    void progressChanged(int value, int maximum);
    void frameRateTick(int framesShown);
    // The live view shows its "no connection" message and live stops.
    void notConnected();

private:
    void onSilence();
    void onSilenceTimer();
    void onFrameRateTick();
    void resetReceive();
    // The silence time-out moves with every chunk of a picture. Starting a
    // timer costs a heap allocation in the event dispatcher, so the timer is
    // not started anew per chunk: it keeps running, and when it fires before
    // the time-out it is set for the time that is left.
    void restartSilenceTimer();
    void stopSilenceTimer() { m_silenceArmed = false; }

    LiveLink m_link;
    LiveTimings m_timings;
    // Allocated once; chunks are copied in place, nothing per chunk or frame.
    std::unique_ptr<std::array<std::uint8_t, kCollectLimit>> m_buffer;
    std::size_t m_received = 0;
    std::uint32_t m_pictureLength = 0;
    bool m_pictureStarted = false;
    bool m_active = false;
    int m_framesCounted = 0;
    QTimer m_silence;
    QDeadlineTimer m_silenceDeadline;
    bool m_silenceArmed = false;
    QDeadlineTimer m_pictureDeadline;  // from the start of the picture under way
    QTimer m_frameRate;
};

}  // namespace quorva::live
