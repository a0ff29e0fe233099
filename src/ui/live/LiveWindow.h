#pragma once
// The live view: the camera picture one JPEG after another with the device's
// analysis data drawn over it, the event and IO status panels, the frame rate
// and the progress of the picture under way. On closing it can hand its last
// picture to the area editor as the background for drawing areas.

#include <array>

#include <QDialog>

#include "core/Prompts.h"
#include "i18n/MessageTable.h"
#include "live/AnalysisData.h"
#include "live/AnalysisPainter.h"
#include "live/LiveFeed.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace quorva {

class DeviceLink;
class LinkReconnector;

namespace widgets {
class FillBar;
}

namespace live {
class LivePictureSurface;
class LiveOverlaySurface;
}  // namespace live

class LiveWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize kClientSize{1018, 626};
    static constexpr QSize kPictureSize{723, 581};  // Image1 and PaintBox1

    // `messages` is this window's table (entry 0: no connection); it and
    // `prompts` must outlive the window.
    LiveWindow(DeviceLink& link, const i18n::MessageTable& messages, Prompts& prompts,
               live::LiveTimings timings = {}, QWidget* parent = nullptr);
    ~LiveWindow() override;

    // "Start" and "Stop", as the buttons run them.
    void startLive();
    void stopLive();

    const live::LiveFeed& feed() const { return m_feed; }
    // A live stream running when the connection drops goes on after the reconnect.
    void followReconnects(LinkReconnector& reconnector) { m_feed.followReconnects(reconnector); }
    live::OverlayOptions overlayOptions() const;

    void done(int result) override;

Q_SIGNALS:
    // On closing with "Kamerabild übernehmen": the last picture stretched to
    // 800 x 600, for AreaEditor::setPicture. Not emitted when no picture came.
    void pictureTaken(const QImage& picture);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void onPictureShown();
    void onProgress(int value, int maximum);
    void onFrameRateTick(int frames);
    void onNotConnected();
    void applyStatus(const live::LiveStatus& status);

    DeviceLink& m_link;
    const i18n::MessageTable& m_messages;
    Prompts& m_prompts;
    live::LiveFeed m_feed;
    live::AnalysisPainter m_painter;

    live::LivePictureSurface* m_image = nullptr;
    live::LiveOverlaySurface* m_overlay = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    widgets::FillBar* m_progress = nullptr;
    QLabel* m_rate = nullptr;
    QPushButton* m_cells = nullptr;
    QPushButton* m_objects = nullptr;
    QPushButton* m_sabotage = nullptr;
    QCheckBox* m_take = nullptr;
    QCheckBox* m_autoStart = nullptr;
    QPushButton* m_close = nullptr;
    std::array<QLabel*, 6> m_eventPanels{};
    QLabel* m_setupPanel = nullptr;
    QLabel* m_in1Panel = nullptr;
    QLabel* m_in2Panel = nullptr;
    QLabel* m_relayPanel = nullptr;
    // What the panels show; changed only when a picture brings another status.
    std::optional<live::LiveStatus> m_shownStatus;
};

}  // namespace quorva
