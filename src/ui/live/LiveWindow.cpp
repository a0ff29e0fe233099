#include "ui/live/LiveWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "core/DeviceLink.h"
#include "live/LiveLog.h"
#include "live/PictureDraw.h"
#include "ui/common/FillBar.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace live {

// Image1: the camera picture over the whole surface (see drawPicture).
// Repainted only when a new picture was shown.
class LivePictureSurface : public QWidget {
public:
    LivePictureSurface(const LiveFeed& feed, QWidget* parent) : QWidget(parent), m_feed(feed) {
        setObjectName(u"Image1"_s);
        // Every pixel is painted, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawPicture(p, rect(), m_feed.picture().image());
    }

private:
    const LiveFeed& m_feed;
};

// PaintBox1: the analysis data of the picture on screen, in the device's own
// coordinates. Transparent, so the picture shows through it.
class LiveOverlaySurface : public QWidget {
public:
    LiveOverlaySurface(const LiveWindow& window, const LiveFeed& feed,
                       const AnalysisPainter& painter, QWidget* parent)
        : QWidget(parent), m_window(window), m_feed(feed), m_painter(painter) {
        setObjectName(u"PaintBox1"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_feed.picture().hasPicture()) return;
        QPainter p(this);
        m_painter.paint(p, m_feed.picture().analysis(), m_window.overlayOptions());
    }

private:
    const LiveWindow& m_window;
    const LiveFeed& m_feed;
    const AnalysisPainter& m_painter;
};

}  // namespace live

namespace {

constexpr int kGroupX = 741;
constexpr int kGroupWidth = 271;
constexpr QSize kPanelSize{24, 16};

QPushButton* speedButton(const QString& name, const QString& text, QWidget* parent,
                         bool toggle = false) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setCheckable(toggle);
    return b;
}

QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QLabel* statusPanel(const QString& name, QWidget* parent) {
    auto* p = new QLabel(parent);
    p->setObjectName(name);
    p->setFixedSize(kPanelSize);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setAlignment(Qt::AlignCenter);
    p->setAutoFillBackground(true);
    return p;
}

void setPanelColour(QLabel* panel, const QColor& colour) {
    QPalette pal = panel->palette();
    if (pal.color(QPalette::Window) == colour) return;
    pal.setColor(QPalette::Window, colour);
    panel->setPalette(pal);
}

QGroupBox* group(const QString& name, const QString& title, int y, int height, QWidget* parent) {
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    g->setGeometry(kGroupX, y, kGroupWidth, height);
    return g;
}

}  // namespace

LiveWindow::LiveWindow(DeviceLink& link, const i18n::MessageTable& messages, Prompts& prompts,
                       live::LiveTimings timings, QWidget* parent)
    : QDialog(parent),
      m_link(link),
      m_messages(messages),
      m_prompts(prompts),
      m_feed(link, timings) {
    setObjectName(u"TVidF"_s);
    setWindowTitle(u"Live"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    buildWindow();
    applyStatus({});
    m_shownStatus.reset();
    m_setupPanel->clear();

    connect(m_start, &QPushButton::clicked, this, &LiveWindow::startLive);
    connect(m_stop, &QPushButton::clicked, this, &LiveWindow::stopLive);
    connect(m_close, &QPushButton::clicked, this, &LiveWindow::close);
    // Each option repaints the overlay only; the picture under it is unchanged.
    for (QPushButton* b : {m_cells, m_objects, m_sabotage})
        connect(b, &QPushButton::toggled, m_overlay, qOverload<>(&QWidget::update));

    connect(&m_feed, &live::LiveFeed::pictureShown, this, &LiveWindow::onPictureShown);
    connect(&m_feed, &live::LiveFeed::progressChanged, this, &LiveWindow::onProgress);
    connect(&m_feed, &live::LiveFeed::frameRateTick, this, &LiveWindow::onFrameRateTick);
    connect(&m_feed, &live::LiveFeed::notConnected, this, &LiveWindow::onNotConnected);
}

LiveWindow::~LiveWindow() = default;

void LiveWindow::buildWindow() {
    setFixedSize(kClientSize);

    auto* frame = new QFrame(this);
    frame->setObjectName(u"PicturePanel"_s);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(8, 3, kPictureSize.width() + 4, kPictureSize.height() + 4);
    m_image = new live::LivePictureSurface(m_feed, frame);
    m_image->setGeometry(QRect(QPoint(2, 2), kPictureSize));
    m_overlay = new live::LiveOverlaySurface(*this, m_feed, m_painter, m_image);
    m_overlay->setGeometry(QRect(QPoint(0, 0), kPictureSize));

    // "Kamerabild": start, stop, progress of the picture under way, frame rate.
    auto* camera = group(u"LMDGroupBox2"_s, u"Kamerabild"_s, 8, 136, this);
    m_start = speedButton(u"LMDSpeedButton1"_s, u"Start"_s, camera);
    m_stop = speedButton(u"LMDSpeedButton2"_s, u"Stop"_s, camera);
    m_progress = new widgets::FillBar(camera);
    m_progress->setObjectName(u"LMDProgressFill1"_s);
    // A picture that comes within a tenth of a second (ten pictures a second
    // and more) does not move the bar; a slower one shows its progress.
    m_progress->setQuietMs(100);
    m_progress->setFixedHeight(14);
    m_rate = new QLabel(u"0"_s, camera);
    m_rate->setObjectName(u"Label10"_s);
    m_rate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_rate->setMinimumWidth(40);
    // Not opaque: filled with the window's colour it stood out as a light box
    // on the group box's darker face. A new rate repaints the group box under
    // the label's rectangle only.
    QFont rateFont = m_rate->font();
    rateFont.setBold(true);
    m_rate->setFont(rateFont);
    auto* fps = new QLabel(u"fps"_s, camera);
    fps->setObjectName(u"LabelFps"_s);
    auto* cameraLayout = new QVBoxLayout(camera);
    auto* startStop = new QHBoxLayout;
    startStop->addWidget(m_start);
    startStop->addWidget(m_stop);
    cameraLayout->addLayout(startStop);
    cameraLayout->addWidget(m_progress);
    auto* rateRow = new QHBoxLayout;
    rateRow->addStretch();
    rateRow->addWidget(m_rate);
    rateRow->addWidget(fps);
    rateRow->addStretch();
    cameraLayout->addLayout(rateRow);

    // "Grafik": what of the analysis data is drawn; all up at start.
    auto* graphics = group(u"LMDGroupBox1"_s, u"Grafik"_s, 150, 160, this);
    m_cells = speedButton(u"LMDSpeedButton5"_s, u"Zellen einblenden"_s, graphics, true);
    m_objects = speedButton(u"LMDSpeedButton6"_s, u"Objektrahmen einblenden"_s, graphics, true);
    m_sabotage = speedButton(u"LMDSpeedButton8"_s, u"Sabotage Level einblenden"_s, graphics, true);
    auto* graphicsLayout = new QVBoxLayout(graphics);
    graphicsLayout->addWidget(m_cells);
    graphicsLayout->addWidget(m_objects);
    graphicsLayout->addWidget(m_sabotage);

    auto* options = group(u"LMDGroupBox3"_s, u"Optionen"_s, 316, 74, this);
    m_take = new QCheckBox(u"Kamerabild übernehmen"_s, options);
    m_take->setObjectName(u"LMDCheckBox1"_s);
    m_take->setChecked(true);
    // Shown and checked, but without behaviour of its own: opening the window
    // starts the stream when "Kamerabild übernehmen" is checked.
    m_autoStart = new QCheckBox(u"Automatisch Kamerabild starten"_s, options);
    m_autoStart->setObjectName(u"LMDCheckBox2"_s);
    m_autoStart->setChecked(true);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(m_take);
    optionsLayout->addWidget(m_autoStart);

    // "Event Status": the alarm areas 1..6 and the active setup.
    auto* events = group(u"LMDGroupBox4"_s, u"Event Status"_s, 396, 93, this);
    auto* eventGrid = new QGridLayout(events);
    for (int k = 1; k <= 6; ++k) {
        eventGrid->addWidget(label(u"EventLabel%1"_s.arg(k), QString::number(k), events), 0, k - 1,
                             Qt::AlignHCenter);
        QLabel* p = statusPanel(u"EventPanel%1"_s.arg(k), events);
        eventGrid->addWidget(p, 1, k - 1, Qt::AlignHCenter);
        m_eventPanels[std::size_t(k - 1)] = p;
    }
    eventGrid->addWidget(label(u"Label7"_s, u"Setup"_s, events), 0, 6, Qt::AlignHCenter);
    m_setupPanel = statusPanel(u"SetupPanel"_s, events);
    m_setupPanel->setFixedWidth(36);
    eventGrid->addWidget(m_setupPanel, 1, 6, Qt::AlignHCenter);

    // "IO Status": the two contact inputs and the relay.
    auto* io = group(u"LMDGroupBox5"_s, u"IO Status"_s, 495, 93, this);
    auto* ioGrid = new QGridLayout(io);
    ioGrid->addWidget(label(u"Label8"_s, u"In 1"_s, io), 0, 0, Qt::AlignHCenter);
    ioGrid->addWidget(label(u"Label9"_s, u"In 2"_s, io), 0, 1, Qt::AlignHCenter);
    ioGrid->addWidget(label(u"Label13"_s, u"Relais"_s, io), 0, 2, Qt::AlignHCenter);
    m_in1Panel = statusPanel(u"In1Panel"_s, io);
    m_in2Panel = statusPanel(u"In2Panel"_s, io);
    m_relayPanel = statusPanel(u"RelayPanel"_s, io);
    ioGrid->addWidget(m_in1Panel, 1, 0, Qt::AlignHCenter);
    ioGrid->addWidget(m_in2Panel, 1, 1, Qt::AlignHCenter);
    ioGrid->addWidget(m_relayPanel, 1, 2, Qt::AlignHCenter);

    m_close = speedButton(u"LMDSpeedButton7"_s, u"Schließen"_s, this);
    m_close->setGeometry(8 + kPictureSize.width() + 4 - 110, 595, 110, 26);
}

live::OverlayOptions LiveWindow::overlayOptions() const {
    return {m_cells->isChecked(), m_objects->isChecked(), m_sabotage->isChecked()};
}

void LiveWindow::startLive() {
    m_feed.start();
}

void LiveWindow::stopLive() {
    m_feed.stop();
}

void LiveWindow::onPictureShown() {
    // The overlay is a child of the picture and repaints with it.
    m_image->update();
    const live::LivePicture& picture = m_feed.picture();
    if (picture.hasStatus()) applyStatus(picture.status());
}

void LiveWindow::applyStatus(const live::LiveStatus& status) {
    if (m_shownStatus == status) return;
    m_shownStatus = status;
    for (int k = 1; k <= 6; ++k)
        setPanelColour(m_eventPanels[std::size_t(k - 1)], status.eventColour(k));
    m_setupPanel->setText(status.setupText());
    setPanelColour(m_in1Panel, status.input1Colour());
    setPanelColour(m_in2Panel, status.input2Colour());
    setPanelColour(m_relayPanel, status.relayColour());
}

void LiveWindow::onProgress(int value, int maximum) {
    // The bar keeps a maximum of at least 1 and the value within it.
    m_progress->setMaximum(maximum);
    m_progress->setValue(value);
}

void LiveWindow::onFrameRateTick(int frames) {
    const QString text = QString::number(frames);
    if (m_rate->text() != text) m_rate->setText(text);
}

void LiveWindow::onNotConnected() {
    onProgress(0, 0);
    m_prompts.message(Prompts::Icon::Information, windowTitle(), m_messages.at(0));
}

void LiveWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    onProgress(0, 0);
    if (m_take->isChecked()) startLive();
}

void LiveWindow::done(int result) {
    m_feed.close();
    onProgress(0, 0);
    if (m_take->isChecked()) {
        const QImage background = m_feed.picture().editorBackground();
        // Without any picture there is nothing to take over; the editor keeps
        // the background it has.
        if (!background.isNull()) Q_EMIT pictureTaken(background);
    }
    QDialog::done(result);
}

}  // namespace quorva
